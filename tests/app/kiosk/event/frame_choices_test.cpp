// The frames guests may choose: keys, names, codes, the search and the recent order.
#include "app/kiosk/event/frame_choices.h"

#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/services/settings/settings_store.h"
#include "tests/app/support/print_qstring.h"
#include "tests/support/test_environment.h"

namespace {

// The lookup's result is dereferenced unchecked, so the id must be that of a built-in style.
BoothFrameStyle style(std::string_view id) { return *BoothFrameStyle::byId(id); }

// All windows share one rectangle, since these tests depend only on how many there are: windows =
// 3 gives a frame for three photos.
SlotFrame slotFrame(const QString& id, const QString& name, const QString& category, int windows = 1,
                    SlotFrameSource source = SlotFrameSource::studio) {
    return SlotFrame({.id = id, .name = name, .category = category, .width = 1200, .height = 1800,
                      .slotRects = std::vector<QRectF>(std::size_t(windows), QRectF(10, 10, 100, 100)), .tilts = {},
                      .source = source, .imageUrl = std::nullopt, .path = std::nullopt});
}

// Order and duplicates are kept, so a comparison with a key list checks the order of the choices
// too.
QStringList keysOf(const std::vector<FrameChoice>& choices) {
    QStringList keys;
    for (const FrameChoice& choice : choices) keys << choice.key();
    return keys;
}

class FrameChoices : public testing::Test {
protected:
    // The expected texts below are English, and the language is set through a free function rather
    // than on the choices, so it has to be in place before a name is read.
    FrameChoices() { l10n::setVietnamese(false); }
    // Runs after each test whatever language the test itself chose, so the tests that follow in
    // the same process find Vietnamese.
    ~FrameChoices() override { l10n::setVietnamese(true); }
};

TEST_F(FrameChoices, FoldingLowersAndDropsOnlyTheVietnameseMarks) {
    // Đ is a letter of its own in Unicode with no decomposition into D and a mark, so dropping
    // combining marks alone would not turn "ĐÁM" into "dam". The ü and ç rows guard the other
    // side: capitals are lowered there but the accents stay.
    const std::vector<std::pair<QString, QString>> rows = {
        {"ĐÁM CƯỚI", "dam cuoi"},
        {"Tết Trung Thu", "tet trung thu"},
        {"ỲÝỴỶỸ ÌÍỊỈĨ ỠỚ ỮỨ ẴẶ ỄỆ", "yyyyy iiiii oo uu aa ee"},
        // A mark written apart stays, as do accented letters outside Vietnamese.
        {"Cafe\u0301", "cafe\u0301"},
        {"Über Façade", "über façade"},
        {"", ""},
    };
    for (const auto& [text, folded] : rows) EXPECT_EQ(foldMarks(text), folded) << text.toStdString();
}

TEST_F(FrameChoices, ABuiltInOrSlotChoiceHasItsKeyNameCategoryAndGroup) {
    struct Row {
        FrameChoice choice;
        QString key, name, category;
        FrameGroup group;
    };
    // A built-in key is "builtin:" and the style id, with the layout's name added only when a
    // layout is set; a slot key takes its prefix from the frame's source. The category of a slot
    // frame is matched against the style ids exactly: "wedding" becomes the title "Wedding" in the
    // parties group, while "Wedding" is shown as it is and falls into the other group.
    const std::vector<Row> rows = {
        {FrameChoice::ofBuiltIn(style("wedding")), "builtin:wedding", "Wedding", "Parties and events",
         FrameGroup::parties},
        {FrameChoice::ofBuiltIn(style("wedding"), StripLayout::double2x6x4), "builtin:wedding:double2x6x4",
         "Wedding · 4 photos, strip", "Parties and events", FrameGroup::parties},
        {FrameChoice::ofBuiltIn(style("tet"), StripLayout::strip2x6x4), "builtin:tet:strip2x6x4",
         "Tết · Strip 2×6 · 4 photos", "Holidays", FrameGroup::holidays},
        {FrameChoice::ofBuiltIn(style("film_black")), "builtin:film_black", "Film Black", "Styles",
         FrameGroup::styles},
        {FrameChoice::ofSlot(slotFrame("7", "Đám cưới", "wedding")), "studio:7", "Đám cưới", "Wedding",
         FrameGroup::parties},
        // Case matters: a studio's own category is no style id.
        {FrameChoice::ofSlot(slotFrame("8", "Gold", "Wedding")), "studio:8", "Gold", "Wedding", FrameGroup::other},
        {FrameChoice::ofSlot(slotFrame("x1", "Mine", "", 1, SlotFrameSource::local)), "local:x1", "Mine", "",
         FrameGroup::other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_EQ(row.choice.key(), row.key);
        EXPECT_EQ(row.choice.name(), row.name);
        EXPECT_EQ(row.choice.category(), row.category);
        EXPECT_EQ(row.choice.group(), row.group);
    }
}

TEST_F(FrameChoices, NamesFollowTheInterfaceLanguage) {
    // Overrides the English set by the fixture; the destructor needs no help from this test to end
    // in Vietnamese.
    l10n::setVietnamese(true);
    const FrameChoice choice = FrameChoice::ofBuiltIn(style("wedding"), StripLayout::single4x6);
    EXPECT_EQ(choice.name(), "Đám cưới · 1 ảnh");
    // The marks are folded before the initials are taken: Đám, cưới and ảnh give D, C and A, and
    // the lone 1 adds its digit at the end.
    EXPECT_EQ(FrameChoice::codeOf(choice.name()), "DCA1");
}

TEST_F(FrameChoices, EachLayoutHasItsShortNameAndPhotoCount) {
    struct Row {
        StripLayout layout;
        QString name;
        int photos;
    };
    const std::vector<Row> rows = {
        {StripLayout::single4x6, "1 photo", 1},
        {StripLayout::pair4x6, "2 photos", 2},
        {StripLayout::stack4x6x3, "3 photos", 3},
        {StripLayout::strip2x6x3, "3 photos, strip", 3},
        {StripLayout::double2x6x4, "4 photos, strip", 4},
        {StripLayout::grid4x6, "4 photos, grid", 4},
        {StripLayout::strip2x6x4, "Strip 2×6 · 4 photos", 4},
        {StripLayout::landscape6x4, "6×4 landscape · 2×2 grid", 4},
    };
    // The layouts of one and of four photos lie outside this set, so their rows show that a
    // layout's own count replaces what is offered instead of being narrowed to it.
    const std::set<int> offered{2, 3};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layout.name()));
        EXPECT_EQ(FrameChoice::layoutName(row.layout), row.name);
        EXPECT_EQ(FrameChoice::ofBuiltIn(style("coquette"), row.layout).photoCounts(offered), std::set<int>{row.photos});
    }
    // With no layout the style fits any count, so the offered set comes back unchanged.
    EXPECT_EQ(FrameChoice::ofBuiltIn(style("coquette")).photoCounts(offered), offered);
    // A slot frame takes exactly as many photos as it has windows, here 3, whatever is offered.
    EXPECT_EQ(FrameChoice::ofSlot(slotFrame("3", "Three", "", 3)).photoCounts(offered), std::set<int>{3});
    // Placing a choice in a layout must equal building it with that layout, or the two ways would
    // give different choices for one frame.
    const FrameChoice placed = FrameChoice::ofBuiltIn(style("coquette")).inLayout(StripLayout::grid4x6);
    EXPECT_EQ(placed, FrameChoice::ofBuiltIn(style("coquette"), StripLayout::grid4x6));
}

TEST_F(FrameChoices, ANameGivesItsInitialsThenItsWordsFirstDigits) {
    // Letters come first and digits after them, wherever they stood: "Tết 2025 · 3 photos, strip"
    // gives T, P, S, then 2025 and 3. A word that begins with a digit adds no letter, so "12b"
    // gives only 12, and only the first run of digits in a word counts, so "a1b22 c" gives A, C
    // and 1. A name with neither letters nor digits falls back to K, so a code is never empty.
    const std::vector<std::pair<QString, QString>> rows = {
        {"Film Black", "FB"},
        {"High Teen Y2K", "HTY2"},
        {"Tết", "T"},
        {"Wedding · 4 photos, strip", "WPS4"},
        {"Frame 12b", "F12"},
        {"2024", "2024"},
        {"Tết 2025 · 3 photos, strip", "TPS20253"},
        {"a1b22 c", "AC1"},
        {"", "K"},
        {" · ,!", "K"},
    };
    for (const auto& [name, code] : rows) EXPECT_EQ(FrameChoice::codeOf(name), code) << name.toStdString();
}

TEST_F(FrameChoices, CodesAreUniqueInTheListsOrder) {
    // With no slot frames the list holds the built-in styles alone. Coquette comes before
    // Christmas in it, so Coquette takes the plain C and Christmas gets C-2.
    const std::map<QString, QString> builtIn = FrameChoice::codes(FrameChoice::all({}, {}));
    const std::map<QString, QString> expected = {
        {"builtin:film_black", "FB"}, {"builtin:clean_white", "CW"}, {"builtin:vintage_film", "VF"},
        {"builtin:high_teen", "HTY2"}, {"builtin:coquette", "C"},    {"builtin:tet", "T"},
        {"builtin:wedding", "W"},      {"builtin:birthday", "B"},    {"builtin:halloween", "H"},
        {"builtin:christmas", "C-2"},
    };
    EXPECT_EQ(builtIn, expected);

    const FrameChoice coquette = FrameChoice::ofBuiltIn(style("coquette"));
    const FrameChoice christmas = FrameChoice::ofBuiltIn(style("christmas"));
    const FrameChoice cake = FrameChoice::ofSlot(slotFrame("9", "Cake", ""));
    // The same two styles in the other order swap their codes: a code belongs to a place in one
    // list, not to a frame, and must be worked out again when the list changes.
    EXPECT_EQ(FrameChoice::codes({christmas, coquette, cake}),
              (std::map<QString, QString>{{"builtin:christmas", "C"}, {"builtin:coquette", "C-2"}, {"studio:9", "C-3"}}));
    // A key listed twice keeps its later code.
    EXPECT_EQ(FrameChoice::codes({coquette, christmas, coquette}).at("builtin:coquette"), "C-3");
}

TEST_F(FrameChoices, TheSearchIgnoresCaseAndMarksInNameCategoryAndCode) {
    const FrameChoice wedding = FrameChoice::ofBuiltIn(style("wedding"));
    const FrameChoice inLayout = FrameChoice::ofBuiltIn(style("wedding"), StripLayout::double2x6x4);
    const FrameChoice studio = FrameChoice::ofSlot(slotFrame("7", "Đám cưới", "Tiệc"));
    struct Row {
        // A reference, so the three choices above have to outlive the rows.
        const FrameChoice& choice;
        QString query;
        QString code;
        bool matches;
    };
    // A blank query matches everything. "d c" is found in neither the folded name "dam cuoi" nor
    // the category "tiec", so it can match only the code DC, with the query's spaces left out.
    // "photos" fails for the plain wedding style because those words enter the name only with a
    // layout.
    const std::vector<Row> rows = {
        {studio, "   ", "DC", true},
        {studio, "", "DC", true},
        {studio, "cuoi", "DC", true},
        {studio, " ĐÁM ", "DC", true},
        {studio, "tiec", "DC", true},
        {studio, "d c", "DC", true},
        {studio, "wedding", "DC", false},
        {wedding, "events", "W", true},
        {wedding, "WEDD", "W", true},
        {wedding, "photos", "W", false},
        {inLayout, "w p s4", "WPS4", true},
        {inLayout, "wps5", "WPS4", false},
        {inLayout, "strip", "WPS4", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.choice.matches(row.query, row.code), row.matches)
            << row.choice.key().toStdString() << " \"" << row.query.toStdString() << "\"";
}

TEST_F(FrameChoices, AllListsStudioThenLocalFramesThenTheBuiltInStyles) {
    // Frame 2 is passed before frame 1 to show that the given order is kept and nothing is sorted
    // by id or name.
    const std::vector<FrameChoice> all =
        FrameChoice::all({slotFrame("2", "B", ""), slotFrame("1", "A", "")},
                         {slotFrame("z", "Z", "", 1, SlotFrameSource::local)});
    EXPECT_EQ(keysOf(all), (QStringList{"studio:2", "studio:1", "local:z", "builtin:film_black", "builtin:clean_white",
                                        "builtin:vintage_film", "builtin:high_teen", "builtin:coquette", "builtin:tet",
                                        "builtin:wedding", "builtin:birthday", "builtin:halloween",
                                        "builtin:christmas"}));
}

TEST_F(FrameChoices, RecentFramesComeFirstMostRecentFirstByExactKey) {
    const std::vector<FrameChoice> choices = {
        FrameChoice::ofSlot(slotFrame("3", "Three", "")), FrameChoice::ofSlot(slotFrame("7", "Seven", "")),
        FrameChoice::ofBuiltIn(style("film_black")), FrameChoice::ofBuiltIn(style("tet")),
        FrameChoice::ofBuiltIn(style("wedding"), StripLayout::grid4x6)};
    struct Row {
        QStringList recent;
        QStringList order;
    };
    // In the last row "builtin:wedding" is skipped, because the list holds that style only with a
    // layout. Tết is named at places 1 and 3, counted from 0, and ranks by 3, so studio:3 at place
    // 2 goes ahead of it. Choices not used recently follow in their old order.
    const std::vector<Row> rows = {
        {{"studio:7", "builtin:tet"},
         {"studio:7", "builtin:tet", "studio:3", "builtin:film_black", "builtin:wedding:grid4x6"}},
        {{}, {"studio:3", "studio:7", "builtin:film_black", "builtin:tet", "builtin:wedding:grid4x6"}},
        // Only the exact key counts; a key listed twice counts at its later place.
        {{"builtin:wedding", "builtin:tet", "studio:3", "builtin:tet"},
         {"studio:3", "builtin:tet", "studio:7", "builtin:film_black", "builtin:wedding:grid4x6"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(keysOf(FrameChoice::byRecent(choices, row.recent)), row.order) << row.recent.join(",").toStdString();
}

TEST_F(FrameChoices, UsingAFramePutsItFirstOnceAndKeepsTwenty) {
    // A settings file in a fresh folder, so the list starts empty and the shared settings stay
    // untouched.
    SettingsStore store(testsupport::makeTempDir("recent") / "settings.json");
    RecentFrames recent(store);
    EXPECT_EQ(recent.load(), QStringList{});
    recent.used("a");
    recent.used("b");
    // Using "a" again moves it to the front rather than adding a second entry.
    EXPECT_EQ(recent.used("a"), (QStringList{"a", "b"}));

    QStringList full;
    for (int i = 0; i < 20; ++i) full << QString::number(i);
    // Written straight to the setting, which ties this test to the key under which the list is
    // stored.
    store.setStringList("event.recentFrames", full);
    const QStringList kept = recent.used("new");
    EXPECT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.front(), "new");
    // The list was full with 0 to 19; "new" in front pushes out the last, 19, and leaves 18 at the
    // end.
    EXPECT_EQ(kept.back(), "18");
    // A second object on the same store sees the list, so using a frame must also store it.
    EXPECT_EQ(RecentFrames(store).load(), kept);
}

}  // namespace
