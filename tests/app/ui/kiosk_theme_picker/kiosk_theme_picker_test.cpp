// The "Selfbooth look" picker and its apply dialog over the real controller: the studio
// account and the theme calls from the fake studio over a real socket, the skins' pictures
// from a folder of the test's own.
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

#include "tests/app/support/log_capture.h"
#include "tests/app/ui/studio/studio_fixture.h"
#include "app/kiosk/kiosk_theme.h"
#include "app/ui/kiosk_theme_picker/apply_dialog.h"
#include "app/ui/kiosk_theme_picker/kiosk_theme_picker.h"
#include "app/ui/kiosk_theme_picker/kiosk_theme_shot.h"
#include "app/ui/kiosk_theme_picker/theme_tile.h"
#include "app/ui/navigator.h"
#include "fake_studio.h"
#include "qt_task.h"
#include "screenshot.h"
#include "test_keyring.h"

namespace {

using Json = nlohmann::json;

// Stands for the system browser: keeps the addresses it was asked to open.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// The account the fake studio answers, with the skins in use and their places as given.
Json accountWith(const Json& themeInUse, const Json& places) {
    Json account{{"kiosk", {{"name", "Booth 1"}}},
                 {"account", {{"email", "manager@studio.example"}, {"name", "Lan"}}},
                 {"studio", {{"name", "Studio Hoa"}}},
                 {"drive", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", true}}}};
    if (!themeInUse.is_null()) account["themeInUse"] = themeInUse;
    if (!places.is_null()) account["themes"] = places;
    return account;
}

class ThemePickerTest : public StudioTest {
protected:
    ThemePickerTest() {
        testsupport::expectKeyring();
        testsupport::forgetKioskSecrets();
        testsupport::pinScreenshotFonts();
        SettingsStore::instance().setString("kiosk.settings",
                                            QString::fromStdString(Json{{"apiBase", studio.apiBase()}}.dump()));
    }
    ~ThemePickerTest() override {
        navigator.reset();
        releaseController();
    }

    // The kiosk signed in (the services loaded the first time), the studio answering with
    // `account`, which the kiosk has fetched.
    void signIn(const Json& account) {
        studio.setAccount(account);
        if (!loaded) {
            SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
            testsupport::waitForTask(controller->init());
            kiosk().update({.kioskKey = QString::fromStdString(studio.kioskKey())});
            loaded = true;
        }
        ASSERT_TRUE(eventually([&] { return !controller->account().refreshing(); }));
        testsupport::waitForTask(controller->account().refresh());
        ASSERT_TRUE(controller->account().account().has_value());
    }

    // A window at 1440 x 900 in the light studio theme with the picker open over it.
    void openPicker() {
        auto* root = new QWidget;
        navigator = std::make_unique<Navigator>("/", root);
        StudioTheme::install(navigator.get(), buildTheme(Brightness::light, false));
        navigator->resize(1440, 900);
        navigator->show();
        QApplication::processEvents();
        pickerClosed = testsupport::startTask(showKioskThemePicker(root, *controller));
        picker = navigator->findChild<ThemePicker*>("theme-picker");
        ASSERT_NE(picker, nullptr);
        QApplication::processEvents();
    }

    ApplyDialog* applyDialog() const { return navigator->findChild<ApplyDialog*>("theme-apply"); }

    template <typename T = QWidget>
    T* in(QWidget* within, const QString& key) const {
        return within ? within->findChild<T*>(key) : nullptr;
    }
    QString text(QWidget* within, const char* key) const {
        const auto* label = in<QLabel>(within, key);
        return label && label->isVisibleTo(within) ? label->text() : QString();
    }
    // "In use: …" of the skin's tile, empty when the tile shows none.
    QString inUse(const char* skin) const {
        return text(in(picker, QStringLiteral("theme-") + skin), "theme-in-use");
    }
    QPushButton* useButton() const { return in<QPushButton>(picker, "theme-use"); }
    void click(QWidget* within, const QString& key) {
        auto* button = in<QAbstractButton>(within, key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
        QApplication::processEvents();
    }
    // The subtitles of the apply dialog's places, in order, each with whether it can be chosen.
    std::vector<std::pair<QString, bool>> targets() const {
        std::vector<std::pair<QString, bool>> shown;
        for (const char* target : {"guest", "kiosk", "both"}) {
            auto* option = in<QAbstractButton>(applyDialog(), QStringLiteral("theme-target-") + target);
            const QList<QLabel*> labels = option->findChildren<QLabel*>();
            shown.emplace_back(labels.back()->text(), option->isEnabled());
        }
        return shown;
    }
    std::vector<Json> themeCalls() const {
        std::vector<Json> bodies;
        for (const fakestudio::Request& request : studio.requests())
            if (request.method == "POST" && request.target == "/api/kiosk/themes/use")
                bodies.push_back(Json::parse(request.body));
        return bodies;
    }
    int accountFetches() const {
        int count = 0;
        for (const fakestudio::Request& request : studio.requests())
            if (request.method == "GET" && request.target == "/api/kiosk/me") ++count;
        return count;
    }

    // A picture of each skin's screens under the test's asset folder: the skin's own
    // background, and a band of its accent whose width tells the screen.
    void writePictures() {
        for (const KioskTheme& theme : KioskTheme::all())
            for (std::size_t screen = 0; screen < kThemeScreens.size(); ++screen) {
                const StudioColors colors = theme.colors.value_or(StudioColors::light());
                QImage picture(960, 600, QImage::Format_RGB32);
                picture.fill(colors.background);
                QPainter painter(&picture);
                painter.fillRect(QRect(0, 420, int(320 * (screen + 1)), 180), colors.accent);
                painter.fillRect(QRect(380, 120, 200, 200), colors.text);
                painter.end();
                picture.save(picturePath(theme.id, kThemeScreens[screen].id));
            }
    }
    QString picturePath(const QString& skin, const char* screen) const {
        return QString::fromStdString(pictures.string()) + "/assets/themes/" + skin + "_" + screen + ".jpg";
    }

    KioskSettings& kiosk() { return controller->kiosk(); }

    fakestudio::FakeStudio studio;
    const std::filesystem::path pictures = [] {
        const std::filesystem::path folder = testsupport::makeTempDir("pictures");
        std::filesystem::create_directories(folder / "assets" / "themes");
        return folder;
    }();
    ScopedThemePictures picturesInUse{QString::fromStdString(pictures.string())};
    std::unique_ptr<Navigator> navigator;
    QPointer<ThemePicker> picker;
    std::shared_ptr<testsupport::TaskOutcome<void>> pickerClosed;
    bool loaded = false;
};

TEST_F(ThemePickerTest, WhatThePickerShowsAndWhatItsButtonDoes) {
    const Json booths{{"kiosk", true}, {"guest", false}};
    const Json pages{{"kiosk", false}, {"guest", true}};
    const Json everywhere{{"kiosk", true}, {"guest", true}};
    const Json nowhere{{"kiosk", false}, {"guest", false}};
    struct Case {
        const char* name;
        const char* setting;
        Json themeInUse;
        Json places;
        const char* focus;  // tapped before the button; none: the skin the picker opened on
        const char* openedOn;
        // The tiles' "In use" lines: classic, velmoor, christmas.
        std::array<const char*, 3> inUse;
        const char* placesLine;  // of the focused skin; empty: none shown
        const char* button;
        bool buttonEnabled;
        // With places: where the dialog starts and which places it offers (guest, kiosk, both).
        const char* startTarget;
        std::array<bool, 3> offered;
        bool cancelDuringSave;
        // After the button (and the dialog's "Use it"): the target sent, none for no call;
        // the stored setting; whether the picker closed.
        const char* sent;
        const char* storedSetting;
        bool pickerClosed;
    };
    const Case cases[] = {
        {"an unknown setting without a reported skin is classic, in use on booths", "nonesuch", nullptr, nullptr,
         nullptr, "classic", {"In use: Booths", "", ""}, "", "In use", false, nullptr, {}, false, nullptr, "nonesuch",
         false},
        {"the reported skin decides; a skin without places changes only the setting", "classic",
         {{"kiosk", "velmoor"}, {"guest", "christmas"}}, nullptr, "christmas", "velmoor",
         {"", "In use: Booths", "In use: Customer pages"}, "", "Use this look", true, nullptr, {}, false,
         nullptr, "christmas", true},
        {"a skin without places that is not in use goes to the setting", "classic", nullptr, nullptr, "velmoor",
         "classic", {"In use: Booths", "", ""}, "", "Use this look", true, nullptr, {}, false, nullptr, "velmoor", true},
        {"a skin in use in both places, usable in both", "classic", {{"kiosk", "velmoor"}, {"guest", "velmoor"}},
         {{"velmoor", everywhere}}, nullptr, "velmoor", {"", "In use: Booths, Customer pages", ""},
         "Booths ✓  ·  Customer pages ✓", "Change where it’s used", true, "both", {true, true, true}, false, "both",
         "velmoor", true},
        {"usable on booths only: sent to the booths, the setting follows", "classic", nullptr, {{"christmas", booths}},
         "christmas", "classic", {"In use: Booths", "", ""}, "Booths", "Use this look", true, "kiosk",
         {false, true, false}, false, "kiosk", "christmas", true},
        {"usable on customer pages only: the setting stays", "classic", {{"kiosk", "classic"}, {"guest", "classic"}},
         {{"velmoor", pages}}, "velmoor", "classic", {"In use: Booths, Customer pages", "", ""}, "Customer pages",
         "Use this look", true, "guest", {true, false, false}, false, "guest", "classic", true},
        {"usable nowhere: the server decides on the customer pages", "classic", nullptr, {{"velmoor", nowhere}},
         "velmoor", "classic", {"In use: Booths", "", ""}, "", "Use this look", true, "guest", {false, false, false},
         false, "guest", "classic", true},
        {"cancel during a save: the save runs to its end, the picker stays", "classic", nullptr,
         {{"christmas", everywhere}}, "christmas", "classic", {"In use: Booths", "", ""}, "Booths  ·  Customer pages",
         "Use this look", true, "both", {true, true, true}, true, "both", "christmas", false},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        navigator.reset();
        studio.clearRequests();
        signIn(accountWith(given.themeInUse, given.places));
        kiosk().update({.themeId = QString::fromLatin1(given.setting)});
        openPicker();
        EXPECT_EQ(navigator->currentName(), "theme picker");
        EXPECT_EQ(picker->focusedTheme().id, given.openedOn);
        EXPECT_EQ(inUse("classic"), given.inUse[0]);
        EXPECT_EQ(inUse("velmoor"), given.inUse[1]);
        EXPECT_EQ(inUse("christmas"), given.inUse[2]);
        if (given.focus) click(picker, QStringLiteral("theme-") + given.focus);
        EXPECT_EQ(text(picker, "theme-where"), given.placesLine);
        EXPECT_EQ(useButton()->text(), given.button);
        ASSERT_EQ(useButton()->isEnabled(), given.buttonEnabled);
        const int fetchesBefore = accountFetches();
        if (given.buttonEnabled) click(picker, "theme-use");

        if (given.startTarget) {
            ApplyDialog* dialog = applyDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(navigator->currentName(), "theme apply");
            const std::string started = std::array{"kiosk", "guest", "both"}[int(dialog->target())];
            EXPECT_EQ(started, given.startTarget);
            const auto shown = targets();
            for (std::size_t index = 0; index < shown.size(); ++index) {
                EXPECT_EQ(shown[index].second, given.offered[index]) << index;
                if (!given.offered[index]) EXPECT_EQ(shown[index].first, "This look can’t be used there.") << index;
            }
            QPointer<ApplyDialog> open(dialog);
            if (given.cancelDuringSave) {
                // Both presses before the server can answer.
                in<QAbstractButton>(dialog, "theme-apply-save")->click();
                ASSERT_TRUE(dialog->saving());
                in<QAbstractButton>(dialog, "theme-apply-cancel")->click();
                EXPECT_TRUE(eventually([&] { return !open; }));
            } else {
                click(dialog, "theme-apply-save");
            }
            ASSERT_TRUE(eventually([&] { return !open; }));
            // The save's last step: the account fetched again.
            ASSERT_TRUE(eventually([&] { return accountFetches() > fetchesBefore && !controller->account().refreshing(); }));
        }

        const std::vector<Json> calls = themeCalls();
        if (given.sent) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], (Json{{"id", given.focus ? given.focus : given.openedOn}, {"target", given.sent}}));
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(kiosk().themeId(), given.storedSetting);
        if (given.pickerClosed) {
            EXPECT_TRUE(eventually([&] { return !picker && pickerClosed->done; }));
        } else {
            QApplication::processEvents();
            EXPECT_TRUE(picker);
        }
    }
}

TEST_F(ThemePickerTest, AFailedSaveShowsWhyAndChangesNothing) {
    const Json places{{"christmas", {{"kiosk", true}, {"guest", true}}}};
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::function<void()> mend;
        const char* shown;
    };
    const Case cases[] = {
        {"refused by the studio server",
         [&] {
             studio.setFault("POST /kiosk/themes/use",
                             {.status = 403, .body = R"({"error": "This look is not part of your plan."})", .times = 1});
         },
         [] {}, "This look is not part of your plan."},
        {"the studio server unreachable",
         [&] { studio.setFault("POST /kiosk/themes/use", {.drop = fakestudio::Fault::Drop::beforeAnswer}); },
         [&] { studio.setFault("POST /kiosk/themes/use", {}); },
         "No connection to the studio server. Check the internet or ask the staff."},
    };
    signIn(accountWith(nullptr, places));
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        navigator.reset();
        kiosk().update({.themeId = "classic"});
        studio.clearRequests();
        given.fail();
        openPicker();
        click(picker, "theme-christmas");
        click(picker, "theme-use");
        ApplyDialog* dialog = applyDialog();
        ASSERT_NE(dialog, nullptr);
        click(dialog, "theme-target-kiosk");
        click(dialog, "theme-apply-save");
        ASSERT_TRUE(eventually([&] { return !dialog->saving(); }));
        EXPECT_EQ(text(dialog, "theme-apply-error"), given.shown);
        EXPECT_EQ(dialog->target(), OnlineOrders::ThemeTarget::kiosk);
        EXPECT_TRUE(in<QPushButton>(dialog, "theme-apply-save")->isEnabled());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(kiosk().themeId(), "classic");
        EXPECT_EQ(accountFetches(), 0);

        // Another try, which the server takes.
        given.mend();
        click(dialog, "theme-apply-save");
        ASSERT_TRUE(eventually([&] { return !picker; }));
        EXPECT_EQ(kiosk().themeId(), "christmas");
    }
}

TEST_F(ThemePickerTest, AnAccountThatCannotBeReadAfterTheSaveIsShownAndLogged) {
    signIn(accountWith(nullptr, {{"velmoor", {{"kiosk", true}, {"guest", false}}}}));
    openPicker();
    click(picker, "theme-velmoor");
    click(picker, "theme-use");
    ApplyDialog* dialog = applyDialog();
    ASSERT_NE(dialog, nullptr);
    studio.setFault("GET /kiosk/me", {.status = 200, .body = R"({"kiosk": "Booth"})", .times = 1});
    const testsupport::LogCapture log;
    click(dialog, "theme-apply-save");
    ASSERT_TRUE(eventually([&] { return !dialog->saving(); }));
    const QString shown = text(dialog, "theme-apply-error");
    EXPECT_TRUE(shown.startsWith("Could not use this look: ")) << shown.toStdString();
    EXPECT_TRUE(log.contains("[theme] using velmoor failed: ")) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(picker);
    // The server took the skin and the booth followed before the account failed.
    EXPECT_EQ(themeCalls().size(), 1u);
    EXPECT_EQ(kiosk().themeId(), "velmoor");
}

TEST_F(ThemePickerTest, ThePreviewShowsTheChosenScreenOfTheFocusedSkin) {
    writePictures();
    signIn(accountWith(nullptr, nullptr));
    openPicker();
    // The large picture's name says which skin and screen it shows.
    const auto previewShot = [&] { return in(picker, "theme-preview")->findChild<KioskThemeShot*>(); };
    const auto preview = [&] { return previewShot()->objectName(); };
    EXPECT_EQ(preview(), "theme-shot-classic-welcome");
    click(picker, "theme-velmoor");
    click(picker, "theme-screen-qr");
    EXPECT_EQ(picker->screen(), "qr");
    EXPECT_EQ(preview(), "theme-shot-velmoor-qr");
    click(picker, "theme-christmas");
    EXPECT_EQ(picker->screen(), "qr");
    EXPECT_EQ(preview(), "theme-shot-christmas-qr");
    KioskThemeShot* shot = previewShot();
    EXPECT_TRUE(shot->hasPicture());
    EXPECT_NEAR(double(shot->width()) / shot->height(), KioskThemeShot::kAspect, 0.01);
    // Nothing was applied by looking.
    EXPECT_EQ(kiosk().themeId(), "classic");
    EXPECT_TRUE(themeCalls().empty());
}

TEST_F(ThemePickerTest, APictureThatCannotBeReadShowsTheImageMark) {
    QImage picture(960, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(picturePath("classic", "welcome")));
    {
        QFile broken(picturePath("velmoor", "welcome"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a JPEG");
    }
    const struct {
        const char* skin;
        bool picture;
    } cases[] = {{"classic", true}, {"velmoor", false}, {"christmas", false}};
    for (const auto& given : cases) {
        KioskThemeShot shot(*std::find_if(KioskTheme::all().begin(), KioskTheme::all().end(),
                                          [&](const KioskTheme& theme) { return theme.id == given.skin; }),
                            "welcome", 2);
        StudioTheme::install(&shot, buildTheme(Brightness::light, false));
        shot.resize(160, 100);
        EXPECT_EQ(shot.hasPicture(), given.picture) << given.skin;
        const QImage drawn = shot.grab().toImage();
        // The middle: the picture's colour, or the mark's muted ink on the surface.
        const QColor middle = drawn.pixelColor(80, 50);
        if (given.picture) {
            const QColor cyan(Qt::darkCyan);
            const int off = std::max({std::abs(middle.red() - cyan.red()), std::abs(middle.green() - cyan.green()),
                                      std::abs(middle.blue() - cyan.blue())});
            EXPECT_LE(off, 8) << given.skin;  // JPEG's rounding
        } else {
            bool marked = false;
            for (int y = 35; y < 65 && !marked; ++y)
                for (int x = 65; x < 95 && !marked; ++x)
                    marked = drawn.pixelColor(x, y).rgb() != StudioColors::light().surface.rgb();
            EXPECT_TRUE(marked) << given.skin;
        }
    }
}

TEST_F(ThemePickerTest, TheCustomCardOpensTheMakersContact) {
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    CustomCard card(QUrl("https://zalo.me/0900000000"));
    card.contactButton()->click();
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(browser.opened, (std::vector<QUrl>{QUrl("https://zalo.me/0900000000")}));

    CustomCard without{QUrl()};
    EXPECT_FALSE(without.contactButton()->isEnabled());
}

TEST_F(ThemePickerTest, Screenshots) {
    writePictures();
    const Json places{{"velmoor", {{"kiosk", true}, {"guest", true}}}, {"christmas", {{"kiosk", true}, {"guest", false}}}};
    signIn(accountWith({{"kiosk", "velmoor"}, {"guest", "velmoor"}}, places));
    for (const bool vietnamese : {false, true}) {
        SCOPED_TRACE(vietnamese ? "vi" : "en");
        l10n::setVietnamese(vietnamese);
        const QString language = vietnamese ? "_vi" : "";
        navigator.reset();
        openPicker();
        EXPECT_TRUE(testsupport::matchesScreenshot(*picker, "app/ui/kiosk_theme_picker/screenshots/picker" + language + ".png"));
        // The list's end: the custom design card.
        QScrollBar* list = in<QScrollArea>(picker, "theme-list")->verticalScrollBar();
        list->setValue(list->maximum());
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::matchesScreenshot(*picker, "app/ui/kiosk_theme_picker/screenshots/picker_end" + language + ".png"));

        studio.setFault("POST /kiosk/themes/use",
                        {.status = 403, .body = R"({"error": "This look is not part of your plan."})", .times = 1});
        click(picker, "theme-christmas");
        click(picker, "theme-use");
        ApplyDialog* dialog = applyDialog();
        ASSERT_NE(dialog, nullptr);
        click(dialog, "theme-apply-save");
        ASSERT_TRUE(eventually([&] { return !dialog->saving(); }));
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::matchesScreenshot(*dialog, "app/ui/kiosk_theme_picker/screenshots/apply" + language + ".png"));
        dialog->reject();
    }
}

}  // namespace

#include "kiosk_theme_picker_test.moc"
