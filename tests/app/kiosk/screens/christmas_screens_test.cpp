// The Christmas skin's screens and prompts on the kiosk page over the real services: the
// code typed on the gift tag, the QR step's figures and instant photos, the prompts' numbers
// and which taps their veils take.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/kiosk/kiosk_canvas.h"
#include "app/kiosk/kiosk_page.h"
#include "app/kiosk/screens/christmas_art.h"
#include "app/kiosk/screens/christmas_screens.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/kiosk_photos.h"
#include "channels/method_channel.h"
#include "tests/app/kiosk/kiosk_fixture.h"
#include "tests/support/screenshot.h"

namespace kiosktest {
namespace {

// Opens the kiosk page in the Christmas skin on top of the fixture's program. Tests act through
// object names within the page's content, or call the controller directly to reach a step quickly.
// Settings, bookings and faults are arranged before openPage(), because that is where the program
// starts.
class ChristmasScreensTest : public KioskTest {
protected:
    ChristmasScreensTest() {
        // Each call to the window host is answered with an empty success, so that no caller is
        // left waiting for a reply.
        host.setMethodCallHandler([](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
            result->success(channels::EncodableValue());
        });
        kioskSettings({{"themeId", "christmas"}});
    }

    ~ChristmasScreensTest() override {
        // The page disposes its controller; the fixture waits for it to go.
        const QPointer<KioskController> controller = kiosk;
        // The page goes here, while the base fixture's program and services still exist, since
        // base classes are destroyed after this destructor has run.
        delete page.data();
        testsupport::drainUiQueue();
        // The QPointer turned null if the controller was deleted by now, so the fixture gets
        // either a live controller or null, not a stale address.
        kiosk = controller.data();
    }

    // The program started, with the camera when asked, and the kiosk page shown at 1280 x 800.
    void openPage(bool camera = false) {
        testsupport::waitForTask(app->init());
        app->tetherSettings().setHdmiInput(QStringLiteral("off"));
        // The camera is plugged in and ready before the page is built, so the page starts out with
        // a working camera.
        if (camera) {
            fujifilm = plugFujifilm();
            ASSERT_TRUE(passTimeUntil([&] { return app->camera().status() == CameraStatus::ready; }));
            readyCamera();
        }
        page = new KioskPage(*app, seams());
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        // The page makes the controller, so the fixture's pointer is not usable until this line
        // has run.
        kiosk = &page->kiosk();
    }

    // The screens and prompts live inside the canvas, not directly under the page, so the named
    // lookups start from its content.
    QWidget* content() const { return page->findChild<KioskCanvas*>()->content(); }

    template <typename Widget = QWidget>
    Widget* find(const QString& name) const {
        return content()->findChild<Widget*>(name);
    }

    // An ASSERT that fails in a helper leaves the helper alone, not the test, which is why callers
    // wrap these helpers in ASSERT_NO_FATAL_FAILURE. Qt ignores click() on a disabled button, so a
    // switched-off key passes through here without effect. The queue is drained so that the screen
    // has caught up before the next step.
    void click(const QString& name) {
        auto* button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << qPrintable(name);
        button->click();
        testsupport::drainUiQueue();
    }

    // The keys named one after the other: a digit, "clear" or "back".
    void type(const std::vector<QString>& keys) {
        for (const QString& key : keys) ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("pin-") + key));
    }

    // "4729" becomes {"4", "7", "2", "9"}, the form that type() takes.
    static std::vector<QString> digits(const QString& code) {
        std::vector<QString> keys;
        for (const QChar digit : code) keys.emplace_back(digit);
        return keys;
    }

    // The faces of the six garland boxes, as their names give them.
    QStringList faces() const {
        // A box carries its state in its name, such as kiosk-pin-box-2-active. A box without a
        // face adds nothing and one with two adds both, so comparing with a list of six catches
        // either.
        QStringList found;
        for (int box = 0; box < 6; ++box)
            for (const char* face : {"filled", "active", "empty"})
                if (find(QStringLiteral("kiosk-pin-box-%1-%2").arg(box).arg(QLatin1String(face))))
                    found << QLatin1String(face);
        return found;
    }

    // The guest's session begun: the code typed and sent, on to the shooting step.
    void shootingStep() {
        // Takes the way a guest does up to the code, then calls the controller for the rest. A
        // booking has to be arranged beforehand, or the code is not taken and the wait below
        // fails.
        ASSERT_NO_FATAL_FAILURE(type(digits(QString::fromLatin1(kPin))));
        ASSERT_NO_FATAL_FAILURE(click("kiosk-pin-start"));
        ASSERT_TRUE(tickUntil([&] { return kiosk->step() != KioskStep::welcome; })) << "the code was never taken";
        // The style step does not come up in every session, so both ways to the shooting step are
        // handled.
        if (kiosk->step() == KioskStep::style) {
            // The style step's sample first, so that no capture of it runs into the shots.
            ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr && !kiosk->sampling(); })) << "no sample";
            kiosk->beginShooting();
        }
        ASSERT_EQ(kiosk->step(), KioskStep::shooting);
    }

    // A press on `widget` at `at`, as the guest's finger gives it.
    static void tap(QWidget* widget, QPoint at) {
        // The position is in the widget's own coordinates, and the event goes straight to that
        // widget without a search for what lies on top.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        testsupport::drainUiQueue();
    }

    // Built on the base fixture's hub, which exists before this member and outlives it.
    channels::MethodChannel host{hub.nativeEnd(), "orvela/window"};
    // The page has no parent, so the destructor deletes it. In a test that opens no page this
    // stays null, and deleting null does nothing.
    QPointer<KioskPage> page;
};

// One row of the keypad test: the keys pressed after a clear, and then the code, the pill's state
// and the six faces from left to right that must result.
struct KeypadCase {
    const char* name;
    std::vector<QString> keys;
    QString typed;
    bool startEnabled;
    QStringList faces;
};

// A code of two digits: both filled, the third box waiting for the next digit, the rest empty.
const QStringList kFilledThenEmpty = {"filled", "filled", "active", "empty", "empty", "empty"};

TEST_F(ChristmasScreensTest, TheKeypadTypesTheCodeOntoTheGarland) {
    openPage();
    const std::vector<KeypadCase> cases = {
        {"five digits, clear, six new", {"1", "2", "3", "4", "5", "clear", "6", "5", "4", "3", "2", "1"}, "654321", true,
         {"filled", "filled", "filled", "filled", "filled", "filled"}},
        {"a seventh digit changes nothing", {"1", "2", "3", "4", "5", "6", "7"}, "123456", true,
         {"filled", "filled", "filled", "filled", "filled", "filled"}},
        {"back on an empty code", {"back"}, "", false, {"active", "empty", "empty", "empty", "empty", "empty"}},
        {"back removes the last digit", {"4", "7", "9", "back"}, "47", false, kFilledThenEmpty},
        {"five digits leave the pill off", {"1", "2", "3", "4", "5"}, "12345", false,
         {"filled", "filled", "filled", "filled", "filled", "active"}},
    };
    for (const KeypadCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Asked for anew in each row, so that no row works with a screen the page has since
        // replaced.
        auto* screen = qobject_cast<ChristmasWelcomeScreen*>(page->screen());
        ASSERT_TRUE(screen);
        // The rows share one page, so each begins by clearing what the row before it typed.
        ASSERT_NO_FATAL_FAILURE(click("pin-clear"));
        ASSERT_NO_FATAL_FAILURE(type(row.keys));
        EXPECT_EQ(screen->typed(), row.typed);
        // The pill needs exactly six digits: "12345" leaves it off, and a seventh key leaves
        // "123456" as it was with the pill still on.
        EXPECT_EQ(find<QAbstractButton>("kiosk-pin-start")->isEnabled(), row.startEnabled);
        EXPECT_EQ(faces(), row.faces);
        // The baubles show the digits themselves, from the left.
        for (int box = 0; box < int(row.typed.size()); ++box)
            EXPECT_EQ(find(QStringLiteral("kiosk-pin-box-%1-filled").arg(box))->accessibleName(), row.typed.mid(box, 1));
    }
}

TEST_F(ChristmasScreensTest, ARefusedCodeEmptiesTheGarlandAndShowsTheStudiosText) {
    openPage();
    ASSERT_NO_FATAL_FAILURE(type(digits("999999")));
    auto* start = find<XmasPill>("kiosk-pin-start");
    // Clicked directly and not through click(), which would drain the queue and might let the
    // lookup move on before the busy state is checked.
    start->click();
    // While the code is looked up, keys do nothing and the pill spins.
    EXPECT_TRUE(kiosk->busy());
    EXPECT_TRUE(start->busy());
    EXPECT_FALSE(start->isEnabled());
    find<QAbstractButton>("pin-1")->click();
    auto* screen = qobject_cast<ChristmasWelcomeScreen*>(page->screen());
    EXPECT_EQ(screen->typed(), "999999");
    ASSERT_TRUE(tickUntil([&] { return screen->error().has_value(); })) << "no refusal";
    // A refusal empties the code, so the guest starts again at the first box, which is the active
    // one below.
    EXPECT_EQ(screen->typed(), "");
    auto* error = find<QLabel>("kiosk-pin-error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), *screen->error());
    EXPECT_EQ(error->palette().color(QPalette::WindowText), XmasColors::red);
    EXPECT_TRUE(find("kiosk-pin-box-0-active"));
    // "Clear" keeps the message; the next digit takes it away.
    ASSERT_NO_FATAL_FAILURE(click("pin-clear"));
    EXPECT_TRUE(find("kiosk-pin-error"));
    ASSERT_NO_FATAL_FAILURE(click("pin-3"));
    EXPECT_FALSE(find("kiosk-pin-error"));
    EXPECT_FALSE(screen->error());
}

TEST_F(ChristmasScreensTest, AHalfTypedCodeOutlivesTheAccountsRefresh) {
    openPage();
    ASSERT_NO_FATAL_FAILURE(type({"4", "2"}));
    // Kept to compare addresses: the typed digits belong to the screen, so a rebuilt screen would
    // lose them.
    QWidget* shown = page->screen();
    testsupport::waitForTask(app->account().refresh());
    // The page hears of the refresh through the queue, so it is drained before the comparison;
    // otherwise a rebuild still pending would go unseen.
    testsupport::drainUiQueue();
    EXPECT_EQ(page->screen(), shown);
    EXPECT_EQ(qobject_cast<ChristmasWelcomeScreen*>(page->screen())->typed(), "42");
}

TEST_F(ChristmasScreensTest, AnAccountProblemTurnsTheStatusAndShowsItsText) {
    // The fault is set before the page opens, so that the account's first request already meets
    // it.
    studio.setFault("GET /kiosk/me", {.status = 401, .body = Json{{"error", "Kiosk key revoked"}}.dump()});
    openPage();
    ASSERT_TRUE(tickUntil([&] { return app->account().problem().has_value(); })) << "no account problem";
    auto* problem = find("kiosk-account-problem");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->isVisible());
    // The text is searched for in the labels of the box, so the test does not depend on which of
    // them carries it.
    bool shown = false;
    for (auto* label : problem->findChildren<QLabel*>()) shown = shown || label->text() == *app->account().problem();
    EXPECT_TRUE(shown);
    bool notReady = false;
    for (auto* label : content()->findChildren<QLabel*>()) notReady = notReady || label->text() == "NOT READY";
    EXPECT_TRUE(notReady);
}

TEST_F(ChristmasScreensTest, TheCurrentLanguagesHalfDoesNothingAndTheOtherSwitches) {
    openPage();
    // English is in use at the start, so its half has to leave the language as it is.
    ASSERT_NO_FATAL_FAILURE(click("kiosk-lang-en"));
    EXPECT_FALSE(Language::instance().isVietnamese());
    ASSERT_NO_FATAL_FAILURE(click("kiosk-lang-vi"));
    EXPECT_TRUE(Language::instance().isVietnamese());
    // The expected text is looked up after the switch, so both sides come from the same table in
    // the same language.
    EXPECT_EQ(find<QLabel>("kiosk-pin-hint")->text(), l10n::tr("The 6-digit code on your slip"));
}

TEST_F(ChristmasScreensTest, PromptNumbers) {
    // Seconds are rounded up: 4.2 s shows 5 and 0.3 s still shows 1, so zero does not appear while
    // time is left.
    EXPECT_EQ(ChristmasIdlePrompt::secondsShown(4200ms), 5);
    EXPECT_EQ(ChristmasIdlePrompt::secondsShown(300ms), 1);
    // Rounded up in the same way: 61.4 s counts as 62 s, which is one minute and two seconds.
    EXPECT_EQ(ChristmasQrScreen::clockOf(61400ms), "01:02");
    EXPECT_EQ(Xmas::capitalized("còn 01:00"), "Còn 01:00");
    // An empty text has no first letter to raise and must come back empty.
    EXPECT_EQ(Xmas::capitalized(""), "");
}

// How many photos are taken, and the figure the QR step must then show for them.
struct QrCase {
    int shots;
    QString taken;
};

class ChristmasQrTest : public ChristmasScreensTest, public testing::WithParamInterface<QrCase> {};

TEST_P(ChristmasQrTest, FiguresAndInstantPhotosFollowTheShots) {
    // Set before the page opens, because the texts compared below are the English ones.
    Language::instance().set(AppLanguage::en);
    bookWithDrive();
    openPage(true);
    ASSERT_NO_FATAL_FAILURE(shootingStep());
    for (int shot = 0; shot < GetParam().shots; ++shot) ASSERT_NO_FATAL_FAILURE(press());
    // A copy taken while still shooting, so the expected paths do not depend on what the
    // controller does with its list afterwards.
    const std::vector<PhotoPtr> shots = kiosk->shots();
    kiosk->finishShooting();
    testsupport::drainUiQueue();
    ASSERT_TRUE(qobject_cast<ChristmasQrScreen*>(page->screen()));
    EXPECT_EQ(find<QLabel>("kiosk-online-code")->text(), QStringLiteral("SESSION CODE #") + kCode);
    EXPECT_TRUE(find("kiosk-online-qr"));
    QStringList shown;
    for (auto* polaroid : content()->findChildren<Polaroid*>("kiosk-qr-shot")) shown << polaroid->property("photoPath").toString();
    QStringList expected;
    // The last two shots, oldest first: with 3 shots i runs over 1 and 2, with 1 shot over 0, and
    // with none the loop does not run. The min() matters because the sizes are unsigned, and 1 - 2
    // would wrap round to a huge number.
    for (std::size_t i = shots.size() - std::min<std::size_t>(shots.size(), 2); i < shots.size(); ++i)
        expected << QString::fromStdString(shots[i]->path().string());
    EXPECT_EQ(shown, expected);
    const int n = GetParam().shots;
    // With no shots the count matches straight away. Otherwise the upload figure is read after the
    // last upload has ended, as the text differs while some are under way.
    ASSERT_TRUE(tickUntil([&] { return app->uploads().countsOf(kOrderId).uploaded == n; }, 60s)) << "uploads never ended";
    testsupport::drainUiQueue();
    EXPECT_EQ(ChristmasQrScreen::figuresOf(*kiosk).taken, GetParam().taken);
    EXPECT_EQ(find<QLabel>("kiosk-qr-uploads")->text(), n == 0 ? QStringLiteral("0 / 0") : QStringLiteral("All %1").arg(n));
    EXPECT_EQ(find<QLabel>("kiosk-qr-countdown")->text(), ChristmasQrScreen::clockOf(kiosk->qrLeft()));
    // The other language's half switches every text of the screen at once (the translations
    // follow the language as the program's start links them).
    l10n::setVietnamese(true);
    ASSERT_NO_FATAL_FAILURE(click("kiosk-lang-vi"));
    // Collected from all labels of the content, so an English heading left behind anywhere would
    // be found as well.
    QStringList texts;
    for (auto* label : content()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ảnh của bạn đã sẵn sàng")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Your photos are ready")));
    ASSERT_NO_FATAL_FAILURE(click("kiosk-qr-done"));
    EXPECT_EQ(kiosk->step(), KioskStep::welcome);
}

// No shot, fewer than the two polaroids on show, and more than two. The number also ends the
// test's name.
INSTANTIATE_TEST_SUITE_P(Shots, ChristmasQrTest,
                         testing::Values(QrCase{0, "0 photos"}, QrCase{1, "1 photos"}, QrCase{3, "3 photos"}),
                         [](const testing::TestParamInfo<QrCase>& info) { return std::to_string(info.param.shots); });

TEST_F(ChristmasScreensTest, TheTimeRibbonPassesTapsToTheScreenBelow) {
    book();
    redeemWith(orderJson(), 30);
    openPage(true);
    ASSERT_NO_FATAL_FAILURE(shootingStep());
    // The ribbon belongs to the warning near the end of the session, so the test lets time run
    // until the controller raises it.
    ASSERT_TRUE(tickUntil([&] { return kiosk->warning(); })) << "no time warning";
    auto* ribbon = find<ChristmasTimeWarning>("kiosk-time-warning");
    ASSERT_TRUE(ribbon);
    // Built from the time left at this moment, with the first letter raised as the ribbon does it,
    // so the test needs no fixed clock text.
    const QString expected = Xmas::capitalized(l10n::tr("{time} left", {{"time", kioskClock(kiosk->timeLeft())}}));
    bool shown = false;
    for (auto* label : ribbon->findChildren<QLabel*>()) shown = shown || label->text() == expected;
    EXPECT_TRUE(shown) << qPrintable(expected);
    // Whatever lies under the ribbon takes the tap, never the ribbon or its parts.
    QWidget* under = content()->childAt(QPoint(content()->width() / 2, 60));
    // childAt() returns the innermost widget that takes mouse events, which could be a label
    // within the ribbon. Walking up through the parents catches that case too.
    for (QWidget* at = under; at; at = at->parentWidget()) EXPECT_NE(at, ribbon);
}

// The prompt only comes up on the booking check, which the Christmas skin skips: the skin is
// switched to it while the classic booking check waits.
TEST_F(ChristmasScreensTest, TheIdlePromptCountsDownAndATapOnItsVeilIsActivity) {
    // The shortest idle time allowed keeps the wait below short. No theme is named here; the
    // Christmas one is set further down, once the order step is reached.
    kioskSettings({{"idleSeconds", KioskSettings::minIdleSeconds}});
    book();
    openPage();
    // The code goes straight to the controller, as the keypad is not what is tested here; an empty
    // answer means there was no refusal.
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    ASSERT_EQ(kiosk->step(), KioskStep::order);
    app->kiosk().update({.themeId = QStringLiteral("christmas")});
    ASSERT_TRUE(tickUntil([&] { return kiosk->idlePrompt(); }, std::chrono::seconds(KioskSettings::minIdleSeconds + 5)));
    auto* idle = find<ChristmasIdlePrompt>("kiosk-idle");
    ASSERT_TRUE(idle);
    // Worked out from the time left right now, with the prompt's own rounding, and compared before
    // time is moved on.
    const QString seconds = QString::number(ChristmasIdlePrompt::secondsShown(kiosk->idlePromptLeft()));
    bool counted = false;
    for (auto* label : idle->findChildren<QLabel*>()) counted = counted || label->text() == seconds;
    EXPECT_TRUE(counted) << qPrintable(seconds);
    // A corner of the veil, far from the card, as the page's view passes it on.
    tap(page->findChild<KioskCanvas*>()->viewport(), QPoint(5, 5));
    // The tap counts as activity, so the controller drops its prompt and the widget has to go with
    // it.
    EXPECT_FALSE(kiosk->idlePrompt());
    EXPECT_FALSE(find("kiosk-idle"));
}

TEST_F(ChristmasScreensTest, TheEndQuestionsVeilKeepsShootingAndItsButtonsAct) {
    book();
    openPage(true);
    ASSERT_NO_FATAL_FAILURE(shootingStep());
    kiosk->askEnd();
    // The test lays the question over the content itself, sizes it and deletes it at the end. It
    // therefore stays in place after the veil's tap, and the same widget serves for the second
    // question.
    auto* question = new ChristmasEndQuestion(*kiosk, content());
    question->setGeometry(content()->rect());
    question->show();
    testsupport::drainUiQueue();
    tap(question, QPoint(5, 5));
    EXPECT_FALSE(kiosk->endQuestion());
    kiosk->askEnd();
    // Qt hands a press that a widget ignores on to its parent. The card lies within the veil, so a
    // tap on it must be stopped there, or it would count as a tap on the veil and dismiss the
    // question.
    tap(question->card(), QPoint(5, 5));
    EXPECT_TRUE(kiosk->endQuestion());
    question->findChild<QAbstractButton*>("kiosk-end-ok")->click();
    testsupport::drainUiQueue();
    // Agreeing ends the shooting and leads on to the QR step, whereas the veil's tap merely
    // withdrew the question.
    EXPECT_EQ(kiosk->step(), KioskStep::qr);
    delete question;
}

// One language to take the pictures in. The name becomes part of the picture's file name and of
// the test's name.
struct Picture {
    const char* name;
    bool vietnamese;
};

// Compares whole pages with stored pictures, once per language. The order is openPage(), then
// speak(), then expectPicture() at each state worth keeping.
class ChristmasPicture : public ChristmasScreensTest, public testing::WithParamInterface<Picture> {
protected:
    // Runs before the test body, and so before the page and its texts are made.
    void SetUp() override { testsupport::pinScreenshotFonts(); }
    // The language set once the page has taken the controller's own.
    void speak() {
        // The translation table is set by hand as well as the language, so that the texts are in
        // the right language when the page rebuilds them.
        l10n::setVietnamese(GetParam().vietnamese);
        // Through the other language, so the page hears a change whatever was in use.
        Language::instance().set(GetParam().vietnamese ? AppLanguage::en : AppLanguage::vi);
        Language::instance().set(GetParam().vietnamese ? AppLanguage::vi : AppLanguage::en);
        testsupport::drainUiQueue();
    }
    // Screen and language make up the name: "qr" with "vi" gives christmas_qr_vi.png.
    QString reference(const char* screen) const {
        return QStringLiteral("app/kiosk/screenshots/christmas_%1_%2.png").arg(QLatin1String(screen), QLatin1String(GetParam().name));
    }
    void expectPicture(const char* screen) {
        // Pending layouts and repaints are finished first, so that the picture shows the settled
        // page.
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::matchesScreenshot(*page, reference(screen)));
    }
};

TEST_P(ChristmasPicture, Welcome) {
    openPage();
    speak();
    expectPicture("welcome_empty");
    // Follows on from the empty page, so the second picture shows the same page with its garland
    // full.
    ASSERT_NO_FATAL_FAILURE(type(digits("135790")));
    expectPicture("welcome_six_digits");
}

TEST_P(ChristmasPicture, WelcomeRefusedWithTheAccountProblem) {
    studio.setFault("GET /kiosk/me", {.status = 401, .body = Json{{"error", "Kiosk key revoked"}}.dump()});
    openPage();
    speak();
    ASSERT_TRUE(tickUntil([&] { return app->account().problem().has_value(); }));
    ASSERT_NO_FATAL_FAILURE(type(digits("999999")));
    ASSERT_NO_FATAL_FAILURE(click("kiosk-pin-start"));
    // Waits for the message itself and not just the answer, as the picture has to show it.
    ASSERT_TRUE(tickUntil([&] { return find("kiosk-pin-error") != nullptr; }));
    expectPicture("welcome_refused");
}

TEST_P(ChristmasPicture, QrAndEndQuestion) {
    bookWithDrive();
    openPage(true);
    speak();
    ASSERT_NO_FATAL_FAILURE(shootingStep());
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(press());
    kiosk->askEnd();
    auto* question = new ChristmasEndQuestion(*kiosk, content());
    question->setGeometry(content()->rect());
    question->show();
    expectPicture("end_question");
    // Removed before the zoom is laid, so that the next picture does not show both.
    delete question;
    auto* photo = new KioskPhoto(kiosk->shots().front(), KioskFit::cover, 600);
    auto* zoom = new ChristmasZoom(photo, QStringLiteral("#1"), [] {}, content());
    zoom->setGeometry(content()->rect());
    zoom->show();
    // The photo is decoded after the widget is made and its picture is null until then; a
    // screenshot taken sooner would show the zoom without the shot.
    ASSERT_TRUE(eventually([&] { return !photo->picture().isNull(); })) << "the shot never decoded";
    expectPicture("zoom");
    delete zoom;
    // The controller is still at the shooting step here, since the question was deleted without an
    // answer.
    kiosk->finishShooting();
    testsupport::drainUiQueue();
    expectPicture("qr");
}

TEST_P(ChristmasPicture, TimeRibbon) {
    book();
    redeemWith(orderJson(), 30);
    openPage(true);
    speak();
    ASSERT_NO_FATAL_FAILURE(shootingStep());
    // The picture is taken at the first moment the warning is up, so the time it shows does not
    // depend on a longer wait.
    ASSERT_TRUE(tickUntil([&] { return kiosk->warning(); })) << "no time warning";
    expectPicture("time_ribbon");
}

TEST_P(ChristmasPicture, IdlePrompt) {
    kioskSettings({{"idleSeconds", KioskSettings::minIdleSeconds}});
    book();
    openPage();
    speak();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    // The theme is changed after the code is taken, with the order step waiting, and speak() has
    // run before it, so the Christmas prompt comes up in the right language.
    app->kiosk().update({.themeId = QStringLiteral("christmas")});
    // Five seconds beyond the idle time leave room for the prompt to appear without letting a
    // missing one hang the test.
    ASSERT_TRUE(tickUntil([&] { return kiosk->idlePrompt(); }, std::chrono::seconds(KioskSettings::minIdleSeconds + 5)));
    expectPicture("idle_prompt");
}

// The two rows run each picture test in English and in Vietnamese, and name it after the language.
INSTANTIATE_TEST_SUITE_P(Pictures, ChristmasPicture, testing::Values(Picture{"en", false}, Picture{"vi", true}),
                         [](const testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

TEST(ChristmasModalTest, ATapOnTheVeilDismissesAndATapOnTheCardStays) {
    // The callback merely counts, so the modal stays open and one object serves both taps.
    int dismissed = 0;
    ChristmasModal modal(new QLabel(QStringLiteral("Card")), 560, [&] { ++dismissed; }, 3);
    modal.resize(1280, 800);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    // The card lies on the veil, so a press it let through to its parent would raise the count
    // here.
    QTest::mouseClick(modal.card(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dismissed, 0);
    QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dismissed, 1);
}

TEST(ChristmasZoomTest, ATapOnThePhotoStaysAndATapBesideItCloses) {
    int closed = 0;
    // The zoom lays the photo out inside itself, so the tap is aimed at the middle of the photo's
    // own rectangle, wherever that ends up.
    auto* photo = new QWidget;
    ChristmasZoom zoom(photo, QStringLiteral("Shot 2"), [&] { ++closed; });
    zoom.resize(1280, 800);
    zoom.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    QTest::mouseClick(photo, Qt::LeftButton, {}, photo->rect().center());
    EXPECT_EQ(closed, 0);
    // At the left edge, halfway down: on the zoom but beside the photo.
    QTest::mouseClick(&zoom, Qt::LeftButton, {}, QPoint(20, 400));
    EXPECT_EQ(closed, 1);
    // The button runs the same callback as the veil, and since that callback leaves the zoom open,
    // the count goes from 1 to 2.
    zoom.findChild<QAbstractButton*>("kiosk-zoom-close")->click();
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace kiosktest
