// The settings dialog over the real controller and services, the camera plug-in with its fake
// capture cards, the real start gate and navigator, and the system's own file choosers.
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/services/settings/language.h"
#include "app/ui/file_choosers.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/start/mode_picker_page.h"
#include "app/ui/start/selfbooth_start_page.h"
#include "app/ui/start/start_gate.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/studio/settings_dialog.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace {

// The id of a card that is not plugged in when a test starts. One test stores it as the chosen
// input and plugs a fake card with the same id in later.
const QString kCamLinkId = QStringLiteral("/dev/v4l/by-id/usb-Elgato_Cam_Link_4K-video-index0");
const QString kHdmiCaptureId = QStringLiteral("/dev/v4l/by-id/usb-HDMI_Capture-video-index0");

// Running the event loop's pending events by hand can leave deleteLater() requests waiting. Naming
// the event type delivers them at once for all objects, so closed dialogs are really gone
// afterwards.
void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The services a dialog shows, loaded from `store`.
void loadServices(AppController& app, SettingsStore& store) {
    testsupport::waitForTask(app.appearance().load(store));
    testsupport::waitForTask(app.tetherSettings().load(store));
    testsupport::waitForTask(app.kiosk().load(store));
    testsupport::waitForTask(Language::instance().load(store));
}

// The dialog is a top-level window, so the helpers find it through the application and not below
// the page. Tests open it with openOver(), act on its controls by object name, and compare both
// the services and what the controls show.
class SettingsDialogTest : public StudioTest {
protected:
    // English is set after the load, so it wins over whatever language the store held, and the
    // texts expected below do not depend on it.
    SettingsDialogTest() {
        testsupport::pinScreenshotFonts();
        loadServices(*controller, SettingsStore::instance());
        Language::instance().set(AppLanguage::en);
    }

    // The hook is cleared first, since it is shared by the program and may refer to variables of a
    // test that has ended. Dialogs left open by a failed test are then closed and deleted while
    // the controller they show, a member of the base class, still exists.
    ~SettingsDialogTest() override {
        KioskCalls::kioskActions = nullptr;
        for (SettingsDialog* dialog : open()) dialog->reject();
        deleteClosed();
    }

    // The settings dialogs open now.
    static QList<SettingsDialog*> open() {
        QList<SettingsDialog*> dialogs;
        // A dialog that was closed stays among the top-level widgets until its deferred deletion
        // runs, so visibility decides whether it counts as open.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SettingsDialog*>(widget); dialog && dialog->isVisible()) dialogs << dialog;
        return dialogs;
    }

    // The one settings dialog open, or none.
    static SettingsDialog* shown() {
        const QList<SettingsDialog*> dialogs = open();
        // Two open dialogs give none as well, so a control that opened the settings twice makes
        // the test fail.
        return dialogs.size() == 1 ? dialogs.front() : nullptr;
    }

    static SettingsDialog* openOver(QWidget* parent, AppController& app) {
        showSettingsDialog(parent, app);
        QApplication::processEvents();
        return shown();
    }

    static SegmentRow* row(SettingsDialog* dialog, const char* key) { return dialog->findChild<SegmentRow*>(key); }
    static QComboBox* hdmi(SettingsDialog* dialog) { return dialog->findChild<QComboBox*>("settings-hdmi"); }

    // A missing widget fails the test and leaves this function only; the caller carries on, so
    // callers check what the tap should have brought about.
    static void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }

    static QStringList itemTexts(const QComboBox* box) {
        QStringList texts;
        for (int index = 0; index < box->count(); ++index) texts << box->itemText(index);
        return texts;
    }

    static QStringList segmentTexts(SegmentRow* segments) {
        QStringList texts;
        // segment() gives null past the last segment, and that is what ends the loop.
        for (int index = 0; segments->segment(index); ++index) texts << segments->segment(index)->text();
        return texts;
    }

    // The segment shown as selected, none when no segment is.
    static std::optional<int> checkedSegment(SegmentRow* segments) {
        // Read from the buttons themselves and not from selected(), so a row whose stored
        // selection and visible state differ is noticed.
        std::optional<int> checked;
        for (int index = 0; segments->segment(index); ++index)
            if (segments->segment(index)->isChecked()) checked = index;
        return checked;
    }

    // Until the picker lists the plug-in's cards.
    bool cardsListed(SettingsDialog* dialog, const QString& name) {
        // The plug-in answers after the dialog is already open. Until then the drop-down lacks the
        // cards, and an index into it could mean another item.
        return passTimeUntil([&] { return hdmi(dialog)->findText(name) >= 0; });
    }

    // A key press on the studio window, as the keyboard sends it.
    static void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The event goes straight to the target, whichever widget has the focus, and the release
        // follows so that no key is left down.
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
        QApplication::processEvents();
    }
};

// One value of one control: the segment tapped (or the drop-down's item), and the value the
// control shows for it.
struct RoundTrip {
    const char* name;
    const char* control;  // a segmented control's key, or "settings-hdmi"
    int index;            // the segment or the drop-down's item
    // Set for the drop-down's cases alone. Besides giving the value expected in the item's data,
    // it decides which kind of control choose() and the checks work on.
    const char* hdmiValue = nullptr;
};

class SettingsRoundTrip : public SettingsDialogTest, public ::testing::WithParamInterface<RoundTrip> {
protected:
    // Chooses the item at `index` of the dialog's control.
    void choose(SettingsDialog* dialog, const RoundTrip& value, int index) {
        // The drop-down needs its cards before an index is used: item 2 is the HDMI Capture card
        // only once the plug-in has listed it.
        if (value.hdmiValue) {
            QComboBox* box = hdmi(dialog);
            ASSERT_TRUE(cardsListed(dialog, QStringLiteral("HDMI Capture")));
            box->setCurrentIndex(index);
            // Setting the index from code does not send activated(), which Qt keeps for a choice
            // made by the user, so the signal is sent by hand.
            emit box->activated(index);
        } else {
            tap(row(dialog, value.control)->segment(index));
        }
    }
};

// The names become part of the test names, so they must differ and hold no spaces or punctuation.
// The index counts from the left of the row or the top of the drop-down and must follow the
// dialog's order.
const RoundTrip kRoundTrips[] = {
    {"AppearanceSystem", "settings-appearance", 0},
    {"AppearanceLight", "settings-appearance", 1},
    {"AppearanceDark", "settings-appearance", 2},
    {"CountdownOff", "settings-countdown", 0},
    {"Countdown3", "settings-countdown", 1},
    {"Countdown5", "settings-countdown", 2},
    {"Countdown10", "settings-countdown", 3},
    {"LanguageSystem", "settings-language", 0},
    {"LanguageEnglish", "settings-language", 1},
    {"LanguageVietnamese", "settings-language", 2},
    {"StartModeSelfbooth", "settings-start-mode", 0},
    {"StartModeEditor", "settings-start-mode", 1},
    {"HdmiAutomatic", "settings-hdmi", 0, "auto"},
    {"HdmiOff", "settings-hdmi", 1, "off"},
    {"HdmiCard", "settings-hdmi", 2, "/dev/v4l/by-id/usb-HDMI_Capture-video-index0"},
};

// Each value is first moved away from, so that what the file holds afterwards is this choice's.
TEST_P(SettingsRoundTrip, AChoiceIsKeptAndShownByADialogOverServicesLoadedFromTheFile) {
    const RoundTrip& value = GetParam();
    showPage();
    // Gives a neighbour that always differs from the value tested. The drop-down goes 0 to 1, 1 to
    // 2 and 2 to 0; a segment goes to 0 or 1, so the last countdown, 3, starts from 0 and segment
    // 1 from 0.
    const int other = value.hdmiValue ? (value.index + 1) % 3 : (value.index + 1) % 2;
    // The other value is chosen first and the tested one second, so the file cannot hold the right
    // answer merely because it was the default.
    for (const int index : {other, value.index}) {
        // Choosing a start mode closes the dialog.
        SettingsDialog* dialog = shown() ? shown() : openOver(page.get(), *controller);
        ASSERT_NE(dialog, nullptr);
        choose(dialog, value, index);
    }
    if (SettingsDialog* dialog = shown()) dialog->reject();
    deleteClosed();
    // The choice must have reached the file before a second store reads it.
    ASSERT_TRUE(SettingsStore::instance().flush());

    // A store, a message hub and a controller of their own share nothing with the first ones but
    // the file, so a value seen in the second dialog can only have come from there.
    SettingsStore file(SettingsStore::defaultFile());
    channels::MessageHub elsewhere{qtTaskPoster()};
    AppController reloaded(elsewhere.appEnd(), [this] { return time.makeScheduler(); });
    // The language is the program's one: moved away from the value chosen, it is read from
    // the file again.
    Language::instance().set(value.index == 1 ? AppLanguage::vi : AppLanguage::en);
    loadServices(reloaded, file);
    // A second parent window with its own theme, so that the new dialog does not hang on the page
    // of the first controller.
    QWidget host;
    StudioTheme::install(&host, buildTheme(Brightness::light, false));
    host.show();
    SettingsDialog* again = openOver(&host, reloaded);
    ASSERT_NE(again, nullptr);
    if (value.hdmiValue) {
        EXPECT_EQ(hdmi(again)->currentData().toString(), QString::fromLatin1(value.hdmiValue));
        // No plug-in answers on the other channels: no cards, so a card stays as the chosen one.
        if (value.index >= 2) {
            // The stored id still appears as an item of its own, so showing the dialog without the
            // card does not lose the choice.
            EXPECT_EQ(hdmi(again)->currentText(), "The chosen card (not plugged in)");
        }
    } else {
        // Both the row's own selection and the button that looks pressed have to agree with the
        // value.
        EXPECT_EQ(row(again, value.control)->selected(), value.index);
        EXPECT_EQ(checkedSegment(row(again, value.control)), value.index);
    }
    // The dialog shows `reloaded`, which ends with this test, so it is closed and deleted while
    // that controller is alive.
    again->reject();
    deleteClosed();
    // The language outlives this test while the local store does not, so it is loaded once more
    // from the program's own store.
    testsupport::waitForTask(Language::instance().load(SettingsStore::instance()));
}

// GoogleTest finds this by the argument's type and prints the name in a failure, where it would
// otherwise print the bytes of the struct.
void PrintTo(const RoundTrip& value, std::ostream* out) { *out << value.name; }

INSTANTIATE_TEST_SUITE_P(EveryControl, SettingsRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialogTest, ACountdownOfAnotherLengthShowsNoSegmentAndAnUnpluggedCardStaysChosen) {
    // Seven seconds is none of the row's lengths, which are off, 3, 5 and 10. The fixture has
    // already loaded the settings, so the values written here need the load that follows.
    SettingsStore::instance().setInt("tether.countdown", 7);
    SettingsStore::instance().setString("tether.hdmi", kCamLinkId);
    testsupport::waitForTask(tether().load(SettingsStore::instance()));
    showPage();
    SettingsDialog* dialog = openOver(page.get(), *controller);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(row(dialog, "settings-countdown")->selected(), std::nullopt);
    EXPECT_EQ(checkedSegment(row(dialog, "settings-countdown")), std::nullopt);

    ASSERT_TRUE(cardsListed(dialog, QStringLiteral("USB Video")));
    // The chosen card that is absent comes last, after the cards that are there, which makes five
    // items.
    EXPECT_EQ(itemTexts(hdmi(dialog)),
              (QStringList{"Automatic: a capture card when plugged in", "Off: live view over USB", "HDMI Capture",
                           "USB Video", "The chosen card (not plugged in)"}));
    EXPECT_EQ(hdmi(dialog)->currentText(), "The chosen card (not plugged in)");
    EXPECT_EQ(hdmi(dialog)->currentData().toString(), kCamLinkId);

    // Plugging the card in is followed by a tap on refresh, and the test then waits for the new
    // name. The item for the absent card gives way to the real one, so the list has five items
    // again and the choice has not moved.
    videoDevices->plug(std::make_shared<tethra::testing::FakeCard>(kCamLinkId.toStdString(), "Cam Link 4K"));
    tap(dialog->findChild<QAbstractButton*>("settings-hdmi-refresh"));
    ASSERT_TRUE(cardsListed(dialog, QStringLiteral("Cam Link 4K")));
    EXPECT_EQ(itemTexts(hdmi(dialog)), (QStringList{"Automatic: a capture card when plugged in",
                                                    "Off: live view over USB", "HDMI Capture", "USB Video",
                                                    "Cam Link 4K"}));
    EXPECT_EQ(hdmi(dialog)->currentText(), "Cam Link 4K");
    // The setting kept the same id throughout; only the way it is shown has changed.
    EXPECT_EQ(tether().hdmiInput(), kCamLinkId);
}

TEST_F(SettingsDialogTest, TheLineUnderTheCardsTellsWhereLiveViewComesFrom) {
    showPage();
    SettingsDialog* dialog = openOver(page.get(), *controller);
    ASSERT_NE(dialog, nullptr);
    const auto line = [&] { return dialog->findChild<QLabel*>("settings-hdmi-source")->text(); };
    const QString usb = QStringLiteral(
        "Sharper, smoother live view; shots still go over USB. Turn on the camera's clean HDMI output (no shooting "
        "info on screen). Without a picture from the card, live view uses USB.");
    EXPECT_EQ(line(), usb);

    // The card needs a picture to give before live view starts, since without one live view takes
    // USB as its source and the line would not change.
    cards[0]->deliver(cv::Mat(int(kPictureHeight), int(kPictureWidth), CV_8UC3, cv::Scalar(40, 120, 200)));
    // The task's result is an optional error, so an empty one means that live view has started.
    ASSERT_EQ(testsupport::waitForTask(controller->camera().startLiveView()), std::nullopt);
    ASSERT_EQ(controller->camera().liveViewSource(), LiveViewSource::hdmi);
    EXPECT_EQ(line(), "Live view now comes from HDMI Capture.");

    // Once live view has stopped, the line goes back from naming the source to the general advice.
    testsupport::waitForTask(controller->camera().stopLiveView());
    EXPECT_EQ(line(), usb);
}

TEST_F(SettingsDialogTest, TiengVietRetranslatesTheOpenDialogWhileTheLanguagesKeepTheirNames) {
    showPage();
    SettingsDialog* dialog = openOver(page.get(), *controller);
    ASSERT_NE(dialog, nullptr);
    // The pointer is used again after the language has changed, so this also relies on the dialog
    // keeping its rows and changing only their texts.
    SegmentRow* languages = row(dialog, "settings-language");
    EXPECT_EQ(segmentTexts(languages), (QStringList{"System", "English", "Tiếng Việt"}));
    EXPECT_EQ(segmentTexts(row(dialog, "settings-start-mode")), (QStringList{"Selfbooth", "Photo editor"}));

    tap(languages->segment(2));
    // Every window is told of the change on the next turn of the loop.
    QApplication::processEvents();
    EXPECT_EQ(Language::instance().language(), AppLanguage::vi);
    EXPECT_EQ(shown(), dialog);
    EXPECT_EQ(dialog->windowTitle(), "Cài đặt");
    // Just the first segment is translated. The two languages keep their own names, so that
    // someone who cannot read the current language still finds theirs.
    EXPECT_EQ(segmentTexts(languages), (QStringList{"Theo hệ thống", "English", "Tiếng Việt"}));
    EXPECT_EQ(languages->selected(), 2);
    EXPECT_EQ(segmentTexts(row(dialog, "settings-appearance")), (QStringList{"Theo hệ thống", "Sáng", "Tối"}));
    EXPECT_EQ(segmentTexts(row(dialog, "settings-start-mode")), (QStringList{"Tự chụp", "Chỉnh sửa ảnh"}));
    EXPECT_EQ(hdmi(dialog)->itemText(1), "Tắt: xem trực tiếp qua USB");
}

TEST_F(SettingsDialogTest, TheHintFollowsTheAppearanceInEffect) {
    showPage();
    SettingsDialog* dialog = openOver(page.get(), *controller);
    ASSERT_NE(dialog, nullptr);
    const auto hint = [&] { return dialog->findChild<QLabel*>("settings-appearance-hint")->text(); };
    EXPECT_EQ(hint(), "Follows the system's light or dark mode.");
    tap(row(dialog, "settings-appearance")->segment(2));
    EXPECT_EQ(controller->appearance().mode(), ThemeMode::dark);
    EXPECT_EQ(hint(), "Black around the photo, easier on the eyes in a dim studio.");
    // A second tap on the chosen segment changes nothing, and it stays selected.
    tap(row(dialog, "settings-appearance")->segment(2));
    EXPECT_EQ(checkedSegment(row(dialog, "settings-appearance")), 2);
    // The dialog is a window of its own: it takes the dark theme itself.
    EXPECT_EQ(StudioTheme::of(dialog).brightness, Brightness::dark);
    // This change comes from the service and not from a tap, and the open dialog has to follow it
    // in both the row and the hint.
    controller->appearance().setMode(ThemeMode::light);
    EXPECT_EQ(row(dialog, "settings-appearance")->selected(), 1);
    EXPECT_EQ(hint(), "White, like the phone app.");
}

TEST_F(SettingsDialogTest, TheKioskActionsComeFromTheirHookAndAreAbsentWithoutIt) {
    showPage();
    SettingsDialog* without = openOver(page.get(), *controller);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->findChild<QWidget*>("settings-kiosk-actions"), nullptr);
    without->reject();
    deleteClosed();

    // Empty until the hook is called, so the check at the end tells a call with false from no call
    // at all.
    std::optional<bool> askedWithSettings;
    // The hook makes the widget with the parent it is handed and gives it no name. The test then
    // finds it as "settings-kiosk-actions", so naming it is the dialog's part.
    KioskCalls::kioskActions = [&](AppController&, bool withSettings, QWidget* parent) -> QWidget* {
        askedWithSettings = withSettings;
        return new QPushButton(QStringLiteral("Open kiosk"), parent);
    };
    SettingsDialog* with = openOver(page.get(), *controller);
    ASSERT_NE(with, nullptr);
    auto* actions = with->findChild<QPushButton*>("settings-kiosk-actions");
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->isVisible());
    EXPECT_EQ(askedWithSettings, true);
}

// The start gate as the program's root, on a start mode, with the studio pushed over the
// selfbooth start page or not; the settings opened from the screen on top, a start mode
// chosen, and the screen that shows then.
enum class Opener { startPageButton, ctrlComma, railButton };

struct StartModeCase {
    const char* name;
    const char* startMode;
    // When set, the studio is opened from the start page first, which puts a second route over the
    // gate; choosing a mode must then take that route away too.
    bool editorPushed;
    Opener opener;
    int chosen;  // segment of the start-mode control
    const char* stored;
    bool studioShows;  // else the selfbooth start page
};

// The cases cover both modes as the choice and each of the three ways to open the settings. In two
// of them the mode chosen is the one already stored, and the screen must still end up as that
// mode's own.
const StartModeCase kStartModeCases[] = {
    {"PhotoEditorFromTheStartPage", "selfbooth", false, Opener::startPageButton, 1, "editor", true},
    {"SelfboothFromTheStudioAsRoot", "editor", false, Opener::ctrlComma, 0, "selfbooth", false},
    {"SelfboothFromTheStudioRailAsRoot", "editor", false, Opener::railButton, 0, "selfbooth", false},
    {"SelfboothFromTheStudioOverTheStartPage", "selfbooth", true, Opener::ctrlComma, 0, "selfbooth", false},
    {"PhotoEditorFromTheStudioOverTheStartPage", "selfbooth", true, Opener::railButton, 1, "editor", true},
};

class StartModeChoice : public SettingsDialogTest, public ::testing::WithParamInterface<StartModeCase> {
protected:
    // The navigator goes before the base class closes what is left and before the controller ends,
    // as its screens use that controller. The gate was handed to it as its root, so it is not
    // deleted here separately.
    ~StartModeChoice() override {
        delete navigator;
        deleteClosed();
    }

    // The gate picks its first screen from the stored start mode, so a test that wants one sets it
    // before this call.
    void showGate() {
        gate = new StartGate(*controller);
        navigator = new Navigator(QStringLiteral("/"), gate);
        StudioTheme::install(navigator, buildTheme(Brightness::light, false));
        navigator->resize(1440, 900);
        navigator->show();
        QApplication::processEvents();
    }

    StartGate* gate = nullptr;
    Navigator* navigator = nullptr;
};

TEST_P(StartModeChoice, TheChosenModesScreenShowsAloneAtTheRoot) {
    const StartModeCase& c = GetParam();
    controller->kiosk().update({.startMode = QString::fromLatin1(c.startMode)});
    showGate();
    if (c.editorPushed) {
        tap(navigator->findChild<QWidget*>("start-open-editor"));
        // The gate and the studio over it. Without this check a tap that opened nothing would let
        // the case pass as the one without the pushed studio.
        ASSERT_EQ(navigator->routes().size(), 2u);
    }
    // The studio is either the route on top or the gate's own screen. On the selfbooth start page
    // it is neither, and the pointer stays null, which the case opening from that page does not
    // use.
    auto* studio = qobject_cast<HomePage*>(navigator->currentWidget());
    if (!studio) studio = qobject_cast<HomePage*>(gate->current());
    switch (c.opener) {
    case Opener::startPageButton: tap(gate->current()->findChild<QWidget*>("start-settings")); break;
    case Opener::ctrlComma:
        ASSERT_NE(studio, nullptr);
        press(studio, Qt::Key_Comma, Qt::ControlModifier);
        break;
    case Opener::railButton:
        ASSERT_NE(studio, nullptr);
        tap(studio->findChild<QWidget*>("rail-settings"));
        break;
    }
    SettingsDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    // The dialog counts as a route while it is open, and so it has to be gone from the list of
    // routes at the end.
    EXPECT_EQ(navigator->currentName(), "settings");

    tap(row(dialog, "settings-start-mode")->segment(c.chosen));
    deleteClosed();
    EXPECT_EQ(controller->kiosk().startMode(), c.stored);
    EXPECT_TRUE(open().isEmpty());
    // Only the gate is left: the settings and any studio pushed over the start page are closed,
    // and the chosen screen is the one inside the gate.
    ASSERT_EQ(navigator->routes().size(), 1u);
    EXPECT_EQ(navigator->currentWidget(), gate);
    if (c.studioShows) {
        EXPECT_NE(qobject_cast<HomePage*>(gate->current()), nullptr);
    } else {
        EXPECT_NE(qobject_cast<SelfboothStartPage*>(gate->current()), nullptr);
    }
}

void PrintTo(const StartModeCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Screens, StartModeChoice, ::testing::ValuesIn(kStartModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares the fixture with the cases above but is a plain test without a parameter, so GetParam()
// must not be called here.
TEST_F(StartModeChoice, WithNoModeYetSelfboothShowsAndChoosingItLeavesThePicker) {
    showGate();
    ASSERT_NE(qobject_cast<ModePickerPage*>(gate->current()), nullptr);
    SettingsDialog* dialog = openOver(gate->current(), *controller);
    ASSERT_NE(dialog, nullptr);
    SegmentRow* modes = row(dialog, "settings-start-mode");
    // No mode is stored yet, and still the row shows selfbooth as selected. The tap below is
    // therefore on a segment already selected, and it must store the mode all the same; if it were
    // ignored, the picker would stay.
    EXPECT_EQ(modes->selected(), 0);
    EXPECT_EQ(checkedSegment(modes), 0);

    tap(modes->segment(0));
    deleteClosed();
    EXPECT_EQ(controller->kiosk().startMode(), "selfbooth");
    EXPECT_TRUE(open().isEmpty());
    EXPECT_NE(qobject_cast<SelfboothStartPage*>(gate->current()), nullptr);
}

// The dialog as it opens over the studio window: light and dark in English, and in Vietnamese,
// whose longer texts must fit too.
struct DialogPicture {
    // Used twice: as the end of the reference picture's file name and as the end of the test's
    // name.
    const char* name;
    Brightness brightness;
    bool vietnamese;
};

class SettingsPicture : public SettingsDialogTest, public ::testing::WithParamInterface<DialogPicture> {};

TEST_P(SettingsPicture, TheDialogAndItsWholeContent) {
    const DialogPicture& picture = GetParam();
    // The mode and the language are set before the window is built, so the dialog opens in them
    // and the picture does not show a change half done.
    if (picture.brightness == Brightness::dark) controller->appearance().setMode(ThemeMode::dark);
    if (picture.vietnamese) Language::instance().set(AppLanguage::vi);
    showPage({1440, 900}, picture.brightness);
    SettingsDialog* dialog = openOver(page.get(), *controller);
    ASSERT_NE(dialog, nullptr);
    // The drop-down is part of the picture, so the cards have to be listed before it is compared.
    ASSERT_TRUE(cardsListed(dialog, QStringLiteral("USB Video")));
    QApplication::processEvents();
    const QString name = QString::fromLatin1(picture.name);
    EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, "app/ui/studio/screenshots/settings_dialog_" + name + ".png"));
    // Everything fits: nothing scrolls out of sight.
    EXPECT_FALSE(dialog->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
}

const DialogPicture kPictures[] = {
    {"light", Brightness::light, false},
    {"dark", Brightness::dark, false},
    {"vietnamese", Brightness::light, true},
};

void PrintTo(const DialogPicture& picture, std::ostream* out) { *out << picture.name; }

INSTANTIATE_TEST_SUITE_P(Looks, SettingsPicture, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// The system's own choosers, answered as the operator would.
class FileChoosers : public ::testing::Test {
protected:
    // Once the chooser is up, `answer` acts on it.
    static void whenShown(std::function<void(QFileDialog&)> answer) {
        // The choosers block their caller in an event loop of their own, so the answer has to be
        // arranged before one is opened. The timer fires inside that loop and looks for the
        // chooser every 10 milliseconds.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Another modal widget, or a chooser not yet on screen, is left alone, and the next
            // tick looks again.
            if (!chooser || !chooser->isVisible()) return;
            // Stopped before answering, so that a later tick cannot answer a second time or reach
            // the next chooser. The timer is deleted later and not at once, because the function
            // running here belongs to its connection.
            poll->stop();
            poll->deleteLater();
            answer(*chooser);
        });
        poll->start(10);
    }

    const std::filesystem::path folder = testsupport::makeTempDir("chosen");
};

TEST_F(FileChoosers, CancelledChoosersGiveNone) {
    QWidget parent;
    // One arrangement serves one chooser, so the second one needs its own.
    whenShown([](QFileDialog& chooser) { chooser.reject(); });
    EXPECT_EQ(pickFolder(&parent), std::nullopt);
    whenShown([](QFileDialog& chooser) { chooser.reject(); });
    EXPECT_EQ(pickSaveLocation(&parent, QStringLiteral("portrait.jpg"), {{QStringLiteral("JPEG"), {"jpg"}}}),
              std::nullopt);
}

TEST_F(FileChoosers, TheSaveChooserOffersTheGroupsAndGivesANameWithoutExtensionTheFirstOne) {
    QWidget parent;
    QStringList offered;
    QString proposed;
    whenShown([&](QFileDialog& chooser) {
        // The chooser is gone once the call below returns, so what it offered is copied out while
        // it is up.
        offered = chooser.nameFilters();
        // This is the name Qt gives the file name field in the dialog it draws itself; a chooser
        // drawn by the system would have no such child.
        auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
        proposed = name->text();
        // The directory is set before the name, so that the bare name typed next is taken as a
        // file in the test's folder.
        chooser.setDirectory(QString::fromStdString(folder.string()));
        name->setText(QStringLiteral("portrait"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<std::filesystem::path> chosen =
        pickSaveLocation(&parent, QStringLiteral("Orvela looks.json"),
                         {{QStringLiteral("Looks"), {"json", "txt"}}, {QStringLiteral("JPEG"), {"jpg"}}});
    EXPECT_EQ(offered, (QStringList{"Looks (*.json *.txt)", "JPEG (*.jpg)"}));
    EXPECT_EQ(proposed, "Orvela looks.json");
    // The name typed has no extension, so it gets the first one of the first group: "portrait"
    // becomes "portrait.json", and neither "txt" nor "jpg" is used.
    EXPECT_EQ(chosen, folder / "portrait.json");
}

}  // namespace
