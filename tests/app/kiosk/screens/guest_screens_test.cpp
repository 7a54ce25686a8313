// The classic skin's welcome, order and QR screens over the real kiosk controller, the fake
// studio and the program's account.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/kiosk/kiosk_theme.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/order_screen.h"
#include "app/kiosk/screens/qr_screen.h"
#include "app/kiosk/screens/welcome_screen.h"
#include "app/services/booth/online_orders.h"
#include "app/ui/theme/studio_theme.h"
#include "tests/app/kiosk/kiosk_fixture.h"

namespace kiosktest {
namespace {

// Every text of the labels under `widget`.
QStringList textsIn(const QWidget* widget) {
    // `isVisibleTo` asks whether a label would show if `widget` did, so labels hidden on purpose
    // are left out whatever the state of the window.
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget)) texts << label->text();
    return texts;
}

// Screens are made as children of one themed host window and driven through their named buttons.
// The helpers drain the UI queue after showing or clicking, so a test can read the labels straight
// afterwards.
class GuestScreensTest : public KioskTest {
protected:
    void SetUp() override {
        host.resize(1280, 800);
        StudioTheme::install(&host, KioskTheme::classic().screens());
        host.show();
    }

    template <typename Screen>
    Screen* place(Screen* screen) {
        // Sizes the screen from the host as it is now, so a test that wants another shape resizes
        // the host before making the screen.
        screen->setGeometry(host.rect());
        screen->show();
        testsupport::drainUiQueue();
        return screen;
    }
    WelcomeScreen* welcome() { return place(new WelcomeScreen(*kiosk, app->account(), [this] { ++staffCalls; }, &host)); }
    OnlineOrderScreen* order() { return place(new OnlineOrderScreen(*kiosk, time, [this] { ++staffCalls; }, &host)); }

    // Presses the button `name` of the screen's current arrangement.
    static void press(QWidget* screen, const QString& name) {
        // Looks the button up at every press, because a screen may rebuild its arrangement in
        // between. A failed ASSERT here leaves this helper only, and the calling test runs on.
        auto* button = screen->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << qPrintable(name);
        ASSERT_TRUE(button->isEnabled()) << qPrintable(name);
        button->click();
        testsupport::drainUiQueue();
    }
    static void type(QWidget* screen, const QString& digits) {
        for (const QChar digit : digits) press(screen, QStringLiteral("pin-") + digit);
    }
    static QString textOf(QWidget* screen, const char* name) {
        auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives a text of its own, so it can't be mistaken for a label that is
        // there but empty.
        return label ? label->text() : QStringLiteral("<none>");
    }

    // An order found by `pin` with these booking figures.
    void bookPreview(const std::string& pin, const Json& preview) {
        // Defaults for a plain paid order. `update` then overwrites or adds the keys in `preview`,
        // so a row names just what it is about. Id and code are built from the PIN, which keeps
        // orders of different rows apart.
        Json full{{"id", "ord-p" + pin}, {"code", "KX-" + pin}, {"status", "paid"}, {"customerName", "Thu Hà"},
                  {"minutes", 30}, {"endsAt", endsIn(30min)}};
        full.update(preview);
        studio.addOrder({.pin = pin, .preview = full, .order = orderJson(30min, "ord-p" + pin, "KX-" + pin)});
    }

    QWidget host;
    int staffCalls = 0;
};

TEST_F(GuestScreensTest, WelcomeTakesSixDigitsFromThePadAndLooksThemUpOnce) {
    book();
    start(false);
    WelcomeScreen* screen = welcome();
    // Five digits, one short of a PIN, so nothing is looked up yet and they can still be cleared.
    type(screen, QStringLiteral("24680"));
    EXPECT_EQ(screen->typed(), "24680");
    press(screen, QStringLiteral("clear"));
    EXPECT_EQ(screen->typed(), "");
    // The sixth digit starts the lookup without any confirming press. The single request checked
    // below also shows that the cleared digits were not sent.
    type(screen, qtext(kPin));
    ASSERT_TRUE(eventually([&] { return kiosk->step() == KioskStep::order; })) << "the PIN was never looked up";
    const auto lookups = requestsTo("/kiosk/lookup");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(Json::parse(lookups.front().body)["pin"], kPin);
}

TEST_F(GuestScreensTest, WelcomeRefusalsShowTheirTextAndClearTheDigits) {
    struct Row {
        const char* name;
        const char* endpoint;
        fakestudio::Fault fault;
        QString text;
        bool accountProblem;
    };
    // An empty endpoint means no fault: the studio itself refuses 999999, for which no order was
    // added. The dropped connection has no answer to quote and shows the network message, while
    // the 401 shows the server's own text and brings up the account notice as well.
    const std::vector<Row> rows{
        {"wrong PIN", "", {}, "No order has this PIN.", false},
        {"server down", "POST /kiosk/lookup", {.drop = fakestudio::Fault::Drop::beforeAnswer},
         OnlineOrders::networkMessage(), false},
        {"kiosk signed out", "POST /kiosk/lookup", {.status = 401, .body = Json{{"error", "Sign the kiosk in again."}}.dump()},
         "Sign the kiosk in again.", true},
    };
    testsupport::waitForTask(app->init());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (*row.endpoint) studio.setFault(row.endpoint, row.fault);
        open();
        WelcomeScreen* screen = welcome();
        type(screen, QStringLiteral("999999"));
        ASSERT_TRUE(eventually([&] { return screen->error().has_value(); })) << "no refusal";
        testsupport::drainUiQueue();
        // Compares just the beginning, so the label may carry more after the expected text.
        EXPECT_EQ(textOf(screen, "kiosk-pin-error").left(row.text.size()), row.text);
        EXPECT_EQ(screen->typed(), "");
        EXPECT_EQ(kiosk->step(), KioskStep::welcome);
        EXPECT_EQ(screen->findChild<QWidget*>("kiosk-account-problem") != nullptr, row.accountProblem);
        // Clear and back leave the text; the next digit takes it away.
        press(screen, QStringLiteral("back"));
        press(screen, QStringLiteral("clear"));
        EXPECT_TRUE(screen->error());
        type(screen, QStringLiteral("1"));
        EXPECT_FALSE(screen->error());
        EXPECT_EQ(textOf(screen, "kiosk-pin-error"), "");
        // The screen works on `*kiosk`, so it is deleted before the kiosk is disposed of below.
        delete screen;
        // Replaces the fault by one that applies zero times, so the next row meets the studio
        // without it.
        if (*row.endpoint) studio.setFault(row.endpoint, {.times = 0});
        // Sets the key again, so the next row opens with the same one whatever this row did to the
        // sign-in.
        app->kiosk().update({.kioskKey = qtext(studio.kioskKey())});
        kiosk->dispose();
        gone();
    }
}

TEST_F(GuestScreensTest, TheDotsSwingThreeTimesWithAFallingWidth) {
    // The rows fit 12 * (1 - p) * sin(6 * pi * p). At 1/12 the sine is 1, giving 12 * 11/12 = 11;
    // at 1/4 it is -1, giving -9; at 1/2 and 1 it is 0, so the dots end where they began.
    const std::vector<std::pair<double, double>> rows{{0, 0}, {1.0 / 12, 11}, {0.25, -9}, {0.5, 0}, {1, 0}};
    for (const auto& [progress, offset] : rows) EXPECT_NEAR(WelcomeScreen::shakeOffset(progress), offset, 1e-9) << progress;
}

TEST_F(GuestScreensTest, WelcomeSwitchesTheLanguageWithTheOtherButtonOnly) {
    // The language belongs to the whole process, so it is set here and not taken as another test
    // left it. English first makes the press on `kiosk-lang-en` one that must change nothing.
    Language::instance().set(AppLanguage::en);
    start(false);
    WelcomeScreen* screen = welcome();
    press(screen, QStringLiteral("kiosk-lang-en"));
    EXPECT_FALSE(Language::instance().isVietnamese());
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("kiosk-lang-en")->isChecked());
    press(screen, QStringLiteral("kiosk-lang-vi"));
    EXPECT_TRUE(Language::instance().isVietnamese());
    testsupport::drainUiQueue();
    EXPECT_EQ(textOf(screen, "kiosk-pin-hint"), "Nhập mã PIN trên hoá đơn của bạn");
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("kiosk-lang-vi")->isChecked());
}

TEST_F(GuestScreensTest, TheScreensTurnToPortraitInATallWindow) {
    book();
    start(false);
    // Done before `welcome()`, which copies the host's size to the screen.
    host.resize(1280, 2275);
    WelcomeScreen* screen = welcome();
    auto* layout = screen->findChild<KioskLayout*>();
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->portrait());
    EXPECT_EQ(screen->findChild<QAbstractButton*>("pin-1")->height(), 100);
}

TEST_F(GuestScreensTest, TheBookingShowsItsFacts) {
    struct Row {
        const char* name;
        Json preview;
        QStringList shown;
        QStringList hidden;
        QString start;
    };
    // A name of spaces counts as none and gets the general greeting. Amounts are grouped with dots
    // from a thousand up, so 125000 has one and 999 has none. A running session shows the time
    // left, 20:00, but once its end has passed it falls back to the booked minutes.
    const std::vector<Row> rows{
        {"a name of spaces, nothing to pick or pay",
         {{"customerName", "   "}, {"picks", 0}, {"total", 0}, {"prints", 0}},
         {"Welcome!", "0 photos", "30 minutes",
          "Check your booking on the right. The clock starts when you tap Start shooting."},
         {"Photos to pick", "Paid"},
         "Start shooting"},
        {"paid in full", {{"total", 125000}, {"picks", 8}, {"prints", 2}, {"camera", "X-T5"}, {"packageName", "Duo"}},
         {"Thu Hà!", "125.000 ₫", "8 photos", "2 photos", "X-T5", "Duo"}, {}, "Start shooting"},
        {"a small amount", {{"total", 999}}, {"999 ₫"}, {}, "Start shooting"},
        {"resumed, its end passed", {{"status", "shooting"}, {"endsAt", endsIn(-5min)}, {"minutes", 45}},
         {"45 minutes", "Your session is still running. Continue where you left off."}, {}, "Continue shooting"},
        {"resumed, running", {{"status", "shooting"}, {"endsAt", endsIn(20min)}}, {"20:00 left"}, {}, "Continue shooting"},
    };
    testsupport::waitForTask(app->init());
    int pin = 100000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Counted up before use, so the first PIN is 100001. A PIN of its own for each row keeps
        // the lookup from finding an earlier row's order.
        const std::string code = std::to_string(++pin);
        bookPreview(code, row.preview);
        open();
        // Enters the PIN on the kiosk directly. The order has to be found before the order screen
        // is built to show it.
        ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(code))), std::nullopt);
        OnlineOrderScreen* screen = order();
        const QStringList texts = textsIn(screen);
        // A shown text must be the whole text of some label. A hidden one, below, must not occur
        // even inside a longer label.
        for (const QString& text : row.shown) EXPECT_TRUE(texts.contains(text)) << qPrintable(text);
        for (const QString& text : row.hidden)
            EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [&](const QString& shown) { return shown.contains(text); }))
                << qPrintable(text);
        EXPECT_EQ(textOf(screen, "kiosk-order-code"), qtext("KX-" + code));
        EXPECT_EQ(screen->findChild<QAbstractButton*>("kiosk-order-start")->text(), row.start);
        delete screen;
        kiosk->dispose();
        gone();
    }
}

TEST_F(GuestScreensTest, AFailedStartShowsItsTextAndLetsTheGuestRetryOrGoBack) {
    book();
    studio.setFault("POST /kiosk/redeem", {.status = 409, .body = Json{{"error", "This order is finished."}}.dump()});
    start(false);
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    OnlineOrderScreen* screen = order();
    press(screen, QStringLiteral("kiosk-order-start"));
    // The refusal arrives later than the click, so the label is read once the kiosk is no longer
    // busy.
    ASSERT_TRUE(eventually([&] { return !kiosk->busy(); }));
    testsupport::drainUiQueue();
    EXPECT_EQ(textOf(screen, "kiosk-order-error"), "This order is finished.");
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("kiosk-order-start")->isEnabled());
    press(screen, QStringLiteral("kiosk-order-back"));
    EXPECT_EQ(kiosk->step(), KioskStep::welcome);
    // One press made one request: the kiosk doesn't repeat a refused start by itself, and going
    // back sends none.
    EXPECT_TRUE(requestsTo("/kiosk/redeem").size() == 1u);
}

TEST_F(GuestScreensTest, TheUploadLineFollowsTheCounts) {
    struct Row {
        const char* name;
        UploadCounts counts;
        QString text;
        bool done;
        std::optional<double> share;
    };
    // With nothing taken, uploaded equals shots as well (0 and 0), yet that must not count as
    // done. The share is uploaded / shots, here 6 / 10 = 0.6, and is absent without shots, where
    // it would divide by zero, and when everything is up. Uploading and failed counts of zero are
    // left out of the text.
    const std::vector<Row> rows{
        {"all on Drive", {.shots = 12, .uploaded = 12}, "All 12 photos are on the page.", true, std::nullopt},
        {"nothing taken", {}, "0 photos taken  ·  0 on Drive", false, std::nullopt},
        {"every state", {.shots = 10, .uploaded = 6, .uploading = 3, .failed = 1},
         "10 photos taken  ·  6 on Drive  ·  3 uploading  ·  1 failed, retrying", false, 0.6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QrUploadLine line(row.counts, &host);
        EXPECT_EQ(line.accessibleName(), row.text);
        EXPECT_EQ(line.findChild<QWidget*>("kiosk-qr-uploads-done") != nullptr, row.done);
        EXPECT_EQ(line.findChild<QWidget*>("kiosk-qr-upload-bar") != nullptr, row.share.has_value());
        EXPECT_EQ(line.share(), row.share);
    }
}

TEST_F(GuestScreensTest, TheCountdownNeverShowsZero) {
    // Whole seconds left plus one, and at least 1: 59'999 ms gives 59 + 1 = 60 and 999 ms gives 1.
    // A full 1'000 ms already gives 2, so this isn't plain rounding up. Zero and an overrun of 40
    // ms stay at 1.
    const std::vector<std::pair<std::chrono::milliseconds, qlonglong>> rows{
        {59'999ms, 60}, {1'000ms, 2}, {999ms, 1}, {1ms, 1}, {0ms, 1}, {-40ms, 1}};
    for (const auto& [left, shown] : rows) EXPECT_EQ(OnlineQrScreen::countdownSeconds(left), shown) << left.count();
}

}  // namespace
}  // namespace kiosktest
