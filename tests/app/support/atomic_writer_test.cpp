#include "app/support/atomic_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/app/support/file_helpers.h"
#include "test_environment.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class AtomicWriterTest : public testing::Test {
protected:
    const fs::path folder = makeTempDir("writer");
    const fs::path target = folder / "record.json";
};

TEST_F(AtomicWriterTest, WritesTheBytesAndLeavesNothingElse) {
    const std::string bytes("first\0line\n", 11);
    EXPECT_EQ(atomic_writer::write(target, bytes), std::nullopt);
    EXPECT_EQ(readBytes(target), bytes);
    EXPECT_EQ(namesIn(folder), QStringList{"record.json"});
}

TEST_F(AtomicWriterTest, ReplacesAnExistingFileKeepingItsPermissions) {
    writeBytes(target, "old content that is longer");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(atomic_writer::write(target, QByteArray("new")), std::nullopt);
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicWriterTest, ANewFileGetsTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    EXPECT_EQ(atomic_writer::write(target, QByteArray("x")), std::nullopt);
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(AtomicWriterTest, AFailedRenameLeavesTheOldFileAndNoTemporaryOne) {
    writeBytes(target, "old");
    {
        atomic_writer::ScopedRenameStep failing(
            [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::io_error); });
        const auto error = atomic_writer::write(target, QByteArray("new"));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith("Could not replace " + QString::fromStdString(target.string()) + ": "))
            << error->toStdString();
        EXPECT_EQ(readBytes(target), "old");
        EXPECT_EQ(namesIn(folder), QStringList{"record.json"});
    }
    EXPECT_EQ(atomic_writer::write(target, QByteArray("new")), std::nullopt);
    EXPECT_EQ(readBytes(target), "new");
}

TEST_F(AtomicWriterTest, ANewFileNeverReplacesWhatIsThere) {
    EXPECT_EQ(atomic_writer::writeNew(target, QByteArray("first")), std::nullopt);
    EXPECT_EQ(readBytes(target), "first");
    const auto error = atomic_writer::writeNew(target, QByteArray("second"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->endsWith(": File exists")) << error->toStdString();
    EXPECT_EQ(readBytes(target), "first");
    // Not even a link's target.
    fs::create_symlink(folder / "elsewhere", folder / "link");
    EXPECT_TRUE(atomic_writer::writeNew(folder / "link", QByteArray("x")));
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
    EXPECT_EQ(namesIn(folder), (QStringList{"link", "record.json"}));
}

TEST_F(AtomicWriterTest, AFolderThatCannotHoldFilesIsReported) {
    writeBytes(folder / "plain", "a file, not a folder");
    const fs::path impossible = folder / "plain" / "record.json";
    const auto error = atomic_writer::write(impossible, QByteArray("x"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith("Could not write " + QString::fromStdString(impossible.string()) + ": "))
        << error->toStdString();
    EXPECT_EQ(namesIn(folder), QStringList{"plain"});
}

TEST_F(AtomicWriterTest, WritesThroughSymbolicLinksWhichStayLinks) {
    const fs::path real = makeTempDir("real") / "settings.json";
    writeBytes(real, "old");
    fs::create_symlink(real, folder / "absolute");
    fs::create_symlink("absolute", target);  // a relative link to a link
    EXPECT_EQ(atomic_writer::write(target, QByteArray("new")), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_TRUE(fs::is_symlink(folder / "absolute"));
    EXPECT_EQ(readBytes(real), "new");
    EXPECT_EQ(namesIn(real.parent_path()), QStringList{"settings.json"});
}

TEST_F(AtomicWriterTest, LeftoversOfADeadWriteAreRemovedAndNothingElse) {
    writeBytes(target, "kept");
    const QStringList ours = {".record.json.0.tmp", ".record.json.9f3ac20b11d4e5f6.tmp"};
    const QStringList foreign = {".record.json.tmp", ".record.json.backup.tmp", ".record.json.9F3A.tmp",
                                 ".record.json.12345678901234567.tmp", ".other.json.1a.tmp", "record.json.1a.tmp",
                                 ".record.json.1a.tmp.bak"};
    for (const QString& name : ours + foreign) writeBytes(folder / name.toStdString(), "x");
    atomic_writer::removeLeftovers(target);
    QStringList expected = foreign;
    expected << "record.json";
    expected.sort();
    EXPECT_EQ(namesIn(folder), expected);
}

}  // namespace
