#include "app/support/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/app/support/file_helpers.h"
#include "test_environment.h"

namespace fs = std::filesystem;
using Kind = regular_file::ReadError::Kind;

namespace {

std::optional<Kind> failureOf(const fs::path& file, std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) {
    try {
        regular_file::read(file, maxBytes);
    } catch (const regular_file::ReadError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(RegularFile, ReadsAWholeFileUpToItsLimit) {
    const fs::path folder = testsupport::makeTempDir("read");
    const std::string bytes("twelve\0bytes", 12);
    testsupport::writeBytes(folder / "file", bytes);
    EXPECT_EQ(regular_file::read(folder / "file"), bytes);
    EXPECT_EQ(regular_file::read(folder / "file", 12), bytes);
    EXPECT_EQ(failureOf(folder / "file", 11), Kind::tooLarge);
    testsupport::writeBytes(folder / "empty", "");
    EXPECT_EQ(regular_file::read(folder / "empty"), "");
    fs::create_symlink("file", folder / "link");
    EXPECT_EQ(regular_file::read(folder / "link"), bytes);
}

TEST(RegularFile, RefusesWhatIsNoRegularFileWithoutWaitingOrReading) {
    const fs::path folder = testsupport::makeTempDir("odd");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_symlink(folder / "pipe", folder / "link to pipe");
    fs::create_directory(folder / "folder");
    testsupport::writeBytes(folder / "plain", "x");
    fs::create_symlink(folder / "gone", folder / "dangling");
    struct Case {
        fs::path file;
        Kind kind;
    };
    const Case cases[] = {
        {folder / "pipe", Kind::notRegular},      {folder / "link to pipe", Kind::notRegular},
        {"/dev/zero", Kind::notRegular},          {folder / "folder", Kind::notRegular},
        {folder / "missing", Kind::missing},      {folder / "dangling", Kind::missing},
        {folder / "plain" / "x", Kind::missing},
    };
    for (const Case& c : cases) EXPECT_EQ(failureOf(c.file), c.kind) << c.file;
}

}  // namespace
