// The selfbooth start page over the real controller: the studio account from the fake studio
// over a real socket, the camera plug-in with a simulated camera and fake capture cards, the
// page's timers on the test's time, and kiosk screens that push a route and finish when it
// is popped.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include "tests/app/ui/studio/studio_fixture.h"
#include "app/kiosk/kiosk_theme.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/start/selfbooth_start_page.h"
#include "fake_studio.h"
#include "screenshot.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// plugCamera() takes this operation out of the simulated camera's list, which gives a camera that
// the page treats as having no live view over USB.
constexpr std::uint16_t kInitiateOpenCapture = 0x101C;

// Tests call load() first, because it signs out and puts the default PIN back. plugCamera() and
// signIn() then bring in what the page waits for, and showStartPage() may come before or after
// them, since a page on screen follows the services. The auto-open flag and the KioskCalls hooks
// are static and outlive a test, so the constructor and the destructor put them back.
class StartPageTest : public StudioTest {
protected:
    StartPageTest() {
        testsupport::pinScreenshotFonts();
        // The flag belongs to the page's class, not to one page. Left set by an earlier test, it
        // would keep the countdown from starting.
        SelfboothStartPage::resetAutoOpenHandled();
        // The whole stored object is replaced, so an `autoOpen` that another test saved goes away
        // along with the old address. It is written before load() runs the controller's init().
        SettingsStore::instance().setString("kiosk.settings",
                                            QString::fromStdString(Json{{"apiBase", studio.apiBase()}}.dump()));
    }
    ~StartPageTest() override {
        // The page holds a reference to the controller, so the navigator and the page in it go
        // first and the controller is released last.
        navigator.reset();
        // Hooks made by pushing() keep a plain pointer to this fixture, so none may stay behind
        // for the next test to call.
        KioskCalls::openSelfbooth = nullptr;
        KioskCalls::openSelfboothDirectly = nullptr;
        KioskCalls::showAccountDialog = nullptr;
        KioskCalls::showKioskSettingsDialog = nullptr;
        KioskCalls::showKioskThemePicker = nullptr;
        KioskCalls::selfboothStylePanel = nullptr;
        KioskCalls::kioskThemeShot = nullptr;
        releaseController();
    }

    // The services loaded, signed out and on the default PIN: the keyring outlives test
    // processes, so what another test left there is undone.
    void load() {
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        testsupport::waitForTask(controller->init());
        // A refresh may still be running after init(). Its answer must not arrive after the
        // sign-out below and bring an account back.
        ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
        controller->account().keyRejected();
        // The default PIN counts as one still to be changed, so load() alone leaves three things
        // missing: the account, the camera and the PIN.
        kiosk().update({.staffPin = KioskSettings::defaultStaffPin});
    }

    // A camera on the bus; without USB live view when `liveView` is off.
    void plugCamera(bool liveView = true) {
        auto personality = tethra::simcam::SimPersonality::Fujifilm();
        // The operation is removed before makeCamera() gets the personality, so the camera starts
        // without it.
        if (!liveView) std::erase(personality.operations, kInitiateOpenCapture);
        fujifilm = rig.makeCamera(personality);
        cameraId = rig.plug(fujifilm);
        // Ready comes after the camera's start on the plug-in's clock, so that clock has to be
        // moved. Callers may count on a ready camera afterwards.
        ASSERT_TRUE(passTimeUntil([&] { return controller->camera().status() == CameraStatus::ready; }));
    }

    // The kiosk signed in, the studio answering with its account.
    void signIn(bool driveReady = true) {
        // Drive stays connected in both variants and only `ready` changes. With `driveReady` false
        // the page still asks to connect Google Drive, so being connected is not enough.
        const Json me{{"kiosk", {{"name", "Booth 1"}}},
                      {"account", {{"email", "manager@studio.example"}, {"name", "Lan"}}},
                      {"studio", {{"name", "Studio Hoa"}}},
                      {"drive", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", driveReady}}}};
        // The answer is in place before the key is stored, so a fetch set off by the new key
        // already finds it.
        studio.setFault("GET /kiosk/me", {.status = 200, .body = me.dump()});
        kiosk().update({.kioskKey = QString::fromStdString(studio.kioskKey())});
        ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
        // A second signIn() stores the same key again and cannot rely on that to cause a fetch.
        // This refresh brings in the changed answer, as when a test goes from signIn(false) to
        // signIn(true).
        testsupport::waitForTask(controller->account().refresh());
        ASSERT_TRUE(controller->account().account().has_value());
    }

    // Everything the selfbooth needs.
    void makeReady() {
        load();
        plugCamera();
        signIn();
        // This comes after load(), which would set the default PIN again.
        kiosk().update({.staffPin = "2468"});
    }

    // The page as the root screen of a navigator at `size`.
    void showStartPage(QSize size = {1280, 800}) {
        startPage = new SelfboothStartPage(*controller);
        // The navigator owns the page from here on. `startPage` is a plain pointer that dangles
        // after navigator.reset() until the next showStartPage().
        navigator = std::make_unique<Navigator>("/", startPage);
        StudioTheme::install(navigator.get(), buildTheme(Brightness::light, false));
        navigator->resize(size);
        navigator->show();
        // Events queued by showing the page are handled here, so a test can check the page
        // straight after this call.
        QApplication::processEvents();
    }

    // The root screen made anew, as when the start gate shows the page again.
    void showAgain() {
        // The old page is deleted before the new one is built, so two pages never react to the
        // services at once. Widgets fetched through key() before this call are gone.
        navigator.reset();
        showStartPage();
    }

    // A kiosk screen that pushes the route `name` and finishes once it is popped.
    KioskCalls::Opening pushing(const QString& name) {
        // The captures live in the lambda and not in the coroutine's frame, so they are read only
        // before the co_await. `name` is copied because the hook outlives the call that made it.
        return [this, name](QWidget* context, AppController&) -> QCoro::Task<> {
            // The name is noted before the navigator is looked up, so `opened` records the call
            // even if nothing can be pushed.
            opened << name;
            Navigator* shown = Navigator::of(context);
            if (!shown) co_return;
            auto* screen = new QWidget;
            shown->push(name, screen);
            // The promise is shared because both the waiting coroutine and the `destroyed` handler
            // need it, and a QPromise cannot be copied. Waiting for the screen's deletion ties the
            // end of the task to the pop itself.
            auto left = std::make_shared<QPromise<void>>();
            left->start();
            QObject::connect(screen, &QObject::destroyed, [left] { left->finish(); });
            co_await left->future();
        };
    }

    // Moves both clocks on until `done`: the capture card's wait for a picture runs on the
    // test's time, the camera's USB start on the plug-in's.
    bool passUntil(const std::function<bool()>& done) {
        // Each round moves the test's clock by one full wait for a first picture and then gives
        // the plug-in's clock up to 1 s. The limit of 20 rounds turns a condition that never holds
        // into a failed check instead of a hang.
        for (int round = 0; round < 20 && !done(); ++round) {
            time.advance(CameraService::hdmiFirstFrameWait);
            passTimeUntil(done, 1s);
        }
        // The condition is asked again because the last round may have met it.
        return done();
    }

    // load() and signIn() cause fetches of their own, so tests note this count first and compare
    // against it, as in `before + 1`.
    int accountFetches() const {
        int count = 0;
        for (const fakestudio::Request& request : studio.requests())
            if (request.method == "GET" && request.target == "/api/kiosk/me") ++count;
        return count;
    }

    // The search covers the whole navigator, pushed screens included. It gives null when no widget
    // has the name or when the one that has it is not a `T`.
    template <typename T = QWidget>
    T* key(const char* name) const {
        return navigator->findChild<T*>(QString::fromLatin1(name));
    }
    // Visibility is measured against the page, so a control still counts as shown while a pushed
    // screen covers the page. A control that was never built counts as not shown.
    bool shows(const char* name) const {
        const QWidget* widget = key(name);
        return widget && widget->isVisibleTo(startPage);
    }
    // A missing label reads as an empty string, so a text check fails with a mismatch instead of
    // reading through null.
    QString text(const char* name) const { return key<QLabel>(name) ? key<QLabel>(name)->text() : QString(); }
    QString buttonText(const char* name) const {
        return key<QPushButton>(name) ? key<QPushButton>(name)->text() : QString();
    }
    // The assertion leaves only this helper, so the test goes on after a missing button.
    // QAbstractButton::click() does nothing on a disabled button.
    void click(const char* name) {
        QAbstractButton* button = key<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QApplication::processEvents();
    }
    // The labels of the step `name`'s row: title, detail, warning.
    QStringList stepTexts(const char* name) const {
        // Hidden labels are skipped, so the size tells whether a warning shows: two texts without
        // one, three with it at index 2. The row must exist, because the result of key() is used
        // unchecked.
        QStringList texts;
        for (const QLabel* label : key(name)->findChildren<QLabel*>())
            if (label->isVisibleTo(startPage)) texts << label->text();
        return texts;
    }

    KioskSettings& kiosk() { return controller->kiosk(); }

    fakestudio::FakeStudio studio;
    std::unique_ptr<Navigator> navigator;
    SelfboothStartPage* startPage = nullptr;
    // Names from the pushing() hooks in the order they were called. Nothing clears the list within
    // a test.
    QStringList opened;
};

TEST_F(StartPageTest, TheSummaryListsWhatIsMissingUntilAllIsReady) {
    load();
    // The kiosk becomes ready further down, and with auto-open on a countdown would start there.
    kiosk().update({.autoOpen = false});
    showStartPage();
    // Drive is not ready either, but it is left out until an account is signed in. After
    // signIn(false) it takes the account's place in the list.
    EXPECT_EQ(text("start-missing"), "Still needed: sign in the studio account, connect the camera, change the staff PIN.");
    EXPECT_EQ(stepTexts("step-camera"),
              (QStringList{"Camera", "No camera found. Plug in the USB cable and turn the camera on."}));

    plugCamera();
    signIn(false);
    EXPECT_EQ(text("start-missing"), "Still needed: connect Google Drive, change the staff PIN.");
    EXPECT_EQ(stepTexts("step-camera"), (QStringList{"Camera", "FUJIFILM X-T4"}));
    EXPECT_TRUE(shows("step-drive-action"));
    EXPECT_EQ(buttonText("step-drive-action"), "Connect");

    // The page is not rebuilt here. The same page has to drop the summary and the Drive button as
    // the services change.
    signIn(true);
    kiosk().update({.staffPin = "2468"});
    EXPECT_FALSE(shows("start-missing"));
    EXPECT_EQ(stepTexts("step-pin"), (QStringList{"Staff PIN", "Changed"}));
    EXPECT_EQ(stepTexts("step-account"), (QStringList{"Studio account", "manager@studio.example"}));
    EXPECT_FALSE(shows("step-drive-action"));
    // The headline is looked up by its text among the visible labels.
    const auto labels = startPage->findChildren<QLabel*>();
    const bool headline = std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
        return label->isVisibleTo(startPage) && label->text() == "The selfbooth is ready";
    });
    EXPECT_TRUE(headline);
}

TEST_F(StartPageTest, TheCountdownOpensTheSelfboothDirectlyAndRefreshesTheAccountAfter) {
    // The two hooks push different names, so `opened` tells which one the page used.
    KioskCalls::openSelfbooth = pushing("choice");
    KioskCalls::openSelfboothDirectly = pushing("direct");
    makeReady();
    showStartPage();
    ASSERT_TRUE(eventually([&] { return startPage->countingDown(); }));
    EXPECT_TRUE(shows("start-countdown"));
    EXPECT_EQ(startPage->secondsLeft(), 10);
    const QLabel* countdownText = key("start-countdown")->findChild<QLabel*>();
    EXPECT_EQ(countdownText->text(), "Opens by itself in 10 s");
    time.advance(1s);
    EXPECT_EQ(countdownText->text(), "Opens by itself in 9 s");
    // With the second above, 9 of the 10 seconds are gone and nothing may have opened yet. The
    // next one opens the selfbooth.
    time.advance(8s);
    EXPECT_TRUE(opened.isEmpty());
    time.advance(1s);
    EXPECT_EQ(opened, QStringList{"direct"}) << "the countdown never asks";
    EXPECT_EQ(navigator->currentName(), "direct");
    EXPECT_FALSE(startPage->countingDown());

    // A refresh still running would blur the count, so it has to end before `before` is taken.
    ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
    const int before = accountFetches();
    // Popping deletes the screen, which finishes the task from pushing(), and the page then
    // refreshes the account. The test's clock stands still here, so the thirty-second timer cannot
    // be the cause of the extra fetch.
    navigator->pop();
    ASSERT_TRUE(eventually([&] { return accountFetches() == before + 1; })) << "no refresh once the selfbooth was left";

    click("start-open-selfbooth");
    EXPECT_EQ(opened, (QStringList{"direct", "choice"})) << "the button lets staff choose";
}

TEST_F(StartPageTest, TheCountdownRunsOncePerRunWhateverEndsIt) {
    KioskCalls::openSelfbooth = pushing("choice");
    KioskCalls::openSelfboothDirectly = pushing("direct");
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The lambdas run later through `c.end()` and look up their widgets then, so they act on the
    // page that showAgain() has just built. The PIN case also lets one second pass, which gives
    // the countdown its next tick.
    const Case cases[] = {
        {"Cancel", [&] { click("start-countdown-cancel"); }},
        {"opened by hand", [&] { click("start-open-selfbooth"); }},
        {"the photo editor", [&] { click("start-open-editor"); }},
        {"no longer ready", [&] { kiosk().update({.staffPin = KioskSettings::defaultStaffPin}); time.advance(1s); }},
        {"counted down", [&] { time.advance(10s); }},
    };
    makeReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the first case would use up the only countdown and the later cases would
        // wait in vain.
        SelfboothStartPage::resetAutoOpenHandled();
        kiosk().update({.staffPin = "2468"});
        showAgain();
        ASSERT_TRUE(eventually([&] { return startPage->countingDown(); }));
        c.end();
        EXPECT_FALSE(startPage->countingDown());
        EXPECT_TRUE(SelfboothStartPage::autoOpenHandled());
        EXPECT_FALSE(shows("start-countdown"));

        // The case may have put the default PIN back. With the PIN changed again the kiosk is
        // ready, so only the handled flag can hold back a second countdown.
        kiosk().update({.staffPin = "2468"});
        showAgain();
        QApplication::processEvents();
        time.advance(10s);
        EXPECT_FALSE(startPage->countingDown()) << "a second countdown in the same run";
    }
}

TEST_F(StartPageTest, NoCountdownWhenAutoOpenIsOffOrWhileNotReady) {
    load();
    plugCamera();
    signIn();
    showStartPage();
    QApplication::processEvents();
    EXPECT_FALSE(startPage->countingDown()) << "the default PIN";
    // The flag must stay unset here, or the countdown at the end of this test could not start.
    EXPECT_FALSE(SelfboothStartPage::autoOpenHandled()) << "nothing handled while not ready";

    auto* autoOpen = key<QAbstractButton>("start-auto-open");
    ASSERT_NE(autoOpen, nullptr);
    EXPECT_TRUE(autoOpen->isChecked());
    autoOpen->click();
    EXPECT_FALSE(kiosk().autoOpen());
    // The stored JSON is read as well as the service. The fallback is true, so a key that was
    // never written fails the check.
    EXPECT_EQ(Json::parse(SettingsStore::instance().getString("kiosk.settings")->toStdString()).value("autoOpen", true),
              false);
    // Now everything is ready and only the switch keeps the countdown from starting.
    kiosk().update({.staffPin = "2468"});
    QApplication::processEvents();
    EXPECT_FALSE(startPage->countingDown());

    // Switching auto-open back on has to start the countdown on the page already showing, without
    // a rebuild.
    autoOpen->click();
    ASSERT_TRUE(eventually([&] { return startPage->countingDown(); })) << "allowed again and ready";
}

TEST_F(StartPageTest, TheAccountIsFetchedOnceThePageShowsAndEveryThirtySeconds) {
    load();
    signIn();
    const int before = accountFetches();
    // The steps of showStartPage() are written out here to leave a gap between building the page
    // and showing it, in which no fetch may happen.
    startPage = new SelfboothStartPage(*controller);
    navigator = std::make_unique<Navigator>("/", startPage);
    testsupport::drainUiQueue();
    EXPECT_EQ(accountFetches(), before) << "fetched before the page showed";
    navigator->show();
    ASSERT_TRUE(eventually([&] { return accountFetches() == before + 1; }));
    ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
    // 29 s and then 1 s pin the interval down from both sides: no fetch just before thirty
    // seconds, one fetch at thirty. The 30 s further down show that the timer repeats.
    time.advance(29s);
    testsupport::drainUiQueue();
    EXPECT_EQ(accountFetches(), before + 1);
    time.advance(1s);
    ASSERT_TRUE(eventually([&] { return accountFetches() == before + 2; }));
    ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
    time.advance(30s);
    ASSERT_TRUE(eventually([&] { return accountFetches() == before + 3; }));

    // Deleting the page must end its timer. The 60 s that follow would be two more fetches if it
    // still ran.
    navigator.reset();
    ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
    time.advance(60s);
    testsupport::drainUiQueue();
    EXPECT_EQ(accountFetches(), before + 3) << "the page's timer outlived it";
}

TEST_F(StartPageTest, TheCardIsLookedForEveryFiveSecondsWhileTheCameraHasNoUsbLiveView) {
    load();
    kiosk().update({.autoOpen = false});
    plugCamera(/*liveView=*/false);
    showStartPage();
    // Index 2 is the warning, after the title and the detail. Its first 46 characters are
    // compared, up to the space after "USB."
    EXPECT_EQ(stepTexts("step-camera")[2].left(46), "This camera does not send live view over USB. ");
    // 4999 ms and then 1 ms put the first look at exactly five seconds.
    time.advance(4999ms);
    QApplication::processEvents();
    EXPECT_EQ(startPage->hdmiCard(), std::nullopt) << "the first look comes after 5 s";
    time.advance(1ms);
    ASSERT_TRUE(eventually([&] { return startPage->hdmiCard().has_value(); }));
    EXPECT_EQ(startPage->hdmiCard()->name, "HDMI Capture") << "auto takes a capture card, never the webcam";
    EXPECT_EQ(stepTexts("step-camera"), (QStringList{"Camera", "FUJIFILM X-T4\nLive view from HDMI Capture"}));

    // A changed input does not reach the page at once but with its next look, so another 5 s have
    // to pass.
    controller->camera().setHdmiInput("/dev/video2");
    time.advance(5s);
    ASSERT_TRUE(eventually([&] { return startPage->hdmiCard() && startPage->hdmiCard()->id == "/dev/video2"; }));

    controller->camera().setHdmiInput("off");
    time.advance(5s);
    QApplication::processEvents();
    EXPECT_EQ(startPage->hdmiCard(), std::nullopt) << "off forgets the card within 5 s";
    EXPECT_EQ(stepTexts("step-camera").size(), 3) << "the warning to add a card is back";

    // A search whose answer comes after the page closed.
    controller->camera().setHdmiInput("auto");
    // The tick starts a search, and the page is deleted before any events are processed. Draining
    // the queue then lets the late answer arrive with no page left to take it.
    time.advance(5s);
    navigator.reset();
    testsupport::drainUiQueue();
}

TEST_F(StartPageTest, TryAgainComesWithACardProblemAndWaitsWhileItChecks) {
    load();
    kiosk().update({.autoOpen = false});
    plugCamera();
    showStartPage();
    EXPECT_FALSE(shows("step-camera-action"));

    // Live view tries the card first; it sends no picture, so USB takes over after the wait.
    CameraService& camera = controller->camera();
    bool tried = false;
    // The lambda captures nothing and takes what it needs as parameters, because captures would
    // not be kept in the coroutine's frame. Both references are to locals of the test that outlive
    // the run.
    const auto tryLiveView = [](CameraService& camera, bool& tried) -> QCoro::Task<> {
        auto starting = camera.startLiveView();
        co_await starting;
        auto stopping = camera.stopLiveView();
        co_await stopping;
        tried = true;
    };
    auto trying = tryLiveView(camera, tried);
    // Both clocks are needed: the card's wait has to run out on one before USB can start on the
    // other.
    ASSERT_TRUE(passUntil([&] { return tried; }));
    ASSERT_TRUE(camera.hdmiProblem().has_value());
    ASSERT_TRUE(shows("step-camera-action"));
    auto* retry = key<QPushButton>("step-camera-action");
    EXPECT_EQ(retry->text(), "Try again");
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_TRUE(key("step-warning") != nullptr);

    // The button is clicked directly because click() would process events, and the "Checking…"
    // state has to be seen right after the press.
    retry->click();
    EXPECT_EQ(retry->text(), "Checking…");
    EXPECT_FALSE(retry->isEnabled());
    // The button becoming enabled again marks the end of the check.
    ASSERT_TRUE(passUntil([&] { return retry->isEnabled(); }));
    // The first open came from tryLiveView() and the second from the retry.
    EXPECT_EQ(cards[0]->opens(), 2) << "the retry tried the card";
    EXPECT_EQ(retry->text(), "Try again") << "the card still gives no picture";
    EXPECT_FALSE(camera.liveViewOn()) << "the retry stops what it started";
    EXPECT_EQ(stepTexts("step-camera")[2].left(44), "HDMI Capture gives no picture, so live view ");
}

TEST_F(StartPageTest, TheKioskControlsAreThereOnlyWithTheirScreens) {
    // Each of these has to be hidden while the hooks are null and visible once they are set.
    const char* controls[] = {"start-open-selfbooth", "step-account-action", "step-pin-action", "step-theme-action",
                              "step-looks-action",    "start-theme-preview", "start-tab-setup", "start-tab-style"};
    load();
    showStartPage();
    for (const char* control : controls) EXPECT_FALSE(shows(control)) << control;

    KioskCalls::openSelfbooth = pushing("choice");
    KioskCalls::openSelfboothDirectly = pushing("direct");
    KioskCalls::showAccountDialog = pushing("account");
    KioskCalls::showKioskSettingsDialog = pushing("kiosk settings");
    KioskCalls::showKioskThemePicker = pushing("looks");
    KioskCalls::selfboothStylePanel = [](AppController&, QWidget* parent) {
        auto* panel = new QLabel("style panel", parent);
        panel->setObjectName("style-panel");
        return panel;
    };
    // The label carries the theme's id and the screen's name, so the text of "start-theme-preview"
    // shows what the page asked for. The fixed size gives the mouse click further down an area to
    // hit.
    KioskCalls::kioskThemeShot = [](const KioskTheme& theme, const QString& screen, qreal, QWidget* parent) {
        auto* shot = new QLabel(theme.id + "/" + screen, parent);
        shot->setFixedSize(320, 200);
        return static_cast<QWidget*>(shot);
    };
    // The hooks were set after the first page was built, so a new page is made with them in place.
    showAgain();
    for (const char* control : controls) EXPECT_TRUE(shows(control)) << control;
    EXPECT_EQ(text("start-theme-preview"), "classic/welcome");

    click("step-account-action");
    EXPECT_EQ(navigator->currentName(), "account");
    navigator->pop();
    click("step-pin-action");
    EXPECT_EQ(navigator->currentName(), "kiosk settings");
    navigator->pop();
    // The preview here is a label and not a button, so it takes a real mouse click. click() would
    // fail to find it.
    QTest::mouseClick(key("start-theme-preview"), Qt::LeftButton);
    EXPECT_EQ(navigator->currentName(), "looks");
    navigator->pop();

    EXPECT_FALSE(key("style-panel")->isVisibleTo(startPage));
    // The action in the looks step leads to the same panel as the style tab, so that tab has to be
    // checked afterwards.
    click("step-looks-action");
    EXPECT_TRUE(key("style-panel")->isVisibleTo(startPage));
    EXPECT_TRUE(key<QToolButton>("start-tab-style")->isChecked());
    click("start-tab-setup");
    EXPECT_FALSE(key("style-panel")->isVisibleTo(startPage));
}

TEST_F(StartPageTest, ThePagesInEnglishAndVietnamese) {
    load();
    // The second pair of pictures shows a ready kiosk, and a running countdown would put changing
    // seconds into them.
    kiosk().update({.autoOpen = false});
    for (const bool vietnamese : {false, true}) {
        // The language is set before the page is built, so all its texts are made in that
        // language.
        l10n::setVietnamese(vietnamese);
        showAgain();
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *navigator, vietnamese ? "app/ui/start/screenshots/selfbooth_start_not_ready_vi.png"
                                   : "app/ui/start/screenshots/selfbooth_start_not_ready_en.png"));
    }
    plugCamera();
    signIn();
    kiosk().update({.staffPin = "2468"});
    for (const bool vietnamese : {false, true}) {
        l10n::setVietnamese(vietnamese);
        showAgain();
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *navigator, vietnamese ? "app/ui/start/screenshots/selfbooth_start_ready_vi.png"
                                   : "app/ui/start/screenshots/selfbooth_start_ready_en.png"));
    }
}

}  // namespace
