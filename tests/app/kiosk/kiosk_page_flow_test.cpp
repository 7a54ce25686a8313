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
#include "tests/support/screenshot.h"

namespace kiosktest {
namespace {

class KioskPageTest : public KioskTest {
protected:
    KioskPageTest() {
        host.setMethodCallHandler([this](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result) {
            if (call.method == "setKiosk" && call.arguments.as<bool>()) locks.push_back(*call.arguments.as<bool>());
            result->success(channels::EncodableValue());
        });
    }

    ~KioskPageTest() override {
        // The page disposes its controller; the fixture waits for it to go, if it has not.
        const QPointer<KioskController> controller = kiosk;
        navigator.reset();
        testsupport::drainUiQueue();
        kiosk = controller.data();
    }

    // The program started without a camera, the kiosk page opened over the studio's root.
    void openPage() {
        testsupport::waitForTask(app->init());
        app->tetherSettings().setHdmiInput(QStringLiteral("off"));
        navigator = std::make_unique<Navigator>(QStringLiteral("/"), new QWidget);
        navigator->resize(1280, 800);
        navigator->show();
        opening.emplace(openKiosk(navigator->currentWidget(), *app, seams()));
        page = qobject_cast<KioskPage*>(navigator->currentWidget());
        ASSERT_TRUE(page);
        kiosk = &page->kiosk();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
        ASSERT_TRUE(eventually([&] { return page->graphicsEffect() == nullptr; })) << "the page never faded in";
        ASSERT_TRUE(eventually([&] { return locks == std::vector<bool>{true}; })) << "the window was never locked";
    }

    template <typename Dialog>
    Dialog* dialog() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Dialog*>(top); found && found->isVisible()) return found;
        return nullptr;
    }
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
        if (!pin) return nullptr;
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
    static bool entryOn(QDialog* menu, const char* action) {
        return menu->findChild<QAbstractButton*>(QStringLiteral("kiosk-staff-") + QLatin1String(action))->isEnabled();
    }

    channels::MethodChannel host{hub.nativeEnd(), "orvela/window"};
    std::vector<bool> locks;
    std::unique_ptr<Navigator> navigator;
    std::optional<QCoro::Task<>> opening;
    QPointer<KioskPage> page;
};

TEST_F(KioskPageTest, OnlyExitInTheStaffMenuLeavesAndGivesTheWindowBack) {
    openPage();
    navigator->pop();
    navigator->popToRoot();
    EXPECT_EQ(navigator->currentName(), "kiosk");

    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    const QPointer<KioskController> controller = kiosk;
    click(menu, QStringLiteral("kiosk-staff-exit"));
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() && controller.isNull();
    })) << "the page or its controller stayed";
    kiosk = nullptr;
    EXPECT_EQ(navigator->currentName(), "/");
    EXPECT_TRUE(eventually([&] { return locks == std::vector<bool>{true, false}; }));
    EXPECT_TRUE(opening->isReady()) << "openKiosk never completed";
}

TEST_F(KioskPageTest, StaffMenuPerStep) {
    book();
    openPage();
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
        ASSERT_TRUE(eventually([&] { return !page->staffOpen(); }));
    }
    // Skip on the order step starts the session.
    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    click(menu, QStringLiteral("kiosk-staff-skip"));
    ASSERT_TRUE(tickUntil([&] { return kiosk->order().has_value(); })) << "the session never started";
    // With an order the menu names it, and ends it.
    menu = staffMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->findChild<QLabel*>("kiosk-staff-order")->text(), "KX-77 · Thu Hà");
    EXPECT_TRUE(entryOn(menu, "end"));
    click(menu, QStringLiteral("kiosk-staff-end"));
    ASSERT_TRUE(tickUntil([&] { return kiosk->step() == KioskStep::qr; }));
    EXPECT_EQ(page->screen()->property("kioskStep").toString(), "qr");
}

TEST_F(KioskPageTest, EscTwiceOpensOnePinDialogAndARefusalClosesTheAccess) {
    openPage();
    QTest::keyClick(page, Qt::Key_Escape);
    page->openStaff();
    ASSERT_TRUE(eventually([&] { return dialog<StaffPinDialog>() != nullptr; }));
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) open += qobject_cast<StaffPinDialog*>(top) && top->isVisible();
    EXPECT_EQ(open, 1);
    click(dialog<StaffPinDialog>(), QStringLiteral("staff-pin-close"));
    ASSERT_TRUE(eventually([&] { return !page->staffOpen(); }));
    EXPECT_EQ(navigator->currentName(), "kiosk");
}

TEST_F(KioskPageTest, SkinFollowsTheSettingWhileOpen) {
    openPage();
    EXPECT_EQ(skinOf(page->screen()).screenSet, KioskScreens::shared);
    app->kiosk().update({.themeId = QStringLiteral("velmoor")});
    EXPECT_EQ(skinOf(page->screen()).screenSet, KioskScreens::velmoor);
}

TEST_F(KioskPageTest, IdlePromptEndsOnAPressOnTheDimmedPage) {
    kioskSettings({{"idleSeconds", KioskSettings::minIdleSeconds}});
    book();
    openPage();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    ASSERT_TRUE(tickUntil([&] { return kiosk->idlePrompt(); }, std::chrono::seconds(KioskSettings::minIdleSeconds + 5))) << "no idle prompt";
    auto* canvas = page->findChild<KioskCanvas*>();
    auto* idle = canvas->content()->findChild<QWidget*>("kiosk-idle");
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->isVisible());
    // A corner of the dimmed page, far from the card.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    testsupport::drainUiQueue();
    EXPECT_FALSE(kiosk->idlePrompt());
    EXPECT_FALSE(canvas->content()->findChild<QWidget*>("kiosk-idle"));
}

struct PagePicture {
    const char* name;
    bool vietnamese;
};

class KioskPagePicture : public KioskPageTest, public testing::WithParamInterface<PagePicture> {
protected:
    void SetUp() override {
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
    testsupport::waitForTask(kiosk->startOnlineSession());
    ASSERT_TRUE(kiosk->order());
    QDialog* menu = staffMenu();
    ASSERT_TRUE(menu);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*menu, reference("staff_menu")));
}

TEST_P(KioskPagePicture, IdlePrompt) {
    kioskSettings({{"idleSeconds", KioskSettings::minIdleSeconds}});
    book();
    openPage();
    ASSERT_EQ(testsupport::waitForTask(kiosk->enterPin(qtext(kPin))), std::nullopt);
    ASSERT_TRUE(tickUntil([&] { return kiosk->idlePrompt(); }, std::chrono::seconds(KioskSettings::minIdleSeconds + 5)));
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*navigator, reference("idle_prompt")));
}

TEST_P(KioskPagePicture, TimeWarningPassesPressesThrough) {
    book();
    redeemWith(orderJson(), 30);
    openPage();
    enter();
    ASSERT_TRUE(tickUntil([&] { return kiosk->warning(); })) << "no time warning";
    QWidget* content = page->findChild<KioskCanvas*>()->content();
    auto* warning = content->findChild<QWidget*>("kiosk-time-warning");
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QString expected = l10n::tr(QStringLiteral("Only {time} left"), {{"time", kioskClock(kiosk->timeLeft())}});
    bool shown = false;
    for (auto* label : warning->findChildren<QLabel*>()) shown = shown || label->text() == expected;
    EXPECT_TRUE(shown) << qPrintable(expected);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*navigator, reference("time_warning")));
    ASSERT_TRUE(tickUntil([&] { return !kiosk->warning(); }, 15s)) << "the warning stayed";
    EXPECT_FALSE(content->findChild<QWidget*>("kiosk-time-warning"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, KioskPagePicture, testing::Values(PagePicture{"en", false}, PagePicture{"vi", true}),
                         [](const testing::TestParamInfo<PagePicture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiosktest
