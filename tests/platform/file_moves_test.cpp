#include "platform/file_moves.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "test_environment.h"

namespace {

void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(RenameNoReplaceTest, MovesTheFileToAFreeName) {
    const auto folder = testsupport::makeTempDir();
    write(folder / ".a.part", "photo");
    EXPECT_EQ(platform::RenameNoReplace(folder / ".a.part", folder / "a.jpg"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / ".a.part"));
    EXPECT_EQ(read(folder / "a.jpg"), "photo");
}

TEST(RenameNoReplaceTest, NeverReplacesWhatIsAtTheNewName) {
    const auto folder = testsupport::makeTempDir();
    write(folder / ".a.part", "new");
    write(folder / "a.jpg", "old");
    std::filesystem::create_directory(folder / "b.jpg");
    EXPECT_EQ(platform::RenameNoReplace(folder / ".a.part", folder / "a.jpg"), EEXIST);
    EXPECT_EQ(platform::RenameNoReplace(folder / ".a.part", folder / "b.jpg"), EEXIST);
    EXPECT_EQ(read(folder / "a.jpg"), "old");
    EXPECT_EQ(read(folder / ".a.part"), "new");
}

TEST(RenameNoReplaceTest, AMissingFileIsItsError) {
    const auto folder = testsupport::makeTempDir();
    EXPECT_EQ(platform::RenameNoReplace(folder / "none", folder / "a.jpg"), ENOENT);
}

TEST(MoveToFreeNameTest, TakesTheNameOrTheNextFreeNumberedOne) {
    const auto folder = testsupport::makeTempDir();
    write(folder / "Party_0007.jpg", "earlier");
    std::string moved;
    write(folder / "in.jpg", "first");
    EXPECT_EQ(platform::MoveToFreeName(folder / "in.jpg", folder.string(), "Party_0008.jpg", moved), 0);
    EXPECT_EQ(moved, (folder / "Party_0008.jpg").string());
    write(folder / "in.jpg", "second");
    EXPECT_EQ(platform::MoveToFreeName(folder / "in.jpg", folder.string(), "Party_0007.jpg", moved), 0);
    EXPECT_EQ(moved, (folder / "Party_0007-1.jpg").string());
    EXPECT_EQ(read(folder / "Party_0007.jpg"), "earlier");
    EXPECT_EQ(read(folder / "Party_0007-1.jpg"), "second");
    EXPECT_EQ(platform::MoveToFreeName(folder / "none.jpg", folder.string(), "a.jpg", moved), ENOENT);
}

TEST(HeldFileTest, FlushesAndMeasuresTheFileItOpenedAfterItIsRenamed) {
    const auto folder = testsupport::makeTempDir();
    write(folder / "DSCF0001.JPG", "photo");
    const platform::HeldFile held((folder / "DSCF0001.JPG").string());
    ASSERT_TRUE(held.IsOpen());
    // The application names the shot while the camera's copy waits for the flush.
    std::filesystem::rename(folder / "DSCF0001.JPG", folder / "Party_0007.jpg");
    EXPECT_EQ(held.Flush(), 0);
    EXPECT_EQ(held.Size(), 5);

    const platform::HeldFile missing((folder / "none.jpg").string());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Flush(), EBADF);
    EXPECT_EQ(missing.Size(), -1);
}

}  // namespace
