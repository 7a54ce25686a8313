// The Wi-Fi tether's switch row and its "connect_info" sheet: the status texts and colours,
// the sheet's steps, address and log, the pictures, and the switch and sheet over the
// controller's real tether on loopback.
#include "app/mobile/wifi_tether_section.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/ui/navigator.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "screenshot.h"
#include "tests/app/services/camera/wifi_fixture.h"
#include "tests/app/services/controller_fixture.h"

namespace {

using Role = QColor StudioColors::*;

WifiTetherView viewOf(WifiTetherStatus status, bool enabled, std::optional<QString> message = std::nullopt,
                      std::optional<QString> camera = std::nullopt) {
    return {.status = status, .message = std::move(message), .camera = std::move(camera), .enabled = enabled};
}

struct LookCase {
    const char* name;
    WifiTetherView view;
    QString text;
    Role color;
    Role iconColor;
};

TEST(WifiStatusLookTest, EachStatusHasItsTextAndColour) {
    l10n::setVietnamese(false);
    const LookCase cases[] = {
        {"off", viewOf(WifiTetherStatus::off, false), "Off", &StudioColors::textMuted, &StudioColors::text},
        {"searching", viewOf(WifiTetherStatus::searching, true), "Waiting for the camera…", &StudioColors::warning,
         &StudioColors::warning},
        {"connecting without a message", viewOf(WifiTetherStatus::connecting, true), "Connecting to the camera…",
         &StudioColors::warning, &StudioColors::warning},
        {"connecting with the tether's message",
         viewOf(WifiTetherStatus::connecting, true, "If the camera asks, press OK to allow Orvela"),
         "If the camera asks, press OK to allow Orvela", &StudioColors::warning, &StudioColors::warning},
        {"ready with a name", viewOf(WifiTetherStatus::ready, true, std::nullopt, "X-T5"), "X-T5 connected — shoot away",
         &StudioColors::success, &StudioColors::success},
        {"ready without a name", viewOf(WifiTetherStatus::ready, true), "Camera connected — shoot away",
         &StudioColors::success, &StudioColors::success},
        {"failed with a message", viewOf(WifiTetherStatus::failed, true, "The camera stopped answering"),
         "The camera stopped answering", &StudioColors::danger, &StudioColors::danger},
        {"failed without a message", viewOf(WifiTetherStatus::failed, true), "Connection lost, retrying…",
         &StudioColors::danger, &StudioColors::danger},
        {"switched off while still failed", viewOf(WifiTetherStatus::failed, false), "Connection lost, retrying…",
         &StudioColors::danger, &StudioColors::text},
    };
    for (const LookCase& c : cases) {
        const WifiStatusLook look = wifiStatusLook(c.view);
        EXPECT_EQ(look.text, c.text) << c.name;
        EXPECT_EQ(look.color, c.color) << c.name;
        EXPECT_EQ(look.iconColor, c.iconColor) << c.name;
    }
}

TEST(WifiStatusLookTest, TheTextsAreTranslated) {
    l10n::setVietnamese(true);
    EXPECT_EQ(wifiStatusLook(viewOf(WifiTetherStatus::ready, true)).text, "Đã kết nối Máy ảnh — cứ chụp thôi");
    EXPECT_EQ(wifiStatusLook(viewOf(WifiTetherStatus::searching, true)).text, "Đang chờ máy ảnh…");
    l10n::setVietnamese(false);
}

// The sheet's log lines and step 1 as the body shows them.
QString logShown(const ConnectInfoBody& body) {
    const QLabel* box = body.findChild<QWidget*>("connect-info-log")->findChild<QLabel*>();
    return box->text();
}

QString stepOneText(const ConnectInfoBody& body) {
    for (const QLabel* label : body.findChildren<QLabel*>())
        if (label->text().startsWith("Join ")) return label->text();
    return {};
}

class WifiSectionTest : public ControllerTest {
protected:
    WifiSectionTest() {
        testsupport::pinScreenshotFonts();
        rig.tether.reset();
        controller = std::make_unique<AppController>(
            hub.appEnd(), AppController::Options{.makeTimer = [this] { return time.makeScheduler(); }, .wifi = rig.options});
    }
    ~WifiSectionTest() override { screen.reset(); }

    // A light-themed screen holding `content`, `width` wide.
    void showScreen(QWidget* content, int width) {
        screen = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(screen.get());
        column->setContentsMargins(16, 8, 16, 8);
        column->addWidget(content);
        StudioTheme::install(screen.get(), buildTheme(Brightness::light, false));
        screen->resize(width, 100);
        screen->show();
        QApplication::processEvents();
        fit();
    }

    // As tall as the content wants at its width, once the theme's fonts are in.
    void fit() {
        QApplication::processEvents();
        const int width = screen->width();
        screen->resize(width, screen->heightForWidth(width) > 0 ? screen->heightForWidth(width) : screen->sizeHint().height());
        QApplication::processEvents();
    }

    static QStringList lines(int count) {
        QStringList log;
        for (int i = 1; i <= count; ++i) log << QString("Line %1").arg(i);
        return log;
    }

    testsupport::WifiRig rig;
    std::unique_ptr<QWidget> screen;
};

TEST_F(WifiSectionTest, TheRowShowsEachStateInItsColours) {
    auto* states = new QWidget;
    auto* column = new QVBoxLayout(states);
    column->setContentsMargins(0, 0, 0, 0);
    const WifiTetherView views[] = {
        viewOf(WifiTetherStatus::off, false),
        viewOf(WifiTetherStatus::searching, true),
        viewOf(WifiTetherStatus::connecting, true, "If the camera asks, press OK to allow Orvela"),
        viewOf(WifiTetherStatus::ready, true, std::nullopt, "X-T5"),
        viewOf(WifiTetherStatus::failed, false),
    };
    std::vector<WifiTetherSection*> sections;
    for (const WifiTetherView& view : views) {
        auto* section = new WifiTetherSection(*controller, states);
        column->addWidget(section);
        sections.push_back(section);
    }
    showScreen(states, 340);
    for (std::size_t i = 0; i < sections.size(); ++i) sections[i]->display(views[i]);
    fit();

    EXPECT_TRUE(sections[3]->findChild<QCheckBox*>("wifi-switch")->isChecked());
    EXPECT_FALSE(sections[4]->findChild<QCheckBox*>("wifi-switch")->isChecked()) << "off although still failed";
    EXPECT_EQ(sections[0]->findChild<IconButton*>("wifi-info")->toolTip(), "How to connect");
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/mobile/screenshots/wifi_section_states.png"));
}

TEST_F(WifiSectionTest, TheSheetShowsTheStepsTheAddressAndTheLastSixLogLines) {
    auto* body = new ConnectInfoBody;
    showScreen(body, 420);
    WifiTetherView view = viewOf(WifiTetherStatus::searching, true);
    view.address = "192.168.1.20";
    view.log = lines(10);
    view.usbCamera = "X-H2";
    body->display(view);
    QApplication::processEvents();
    EXPECT_EQ(logShown(*body), "Line 5\nLine 6\nLine 7\nLine 8\nLine 9\nLine 10");
    EXPECT_EQ(stepOneText(*body),
              "Join X-H2 to the same network as this phone: your router, or this phone's hotspot.")
        << "the USB camera's name while the Wi-Fi tether knows none";
    EXPECT_EQ(body->findChild<QLabel*>("connect-info-address")->text(), "This phone: 192.168.1.20");
    fit();
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/mobile/screenshots/connect_info.png"));
}

TEST_F(WifiSectionTest, TheSheetNamesTheCameraItKnowsAndLeavesOutWhatIsMissing) {
    auto* body = new ConnectInfoBody;
    showScreen(body, 420);
    struct Case {
        std::optional<QString> wifiCamera, usbCamera;
        QString named;
    };
    for (const Case& c : {Case{"X-T5", "X-H2", "X-T5"}, Case{std::nullopt, "X-H2", "X-H2"},
                          Case{std::nullopt, std::nullopt, "the camera"}}) {
        WifiTetherView view = viewOf(WifiTetherStatus::off, false, std::nullopt, c.wifiCamera);
        view.usbCamera = c.usbCamera;
        body->display(view);
        EXPECT_EQ(stepOneText(*body), "Join " + c.named +
                                          " to the same network as this phone: your router, or this phone's hotspot.");
    }
    QApplication::processEvents();
    EXPECT_FALSE(body->findChild<QWidget*>("connect-info-log")->isVisible()) << "an empty log shows no box";
    EXPECT_FALSE(body->findChild<QLabel*>("connect-info-address")->isVisible());
    WifiTetherView three = viewOf(WifiTetherStatus::off, false);
    three.log = lines(3);
    body->display(three);
    EXPECT_EQ(logShown(*body), "Line 1\nLine 2\nLine 3");
}

TEST_F(WifiSectionTest, TheSwitchTurnsTheTetherOnAndOffAndTheSheetFollowsIt) {
    rig.camera.reset();  // nothing answers: the tether keeps searching
    SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
    testsupport::waitForTask(controller->init());
    auto* section = new WifiTetherSection(*controller);
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->addWidget(section);
    auto* navigator = new Navigator("home", root);
    showScreen(navigator, 420);
    const auto subtitle = [&] {
        for (const QLabel* label : section->findChildren<QLabel*>())
            if (label->text() != "Connect over Wi-Fi") return label->text();
        return QString();
    };
    EXPECT_EQ(subtitle(), "Off");

    QTest::mouseClick(section->findChild<QCheckBox*>("wifi-switch"), Qt::LeftButton);
    EXPECT_EQ(SettingsStore::instance().getBool("wifiTether.enabled"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->wifiTether().status() == WifiTetherStatus::searching; }));
    EXPECT_TRUE(section->findChild<QCheckBox*>("wifi-switch")->isChecked());
    EXPECT_EQ(subtitle(), "Waiting for the camera…");

    QTest::mouseClick(section->findChild<IconButton*>("wifi-info"), Qt::LeftButton);
    EXPECT_EQ(navigator->currentName(), "connect_info");
    auto* sheet = screen->window()->findChild<ConnectInfoSheet*>("connect-info-sheet");
    ASSERT_NE(sheet, nullptr);
    const auto* body = sheet->findChild<ConnectInfoBody*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logShown(*body).contains("Waiting for the camera on 127.0.0.1"); }))
        << "the sheet follows the tether's log";
    EXPECT_EQ(sheet->findChild<QLabel*>("connect-info-address")->text(), "This phone: 127.0.0.1");
    screen->resize(800, 800);
    sheet->hide();
    sheet->show();
    QApplication::processEvents();
    EXPECT_EQ(sheet->height(), body->heightForWidth(sheet->width())) << "as tall as its content";
    EXPECT_EQ(body->width(), sheet->width()) << "no scroll bar while it all fits";
    sheet->reject();
    QApplication::processEvents();
    EXPECT_EQ(navigator->currentName(), "home");

    QTest::mouseClick(section->findChild<QCheckBox*>("wifi-switch"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->wifiTether().status() == WifiTetherStatus::off; }));
    EXPECT_EQ(SettingsStore::instance().getBool("wifiTether.enabled"), false);
    EXPECT_FALSE(section->findChild<QCheckBox*>("wifi-switch")->isChecked());
    EXPECT_EQ(subtitle(), "Off");
}

TEST_F(WifiSectionTest, AConnectedCameraIsNamedOnTheRow) {
    SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
    testsupport::waitForTask(controller->init());
    auto* section = new WifiTetherSection(*controller);
    showScreen(section, 340);
    testsupport::waitForTask(controller->setWifiTether(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->wifiTether().status() == WifiTetherStatus::ready; }, 15000));
    const auto shown = [&] {
        for (const QLabel* label : section->findChildren<QLabel*>())
            if (label->text().endsWith("shoot away")) return label->text();
        return QString();
    };
    EXPECT_EQ(shown(), *controller->wifiTether().camera() + " connected — shoot away");
    testsupport::waitForTask(controller->setWifiTether(false));
}

}  // namespace
