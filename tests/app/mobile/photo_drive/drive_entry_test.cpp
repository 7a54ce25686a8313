// Queue entries, targets and keys in their stored forms.
#include "app/mobile/photo_drive/drive_entry.h"

#include <gtest/gtest.h>

#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/support/name_hash.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/print_qstring.h"

namespace fs = std::filesystem;
using drive::Entry;

namespace {

DriveTarget orderTarget() {
    return DriveTarget({.id = "F", .name = "Order 7", .account = "kiosk", .previews = "PV", .route = "o7"});
}

TEST(DriveEntryTest, EachFormIsWrittenInItsOrderAndReadBack) {
    struct Row {
        Entry entry;
        const char* text;
    };
    const Row rows[] = {
        {{.path = "/w/a.jpg"}, R"({"p":"/w/a.jpg"})"},
        {{.path = "/w/a.jpg", .target = DriveTarget({.name = "S"})}, R"({"p":"/w/a.jpg","t":{"id":null,"n":"S"}})"},
        {{.path = "/tmp/o_a.jpg", .light = true, .target = orderTarget()},
         R"({"p":"/tmp/o_a.jpg","l":1,"t":{"id":"F","n":"Order 7","a":"kiosk","pv":"PV","r":"o7"}})"},
        {{.path = "/x/a-edited.jpg", .key = "e:a.jpg|1f|t", .source = "a.jpg", .replace = true},
         R"({"k":"e:a.jpg|1f|t","p":"/x/a-edited.jpg","s":"a.jpg","r":true})"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.entry.text(), row.text);
        EXPECT_EQ(Entry::parse(row.text), row.entry) << row.text;
    }
}

TEST(DriveEntryTest, OlderFormsAndDamagedEntriesAreRead) {
    struct Row {
        const char* text;
        std::optional<Entry> entry;
    };
    const Row rows[] = {
        {"/w/old.jpg", Entry{.path = "/w/old.jpg"}},
        {"e:old.jpg|9a\n/x/old-edited.jpg", Entry{.path = "/x/old-edited.jpg", .key = "e:old.jpg|9a"}},
        // No newline: a path that happens to begin with "e:".
        {"e:odd.jpg", Entry{.path = "e:odd.jpg"}},
        {R"({"p":"/w/a.jpg","r":"yes","l":2,"t":[1]})", Entry{.path = "/w/a.jpg"}},
        {R"({"p":5})", std::nullopt},
        {R"({"p":)", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(Entry::parse(row.text), row.entry) << row.text;
}

TEST(DriveEntryTest, TargetsBelongTogetherByAccountKindAndGroup) {
    const DriveTarget order = orderTarget();
    EXPECT_EQ(order.group(), "o7");
    EXPECT_EQ(DriveTarget({.name = "S"}).group(), "S");
    EXPECT_TRUE(order.belongsWith(DriveTarget({.account = "kiosk", .route = "o7"})));
    EXPECT_FALSE(order.belongsWith(DriveTarget({.route = "o7"})));
    EXPECT_FALSE(order.belongsWith(DriveTarget({.account = "kiosk", .route = "o8"})));
    EXPECT_FALSE(DriveTarget().belongsWith(DriveTarget()));
    EXPECT_EQ(DriveTarget::fromJson(nlohmann::json::parse(R"({"id":null,"n":3,"o":"O"})")),
              DriveTarget({.originals = "O"}));
    EXPECT_EQ(order.copyWith({.originals = "O2"}).originals(), "O2");
    EXPECT_EQ(order.copyWith({.originals = "O2"}).previews(), "PV");
}

TEST(DriveEntryTest, KeysCarryTheSizeOrTheEditAndTheFolder) {
    const fs::path folder = testsupport::makeTempDir("keys");
    testsupport::writeBytes(folder / "a.jpg", "12345");
    const QString tag = name_hash::folderTag(folder);
    EXPECT_EQ(DriveUploader::photoKey(folder / "a.jpg"), "a.jpg|5|" + tag);
    EXPECT_EQ(DriveUploader::photoKey(folder / "gone.jpg"), "gone.jpg|0|" + tag);
    EXPECT_EQ(DriveUploader::editedKey(folder / "a.jpg", "{}"),
              "e:a.jpg|" + QString::number(name_hash::fnv1a32("{}"), 16) + "|" + tag);
    EXPECT_EQ(name_hash::fnv1a32(""), 0x811C9DC5u);
    EXPECT_EQ(name_hash::fnv1a32("a"), 0xE40C292Cu);
    EXPECT_NE(DriveUploader::photoKey(folder / "a.jpg"), DriveUploader::photoKey(folder / "sub" / "a.jpg"));
    EXPECT_TRUE(DriveUploader::isVideo("/v/clip.MOV"));
    EXPECT_TRUE(DriveUploader::isVideo("/v/clip.mp4"));
    EXPECT_FALSE(DriveUploader::isVideo("/v/clip.mp4.jpg"));
}

}  // namespace
