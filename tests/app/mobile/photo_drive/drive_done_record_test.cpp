// The record of what went up to Drive, on real files: appended line by line, read back
// through damage and cut-off lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/mobile/photo_drive/drive_done_record.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/print_qstring.h"

namespace {

namespace fs = std::filesystem;

QSet<QString> keysIn(const fs::path& file) {
    DriveDoneRecord record(file);
    record.load();
    return record.keys();
}

TEST(DriveDoneRecordTest, EachKeyAddsOneLineAfterWhatIsThere) {
    const fs::path file = testsupport::makeTempDir("done") / "drive-done.jsonl";
    DriveDoneRecord record(file);
    record.load();
    // Names may hold anything a file name can, a line break included.
    const QStringList keys = {"a.jpg|1000|k3x", "e:b.jpg|9a|k3x", QString::fromUtf8("ảnh \"1\"\n.jpg|5|k3x")};
    std::string before;
    for (const QString& key : keys) {
        ASSERT_TRUE(record.add(key));
        const std::string now = testsupport::readBytes(file);
        EXPECT_EQ(now.substr(0, before.size()), before) << "an add rewrote what was there";
        EXPECT_EQ(now.back(), '\n');
        before = now;
    }
    ASSERT_TRUE(record.add(keys[0]));
    EXPECT_EQ(testsupport::readBytes(file), before) << "a key recorded twice";
    EXPECT_EQ(keysIn(file), QSet<QString>(keys.begin(), keys.end()));
}

// A line cut short by a kill mid-write, or damaged on the disk, loses its key and no other;
// the next key starts a line of its own rather than joining the cut one.
TEST(DriveDoneRecordTest, ADamagedOrCutLineCostsOnlyItsOwnKey) {
    const fs::path file = testsupport::makeTempDir("done") / "drive-done.jsonl";
    testsupport::writeBytes(file, "\"a.jpg|1|t\"\n"
                                  "\"b.jpg|2|t\" trailing\n"
                                  "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n"
                                  "{\"key\":\"c.jpg|3|t\"}\n"
                                  "\"\xff\xfe.jpg|4|t\"\n"
                                  "\n"
                                  "\"d.jpg|5|t\"\n"
                                  "\"e.jpg|6|");
    DriveDoneRecord record(file);
    record.load();
    EXPECT_EQ(record.keys(), (QSet<QString>{"a.jpg|1|t", "d.jpg|5|t"}));

    ASSERT_TRUE(record.add("f.jpg|7|t"));
    EXPECT_EQ(keysIn(file), (QSet<QString>{"a.jpg|1|t", "d.jpg|5|t", "f.jpg|7|t"}));
}

TEST(DriveDoneRecordTest, KeysCarriedOverJoinWithoutRepeatingThoseThere) {
    const fs::path file = testsupport::makeTempDir("done") / "drive-done.jsonl";
    DriveDoneRecord record(file);
    record.load();
    ASSERT_TRUE(record.add("a.jpg|1|t"));
    ASSERT_TRUE(record.carryOver({"a.jpg|1|t", "b.jpg|2|t", "old.jpg|3"}));
    const std::string content = testsupport::readBytes(file);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 3);
    EXPECT_EQ(keysIn(file), (QSet<QString>{"a.jpg|1|t", "b.jpg|2|t", "old.jpg|3"}));
}

TEST(DriveDoneRecordTest, AKeyThatCannotBeWrittenIsKeptForTheRunAndSaidSo) {
    const fs::path blocker = testsupport::makeTempDir("done") / "a-file";
    testsupport::writeBytes(blocker, "not a folder");
    DriveDoneRecord record(blocker / "drive-done.jsonl");
    record.load();
    EXPECT_FALSE(record.add("a.jpg|1|t"));
    EXPECT_TRUE(record.keys().contains("a.jpg|1|t"));
}

}  // namespace
