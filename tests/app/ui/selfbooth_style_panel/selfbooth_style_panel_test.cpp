// The selfbooth's style panel over the real controller's kiosk, tether and look settings,
// loaded from and stored to the test's own settings; the studio account from the fake studio
// over a real socket, as the selfbooth start page that shows the panel asks for it.
#include <QCheckBox>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "tests/app/ui/studio/studio_fixture.h"
#include "app/kiosk/kiosk_style.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/selfbooth_style_panel/selfbooth_style_panel.h"
#include "app/ui/selfbooth_style_panel/style_controls.h"
#include "app/ui/start/selfbooth_start_page.h"
#include "app/ui/studio/drop_down.h"
#include "app/ui/studio/segment_row.h"
#include "fake_studio.h"
#include "screenshot.h"
#include "test_keyring.h"

namespace {

using Json = nlohmann::json;

const QString kClean = QStringLiteral("natural-clean");
const QString kWarm = QStringLiteral("portrait-warm");

class StylePanelTest : public StudioTest {
protected:
    // Runs before load(), because the services read the settings there: the address of the fake
    // studio has to be stored by then. The fake is a member, so it is already running here.
    StylePanelTest() {
        testsupport::expectKeyring();
        testsupport::forgetKioskSecrets();
        testsupport::pinScreenshotFonts();
        SelfboothStartPage::resetAutoOpenHandled();
        SettingsStore::instance().setString("kiosk.settings",
                                            QString::fromStdString(Json{{"apiBase", studio.apiBase()}}.dump()));
    }
    // The panel and the navigator's page hold on to the controller, so they go first; left to the
    // members' own destruction they would outlive it. The panel hook is global and would otherwise
    // carry over into the next test.
    ~StylePanelTest() override {
        panel.reset();
        navigator.reset();
        KioskCalls::selfboothStylePanel = nullptr;
        releaseController();
    }

    // The services loaded from the settings; signed out.
    void load() {
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        testsupport::waitForTask(controller->init());
        // The account may still be refreshing when init() is done; waiting here keeps a late
        // answer from arriving in the middle of a test.
        ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
    }

    // Call it after load() and after any settings the panel should start with.
    void showPanel() {
        panel = std::make_unique<SelfboothStylePanel>(*controller);
        StudioTheme::install(panel.get(), buildTheme(Brightness::light, false));
        panel->resize(520, 800);
        panel->show();
        QApplication::processEvents();
    }

public:
    // Found anew at each call: a change of the looks makes the panel's controls anew.
    template <typename T>
    T* control(const QString& key) const {
        T* found = panel->findChild<T*>(key);
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }
    // The object name is made from the look's id: "natural-clean" is tapped as
    // "style-offer-natural-clean".
    void tapOffer(const QString& id) { QTest::mouseClick(control<StylePick>("style-offer-" + id), Qt::LeftButton); }
    void chooseStart(const QString& id) {
        // Entries are found by the id stored as their data, not by their text, so this works in
        // both languages. An id that isn't offered gives -1, and the assertion ends the helper
        // before the signal is sent.
        DropDown* start = control<DropDown>("style-default");
        const int index = start->findData(id);
        ASSERT_GE(index, 0) << id.toStdString();
        // What the list reports when the operator picks an entry from it.
        emit start->activated(index);
    }
    void flip(const char* key) { QTest::mouseClick(control<QCheckBox>(key), Qt::LeftButton); }

    // Reads what the picks show, not what is stored. The order is that of the widgets in the
    // panel, not of the taps, and the ids come back without their "style-offer-" prefix.
    QStringList chosenOffers() const {
        QStringList chosen;
        for (const StylePick* pick : panel->findChildren<StylePick*>())
            if (pick->chosen()) chosen << pick->objectName().mid(QStringLiteral("style-offer-").size());
        return chosen;
    }
    QStringList startEntries() const {
        QStringList ids;
        const DropDown* start = panel->findChild<DropDown*>("style-default");
        for (int i = 0; i < start->count(); ++i) ids << start->itemData(i).toString();
        return ids;
    }

    // Public, like the helpers above, because the lambdas in the case table are not members of the
    // fixture and can't reach the protected controller.
    KioskSettings& kiosk() { return controller->kiosk(); }
    TetherSettings& tetherSettings() { return controller->tetherSettings(); }
    PresetStore& presets() { return controller->presets(); }

protected:

    fakestudio::FakeStudio studio;
    std::unique_ptr<SelfboothStylePanel> panel;
    std::unique_ptr<Navigator> navigator;
};

// One row of the table. The defaults describe a panel nobody has touched, so a row names only what
// differs. Designated initializers must keep the order of declaration, so a new field belongs
// where the rows can still name it in order.
struct StyleCase {
    const char* name;
    // On the loaded services before the panel is shown.
    std::function<void(StylePanelTest&)> arrange = [](StylePanelTest&) {};
    // The operator's taps on the shown panel.
    std::function<void(StylePanelTest&)> act = [](StylePanelTest&) {};

    // Stored afterwards.
    QStringList lookIds{QString()};
    QString defaultLookId{};
    // Only levels that were stored, as fractions. A slider step is worth 0.05: moving skinWhiten
    // to 7 stores 0.35 and shows "35%", while a stored skinSmooth of 0.55 stays.
    QMap<QString, double> beauty{};
    bool remote = false;
    int countdown = 5;
    bool mirror = false;
    bool video = true;
    // Shown afterwards.
    QStringList chosen{};
    QStringList startEntries{QString()};
    QString startShown{};
    bool noFilterHint = true;
    // Index of the selected segment, counted from 0: 5 seconds is segment 2 and 10 seconds is
    // segment 3. A stored 7 has no segment, so nothing is selected and the 7 is kept.
    std::optional<int> countdownSegment = 2;
    const char* countdownTitle = "Countdown";
    // With nothing stored, skinSmooth still shows 60%, so the shown level can differ from the
    // stored map. Percentages are rounded: 0.125 shows as "13%". A row that sets this replaces the
    // whole map, and only the ids it lists are checked.
    std::map<QString, QString> percents{
        {"skinSmooth", "60%"}, {"skinWhiten", "0%"}, {"eyeBrighten", "0%"}, {"teethWhiten", "0%"}};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures;
// otherwise it would dump the struct's bytes.
void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter to the fixture, so the plain TEST_F tests below can share it without one.
class StylePanelCases : public StylePanelTest, public testing::WithParamInterface<StyleCase> {};

// The order is fixed: arrange changes the services before the panel exists, which tests what the
// panel reads on opening, and act then works on the shown panel, which tests what it stores.
TEST_P(StylePanelCases, ShowsAndStoresTheSettings) {
    const StyleCase& c = GetParam();
    load();
    c.arrange(*this);
    showPanel();
    c.act(*this);
    QApplication::processEvents();

    // Stored and shown values are checked apart because they may differ: with kWarm stored as the
    // start but only kClean offered, defaultLookId() stays kWarm while the list does not show it,
    // until the next tap on an offer drops it.
    EXPECT_EQ(kiosk().lookIds(), c.lookIds);
    EXPECT_EQ(kiosk().defaultLookId(), c.defaultLookId);
    EXPECT_EQ(kiosk().defaultBeauty(), c.beauty);
    EXPECT_EQ(kiosk().remoteShutter(), c.remote);
    EXPECT_EQ(tether().countdown(), c.countdown);
    EXPECT_EQ(tether().mirror(), c.mirror);
    EXPECT_EQ(kiosk().recordVideo(), c.video);

    EXPECT_EQ(chosenOffers(), c.chosen);
    EXPECT_EQ(startEntries(), c.startEntries);
    EXPECT_EQ(control<DropDown>("style-default")->currentData().toString(), c.startShown);
    // Asks about visibility relative to the panel, so the answer doesn't depend on the panel
    // itself being on screen. In the table the hint shows only while no look is chosen.
    EXPECT_EQ(control<QWidget>("style-no-filter")->isVisibleTo(panel.get()), c.noFilterHint);
    auto* countdown = control<SegmentRow>("style-countdown");
    EXPECT_EQ(countdown->selected(), c.countdownSegment);
    // A remote shutter makes the countdown pointless to set, so the row is disabled and its title
    // says so, but the stored seconds remain.
    EXPECT_EQ(countdown->isEnabled(), !c.remote);
    EXPECT_EQ(countdown->accessibleName(), c.countdownTitle);
    EXPECT_EQ(control<QCheckBox>("start-remote-shutter")->isChecked(), c.remote);
    EXPECT_EQ(control<QCheckBox>("style-mirror")->isChecked(), c.mirror);
    EXPECT_EQ(control<QCheckBox>("style-record-video")->isChecked(), c.video);
    for (const auto& [id, percent] : c.percents)
        EXPECT_EQ(control<StyleLevel>("style-beauty-" + id)->percent().text(), percent) << id.toStdString();
}

const StyleCase kCases[] = {
    {.name = "Defaults"},
    {.name = "OfferTwoThenTakeTheStartingOneOff",
     .act =
         [](StylePanelTest& t) {
             t.tapOffer(kClean);
             t.tapOffer(kWarm);
             t.chooseStart(kClean);
             // The row ends with the default start, so without this check it would also pass if
             // choosing kClean had done nothing.
             ASSERT_EQ(t.kiosk().defaultLookId(), kClean);
             // A second tap takes the offer back. The look leaves both the offers and the start
             // list, and since it was the start, the stored start has to go too.
             t.tapOffer(kClean);
         },
     .lookIds = {QString(), kWarm},
     .chosen = {kWarm},
     .startEntries = {QString(), kWarm},
     .noFilterHint = false},
    {.name = "OfferTwoAndStartWithTheSecond",
     .act =
         [](StylePanelTest& t) {
             t.tapOffer(kClean);
             t.tapOffer(kWarm);
             // The start list holds offered looks only, so kWarm must be tapped before it can be
             // chosen here.
             t.chooseStart(kWarm);
         },
     .lookIds = {QString(), kClean, kWarm},
     .defaultLookId = kWarm,
     .chosen = {kClean, kWarm},
     .startEntries = {QString(), kClean, kWarm},
     .startShown = kWarm,
     .noFilterHint = false},
    {.name = "ADeletedLookLeavesAtTheNextTap",
     .arrange =
         [](StylePanelTest& t) {
             const QString mine = t.presets().create("Hoa's look", Adjustments()).id();
             t.kiosk().update({.lookIds = QStringList{QString(), mine, kClean}});
             // Removed only after it was offered. Once another look is tapped, its id must be gone
             // from the stored offers while kClean stays.
             t.presets().remove(mine);
         },
     .act = [](StylePanelTest& t) { t.tapOffer(kWarm); },
     .lookIds = {QString(), kClean, kWarm},
     .chosen = {kClean, kWarm},
     .startEntries = {QString(), kClean, kWarm},
     .noFilterHint = false},
    {.name = "AStartNotOfferedShowsOriginalAndStaysStored",
     .arrange = [](StylePanelTest& t) { t.kiosk().update({.lookIds = QStringList{QString(), kClean}, .defaultLookId = kWarm}); },
     .lookIds = {QString(), kClean},
     .defaultLookId = kWarm,
     .chosen = {kClean},
     .startEntries = {QString(), kClean},
     .noFilterHint = false},
    {.name = "AStartNotOfferedGoesAtTheNextTap",
     .arrange = [](StylePanelTest& t) { t.kiosk().update({.lookIds = QStringList{QString(), kClean}, .defaultLookId = kWarm}); },
     .act = [](StylePanelTest& t) { t.tapOffer(kWarm); },
     .lookIds = {QString(), kClean, kWarm},
     .chosen = {kClean, kWarm},
     .startEntries = {QString(), kClean, kWarm},
     .noFilterHint = false},
    {.name = "ACountdownOfSevenSelectsNoSegment",
     .arrange = [](StylePanelTest& t) { t.tetherSettings().setCountdown(7); },
     .countdown = 7,
     .countdownSegment = std::nullopt},
    {.name = "ASegmentStoresItsSeconds",
     .arrange = [](StylePanelTest& t) { t.tetherSettings().setCountdown(7); },
     .act = [](StylePanelTest& t) { QTest::mouseClick(t.control<QToolButton>("style-countdown-3"), Qt::LeftButton); },
     .countdown = 10,
     .countdownSegment = 3},
    {.name = "TheRemoteLeavesTheCountdownAsItWas",
     .act =
         [](StylePanelTest& t) {
             t.flip("start-remote-shutter");
             // The row is disabled by now, so this click must change nothing: the countdown stays
             // at 5 with segment 2 selected.
             QTest::mouseClick(t.control<QToolButton>("style-countdown-0"), Qt::LeftButton);
         },
     .remote = true,
     .countdownTitle = "Countdown (off with a remote)"},
    {.name = "MirrorAndVideo",
     .act =
         [](StylePanelTest& t) {
             // Each click turns a switch over from its default: mirror goes from off to on, video
             // from on to off.
             t.flip("style-mirror");
             t.flip("style-record-video");
         },
     .mirror = true,
     .video = false},
    {.name = "BeautyLevelsAsWholePercentages",
     .arrange = [](StylePanelTest& t) { t.kiosk().update({.defaultBeauty = QMap<QString, double>{{"skinSmooth", 0.55}, {"teethWhiten", 0.125}}}); },
     .beauty = {{"skinSmooth", 0.55}, {"teethWhiten", 0.125}},
     .percents = {{"skinSmooth", "55%"}, {"teethWhiten", "13%"}, {"eyeBrighten", "0%"}}},
    {.name = "AMovedLevelKeepsTheOthers",
     .arrange = [](StylePanelTest& t) { t.kiosk().update({.defaultBeauty = QMap<QString, double>{{"skinSmooth", 0.55}}}); },
     .act = [](StylePanelTest& t) { t.control<StyleLevel>("style-beauty-skinWhiten")->slider().setValue(7); },
     .beauty = {{"skinSmooth", 0.55}, {"skinWhiten", 0.35}},
     .percents = {{"skinSmooth", "55%"}, {"skinWhiten", "35%"}}},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, StylePanelCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST_F(StylePanelTest, WhatIsStoredIsReadAgainByTheNextRun) {
    load();
    showPanel();
    tapOffer(kWarm);
    chooseStart(kWarm);
    flip("start-remote-shutter");
    // A second object with no state from the controller's one, so what it reports after load() can
    // only come from the stored settings.
    KioskSettings again;
    testsupport::waitForTask(again.load());
    EXPECT_EQ(again.lookIds(), (QStringList{QString(), kWarm}));
    EXPECT_EQ(again.defaultLookId(), kWarm);
    EXPECT_TRUE(again.remoteShutter());
}

TEST_F(StylePanelTest, TheTextsFollowALanguageChange) {
    load();
    kiosk().update({.lookIds = QStringList{QString(), kClean}});
    showPanel();
    // Vietnamese comes first, so the second pass also covers the way back and leaves English set
    // at the end.
    for (const bool vietnamese : {true, false}) {
        l10n::setVietnamese(vietnamese);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(panel.get(), &change);
        // The controls may be renewed after sendEvent() has returned, so the row is looked up
        // again at each try instead of being kept in a pointer.
        EXPECT_TRUE(eventually([&] {
            return panel->findChild<SegmentRow*>("style-countdown")->accessibleName() == l10n::tr("Countdown");
        })) << vietnamese;
        // The expected text is translated at the moment of the check, so one line serves both
        // languages. The choice and the hidden hint must survive the change of texts.
        EXPECT_EQ(control<StylePick>("style-offer-" + kClean)->text(), l10n::tr("Clean"));
        EXPECT_TRUE(control<StylePick>("style-offer-" + kClean)->chosen());
        EXPECT_FALSE(control<QWidget>("style-no-filter")->isVisibleTo(panel.get()));
    }
}

TEST_F(StylePanelTest, TheStartPagesStyleTabInEnglishAndVietnamese) {
    load();
    kiosk().update({.lookIds = QStringList{QString(), kClean, kWarm},
                    .autoOpen = false,
                    .defaultLookId = kWarm,
                    .defaultBeauty = QMap<QString, double>{{"skinSmooth", 0.55}}});
    // Set before the first page is made and used for both languages; the fixture's destructor
    // clears it.
    KioskCalls::selfboothStylePanel = [](AppController& app, QWidget* parent) {
        return new SelfboothStylePanel(app, parent);
    };
    for (const bool vietnamese : {false, true}) {
        l10n::setVietnamese(vietnamese);
        // Destroys the old window first; the assignment alone would build the new page while the
        // old one still existed.
        navigator.reset();
        navigator = std::make_unique<Navigator>("/", new SelfboothStartPage(*controller));
        StudioTheme::install(navigator.get(), buildTheme(Brightness::light, false));
        navigator->resize(1440, 900);
        navigator->show();
        QApplication::processEvents();
        // Opens the style tab; the events processed afterwards let it lay itself out before the
        // picture is taken. The fixed window size and the fonts pinned in the constructor keep the
        // pictures comparable.
        QTest::mouseClick(navigator->findChild<QToolButton*>("start-tab-style"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *navigator, vietnamese ? "app/ui/selfbooth_style_panel/screenshots/style_panel_vi.png"
                                   : "app/ui/selfbooth_style_panel/screenshots/style_panel_en.png"));
    }
}

}  // namespace
