#include "app/services/library/edit_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>

#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"
#include "test_environment.h"

namespace {

const Adjustments kWarm({.exposure = 0.25, .temperature = 0.2});

TEST(EditRecordMember, IsRecordedWhenAnyStoredValueDiffersFromTheDefault) {
    struct Case {
        const char* what;
        EditRecordEntry entry;
        bool recorded;
    };
    const Case cases[] = {
        {"identity recipe, no look", {}, false},
        {"edited recipe", {.adjustments = kWarm}, true},
        {"a look", {.lookId = "natural-clean"}, true},
        {"a rating", {.rating = 1}, true},
        {"marked", {.marked = true}, true},
        {"checked and clean", {.issues = std::vector<QualityIssue>{}}, true},
        {"released from the filter", {.uploadAnyway = true}, true},
        {"another intensity alone", {.intensity = 0.4}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.entry.isRecorded(), c.recorded) << c.what;
}

TEST(EditRecordMember, LibraryKeysFollowTheRecipeInTheirOrder) {
    const std::string recipe = kWarm.jsonText();
    const std::string head = recipe.substr(0, recipe.size() - 1);
    struct Case {
        const char* what;
        EditRecordEntry entry;
        std::string tail;
    };
    const Case cases[] = {
        {"defaults", {.adjustments = kWarm}, R"(,"look":null,"intensity":1.0,"rating":0,"marked":false})"},
        {"every key",
         {.adjustments = kWarm,
          .lookId = "film-warm",
          .intensity = 0.5,
          .rating = 4,
          .marked = true,
          .issues = std::vector{QualityIssue::eyesClosed, QualityIssue::blurry},
          .uploadAnyway = true},
         R"(,"look":"film-warm","intensity":0.5,"rating":4,"marked":true,"issues":["eyesClosed","blurry"],"uploadAnyway":true})"},
        {"empty issues are written",
         {.adjustments = kWarm, .issues = std::vector<QualityIssue>{}},
         R"(,"look":null,"intensity":1.0,"rating":0,"marked":false,"issues":[]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit_record::_savedJson(c.entry), head + c.tail) << c.what;
}

TEST(EditRecordText, HoldsMembersInTheGivenOrderAndKeepsTheFirstOfTwoNames) {
    const std::string text = edit_record::encode({{"b.jpg", {.rating = 2}},
                                                  {"Q\"uote.png", {.marked = true}},
                                                  {"b.jpg", {.rating = 5}},
                                                  {"Ảnh cưới.JPG", {.rating = 1}}});
    const auto b = text.find(R"("b.jpg":)");
    const auto quote = text.find(R"("Q\"uote.png":)");
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(quote, std::string::npos);
    EXPECT_LT(b, quote);
    EXPECT_EQ(text.find(R"("b.jpg":)", b + 1), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    const auto read = edit_record::parse(text);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.entries.value("b.jpg").rating, 2);
    EXPECT_TRUE(read.entries.value("Q\"uote.png").marked);
    EXPECT_NE(text.find("\"Ảnh cưới.JPG\":"), std::string::npos) << "names are written as UTF-8 text";
    EXPECT_EQ(read.entries.value("Ảnh cưới.JPG").rating, 1);
}

TEST(EditRecordText, ReadsBackWhatWasWritten) {
    const EditRecordEntry entry{.adjustments = kWarm.copyWith({.crop = CropRatio::r4x5, .rotation = 1}),
                                .lookId = "mine-1714557600000000",
                                .intensity = 0.35,
                                .rating = 3,
                                .marked = true,
                                .issues = std::vector{QualityIssue::overexposed},
                                .uploadAnyway = true};
    const auto read = edit_record::parse(edit_record::encode({{"DSCF0001.JPG", entry}}));
    ASSERT_TRUE(read.entries.contains("DSCF0001.JPG"));
    const EditRecordEntry& back = read.entries["DSCF0001.JPG"];
    EXPECT_EQ(back.adjustments, entry.adjustments);
    EXPECT_EQ(back.lookId, entry.lookId);
    EXPECT_EQ(back.intensity, entry.intensity);
    EXPECT_EQ(back.rating, entry.rating);
    EXPECT_EQ(back.marked, entry.marked);
    EXPECT_EQ(back.issues, entry.issues);
    EXPECT_EQ(back.uploadAnyway, entry.uploadAnyway);
}

TEST(EditRecordRead, TakesEachStoredValueByItsRule) {
    const auto read = edit_record::parse(R"({
        "loose.jpg": {"marked": 1, "uploadAnyway": "true", "rating": 4.7, "look": null,
                      "issues": ["shake", "sunburn", 3, "underexposed"]},
        "huge.jpg": {"rating": 1e300, "intensity": 2},
        "bare.jpg": {}
    })");
    EXPECT_FALSE(read.damaged);
    const EditRecordEntry loose = read.entries.value("loose.jpg");
    EXPECT_FALSE(loose.marked);
    EXPECT_FALSE(loose.uploadAnyway);
    EXPECT_EQ(loose.rating, 4);
    EXPECT_EQ(loose.lookId, std::nullopt);
    EXPECT_EQ(loose.issues, (std::vector{QualityIssue::shake, QualityIssue::underexposed}));
    const EditRecordEntry huge = read.entries.value("huge.jpg");
    EXPECT_EQ(huge.rating, INT_MAX);
    EXPECT_EQ(huge.intensity, 2.0);
    const EditRecordEntry bare = read.entries.value("bare.jpg");
    EXPECT_TRUE(bare.adjustments.isIdentity());
    EXPECT_EQ(bare.intensity, 1.0);
    EXPECT_EQ(bare.issues, std::nullopt);
}

TEST(EditRecordRead, SkipsBadMembersAndSaysSo) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<QString> loaded;
        bool damaged;
    };
    const Case cases[] = {
        {"empty object", "{}", {}, false},
        {"top value an array", R"([{"a.jpg":{"rating":2}}])", {}, true},
        {"not JSON", R"({"a.jpg":{"rating":2})", {}, true},
        {"empty text", "", {}, false},
        {"a rating as text", R"({"a.jpg":{"rating":"3"}})", {}, true},
        {"issues not an array", R"({"a.jpg":{"issues":"blurry","rating":2}})", {"a.jpg"}, false},
        {"a number no double holds", R"({"a.jpg":{"rating":1e400},"b.jpg":{"rating":2}})", {"b.jpg"}, true},
        {"a name that is not UTF-8", "{\"\xff.jpg\":{\"rating\":1},\"b.jpg\":{\"rating\":2}}", {"b.jpg"}, true},
        {"a key inside a member not UTF-8", "{\"a.jpg\":{\"\xff\":1},\"b.jpg\":{}}", {"b.jpg"}, true},
        {"an escape that is no JSON", R"({"a\q.jpg":{"rating":1},"b.jpg":{}})", {"b.jpg"}, true},
        {"a byte-order mark first", "\xEF\xBB\xBF {\"a.jpg\":{\"rating\":1}}", {"a.jpg"}, false},
        {"a member cut short", R"({"a.jpg":{"rating":1},"b.jpg":{"rating":2})", {}, true},
        {"one bad member among good ones",
         R"({"a.jpg":{"rating":2},"b.jpg":{"exposure":"bright"},"c.jpg":{"look":7},"d.jpg":5,"e.jpg":{"marked":true}})",
         {"a.jpg", "e.jpg"},
         true},
    };
    for (const Case& c : cases) {
        const auto read = edit_record::parse(c.text);
        EXPECT_EQ(read.damaged, c.damaged) << c.what;
        EXPECT_EQ(read.entries.size(), qsizetype(c.loaded.size())) << c.what;
        for (const QString& name : c.loaded) EXPECT_TRUE(read.entries.contains(name)) << c.what;
    }
}

TEST(EditRecordRead, LogsEachSkippedMemberByName) {
    testsupport::LogCapture log;
    edit_record::parse(R"({"good.jpg":{"rating":2},"bad.jpg":{"rating":"x"}})");
    EXPECT_TRUE(log.contains("bad.jpg"));
    EXPECT_FALSE(log.contains("good.jpg"));
}

TEST(EditRecordKey, AUtf8NameIsItsOwnKeyAndAnyOtherAReversibleEscape) {
    EXPECT_EQ(edit_record::keyOf("IMG_0001.JPG"), "IMG_0001.JPG");
    EXPECT_EQ(edit_record::keyOf("\xe1\xba\xa2nh %FF.jpg"), QString::fromUtf8("\u1EA2nh %FF.jpg"));
    const QString ff = edit_record::keyOf("\xff.jpg");
    const QString fe = edit_record::keyOf("\xfe.jpg");
    EXPECT_NE(ff, fe);
    EXPECT_EQ(ff, "/%FF.jpg");
    EXPECT_NE(edit_record::keyOf("%FF.jpg"), ff);
    for (const std::string name : {"\xff.jpg", "caf\xe9 %41 \xc3.png"}) {
        const QString key = edit_record::keyOf(name);
        ASSERT_TRUE(key.startsWith('/'));
        EXPECT_EQ(QByteArray::fromPercentEncoding(key.mid(1).toLatin1()).toStdString(), name);
    }
}

TEST(EditRecordRead, AnEmptyFileIsAnEmptyRecordAndSaysNothing) {
    const auto folder = testsupport::makeTempDir("record");
    testsupport::writeBytes(edit_record::fileIn(folder), "");
    testsupport::LogCapture log;
    const auto read = edit_record::_readSidecar(edit_record::fileIn(folder));
    EXPECT_TRUE(read.entries.isEmpty());
    EXPECT_FALSE(read.damaged);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();
}

TEST(EditRecordRead, MissingFileIsEmptyAndUnreadableOneIsDamaged) {
    const auto folder = testsupport::makeTempDir("record");
    const auto missing = edit_record::_readSidecar(edit_record::fileIn(folder));
    EXPECT_TRUE(missing.entries.isEmpty());
    EXPECT_FALSE(missing.damaged);

    std::filesystem::create_directory(edit_record::fileIn(folder));
    const auto folderInItsPlace = edit_record::_readSidecar(edit_record::fileIn(folder));
    EXPECT_TRUE(folderInItsPlace.entries.isEmpty());
    EXPECT_TRUE(folderInItsPlace.damaged);

    const auto other = testsupport::makeTempDir("record");
    ASSERT_EQ(::mkfifo(edit_record::fileIn(other).c_str(), 0600), 0);
    const auto pipeInItsPlace = edit_record::_readSidecar(edit_record::fileIn(other));
    EXPECT_TRUE(pipeInItsPlace.damaged) << "read at once, not waited on";
}

}  // namespace
