// The Velmoor skin's welcome and QR screens on the kiosk page over the real services: the code
// typed on the keyboard, the studio's refusals, the upload figures and the QR step's countdown.
#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "app/kiosk/kiosk_canvas.h"
#include "app/kiosk/kiosk_page.h"
#include "app/kiosk/screens/qr_code.h"
#include "app/kiosk/screens/velmoor_screens.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/booth/online_orders.h"
#include "app/ui/navigator.h"
#include "channels/method_channel.h"
#include "tests/app/kiosk/kiosk_fixture.h"
#include "tests/support/screenshot.h"

namespace kiosktest {
namespace {

// Opens the kiosk page in a navigator over the started program, then works it from outside: keys
// sent to the page, clicks on named buttons, and texts read back from the screen that is showing.
class VelmoorScreenTest : public KioskTest {
protected:
    VelmoorScreenTest() {
        // Answers every call on the window channel with success and an empty value, so code that
        // waits for the host is not left hanging.
        host.setMethodCallHandler([](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
            result->success(channels::EncodableValue());
        });
    }

    ~VelmoorScreenTest() override {
        // The controller belongs to the page and may die with it. The QPointer turns null in that
        // case, so the base fixture is left with a null `kiosk` and not a dangling one.
        const QPointer<KioskController> controller = kiosk;
        // The page is taken down here, while the members of the base fixture it works with still
        // exist.
        navigator.reset();
        // Runs what the teardown left queued, such as deferred deletes, before the pointer is
        // read.
        testsupport::drainUiQueue();
        kiosk = controller.data();
    }

    // The program started (with the camera when asked), the booth in the Velmoor skin and its
    // page opened over the studio's root.
    void openPage(bool camera = false) {
        testsupport::waitForTask(app->init());
        app->tetherSettings().setHdmiInput(QStringLiteral("off"));
        if (camera) {
            fujifilm = plugFujifilm();
            ASSERT_TRUE(passTimeUntil([&] { return app->camera().status() == CameraStatus::ready; }));
            readyCamera();
        }
        // Chosen before the page opens, so the page is built in this skin from the start.
        app->kiosk().update({.themeId = QStringLiteral("velmoor")});
        navigator = std::make_unique<Navigator>(QStringLiteral("/"), new QWidget);
        navigator->resize(1280, 800);
        navigator->show();
        // The task is kept and not awaited, since the test goes on while the page is open.
        opening.emplace(openKiosk(navigator->currentWidget(), *app, seams()));
        page = qobject_cast<KioskPage*>(navigator->currentWidget());
        ASSERT_TRUE(page);
        // From here on `kiosk` is the controller of the page itself, so what a test does to it
        // shows on the screen.
        kiosk = &page->kiosk();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
        // The page has a graphics effect while it fades in and none once that is over. Waiting for
        // this keeps the fade out of the screenshots.
        ASSERT_TRUE(eventually([&] { return page->graphicsEffect() == nullptr; })) << "the page never faded in";
    }

    // Null while another screen is showing, so it also tells whether the welcome screen is up.
    VelmoorWelcomeScreen* welcome() const { return qobject_cast<VelmoorWelcomeScreen*>(page->screen()); }

    // One key press as a table row can write it; the defaults make a plain key of the main block.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool repeat = false;
        // A keypad key carries no text: the screen reads its logical key.
        bool withText = true;
    };

    void send(const Key& key) {
        const bool digit = key.key >= Qt::Key_0 && key.key <= Qt::Key_9;
        // Only digits carry text, worked out from their distance to Key_0: Key_7 gives "7". Other
        // keys, and digits sent without text, have to be known by their key code.
        const QString text = key.withText && digit ? QString::number(key.key - Qt::Key_0) : QString();
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, text, key.repeat);
        // Sent straight to the page, so it does not matter which widget has the keyboard focus.
        QApplication::sendEvent(page, &press);
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, text, key.repeat);
        QApplication::sendEvent(page, &release);
        testsupport::drainUiQueue();
    }

    void type(const QString& digits) {
        // Each digit is a full press and release with the queue drained after it, so the code is
        // up to date when this returns.
        for (const QChar digit : digits) send({Qt::Key(Qt::Key_0 + digit.digitValue())});
    }

    StaffPinDialog* pinDialog() const {
        // The dialog is a window of its own, so it is looked for among the top-level widgets. One
        // that is closed but not yet deleted is not visible and does not count.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<StaffPinDialog*>(top); found && found->isVisible()) return found;
        return nullptr;
    }

    void closeStaff() {
        StaffPinDialog* dialog = pinDialog();
        ASSERT_TRUE(dialog);
        dialog->findChild<QAbstractButton*>(QStringLiteral("staff-pin-close"))->click();
        // Waits for the page's state as well as the dialog, since keys are ignored while the staff
        // dialog is open and the next case would lose its first ones.
        ASSERT_TRUE(eventually([&] { return !page->staffOpen() && !pinDialog(); }));
    }

    QString textOf(const QString& name) const {
        auto* label = page->screen()->findChild<QLabel*>(name);
        if (auto* pill = page->screen()->findChild<VelmoorPill*>(name)) return pill->label();
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The value and foot line of the "ON YOUR PAGE" card, and the "PHOTOS TAKEN" value.
    QStringList figures() const {
        QStringList texts;
        // This card has no object name, so it is known by its three labels, the first being the
        // title; the last holds the value. The title is matched in English, so this works in that
        // language only.
        for (auto* card : page->screen()->findChildren<VelmoorCard*>())
            if (card->objectName().isEmpty() && card->findChild<QLabel*>() &&
                card->findChildren<QLabel*>().size() == 3 && card->findChildren<QLabel*>()[0]->text() == "PHOTOS TAKEN")
                texts << card->findChildren<QLabel*>()[2]->text();
        auto* uploads = page->screen()->findChild<VelmoorCard*>(QStringLiteral("kiosk-qr-uploads"));
        // Without the uploads card the list ends here, holding at most the value of photos taken.
        if (!uploads) return texts;
        const auto labels = uploads->findChildren<QLabel*>();
        // Read by position: the value is the third label and the foot line the fourth. A label
        // added before them in the card would shift both.
        texts << labels[2]->text() << labels[3]->text();
        return texts;
    }

    channels::MethodChannel host{hub.nativeEnd(), "orvela/window"};
    std::unique_ptr<Navigator> navigator;
    std::optional<QCoro::Task<>> opening;
    // Owned by the navigator; the QPointer turns null when the page is deleted.
    QPointer<KioskPage> page;
};

TEST_F(VelmoorScreenTest, KeysOfTheKeyboard) {
    openPage();
    ASSERT_TRUE(welcome());
    struct Case {
        const char* name;
        std::vector<Key> keys;
        QString code;
        // Whether the keys must leave the staff PIN dialog open. The loop then closes it, so the
        // next row starts without it.
        bool staff = false;
        // Opens the staff dialog before the keys are sent, to show that they do not reach the
        // code.
        bool dialogFirst = false;
    };
    const std::vector<Key> row{{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}, {Qt::Key_4}, {Qt::Key_5}, {Qt::Key_6}};
    // A keypad key has the keypad modifier and no text, so the screen must take the digit from the
    // key itself.
    const auto pad = [](Qt::Key key) { return Key{key, Qt::KeypadModifier, false, false}; };
    const std::vector<Case> cases{
        {"digit row", row, "123456"},
        {"keypad", {pad(Qt::Key_9), pad(Qt::Key_0), pad(Qt::Key_8)}, "908"},
        {"auto-repeat", {{Qt::Key_7}, {Qt::Key_7, {}, true}, {Qt::Key_7, {}, true}}, "777"},
        {"seventh digit ignored", {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}, {Qt::Key_4}, {Qt::Key_5}, {Qt::Key_6}, {Qt::Key_7}},
         "123456"},
        {"backspace", {{Qt::Key_4}, {Qt::Key_2}, {Qt::Key_Backspace}}, "4"},
        {"delete", {{Qt::Key_4}, {Qt::Key_2}, {Qt::Key_Delete}}, ""},
        {"Enter with five does nothing", {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}, {Qt::Key_4}, {Qt::Key_5}, {Qt::Key_Return}},
         "12345"},
        {"Ctrl+Enter reaches the staff key", {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}, {Qt::Key_4}, {Qt::Key_5}, {Qt::Key_6},
                                              {Qt::Key_Enter, Qt::ControlModifier}},
         "123456", true},
        {"Esc passes", {{Qt::Key_3}, {Qt::Key_Escape}}, "3", true},
        {"keys ignored while the staff PIN dialog is open", {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_Delete}}, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Delete empties the whole code, unlike Backspace, which takes one digit. Each row
        // therefore starts from nothing on the same page.
        send({Qt::Key_Delete});
        ASSERT_EQ(welcome()->code(), "");
        if (c.dialogFirst) {
            page->openStaff();
            ASSERT_TRUE(eventually([&] { return pinDialog() != nullptr; }));
        }
        for (const Key& key : c.keys) send(key);
        EXPECT_EQ(welcome()->code(), c.code);
        // Holds for the rows with six digits too: a full code alone starts nothing, and Ctrl+Enter
        // goes to the staff key instead of sending it.
        EXPECT_EQ(kiosk->step(), KioskStep::welcome);
        EXPECT_FALSE(kiosk->busy()) << "nothing was sent";
        EXPECT_FALSE(welcome()->error());
        if (c.staff) {
            EXPECT_TRUE(eventually([&] { return pinDialog() != nullptr; })) << "no staff PIN";
            closeStaff();
        } else {
            EXPECT_FALSE(page->staffOpen());
        }
    }
    // The last row leaves no digits, so the first box is the one waiting for input.
    EXPECT_TRUE(page->screen()->findChild<QWidget*>("kiosk-pin-box-0-active"));
    // Counted once for the whole table: no row may have asked the studio.
    EXPECT_EQ(requestsTo("/kiosk/lookup").size(), 0u);
}

TEST_F(VelmoorScreenTest, TheOtherLanguageSideSwitchesEveryTextInPlace) {
    // Starts in English whatever the setting was, since the first tap below is on the side already
    // chosen.
    Language::instance().set(AppLanguage::en);
    openPage();
    // Two digits are typed first, to show that the switch keeps them.
    type(QStringLiteral("12"));
    QWidget* screen = page->screen();
    auto* vietnamese = screen->findChild<VelmoorPill*>("kiosk-lang-vi");
    ASSERT_TRUE(vietnamese);
    // A tap on the page's canvas, where the side shows.
    const auto tap = [&](const char* side) {
        auto* pill = screen->findChild<VelmoorPill*>(side);
        auto* canvas = page->findChild<KioskCanvas*>();
        // The screen is drawn inside a graphics view, so the point travels in steps: from the pill
        // to the content, through the proxy to the scene, then from the scene to the view.
        const QPoint inContent = pill->mapTo(canvas->content(), pill->rect().center());
        const QPoint atView = canvas->mapFromScene(canvas->content()->graphicsProxyWidget()->mapToScene(inContent));
        // The click goes to the viewport and not to the pill, so it passes through the canvas's
        // own mapping as a real tap does.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, atView);
        testsupport::drainUiQueue();
    };
    tap("kiosk-lang-en");
    EXPECT_FALSE(l10n::isVietnamese()) << "the current side does nothing";
    tap("kiosk-lang-vi");
    EXPECT_TRUE(l10n::isVietnamese());
    // The same pointer as before the tap: the texts have to change in place, since a screen built
    // anew would lose the code.
    EXPECT_EQ(page->screen(), screen) << "the screen stays, with its typed digits";
    EXPECT_EQ(welcome()->code(), "12");
    EXPECT_EQ(screen->findChild<VelmoorButton*>("kiosk-pin-start")->text(), l10n::inVietnamese("START SHOOTING"));
    EXPECT_EQ(textOf("kiosk-lang-vi"), "VI");
    EXPECT_EQ(textOf("kiosk-powered-by"), "POWERED BY ORVELA");
}

TEST_F(VelmoorScreenTest, EnterWithSixDigitsRedeemsAtOnce) {
    book();
    openPage();
    type(qtext(kPin));
    // Boxes count from 0, so the sixth digit fills box 5.
    EXPECT_TRUE(page->screen()->findChild<QWidget*>("kiosk-pin-box-5-filled"));
    auto* start = page->screen()->findChild<VelmoorButton*>("kiosk-pin-start");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isEnabled());
    send({Qt::Key_Return});
    // Having an order is the sign of success, since the step that follows depends on the session.
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); })) << "the code was never redeemed";
    EXPECT_NE(kiosk->step(), KioskStep::order) << "the Velmoor skin has no booking check";
}

TEST_F(VelmoorScreenTest, ARefusalShowsItsTextShakesAndEmptiesTheCode) {
    struct Case {
        const char* name;
        // Empty when no fault is needed: the studio refuses 999999 by itself, as no order has that
        // PIN.
        const char* endpoint;
        fakestudio::Fault fault;
        QString code;
        QString text;
    };
    const std::vector<Case> cases{
        {"refused code", "", {}, "999999", "No order has this PIN."},
        {"server down", "POST /kiosk/lookup", {.drop = fakestudio::Fault::Drop::beforeAnswer}, qtext(kPin),
         OnlineOrders::networkMessage()},
    };
    book();
    openPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.endpoint) studio.setFault(c.endpoint, c.fault);
        type(c.code);
        // Sent with the button here, where other tests use Enter.
        page->screen()->findChild<VelmoorButton*>("kiosk-pin-start")->click();
        ASSERT_TRUE(tickUntil([&] { return welcome()->error().has_value(); })) << "no error shown";
        // Only the beginning is compared, so the shown text may go on after the expected part.
        EXPECT_EQ(welcome()->error()->left(c.text.size()), c.text);
        EXPECT_EQ(textOf("kiosk-pin-error"), *welcome()->error());
        // The shake may be over by the time this runs. A current time above 0 then still shows
        // that it played.
        EXPECT_TRUE(welcome()->shake().state() == QAbstractAnimation::Running || welcome()->shake().currentTime() > 0)
            << "the boxes never shook";
        EXPECT_EQ(welcome()->code(), "");
        EXPECT_TRUE(page->screen()->findChild<QWidget*>("kiosk-pin-box-0-active"));
        EXPECT_EQ(kiosk->step(), KioskStep::welcome);
        // Backspace leaves the error; the next digit clears it.
        send({Qt::Key_Backspace});
        EXPECT_TRUE(welcome()->error());
        type("1");
        EXPECT_FALSE(welcome()->error());
        EXPECT_FALSE(page->screen()->findChild<QLabel*>("kiosk-pin-error"));
        // Takes away the "1" just typed, so the next row's code starts in an empty field.
        send({Qt::Key_Delete});
        if (*c.endpoint) studio.setFault(c.endpoint, {.times = 0});
    }
}

TEST_F(VelmoorScreenTest, WhileTheLookupRunsTheCodeHoldsAndTheButtonSpins) {
    // The studio answers slowly, so the lookup is seen under way.
    studio.setFault("POST /kiosk/lookup", {.beforeHeaders = 1500ms, .times = 1});
    openPage();
    type(QStringLiteral("999999"));
    send({Qt::Key_Return});
    ASSERT_TRUE(eventually([&] { return kiosk->busy(); })) << "no lookup under way";
    auto* start = page->screen()->findChild<VelmoorButton*>("kiosk-pin-start");
    EXPECT_TRUE(start->busy());
    EXPECT_FALSE(start->isEnabled());
    // Backspace and Delete would change the code and Return would send it again. All three must do
    // nothing while the lookup is under way.
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return}) send({key});
    EXPECT_EQ(welcome()->code(), "999999");
    ASSERT_TRUE(tickUntil([&] { return welcome()->error().has_value(); })) << "no answer";
    // Counted once answered: under load the kiosk is busy before its request reaches the studio.
    EXPECT_EQ(requestsTo("/kiosk/lookup").size(), 1u) << "one code sent";
    // The button has to come back from its busy state on a refusal too, or the guest could not try
    // again.
    EXPECT_FALSE(start->busy());
    EXPECT_TRUE(page->screen()->findChild<QWidget*>("kiosk-pin-box-0-active"));
}

TEST_F(VelmoorScreenTest, QrCountsDownFromOneMinuteToOneSecond) {
    book();
    // The 60 is the length of the QR step in seconds, which qrSeconds() confirms below.
    redeemWith(orderJson(), 5, 60);
    openPage();
    type(qtext(kPin));
    send({Qt::Key_Return});
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); }));
    // Ends the session with no photo taken, the shortest way to the QR step.
    kiosk->endSession();
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    ASSERT_EQ(kiosk->qrSeconds(), 60);
    ASSERT_TRUE(qobject_cast<VelmoorQrScreen*>(page->screen()));
    EXPECT_EQ(textOf("kiosk-qr-countdown"), "01:00");
    EXPECT_EQ(textOf("kiosk-online-code"), "SESSION CODE: #KX-77");
    auto* qr = page->screen()->findChild<QrCode*>("kiosk-online-qr");
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->size(), QSize(VelmoorQrScreen::qrSide, VelmoorQrScreen::qrSide));
    pass(1s);
    // The figure is what is left of the minute: 60 - 1 = 59 seconds.
    EXPECT_EQ(textOf("kiosk-qr-countdown"), "00:59");
    pass(58s);
    ASSERT_EQ(kiosk->step(), KioskStep::qr);
    EXPECT_EQ(textOf("kiosk-qr-countdown"), "00:01");
    // Now 59.75 seconds have passed. The remaining quarter second is rounded up and shows as
    // "00:01", so the guest never sees "00:00" while the code is still there.
    pass(750ms);
    ASSERT_EQ(kiosk->step(), KioskStep::qr);
    EXPECT_EQ(textOf("kiosk-qr-countdown"), "00:01");
    // A quarter second is all that is left; the 5 seconds are only the limit of the wait.
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::welcome; }, 5s));
}

TEST_F(VelmoorScreenTest, DoneEndsTheQrStepAtOnce) {
    book();
    openPage();
    type(qtext(kPin));
    send({Qt::Key_Return});
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); }));
    kiosk->endSession();
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    auto* done = page->screen()->findChild<VelmoorButton*>("kiosk-qr-done");
    ASSERT_TRUE(done);
    done->click();
    // Only the queue is drained and no time is passed, so the step has to end by the click and not
    // by its countdown.
    testsupport::drainUiQueue();
    EXPECT_EQ(kiosk->step(), KioskStep::welcome);
    // The order must be gone too, so the next guest does not start in this session.
    EXPECT_FALSE(kiosk->order());
    ASSERT_TRUE(welcome()) << "the welcome screen is back";
    EXPECT_EQ(welcome()->code(), "") << "it starts with no digits";
}

TEST_F(VelmoorScreenTest, QrFiguresFollowTheUploads) {
    bookWithDrive();
    // Drive refuses every upload until the test lets them through.
    drive.inject({.method = "", .pathPrefix = "/upload", .times = 100000, .status = 503});
    openPage(true);
    type(qtext(kPin));
    send({Qt::Key_Return});
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); }));
    // The style step comes up only in some setups. It is skipped when it does, so both ways lead
    // to shooting.
    if (kiosk->step() == KioskStep::style) kiosk->beginShooting();
    ASSERT_EQ(kiosk->step(), KioskStep::shooting);
    // press() here is the fixture's own. A failed assert inside it would leave only press(), so
    // the macro is what stops the test.
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(press());
    kiosk->finishShooting();
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    // Waits until the uploads know both shots; read earlier, the card could still count fewer.
    ASSERT_TRUE(tickUntil([&] { return app->uploads().countsOf(qtext(kOrderId)).shots == 2; }));
    // Two taken and none uploaded: the card must say that the rest goes on without the guest.
    EXPECT_EQ(figures(), (QStringList{"2 photos", "0 / 2", "The rest keep uploading after you leave."}));
    drive.clearFaults();
    // value(1) gives an empty text when the list is too short, so the wait simply goes on. The
    // limit is long because refused uploads have to be tried again first.
    ASSERT_TRUE(tickUntil([&] { return figures().value(1) == "All 2"; }, 40s)) << qPrintable(figures().join(" | "));
    EXPECT_EQ(figures(), (QStringList{"2 photos", "All 2", "Every photo is on your page."}));
}

// One language to take the pictures in; `name` ends both the test's name and the file's name.
struct Picture {
    const char* name;
    bool vietnamese;
};

class VelmoorPicture : public VelmoorScreenTest, public testing::WithParamInterface<Picture> {
protected:
    void SetUp() override {
        testsupport::pinScreenshotFonts();
        // Set in l10n and in the stored setting alike, so both agree when openPage() starts the
        // program.
        l10n::setVietnamese(GetParam().vietnamese);
        SettingsStore::instance().setString("language", GetParam().vietnamese ? "vi" : "en");
    }
    QString reference(const char* screen) const {
        // The screen "welcome_empty" in the row "vi" gives velmoor_welcome_empty_vi.png.
        return QStringLiteral("app/kiosk/screenshots/velmoor_%1_%2.png").arg(QLatin1String(screen), QLatin1String(GetParam().name));
    }
    bool matches(const char* screen) {
        // The boxes' changes of state have played out.
        EXPECT_TRUE(eventually([&] {
            // Listed anew at each try, since an animation may come or go in between. With none on
            // the screen the condition holds at once.
            const auto animations = page->screen()->findChildren<QVariantAnimation*>();
            return std::all_of(animations.begin(), animations.end(),
                               [](const QVariantAnimation* animation) { return animation->state() == QAbstractAnimation::Stopped; });
        }));
        QApplication::processEvents();
        // The whole navigator is compared, so the canvas around the screen is part of the picture.
        return testsupport::matchesScreenshot(*navigator, reference(screen));
    }
};

TEST_P(VelmoorPicture, Welcome) {
    openPage();
    EXPECT_TRUE(matches("welcome_empty"));
    type(QStringLiteral("135790"));
    EXPECT_TRUE(matches("welcome_six_digits"));
}

TEST_P(VelmoorPicture, WelcomeRefusedWithTheAccountProblem) {
    // This fault is an answer that arrives well, status 200, with a drive neither connected nor
    // ready, which brings up the account notice. It is set before the page opens, so the first
    // request already gets it.
    studio.setFault("GET /kiosk/me",
                    {.status = 200,
                     .body = Json{{"kiosk", {{"name", "Booth 1"}}}, {"studio", {{"name", "Studio Hoa"}}},
                                  {"drive", {{"connected", false}, {"ready", false}}}}
                                 .dump()});
    openPage();
    // The notice depends on the studio's answer, so it is waited for before the code is typed.
    ASSERT_TRUE(tickUntil([&] {
        auto* notice = page->screen()->findChild<QWidget*>("kiosk-account-problem");
        return notice && notice->isVisible();
    })) << "no account notice";
    type(QStringLiteral("999999"));
    send({Qt::Key_Return});
    ASSERT_TRUE(tickUntil([&] { return welcome()->error().has_value(); }));
    // The boxes must be at rest again, or the picture would catch them off their place.
    ASSERT_TRUE(eventually([&] { return welcome()->shake().state() == QAbstractAnimation::Stopped; }));
    EXPECT_TRUE(matches("welcome_refused"));
}

TEST_P(VelmoorPicture, Qr) {
    book();
    openPage();
    type(qtext(kPin));
    send({Qt::Key_Return});
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); }));
    kiosk->endSession();
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    // Passes a fixed time, so the countdown shows the same figure in each run.
    pass(15s);
    EXPECT_TRUE(matches("qr"));
}

// Each picture test runs once in English and once in Vietnamese, each against a reference of its
// own.
INSTANTIATE_TEST_SUITE_P(Pictures, VelmoorPicture, testing::Values(Picture{"en", false}, Picture{"vi", true}),
                         [](const testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiosktest
