// The event setup record and the saved running event: defaults, the JSON form and its reading.
#include "app/kiosk/event/event_setup.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "app/kiosk/event/saved_event.h"
#include "app/models/json_read.h"
#include "app/models/json_text.h"
#include "app/services/booth/online_order_exception.h"
#include "app/services/settings/settings_store.h"
#include "tests/app/support/print_qstring.h"
#include "tests/support/test_environment.h"

namespace {

using Json = nlohmann::ordered_json;

// The lookup's result is dereferenced unchecked, so pass only ids that exist.
BoothFrameStyle style(std::string_view id) { return *BoothFrameStyle::byId(id); }

// Makes a frame with the given number of identical windows and no local file. Its key comes from
// the id alone, "studio:s1" for "s1", so two frames with the same id and different windows still
// compare equal.
SlotFrame slotFrame(const QString& id, int windows = 2) {
    return SlotFrame({.id = id, .name = "Frame " + id, .category = "wedding", .width = 1200, .height = 1800,
                      .slotRects = std::vector<QRectF>(std::size_t(windows), QRectF(10, 20, 300, 400)), .tilts = {},
                      .source = SlotFrameSource::studio, .imageUrl = "https://studio.test/" + id + ".png",
                      .path = std::nullopt});
}

// Malformed text already throws in the parser, so rows meant to test the setup's own reading must
// be valid JSON.
EventSetup read(const std::string& text) { return EventSetup::fromJson(Json::parse(text)); }

// Order and repeats are kept, so comparing the result also checks the sequence and any duplicates.
QStringList keysOf(const std::vector<FrameChoice>& choices) {
    QStringList keys;
    for (const FrameChoice& choice : choices) keys << choice.key();
    return keys;
}

// A setup with every field away from its default.
EventSetup fullSetup() {
    // A field lost in writing, reading or copying falls back to its default and so shows as a
    // difference. When a field is added to the setup, give it a value here too, or the round-trip
    // tests will not notice its loss. The spaces around the caption are there to show that it is
    // not trimmed.
    return EventSetup({.frame = style("wedding"),
                       .slotFrame = slotFrame("s1", 3),
                       .frames = {FrameChoice::ofSlot(slotFrame("s1", 3)),
                                  FrameChoice::ofBuiltIn(style("tet"), StripLayout::double2x6x4),
                                  FrameChoice::ofBuiltIn(style("coquette"))},
                       .printLimit = 40,
                       .caption = " Lan & Minh ",
                       .textTop = true,
                       .textColor = 0x80FF0000,
                       .textSize = 1.25,
                       .lookId = "warm",
                       .lookStrength = 0.7,
                       .exposure = -0.3,
                       .contrast = 0.15,
                       .beauty = {{"skinSmooth", 0.6}, {"eyeBrighten", 0.2}}});
}

TEST(EventSetup, AnEmptyObjectReadsAsTheDefaultSetup) {
    const EventSetup setup = read("{}");
    EXPECT_EQ(setup, EventSetup());
    EXPECT_EQ(setup.frame().id, "clean_white");
    EXPECT_FALSE(setup.slotFrame());
    EXPECT_TRUE(setup.frames().empty());
    // With an empty list the choices fall back to the current frame, so there is always one to
    // offer here.
    EXPECT_EQ(keysOf(setup.choices()), QStringList{"builtin:clean_white"});
    EXPECT_EQ(setup.printLimit(), std::nullopt);
    EXPECT_EQ(setup.caption(), "");
    EXPECT_FALSE(setup.textTop());
    EXPECT_EQ(setup.textColor(), 0xFF1A1A1Au);
    EXPECT_EQ(setup.textSize(), 1.0);
    EXPECT_EQ(setup.lookId(), "");
    EXPECT_EQ(setup.lookStrength(), 1.0);
    EXPECT_EQ(setup.exposure(), 0.0);
    EXPECT_EQ(setup.contrast(), 0.0);
    EXPECT_TRUE(setup.beauty().empty());
    EXPECT_FALSE(setup.frameText());
}

TEST(EventSetup, TheJsonFormHasEveryKeyInOrder) {
    // Compared as text, since the order of the keys matters and the ordered JSON type keeps it.
    // The colour is written as a plain number: 4279900698 is 0xFF1A1A1A.
    EXPECT_EQ(jsonText(EventSetup().toJson()),
              R"({"frame":"clean_white","slotFrame":null,"frames":[],"printLimit":null,"caption":"","textTop":false,)"
              R"("textColor":4279900698,"textSize":1.0,"lookId":"","lookStrength":1.0,"exposure":0.0,"contrast":0.0,)"
              R"("beauty":{}})");
    const Json full = fullSetup().toJson();
    EXPECT_EQ(jsonText(full["frames"]),
              R"([{"slot":)" + jsonText(slotFrame("s1", 3).toJson()) +
                  R"(},{"builtIn":"tet","layout":"double2x6x4"},{"builtIn":"coquette","layout":null}])");
    // 0x80FF0000 in decimal. It is above the largest signed 32-bit value, so it must be written
    // unsigned rather than come out negative.
    EXPECT_EQ(full["textColor"], 2164195328u);
}

TEST(EventSetup, WrittenAndReadBackItIsTheSameSetup) {
    // Both ends are tried: the defaults with their nulls and empty lists, and a setup with every
    // field filled.
    for (const EventSetup& setup : {EventSetup(), fullSetup()}) {
        const std::string text = jsonText(setup.toJson());
        const EventSetup again = read(text);
        EXPECT_EQ(again, setup) << text;
        EXPECT_EQ(jsonText(again.toJson()), text) << "slot frames compare by key alone; their whole record too";
    }
    // Checks the keys in sequence, including a layout that is set and one that is null.
    EXPECT_EQ(keysOf(read(jsonText(fullSetup().toJson())).frames()),
              (QStringList{"studio:s1", "builtin:tet:double2x6x4", "builtin:coquette"}));
}

TEST(EventSetup, AValueOfTheWrongTypeFailsTheWholeRead) {
    // Nothing is converted between types: true is not a number for printLimit, and 1 is not a flag
    // for textTop. A wrong type inside a frames entry counts as well, as with a builtIn of 5.
    const std::vector<std::string> rows = {
        R"({"frame":1})",          R"({"frame":{}})",          R"({"frames":{}})",
        R"({"frames":"x"})",       R"({"printLimit":"2"})",    R"({"printLimit":true})",
        R"({"caption":3})",        R"({"textTop":"yes"})",     R"({"textTop":1})",
        R"({"textColor":"red"})",  R"({"textSize":true})",     R"({"lookId":[]})",
        R"({"lookStrength":"1"})", R"({"exposure":{}})",       R"({"contrast":false})",
        R"({"beauty":[]})",        R"({"beauty":0.5})",        R"({"frames":[{"builtIn":5}]})",
        R"({"frames":[{"builtIn":["wedding"]}]})",             R"([])",
    };
    for (const std::string& row : rows) EXPECT_THROW(read(row), JsonTypeError) << row;
    // The slot frame's own reader speaks for its record.
    EXPECT_THROW(read(R"({"slotFrame":{"id":"a","width":"wide"}})"), std::runtime_error);
    // A broken slot record in the list fails the read too, rather than being dropped like an
    // unknown frame.
    EXPECT_THROW(read(R"({"frames":[{"slot":{"id":"a","slots":3}}]})"), std::runtime_error);
}

TEST(EventSetup, UnknownFramesLayoutsAndChoicesAreLeftOut) {
    struct Row {
        std::string json;
        QString frame;
        bool slotFrame;
        QStringList frames;
    };
    // A complete record, put into the rows as an object; the bare string "s9" in other rows stands
    // for no frame at all.
    const std::string slot = jsonText(slotFrame("s9").toJson());
    // An unknown frame id gives the default frame, and a slotFrame that is not an object gives
    // none. In the list, entries that are not objects or name no known frame are dropped, while an
    // unknown or non-text layout only loses the layout. So five "wedding" entries give four keys:
    // "Wedding" goes because ids are case-sensitive, and repeats stay. Where an entry has both a
    // slot object and a builtIn the slot wins; with a slot that is only a string, the builtIn is
    // used.
    const std::vector<Row> rows = {
        {R"({"frame":"nope"})", "clean_white", false, {}},
        {R"({"frame":null,"frames":null})", "clean_white", false, {}},
        {R"({"frame":"tet","slotFrame":"s9"})", "tet", false, {}},
        {R"({"slotFrame":7})", "clean_white", false, {}},
        {R"({"slotFrame":)" + slot + "}", "clean_white", true, {}},
        {R"({"frames":[3,"wedding",null,[],{},{"builtIn":null},{"builtIn":"nope","layout":"grid4x6"}]})",
         "clean_white", false, {}},
        {R"({"frames":[{"builtIn":"wedding"},{"builtIn":"wedding","layout":"poster"},)"
         R"({"builtIn":"wedding","layout":7},{"builtIn":"wedding","layout":null},{"builtIn":"Wedding"}]})",
         "clean_white", false, {"builtin:wedding", "builtin:wedding", "builtin:wedding", "builtin:wedding"}},
        {R"({"frames":[{"builtIn":"tet","layout":"landscape6x4"},{"slot":)" + slot +
             R"(,"builtIn":"wedding"},{"slot":"s9","builtIn":"birthday"}]})",
         "clean_white", false, {"builtin:tet:landscape6x4", "studio:s9", "builtin:birthday"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        const EventSetup setup = read(row.json);
        // Built from pointer and length, so the id need not end in a null character.
        EXPECT_EQ(QString::fromUtf8(setup.frame().id.data(), qsizetype(setup.frame().id.size())), row.frame);
        EXPECT_EQ(setup.slotFrame().has_value(), row.slotFrame);
        EXPECT_EQ(keysOf(setup.frames()), row.frames);
    }
}

TEST(EventSetup, NumbersAreKeptWithinTheirRangeThenTruncated) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The range comes first because converting an out-of-range real to int is undefined. Fractions
    // go towards zero, 2.7 to 2 and -2.7 to -2, and negative limits are kept. The last two values
    // are the largest signed and unsigned 64-bit integers; a plain narrowing to int would turn
    // either into -1 instead of the maximum.
    const std::vector<std::pair<std::string, std::optional<int>>> limits = {
        {"2.7", 2}, {"0", 0}, {"null", std::nullopt}, {"-5", -5}, {"-2.7", -2},
        {"1e30", kMax}, {"-1e30", kMin}, {"9223372036854775807", kMax}, {"18446744073709551615", kMax},
    };
    for (const auto& [value, limit] : limits)
        EXPECT_EQ(read(R"({"printLimit":)" + value + "}").printLimit(), limit) << value;
    // 4294967296 is one past the largest 32-bit value and would wrap to 0, a fully transparent
    // colour, if it were merely narrowed; it is held at 0xFFFFFFFF. Negatives stop at 0, and null
    // gives the default colour, not 0.
    const std::vector<std::pair<std::string, quint32>> colours = {
        {"4279900698", 0xFF1A1A1A}, {"255.9", 255}, {"1e30", 0xFFFFFFFF}, {"4294967296", 0xFFFFFFFF},
        {"-5", 0},                  {"-0.5", 0},   {"null", 0xFF1A1A1A},
    };
    for (const auto& [value, colour] : colours)
        EXPECT_EQ(read(R"({"textColor":)" + value + "}").textColor(), colour) << value;
    // Whole numbers are accepted for real fields, and a strength of 0 stays 0 rather than being
    // taken as missing.
    const EventSetup reals = read(R"({"textSize":2,"lookStrength":0,"exposure":-1,"contrast":0.25})");
    EXPECT_EQ(reals.textSize(), 2.0);
    EXPECT_EQ(reals.lookStrength(), 0.0);
    EXPECT_EQ(reals.exposure(), -1.0);
    EXPECT_EQ(reals.contrast(), 0.25);
}

TEST(EventSetup, BeautyKeepsOnlyNumbers) {
    // A bad entry is left out on its own here, whereas a beauty value that is not an object fails
    // the whole read.
    const EventSetup setup = read(R"({"beauty":{"skinSmooth":0.4,"skinWhiten":"lots","teethWhiten":1,"x":null}})");
    EXPECT_EQ(setup.beauty(), (std::map<QString, double>{{"skinSmooth", 0.4}, {"teethWhiten", 1.0}}));
}

TEST(EventSetup, ABlankCaptionGivesNoFrameTextAndAnyOtherIsKeptWhole) {
    const std::vector<std::pair<QString, std::optional<QString>>> rows = {
        {"", std::nullopt}, {"   ", std::nullopt}, {"\t\n", std::nullopt}, {" Lan ", " Lan "}, {"A", "A"}};
    for (const auto& [caption, text] : rows) {
        // Starts from the full setup so that position, colour and size differ from their defaults
        // and can be seen to reach the frame text.
        EventSetup::Fields fields = fullSetup().fields();
        fields.caption = caption;
        const std::optional<FrameText> frameText = EventSetup(fields).frameText();
        // Whitespace only decides whether there is a text; when there is one, it keeps its outer
        // spaces, as " Lan " does.
        EXPECT_EQ(frameText ? std::optional<QString>(frameText->text) : std::nullopt, text) << caption.toStdString();
        // The blank rows end here, as there is no frame text to look into.
        if (!frameText) continue;
        EXPECT_TRUE(frameText->top);
        EXPECT_EQ(frameText->color, 0x80FF0000u);
        EXPECT_EQ(frameText->size, 1.25);
    }
}

TEST(EventSetup, TheCurrentFrameAndTheChoicesFollowTheSlotFrameAndTheList) {
    const EventSetup full = fullSetup();
    // The slot frame goes before the built-in "wedding", which stays in the setup underneath it.
    EXPECT_EQ(full.current().key(), "studio:s1");
    EXPECT_EQ(keysOf(full.choices()), (QStringList{"studio:s1", "builtin:tet:double2x6x4", "builtin:coquette"}));
    // Works on a copy of the fields, so the full setup itself does not change.
    EventSetup::Fields fields = full.fields();
    fields.slotFrame.reset();
    fields.frames.clear();
    const EventSetup builtIn(fields);
    // With the slot frame gone, the built-in frame kept underneath is current again, and with the
    // list empty it is the only choice.
    EXPECT_EQ(builtIn.current(), FrameChoice::ofBuiltIn(style("wedding")));
    EXPECT_EQ(keysOf(builtIn.choices()), QStringList{"builtin:wedding"});
}

TEST(EventSetup, TheStyleIsTheLookOfTheSetup) {
    // The arguments run look, strength, exposure, contrast, beauty. Exposure and contrast have the
    // same type, so the distinct values -0.3 and 0.15 would reveal a swap.
    EXPECT_EQ(fullSetup().style(), KioskStyle("warm", 0.7, -0.3, 0.15, {{"skinSmooth", 0.6}, {"eyeBrighten", 0.2}}));
    EXPECT_EQ(EventSetup().style(), KioskStyle("", 1, 0, 0, {}));
}

TEST(EventSetup, ACopyTakesTheFrameWithItsSlotFrameOrTheWholeLookAndCarriesTheRest) {
    const EventSetup full = fullSetup();
    const KioskStyle cool("cool", 0.4, 0.5, -0.2, {{"teethWhiten", 0.3}});
    // Builds each expected setup from the full one with only the named fields altered, so anything
    // else the copy changes makes the comparison fail.
    const auto changed = [&](const std::function<void(EventSetup::Fields&)>& change) {
        EventSetup::Fields fields = full.fields();
        change(fields);
        return EventSetup(fields);
    };
    struct Row {
        const char* what;
        EventSetup::Patch patch;
        EventSetup expected;
    };
    // The frame in the patch decides about the slot frame. With a frame given, the patch's slot
    // frame replaces the old one, and leaving it out clears it; without a frame, a slot frame in
    // the patch is ignored. A style is taken as a whole, never merged field by field.
    const std::vector<Row> rows = {
        {"nothing", {}, full},
        {"a built-in frame clears the slot frame", {.frame = style("tet")}, changed([](auto& f) {
             f.frame = style("tet");
             f.slotFrame.reset();
         })},
        {"a slot frame keeps the frame underneath", {.frame = full.frame(), .slotFrame = slotFrame("s2")},
         changed([](auto& f) { f.slotFrame = slotFrame("s2"); })},
        {"a slot frame alone is no change", {.slotFrame = slotFrame("s2")}, full},
        {"a style replaces the look and keeps the frames", {.style = cool}, changed([](auto& f) {
             // The old skinSmooth and eyeBrighten entries must be gone afterwards: the new beauty
             // map replaces the old one.
             f.lookId = "cool";
             f.lookStrength = 0.4;
             f.exposure = 0.5;
             f.contrast = -0.2;
             f.beauty = {{"teethWhiten", 0.3}};
         })},
        {"a style of no look and no beauty takes them away", {.style = KioskStyle("", 1, 0, 0, {})},
         changed([](auto& f) {
             // Empty and zero values in a given style are real values, not a sign to keep what was
             // there.
             f.lookId = "";
             f.lookStrength = 1;
             f.exposure = 0;
             f.contrast = 0;
             f.beauty.clear();
         })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const EventSetup copy = full._copy(row.patch);
        EXPECT_EQ(copy, row.expected);
        // Slot frames compare by key; the whole record must be the one given.
        EXPECT_EQ(jsonText(copy.toJson()), jsonText(row.expected.toJson()));
    }
}

TEST(EventSteps, StepsAreNamedAndJobsInProgressUntilTheyEnd) {
    EXPECT_EQ(nameOf(EventStep::shooting), "shooting");
    EXPECT_EQ(nameOf(EventStep::print), "print");
    // Both stages before the end count as in progress; a failed job has ended just as a finished
    // one has.
    EXPECT_TRUE(inProgress(EventPrintState::composing));
    EXPECT_TRUE(inProgress(EventPrintState::printing));
    EXPECT_FALSE(inProgress(EventPrintState::done));
    EXPECT_FALSE(inProgress(EventPrintState::failed));
}

const char* const kStudioEvent =
    R"({"event":{"id":"e1","name":"Lan & Minh"},"drive":{"folderId":"F","printsId":"P"}})";

TEST(SavedEvent, TheRunningEventReadsBackWithItsFolder) {
    // The folder name holds an en dash and an ampersand, so the path must survive the trip through
    // JSON text with characters outside ASCII.
    const SavedEvent saved{.event = StudioEvent::fromJson(Json::parse(kStudioEvent)),
                           .setup = fullSetup(),
                           .prints = 7,
                           .folder = std::filesystem::path("/photos/2026-12-31 10.00 – Event Lan & Minh")};
    // Parsed with the ordered type, so the key check below sees the order in which they were
    // written.
    const Json json = Json::parse(saved.text().toStdString());
    QStringList keys;
    for (const auto& [key, value] : json.items()) keys << QString::fromStdString(key);
    EXPECT_EQ(keys, (QStringList{"event", "setup", "prints", "folder"}));
    EXPECT_EQ(SavedEvent::fromText(saved.text()), saved);

    SavedEvent noFolder = saved;
    // An event saved without a folder must read back without one, not with an empty path.
    noFolder.folder.reset();
    EXPECT_EQ(SavedEvent::fromText(noFolder.text()), noFolder);
    // Leaves out prints and folder, which read as 0 and none; event and setup have to be present.
    const QString bare = QString(R"({"event":%1,"setup":{}})").arg(kStudioEvent);
    EXPECT_EQ(SavedEvent::fromText(bare).prints, 0);
    EXPECT_EQ(SavedEvent::fromText(bare).folder, std::nullopt);
}

TEST(SavedEvent, TheStoreTellsAnUnreadableEventFromNone) {
    SettingsStore store(testsupport::makeTempDir("saved") / "settings.json");
    // No stored value is an ordinary state and gives nothing, while a value that is there but
    // cannot be read throws. Callers can tell the two apart only by this.
    EXPECT_EQ(SavedEvent::read(store), std::nullopt);

    const QString event = kStudioEvent;
    // The rows go from text that is not JSON, through a missing event or setup, to single fields
    // of the wrong type and an event record lacking its other parts. One bad field spoils the
    // whole saved event; nothing is partly restored.
    const std::vector<QString> unreadable = {
        "not json",
        "[1]",
        R"({"setup":{}})",
        R"({"event":)" + event + "}",
        R"({"event":)" + event + R"(,"setup":[]})",
        R"({"event":)" + event + R"(,"setup":{"caption":1}})",
        R"({"event":)" + event + R"(,"setup":{},"prints":"3"})",
        R"({"event":)" + event + R"(,"setup":{},"folder":5})",
        R"({"event":{"id":"e1"},"setup":{}})",
    };
    for (const QString& text : unreadable) {
        // Each row overwrites the one before under the same key, so a single store serves them
        // all.
        store.setString(SavedEvent::kKey, text);
        EXPECT_THROW(SavedEvent::read(store), std::runtime_error) << text.toStdString();
    }
    // The record is expected as a string holding JSON, so even an object stored directly is the
    // wrong type.
    store.setJsonObject(SavedEvent::kKey, nlohmann::json::object());
    EXPECT_THROW(SavedEvent::read(store), JsonTypeError) << "stored as an object, not as its text";

    // A readable record replaces the bad ones and is read normally. Its count of 2.9 is cut to 2,
    // not rounded to 3.
    store.setString(SavedEvent::kKey, R"({"event":)" + event + R"(,"setup":{},"prints":2.9})");
    const std::optional<SavedEvent> saved = SavedEvent::read(store);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->event.name, "Lan & Minh");
    EXPECT_EQ(saved->prints, 2);
}

}  // namespace
