// The kiosk page on the real services: opened over a navigator, its staff's access through
// the PIN and the staff menu, its overlays and its skin.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/kiosk/kiosk_canvas.h"
#include "app/kiosk/kiosk_page.h"
#include "app/kiosk/kiosk_skin.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/ui/navigator.h"
#include "channels/method_channel.h"
#include "kiosk_fixture.h"
#include "tests/support/qr_reader.h"
#include "tests/support/screenshot.h"

namespace kiosktest {
namespace {

// Plays the native side of the window channel, so a test can see when the window is locked and
// given back. navigator and page are empty until openPage(), so bookings and settings which the
// page should meet are prepared before it and the rest follows it.
class KioskPageTest : public KioskTest {
protected:
    KioskPageTest() {
        // Answers each call with success and a null value. as<bool>() gives a pointer that is null
        // for another type, so a setKiosk without a bool is not recorded.
        host.setMethodCallHandler([this](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result) {
            if (call.method == "setKiosk" && call.arguments.as<bool>()) locks.push_back(*call.arguments.as<bool>());
            result->success(channels::EncodableValue());
        });
    }

    ~KioskPageTest() override {
        // The page disposes its controller; the fixture waits for it to go, if it has not.
        const QPointer<KioskController> controller = kiosk;
        // Deletions queued by the navigator's end run in the drain. The guarded pointer above
        // turns null if the controller goes with them, so kiosk is handed back live or null and
        // not dangling.
        navigator.reset();
        testsupport::drainUiQueue();
        kiosk = controller.data();
    }

    // The program started without a camera, the kiosk page opened over the studio's root.
    void openPage() {
        testsupport::waitForTask(app->init());
        app->tetherSettings().setHdmiInput(QStringLiteral("off"));
        navigator = std::make_unique<Navigator>(QStringLiteral("/"), new QWidget);
        // This is the canvas's reference size, so the content is drawn at scale 1 until a test
        // resizes the window.
        navigator->resize(1280, 800);
        navigator->show();
        // The task completes only when the page is left, so it is kept and not awaited; waiting
        // for it here would not return.
        opening.emplace(openKiosk(navigator->currentWidget(), *app, seams()));
        page = qobject_cast<KioskPage*>(navigator->currentWidget());
        ASSERT_TRUE(page);
        kiosk = &page->kiosk();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
        // The fade is a graphics effect on the page, and its removal marks the end. Pictures taken
        // after this show the page at full strength.
        ASSERT_TRUE(eventually([&] { return page->graphicsEffect() == nullptr; })) << "the page never faded in";
        // Comparing the whole list also catches a second lock or an early release.
        ASSERT_TRUE(eventually([&] { return locks == std::vector<bool>{true}; })) << "the window was never locked";
    }

    // A dialog is a window of its own, so it is looked for among the top-level widgets. The
    // visibility test passes over one that is closed but not yet deleted. Null when none is shown.
    template <typename Dialog>
    Dialog* dialog() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Dialog*>(top); found && found->isVisible()) return found;
        return nullptr;
    }
    // Works without coordinates, so the button's place and scale don't matter, but a disabled
    // button ignores click() as it would a press. Work queued by the click has run by the time
    // this returns.
    static void click(QWidget* in, const QString& name) {
        auto* button = in->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << qPrintable(name);
        button->click();
        testsupport::drainUiQueue();
    }
    // Esc, the right staff PIN, and the staff menu open.
    QDialog* staffMenu() {
        QTest::keyClick(page, Qt::Key_Escape);
        StaffPinDialog* pin = nullptr;
        EXPECT_TRUE(eventually([&] { return (pin = dialog<StaffPinDialog>()) != nullptr; })) << "no staff PIN";
        // Null follows a failure that is already recorded, so callers assert on the result before
        // they use it.
        if (!pin) return nullptr;
        // The dialog checks the PIN by itself at the last digit, so no confirming press follows
        // and pin is not touched again.
        for (const QChar digit : QString::fromLatin1(KioskSettings::defaultStaffPin))
            click(pin, QStringLiteral("pin-") + digit);
        QDialog* menu = nullptr;
        EXPECT_TRUE(eventually([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "kiosk-staff-menu" && top->isVisible()) menu = qobject_cast<QDialog*>(top);
            return menu != nullptr;
        })) << "no staff menu";
        return menu;
    }
    // The action must be one the menu has: "skip" looks up the button named kiosk-staff-skip.
    static bool entryOn(QDialog* menu, const char* action) {
        return menu->findChild<QAbstractButton*>(QStringLiteral("kiosk-staff-") + QLatin1String(action))->isEnabled();
    }

    // The test's end of the channel on which the app asks for the window to be locked.
    channels::MethodChannel host{hub.nativeEnd(), "orvela/window"};
    // The setKiosk values in order of arrival: {true} once the page is open, {true, false} after
    // staff have left it.
    std::vector<bool> locks;
    std::unique_ptr<Navigator> navigator;
    // Empty until openPage(), and ready once the page has been left.
    std::optional<QCoro::Task<>> opening;
    // Turns null when the page is deleted, which the exit tests wait for.
    QPointer<KioskPage> page;
};

TEST_F(KioskPageTest, OnlyExitInTheStaffMenuLeavesAndGivesTheWindowBack) {
    openPage();
    // Neither of the navigator's ordinary ways back may remove the page, or a guest could reach
    // the studio behind it.
    navigator->pop();
    navigator->popToRoot();
    EXPECT_EQ(navigator->currentName(), "kiosk");

    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    // Taken before the exit so that the controller's deletion can be watched separately from the
    // page's.
    const QPointer<KioskController> controller = kiosk;
    click(menu, QStringLiteral("kiosk-staff-exit"));
    ASSERT_TRUE(eventually([&] {
        // deleteLater() waits for control to return to a suitable event loop, which polling inside
        // a test body may not provide, so pending deletions are carried out by hand at each poll.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() && controller.isNull();
    })) << "the page or its controller stayed";
    // The controller is gone, so the fixture's pointer is cleared before its teardown would wait
    // on it.
    kiosk = nullptr;
    EXPECT_EQ(navigator->currentName(), "/");
    EXPECT_TRUE(eventually([&] { return locks == std::vector<bool>{true, false}; }));
    // Whoever awaits openKiosk() resumes only if the task completes, which the page's
    // disappearance alone does not prove.
    EXPECT_TRUE(opening->isReady()) << "openKiosk never completed";
}

TEST_F(KioskPageTest, StaffMenuPerStep) {
    book();
    openPage();
    // reach moves on from where the case before it left the page, so the order of the rows
    // matters. skip and end tell whether those menu entries should be enabled.
    struct Case {
        const char* step;
        std::function<void()> reach;
        bool skip;
        bool end;
    };
    const Case cases[] = {
        {"welcome", [] {}, false, false},
        {"order, booking looked up",
         [&] { ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.reach();
        QDialog* menu = staffMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(entryOn(menu, "skip"), c.skip);
        EXPECT_EQ(entryOn(menu, "end"), c.end);
        EXPECT_TRUE(entryOn(menu, "exit"));
        click(menu, QStringLiteral("kiosk-staff-cancel"));
        // The access must be closed before the next round, because Esc opens no second dialog
        // while it is open.
        ASSERT_TRUE(eventually([&] { return !page->staffOpen(); }));
    }
    // Skip on the order step starts the session.
    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    click(menu, QStringLiteral("kiosk-staff-skip"));
    // The order is set when the session begins, so its presence marks the start.
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); })) << "the session never started";
    // With an order the menu names it, and ends it.
    menu = staffMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->findChild<QLabel*>("kiosk-staff-order")->text(), "KX-77 · Thu Hà");
    EXPECT_TRUE(entryOn(menu, "end"));
    click(menu, QStringLiteral("kiosk-staff-end"));
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    // The controller's step does not prove that the page has followed, so the shown screen is
    // asked as well.
    EXPECT_EQ(page->screen()->property("kioskStep").toString(), "qr");
}

TEST_F(KioskPageTest, EscTwiceOpensOnePinDialogAndARefusalClosesTheAccess) {
    openPage();
    QTest::keyClick(page, Qt::Key_Escape);
    // The second request comes at once, without waiting for the first dialog, since that is the
    // moment when two could open.
    page->openStaff();
    ASSERT_TRUE(eventually([&] { return dialog<StaffPinDialog>() != nullptr; }));
    int open = 0;
    // Counts by adding each true as 1. dialog() would stop at the first match and could not tell
    // one from two.
    for (QWidget* top : QApplication::topLevelWidgets()) open += qobject_cast<StaffPinDialog*>(top) && top->isVisible();
    EXPECT_EQ(open, 1);
    click(dialog<StaffPinDialog>(), QStringLiteral("staff-pin-close"));
    // Closing the PIN dialog must end the access as well, or a later Esc would be ignored.
    ASSERT_TRUE(eventually([&] { return !page->staffOpen(); }));
    EXPECT_EQ(navigator->currentName(), "kiosk");
}

TEST_F(KioskPageTest, SkinFollowsTheSettingWhileOpen) {
    openPage();
    // The starting theme uses the shared screens, so the velmoor set found below can come only
    // from the update.
    EXPECT_EQ(skinOf(page->screen()).screenSet, KioskScreens::shared);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    // Checked without a wait, so the page must take up the new theme while update() runs.
    EXPECT_EQ(skinOf(page->screen()).screenSet, KioskScreens::velmoor);
}

TEST_F(KioskPageTest, IdlePromptEndsOnAPressOnTheDimmedPage) {
    // The shortest allowed wait keeps the test brief. It is set before the page opens, and the
    // wait below allows five seconds more.
    kioskSettings({{"idleSeconds", KioskSettings::minIdleSeconds}});
    book();
    openPage();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    ASSERT_TRUE(tickUntil([&] { return kiosk->idlePrompt(); }, std::chrono::seconds(KioskSettings::minIdleSeconds + 5))) << "no idle prompt";
    auto* canvas = page->findChild<KioskCanvas*>();
    // Overlays are children of the canvas's content, so they are scaled with the screen and found
    // there, not among the top-level windows.
    auto* idle = canvas->content()->findChild<QWidget*>("kiosk-idle");
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->isVisible());
    // A corner of the dimmed page, far from the card.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Lets the work queued by the press run before the overlay is looked for again.
    testsupport::drainUiQueue();
    EXPECT_FALSE(kiosk->idlePrompt());
    EXPECT_FALSE(canvas->content()->findChild<QWidget*>("kiosk-idle"));
}

TEST_F(KioskPageTest, AGuestsWholeRoadOnThePage) {
    bookWithDrive();
    // The upload text is compared in English further down, so the language is fixed before the
    // page builds its screens.
    Language::instance().set(AppLanguage::en);
    openPage();
    // Plugged in after openPage(), which starts the program without a camera. The listing in the
    // log and the ready status are awaited in that order before the camera is used.
    fujifilm = plugFujifilm();
    ASSERT_TRUE(passTimeUntil([&] { return logHas("Camera lists "); }));
    ASSERT_TRUE(passTimeUntil([&] { return app->camera().status() == CameraStatus::ready; }));
    readyCamera();

    // The six digits on the pad bring the booking, and its start the session.
    for (const QChar digit : qtext(kPin)) click(page->screen(), QStringLiteral("pin-") + digit);
    ASSERT_TRUE(eventually([&] { return kiosk->step() == KioskStep::order; })) << "no booking";
    // The controller's step can change before the page has swapped its screen, so queued work runs
    // before the new screen's button is looked up.
    testsupport::drainUiQueue();
    click(page->screen(), QStringLiteral("kiosk-order-start"));
    ASSERT_TRUE(eventually([&] { return kiosk->step() == KioskStep::style; })) << "no session";

    // Staff move the guest past the style step; the shots come on the guest's presses.
    ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr; })) << "no sample";
    // The menu is opened only once the sample is there, because the sample holds the camera and
    // the shots need it.
    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    click(menu, QStringLiteral("kiosk-staff-skip"));
    ASSERT_TRUE(eventually([&] { return kiosk->step() == KioskStep::shooting; }));
    // The one count ties three things together: two presses, two files in the order's folder on
    // Drive, and the text "All 2 photos are on the page."
    constexpr int kShots = 2;
    // A fatal failure inside press() ends only press() itself, so the wrapper carries it on and
    // ends the test.
    for (int shot = 0; shot < kShots; ++shot) ASSERT_NO_FATAL_FAILURE(press());
    menu = staffMenu();
    ASSERT_TRUE(menu);
    click(menu, QStringLiteral("kiosk-staff-end"));
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; })) << "no QR step";
    testsupport::drainUiQueue();

    // The code reads back as the order's page; the counts follow Drive.
    auto* code = page->screen()->findChild<QWidget*>("kiosk-online-qr");
    ASSERT_TRUE(code);
    // The code is decoded from the widget's own pixels, so a code drawn too small or clipped fails
    // as a wrong address does.
    EXPECT_EQ(testsupport::readQrCode(code->grab().toImage()), kiosk->order()->orderUrl);
    ASSERT_TRUE(tickUntil([&] { return namesIn(orderFolders[kOrderId][1]).size() == std::size_t(kShots); }, 60s));
    // Looked up again at each poll, so a widget that the page rebuilds is not read through an old
    // pointer.
    const auto uploadsShown = [&] { return page->screen()->findChild<QWidget*>("kiosk-qr-uploads")->accessibleName(); };
    EXPECT_TRUE(tickUntil([&] { return uploadsShown() == QStringLiteral("All %1 photos are on the page.").arg(kShots); }))
        << qPrintable(uploadsShown());

    // The QR step's time over, the welcome screen; then staff leave.
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::welcome; }, std::chrono::seconds(kiosk->qrSeconds() + 5)));
    testsupport::drainUiQueue();
    // The object name belongs to the screen on show, so this proves that the page itself went back
    // and not only the controller.
    EXPECT_EQ(page->screen()->objectName(), "kiosk-welcome");
    menu = staffMenu();
    ASSERT_TRUE(menu);
    const QPointer<KioskController> controller = kiosk;
    click(menu, QStringLiteral("kiosk-staff-exit"));
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() && controller.isNull();
    })) << "the page or its controller stayed";
    kiosk = nullptr;
    EXPECT_TRUE(eventually([&] { return locks == std::vector<bool>{true, false}; })) << "the window stayed locked";
    EXPECT_FALSE(Language::instance().isVietnamese());
}

// The name ends both the test's name and the picture's file, so "vi" reads staff_menu_vi.png. It
// must be unique and made of letters, digits and underscores, as GoogleTest requires.
struct PagePicture {
    const char* name;
    bool vietnamese;
};

class KioskPagePicture : public KioskPageTest, public testing::WithParamInterface<PagePicture> {
protected:
    void SetUp() override {
        // Fonts and language are set before a test opens the page, so that its texts are built and
        // measured with both.
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(GetParam().vietnamese);
    }
    QString reference(const char* screen) const {
        return QStringLiteral("app/kiosk/screenshots/%1_%2.png").arg(QLatin1String(screen), QLatin1String(GetParam().name));
    }
};

TEST_P(KioskPagePicture, StaffMenuWithAnOrder) {
    book();
    openPage();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    // Awaited before the menu opens, so that the picture includes the order and not just the
    // booking.
    testsupport::waitForTask(kiosk->startOnlineSession());
    ASSERT_TRUE(kiosk->order());
    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    // Layout and painting that are still pending must be done before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*menu, reference("staff_menu")));
}

INSTANTIATE_TEST_SUITE_P(Pictures, KioskPagePicture, testing::Values(PagePicture{"en", false}, PagePicture{"vi", true}),
                         [](const testing::TestParamInfo<PagePicture>& info) { return std::string(info.param.name); });

struct OverlayPicture {
    const char* name;
    bool vietnamese;
    const char* skin;
    // In portrait, 1080 by 1920, the canvas scales by 1080 / 1280 = 0.84375 and lays its content
    // out 1280 wide and about 2276 high.
    QSize window;
};

// The page's overlays over the guest screens of a skin, landscape and portrait.
class KioskOverlayPicture : public KioskPageTest, public testing::WithParamInterface<OverlayPicture> {
protected:
    void SetUp() override {
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(GetParam().vietnamese);
    }
    // The page opens at the reference size and is resized afterwards, so the drain lets the new
    // layout settle before the test goes on.
    void openSized() {
        openPage();
        navigator->resize(GetParam().window);
        testsupport::drainUiQueue();
    }
    // Changes the theme through the settings, which an open page follows, so it comes after
    // openSized().
    void wearSkin() {
        app->kiosk().update({.themeId = QString::fromLatin1(GetParam().skin)});
        testsupport::drainUiQueue();
    }
    QString reference(const char* screen) const {
        return QStringLiteral("app/kiosk/screenshots/%1_%2.png").arg(QLatin1String(screen), QLatin1String(GetParam().name));
    }
};

TEST_P(KioskOverlayPicture, IdlePrompt) {
    kioskSettings({{"idleSeconds", KioskSettings::minIdleSeconds}});
    book();
    openSized();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    // Only the booking check asks whether the guest is still there, and only the classic
    // skin has one: the skin under test comes once the booking shows.
    wearSkin();
    ASSERT_TRUE(tickUntil([&] { return kiosk->idlePrompt(); }, std::chrono::seconds(KioskSettings::minIdleSeconds + 5)));
    QApplication::processEvents();
    // The whole window is compared, since the overlay also dims the page around its card.
    EXPECT_TRUE(testsupport::matchesScreenshot(*navigator, reference("idle_prompt")));
}

TEST_P(KioskOverlayPicture, TimeWarningPassesPressesThrough) {
    book();
    redeemWith(orderJson(), 30);
    openSized();
    wearSkin();
    enter();
    ASSERT_TRUE(tickUntil([&] { return kiosk->warning(); })) << "no time warning";
    QWidget* content = page->findChild<KioskCanvas*>()->content();
    auto* warning = content->findChild<QWidget*>("kiosk-time-warning");
    ASSERT_TRUE(warning);
    // With this attribute Qt sends a press to the widget below, so a guest can go on working while
    // the warning shows.
    EXPECT_TRUE(warning->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Built from the time left at this moment, so it must be read before more time passes or the
    // label would show another value.
    const QString expected = l10n::tr(QStringLiteral("Only {time} left"), {{"time", kioskClock(kiosk->timeLeft())}});
    bool shown = false;
    for (auto* label : warning->findChildren<QLabel*>()) shown = shown || label->text() == expected;
    EXPECT_TRUE(shown) << qPrintable(expected);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*navigator, reference("time_warning")));
    // Nothing is pressed here: the warning has to go by itself, and its widget with it.
    ASSERT_TRUE(tickUntil([&] { return !kiosk->warning(); }, 15s)) << "the warning stayed";
    EXPECT_FALSE(content->findChild<QWidget*>("kiosk-time-warning"));
}

// The classic skin is pictured in both languages and both shapes, velmoor in both languages but in
// landscape only.
INSTANTIATE_TEST_SUITE_P(Pictures, KioskOverlayPicture,
                         testing::Values(OverlayPicture{"en", false, "classic", {1280, 800}},
                                         OverlayPicture{"vi", true, "classic", {1280, 800}},
                                         OverlayPicture{"en_portrait", false, "classic", {1080, 1920}},
                                         OverlayPicture{"vi_portrait", true, "classic", {1080, 1920}},
                                         OverlayPicture{"velmoor_en", false, "velmoor", {1280, 800}},
                                         OverlayPicture{"velmoor_vi", true, "velmoor", {1280, 800}}),
                         [](const testing::TestParamInfo<OverlayPicture>& info) { return std::string(info.param.name); });

struct ScreenPicture {
    const char* name;
    bool vietnamese;
    QSize window;
};

// The guest screens as the page shows them, in both languages, landscape and portrait.
class KioskScreenPicture : public KioskPageTest, public testing::WithParamInterface<ScreenPicture> {
protected:
    void SetUp() override {
        testsupport::pinScreenshotFonts();
        // Both holders of the language are set alike, so the picture does not depend on which of
        // them a text reads.
        Language::instance().set(GetParam().vietnamese ? AppLanguage::vi : AppLanguage::en);
        l10n::setVietnamese(GetParam().vietnamese);
    }
    void openSized() {
        openPage();
        navigator->resize(GetParam().window);
        testsupport::drainUiQueue();
    }
    // Drains first, so callers can change the state and compare straight away. The whole window is
    // compared.
    bool matches(const char* screen) {
        testsupport::drainUiQueue();
        return testsupport::matchesScreenshot(
            *navigator,
            QStringLiteral("app/kiosk/screenshots/%1_%2.png").arg(QLatin1String(screen), QLatin1String(GetParam().name)));
    }
    // The screen is asked for again at each digit, because the last one can bring a new screen.
    void type(const QString& digits) {
        for (const QChar digit : digits) click(page->screen(), QStringLiteral("pin-") + digit);
    }
    // The session of the booked order through to the QR step with one shot taken.
    void toQr() {
        // Needs an open page and a booked order. The camera is made ready before enter(), since
        // the sample and the shot both depend on it.
        fujifilm = plugFujifilm();
        ASSERT_TRUE(passTimeUntil([&] { return logHas("Camera lists "); })) << "the camera never listed its photos";
        ASSERT_TRUE(passTimeUntil([&] { return app->camera().status() == CameraStatus::ready; }));
        readyCamera();
        enter();
        // The style step's sample holds the camera till it has come.
        ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr; })) << "no sample";
        // The steps are driven on the controller and not through the menu, whose presses the page
        // tests already cover.
        kiosk->beginShooting();
        ASSERT_NO_FATAL_FAILURE(press());
        kiosk->endSession();
        ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; })) << "no QR step";
    }
};

TEST_P(KioskScreenPicture, WelcomeEmpty) {
    openSized();
    EXPECT_TRUE(matches("welcome_empty"));
}

TEST_P(KioskScreenPicture, WelcomeRefusedWithTheAccountProblem) {
    // Set before the page opens, so the first lookup already meets the 401 and its error text.
    studio.setFault("POST /kiosk/lookup", {.status = 401, .body = Json{{"error", "Sign the kiosk in again."}}.dump()});
    openSized();
    // The sixth digit sends the lookup, so typing alone brings the refusal.
    type(QStringLiteral("999999"));
    ASSERT_TRUE(eventually([&] { return page->screen()->findChild<QWidget*>("kiosk-account-problem") != nullptr; }));
    testsupport::drainUiQueue();
    EXPECT_TRUE(matches("welcome_refused"));
}

TEST_P(KioskScreenPicture, OrderNew) {
    book();
    openSized();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    EXPECT_TRUE(matches("order_new"));
}

TEST_P(KioskScreenPicture, OrderResumed) {
    // Unlike a new booking, this preview has a session already running: its status is shooting and
    // 18 of its 30 minutes are left.
    studio.addOrder({.pin = kPin,
                     .preview = {{"id", kOrderId}, {"code", kCode}, {"status", "shooting"}, {"customerName", "Thu Hà"},
                                 {"packageName", "Couple"}, {"camera", "Fujifilm X-T5"}, {"minutes", 30}, {"picks", 10},
                                 {"prints", 2}, {"people", 2}, {"total", 350000}, {"endsAt", endsIn(18min)}},
                     .order = orderJson()});
    bookedOrders.insert(kOrderId);
    openSized();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    EXPECT_TRUE(matches("order_resumed"));
}

TEST_P(KioskScreenPicture, QrWithAFailedUploadThenAllDone) {
    bookWithDrive();
    // The high count keeps Drive answering 503 through the repeated tries, until clearFaults()
    // lifts the fault.
    drive.inject({.pathPrefix = "/upload", .times = 1000, .status = 503});
    openSized();
    toQr();
    // One shot was taken, so one failed upload is the whole order. Its picture must be taken
    // before the fault is lifted.
    ASSERT_TRUE(tickUntil([&] { return app->uploads().countsOf(qtext(kOrderId)).failed == 1; }, 60s))
        << "the upload never failed";
    testsupport::drainUiQueue();
    EXPECT_TRUE(matches("qr_failure"));

    // Drive takes the retry.
    drive.clearFaults();
    // No retry is asked for: the uploader has to try again by itself and move the photo from
    // failed to uploaded.
    ASSERT_TRUE(tickUntil([&] { return app->uploads().countsOf(qtext(kOrderId)).uploaded == 1; }, 60s))
        << "the retry never reached Drive";
    EXPECT_TRUE(matches("qr_all_done"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, KioskScreenPicture,
                         testing::Values(ScreenPicture{"en", false, {1280, 800}}, ScreenPicture{"vi", true, {1280, 800}},
                                         ScreenPicture{"en_portrait", false, {1080, 1920}},
                                         ScreenPicture{"vi_portrait", true, {1080, 1920}}),
                         [](const testing::TestParamInfo<ScreenPicture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiosktest
