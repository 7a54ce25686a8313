// The update banner and dialog over a real update check against the fake maker: each stage's
// row by its keys, the what's-new note once per version, the dialog's live actions and its
// picture, and the reference pictures.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "app/l10n/tr.h"
#include "app/ui/spinner.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/update/update_banner.h"
#include "app/ui/update/update_dialog.h"
#include "app/ui/update/update_picture.h"
#include "screenshot.h"
#include "tests/app/support/manual_animations.h"
#include "tests/app/services/update/update_fixture.h"
#include "tests/app/support/print_qstring.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Json = nlohmann::json;

class BannerTest : public UpdateTest {
protected:
    BannerTest() {
        testsupport::pinScreenshotFonts();
        l10n::setVietnamese(false);
    }
    ~BannerTest() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top)) delete top;
    }

    // The banner at the top of a themed 900-wide screen.
    void showBanner(UpdateCheck& check, OpenAction open = {}) {
        screen = std::make_unique<QWidget>();
        StudioTheme::install(screen.get(), buildTheme(Brightness::light, false));
        auto* column = new QVBoxLayout(screen.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new UpdateBanner(check, open ? open : OpenAction([this](const QUrl& url) {
            opened.push_back(url);
        })));
        column->addStretch(1);
        screen->resize(900, 120);
        screen->show();
        QCoreApplication::processEvents();
    }

    template <typename Widget = QWidget>
    Widget* key(const char* name) const {
        return screen->findChild<Widget*>(QString::fromLatin1(name));
    }
    bool visible(const char* name) const {
        QWidget* widget = key(name);
        return widget && widget->isVisible();
    }
    static UpdateDialog* dialog(const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<UpdateDialog*>(top); found && found->objectName() == name && found->isVisible())
                return found;
        return nullptr;
    }

    ManualAnimations animations;
    std::unique_ptr<QWidget> screen;
    std::vector<QUrl> opened;
};

TEST_F(BannerTest, NothingToOfferTakesNoSpace) {
    auto check = makeCheck();
    run(*check);
    showBanner(*check);
    EXPECT_FALSE(visible("update-banner"));
}

TEST_F(BannerTest, ReadyOffersTheInstallAndClosesOnDismiss) {
    offer();
    auto check = makeCheck();
    run(*check);
    showBanner(*check);
    ASSERT_TRUE(visible("update-banner-ready"));
    EXPECT_EQ(key<QLabel>("update-banner-ready")->text(), "Orvela 0.2.0 is ready to install (you have 0.1.0).");
    EXPECT_EQ(key<QPushButton>("update-banner-install")->text(), "Install update");
    EXPECT_TRUE(visible("update-banner-details"));
    EXPECT_FALSE(visible("update-banner-download"));
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/update/screenshots/banner_ready.png"));

    key<QPushButton>("update-banner-install")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return installer->installs.size() == 1; }));
    key<QAbstractButton>("update-banner-close")->click();
    EXPECT_FALSE(visible("update-banner"));
}

TEST_F(BannerTest, AForcedReadyUpdateOffersAPlainUpdateNow) {
    offer(1024, {}, true);
    auto check = makeCheck();
    run(*check);
    showBanner(*check);
    EXPECT_EQ(key<QLabel>("update-banner-ready")->text(),
              "Orvela 0.2.0 will open the system installer the next time the app starts.");
    EXPECT_EQ(key<QPushButton>("update-banner-install")->text(), "Update now");
    EXPECT_EQ(key<QPushButton>("update-banner-install")->property("variant"), "text");
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/update/screenshots/banner_forced.png"));
}

TEST_F(BannerTest, WithoutSelfUpdateTheDownloadIsOfferedAndItsFailureShown) {
    offer();
    setManifest({{"version", "0.2.0"}, {"linux", {{"url", maker.origin() + packagePath}}}});
    auto check = makeCheck();
    run(*check);
    showBanner(*check, [](const QUrl&) { throw std::runtime_error("Could not open the browser"); });
    ASSERT_TRUE(visible("update-banner-none"));
    EXPECT_EQ(key<QLabel>("update-banner-none")->text(), "Orvela 0.2.0 is out (you have 0.1.0).");
    EXPECT_FALSE(visible("update-banner-details")) << "no notes, no picture";
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/update/screenshots/banner_none.png"));
    key<QPushButton>("update-banner-download")->click();
    auto* snack = screen->findChild<QWidget*>("snack-bar");
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->findChild<QLabel*>()->text(), "Could not open the browser");
}

TEST_F(BannerTest, AFailedDownloadOffersTheManualDownload) {
    offer(1024, {.status = 404});
    auto check = makeCheck();
    run(*check);
    showBanner(*check);
    ASSERT_TRUE(visible("update-banner-failed"));
    key<QPushButton>("update-banner-download")->click();
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QString::fromStdString(maker.origin() + packagePath))});
    EXPECT_TRUE(testsupport::matchesScreenshot(*screen, "app/ui/update/screenshots/banner_failed.png"));
}

TEST_F(BannerTest, TheDownloadShowsLiveProgressAndInstallingHasNoClose) {
    offer(40 * 1024, {.gap = 100ms, .piece = 4 * 1024});
    limits.downloadGap = 2s;
    auto check = makeCheck();
    showBanner(*check);
    auto running = testsupport::startTask(check->check());
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->progress() > 0.2; }, 5000));
    ASSERT_TRUE(visible("update-banner-downloading"));
    EXPECT_TRUE(visible("update-banner-progress"));
    const QString early = key<QLabel>("update-banner-downloading")->text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->progress() > 0.6; }, 5000));
    EXPECT_NE(key<QLabel>("update-banner-downloading")->text(), early);
    EXPECT_FALSE(visible("update-banner-install"));
    ASSERT_TRUE(running->waitUntilDone());
    ASSERT_TRUE(visible("update-banner-ready"));

    bool sawInstalling = false;
    QObject::connect(check.get(), &UpdateCheck::changed, screen.get(), [&] {
        if (check->stage() != UpdateStage::installing) return;
        sawInstalling = true;
        EXPECT_TRUE(visible("update-banner-installing"));
        EXPECT_FALSE(visible("update-banner-close"));
        EXPECT_EQ(key<QLabel>("update-banner-installing")->text(),
                  "Orvela 0.2.0 is in the system installer; start the app again when it is done.");
    });
    testsupport::waitForTask(check->install());
    EXPECT_TRUE(sawInstalling);
    EXPECT_TRUE(visible("update-banner-close"));
}

TEST_F(BannerTest, TheWhatsNewNoteOpensOncePerVersion) {
    SettingsStore::instance().setString(
        UpdateCheck::pendingKey,
        QString::fromStdString(AppUpdate{.version = "0.2.0", .url = QUrl("https://h/o.deb"), .notes = "Faster export."}.toJson().dump()));
    setManifest({{"version", "0.2.0"}, {"notes", "Faster export."}});
    for (int start = 0; start < 2; ++start) {
        auto check = makeCheck("0.2.0");
        run(*check);
        showBanner(*check);
        if (start == 1) {
            QTest::qWait(50);
            EXPECT_EQ(dialog("whats-new"), nullptr) << "shown once";
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("whats-new") != nullptr; }, 2000));
        UpdateDialog* note = dialog("whats-new");
        EXPECT_EQ(note->findChildren<QPushButton*>().size(), 1) << "only Got it";
        note->findChild<QPushButton*>("whats-new-ok")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog("whats-new") == nullptr; }, 2000));
    }
}

class DialogTest : public BannerTest {
protected:
    UpdateDialog* open(UpdateCheck& check, OpenAction action, bool whatsNew = false) {
        auto* made = new UpdateDialog(check, *check.available(), whatsNew, std::move(action));
        StudioTheme::install(made, buildTheme(Brightness::light, false));
        made->show();
        QCoreApplication::processEvents();
        return made;
    }
    static bool shows(UpdateDialog* dialog, const char* name) {
        QWidget* widget = dialog->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }
};

TEST_F(DialogTest, EachStageHasItsActionAndItFollowsTheCheck) {
    offer(40 * 1024, {.gap = 100ms, .piece = 4 * 1024});
    limits.downloadGap = 2s;
    auto check = makeCheck();
    auto running = testsupport::startTask(check->check());
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->stage() == UpdateStage::downloading; }, 5000));
    std::vector<QUrl> urls;
    UpdateDialog* shown = open(*check, [&](const QUrl& url) { urls.push_back(url); });
    EXPECT_TRUE(shows(shown, "update-downloading"));
    EXPECT_FALSE(shows(shown, "update-install"));
    ASSERT_TRUE(running->waitUntilDone());
    EXPECT_TRUE(shows(shown, "update-install")) << "the action follows the check while open";
    EXPECT_FALSE(shows(shown, "update-downloading"));
    EXPECT_TRUE(shows(shown, "update-points"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(*shown, "app/ui/update/screenshots/dialog_ready.png"));

    // Seen as the check changes: the hash may end before the install's first pause.
    bool sawInstalling = false;
    QObject::connect(check.get(), &UpdateCheck::changed, shown, [&] {
        if (check->stage() != UpdateStage::installing) return;
        sawInstalling = true;
        auto* install = shown->findChild<QPushButton*>("update-install");
        EXPECT_FALSE(install->isEnabled());
        EXPECT_TRUE(install->findChild<Spinner*>()->isVisibleTo(shown));
    });
    testsupport::waitForTask(check->install());
    EXPECT_TRUE(sawInstalling);
    EXPECT_TRUE(shown->findChild<QPushButton*>("update-install")->isEnabled()) << "ready again after the hand-off";
    delete shown;
}

TEST_F(DialogTest, DownloadClosesThenOpensAndNeedsAnOpenAction) {
    setManifest({{"version", "0.2.0"}, {"notes", "Faster export."}, {"linux", {{"url", "https://h/o.deb"}}}});
    auto check = makeCheck();
    run(*check);
    UpdateDialog* without = open(*check, {});
    EXPECT_FALSE(without->findChild<QPushButton*>("update-download")->isEnabled());
    delete without;

    std::vector<QUrl> urls;
    bool closedFirst = false;
    UpdateDialog* shown = open(*check, [&](const QUrl& url) {
        urls.push_back(url);
        closedFirst = dialog("update-dialog") == nullptr;
    });
    shown->findChild<QPushButton*>("update-download")->click();
    EXPECT_EQ(urls, std::vector<QUrl>{QUrl("https://h/o.deb")});
    EXPECT_TRUE(closedFirst);
    delete shown;
}

TEST_F(DialogTest, TheWhatsNewNoteWithAFilePicture) {
    const fs::path picture = testsupport::makeTempDir("picture") / "new.png";
    cv::Mat image(90, 160, CV_8UC3, cv::Scalar(200, 120, 40));
    ASSERT_TRUE(cv::imwrite(picture.string(), image));
    setManifest({{"version", "0.2.0"}, {"notes", "Faster export; new frames.\nBetter prints."},
                 {"image", QUrl::fromLocalFile(QString::fromStdString(picture.string())).toString().toStdString()},
                 {"linux", {{"url", "https://h/o.deb"}}}});
    auto check = makeCheck();
    run(*check);
    UpdateDialog* note = open(*check, {}, true);
    EXPECT_EQ(note->objectName(), "whats-new");
    EXPECT_TRUE(note->findChild<UpdatePicture*>("update-image")->hasPicture());
    EXPECT_EQ(note->findChildren<QPushButton*>().size(), 1);
    EXPECT_TRUE(testsupport::matchesScreenshot(*note, "app/ui/update/screenshots/dialog_whats_new.png"));
    delete note;
}

TEST(UpdatePictureTest, OnlyARegularFileOrWebPictureWithinTheLimitShows) {
    const fs::path folder = testsupport::makeTempDir("pictures");
    cv::Mat image(9, 16, CV_8UC3, cv::Scalar(0, 0, 255));
    ASSERT_TRUE(cv::imwrite((folder / "small.png").string(), image));
    {
        std::ofstream large(folder / "large.png", std::ios::binary);
        large.seekp(UpdatePicture::maxBytes);
        large.put('\0');
    }
    const auto file = [&](const char* name) { return QUrl::fromLocalFile(QString::fromStdString((folder / name).string())); };
    EXPECT_TRUE(UpdatePicture(file("small.png")).hasPicture());
    EXPECT_FALSE(UpdatePicture(file("large.png")).hasPicture());
    EXPECT_FALSE(UpdatePicture(file("")).hasPicture()) << "a folder";
    EXPECT_FALSE(UpdatePicture(file("missing.png")).hasPicture());
    EXPECT_FALSE(UpdatePicture(QUrl("ftp://127.0.0.1/a.png")).hasPicture());

    fakemaker::FakeMaker maker;
    std::vector<uchar> png;
    cv::imencode(".png", image, png);
    maker.setFile("/new.png", {.body = std::string(png.begin(), png.end()), .contentType = "image/png"});
    maker.setFile("/huge.png", {.body = std::string(UpdatePicture::maxBytes + 1, 'x'), .contentType = "image/png"});
    for (const auto& [path, shows] : std::vector<std::pair<std::string, bool>>{{"/new.png", true}, {"/huge.png", false}, {"/gone.png", false}}) {
        UpdatePicture web(QUrl(QString::fromStdString(maker.origin() + path)));
        bool settled = false;
        QObject::connect(&web, &UpdatePicture::settled, [&] { settled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 5000)) << path;
        EXPECT_EQ(web.hasPicture(), shows) << path;
    }
}

}  // namespace
