// The customer page in a real browser: headless chromium against the real server, one run
// per state. The gate is the page's own DOM, with the element boxes its script writes into
// it; the screenshots are for a person, and compared with the references only under the
// chromium major they were recorded with.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

#include "app/l10n/tr.h"
#include "screenshot.h"
#include "tests/app/services/booth/booth_screen_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kBudgetMs = 6000;
const QString kReferences = QStringLiteral("app/services/booth/page_screens/");

struct PageRun {
    QString dom;
    QImage screenshot;
};

// One element's box as the page's script wrote it: x, y, width, height.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool shown() const { return width > 0 && height > 0; }
};

QString chromiumMajor() {
    QProcess version;
    version.start("chromium", {"--version"});
    version.waitForFinished(30000);
    const QRegularExpressionMatch match =
        QRegularExpression(R"(Chromium (\d+)\.)").match(QString::fromUtf8(version.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QString();
}

class BoothScreenPageTest : public BoothScreenTest {
protected:
    void SetUp() override {
        BoothScreenTest::SetUp();
        const std::vector<std::uint8_t> jpeg = smallJpeg();
        renderedBytes.assign(jpeg.begin(), jpeg.end());
    }

    // The page at `size`, after `kBudgetMs` of the browser's virtual time.
    PageRun run(QSize size, const std::function<void()>& meanwhile = nullptr) {
        QTemporaryDir profile;
        const QString shot = profile.filePath("shot.png");
        QStringList arguments = {"--headless",
                                 "--disable-gpu",
                                 "--no-first-run",
                                 "--disable-background-networking",
                                 "--disable-component-update",
                                 "--disable-sync",
                                 "--hide-scrollbars",
                                 "--user-data-dir=" + profile.filePath("profile"),
                                 QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                                 QStringLiteral("--virtual-time-budget=%1").arg(kBudgetMs),
                                 "--dump-dom",
                                 "--screenshot=" + shot};
        if (geteuid() == 0) arguments << "--no-sandbox";
        arguments << QStringLiteral("http://127.0.0.1:%1%2/").arg(port()).arg(QString::fromStdString(base()));
        {
            const std::lock_guard lock(seenMutex);
            seen.clear();
        }
        QProcess browser;
        browser.start("chromium", arguments);
        // The browser's virtual time stands still while a stream is open; the test moves
        // the page on in real time.
        if (meanwhile) QTimer::singleShot(3000, meanwhile);
        eventually([&] { return browser.state() == QProcess::NotRunning || browser.waitForFinished(10); });
        PageRun result{QString::fromUtf8(browser.readAllStandardOutput()), QImage(shot)};
        // Beside the screenshots, for a person.
        const QString output = QString::fromUtf8(ORVELA_SCREENSHOT_OUTPUT_DIR) + "/booth_page";
        QDir().mkpath(output);
        QFile dom(output + "/" + QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  QStringLiteral("-%1x%2.html").arg(size.width()).arg(size.height()));
        if (dom.open(QIODevice::WriteOnly)) dom.write(result.dom.toUtf8());
        return result;
    }

    int seenCount(const std::string& path) {
        const std::lock_guard lock(seenMutex);
        return int(std::count_if(seen.begin(), seen.end(), [&](const std::string& target) {
            return target.substr(0, target.find('?')) == base() + path;
        }));
    }

    static Box boxOf(const QString& dom, const QString& elementPattern) {
        const QRegularExpressionMatch element = QRegularExpression("<" + elementPattern + "[^>]*>").match(dom);
        if (!element.hasMatch()) return {};
        const QRegularExpressionMatch box =
            QRegularExpression(R"re(data-box="(-?\d+) (-?\d+) (\d+) (\d+)")re").match(element.captured(0));
        if (!box.hasMatch()) return {};
        return {box.captured(1).toInt(), box.captured(2).toInt(), box.captured(3).toInt(), box.captured(4).toInt()};
    }

    // The screenshot beside the reference, when the browser is the one that recorded it.
    void compare(const PageRun& page, const QString& name) {
        const QString picture = QString::fromUtf8(ORVELA_SCREENSHOT_OUTPUT_DIR) + "/booth_page/" + name;
        QDir().mkpath(QFileInfo(picture).path());
        page.screenshot.save(picture);
        QFile recorded(QString::fromUtf8(ORVELA_TESTS_SOURCE_DIR) + "/" + kReferences + "chromium-major.txt");
        const bool updating = qEnvironmentVariableIntValue("ORVELA_UPDATE_SCREENSHOTS") == 1;
        if (updating && recorded.open(QIODevice::WriteOnly)) recorded.write(chromiumMajor().toUtf8());
        recorded.close();
        if (!updating && (!recorded.open(QIODevice::ReadOnly) || recorded.readAll().trimmed() != chromiumMajor()))
            return;
        EXPECT_TRUE(testsupport::matchesScreenshot(page.screenshot, kReferences + name));
    }

    // A finished, shared session named `name` whose folder is open.
    void finishedSession(const QString& name) {
        const fs::path sessionFolder = folder / "session";
        fs::create_directories(sessionFolder);
        nlohmann::json session = {{"name", name.toStdString()}, {"started", "2026-03-05T09:07:00.000"},
                                  {"folder", sessionFolder.string()}, {"driveFolderId", "F1"},
                                  {"shareLink", "https://drive.google.com/drive/folders/F1"},
                                  {"finished", "2026-03-05T09:30:00.000"}, {"shots", 0}};
        SettingsStore::instance().setJsonList("booth.sessions", {session});
        SettingsStore::instance().setString("booth.current", QString::fromStdString(sessionFolder.string()));
        testsupport::waitForTask(controller->booth().load());
        testsupport::waitForTask(controller->openFolder(sessionFolder));
    }
};

TEST_F(BoothScreenPageTest, WaitingForTheFirstPhoto) {
    openScreen();
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280)}) {
        const PageRun page = run(size);
        const Box window = boxOf(page.dom, "html");
        ASSERT_FALSE(page.dom.isEmpty());
        EXPECT_TRUE(page.dom.contains(R"(<html lang="en")"));
        EXPECT_TRUE(page.dom.contains(QStringLiteral("Waiting for the first photo…")));
        const Box waiting = boxOf(page.dom, R"(div id="waiting")");
        EXPECT_EQ(waiting.width, window.width);
        EXPECT_EQ(waiting.height, window.height);
        EXPECT_FALSE(boxOf(page.dom, R"(img id="qr")").shown());
        EXPECT_FALSE(page.dom.contains(R"(class="photo on")"));
        EXPECT_TRUE(page.dom.contains(QStringLiteral("\u00b7 0 photos")));
        // Once a second, and no photo asked for.
        EXPECT_GE(seenCount("/state.json"), kBudgetMs / 1000 - 1);
        EXPECT_LE(seenCount("/state.json"), kBudgetMs / 1000 + 1);
        EXPECT_EQ(seenCount("/latest.jpg"), 0);
        compare(page, QStringLiteral("waiting-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

TEST_F(BoothScreenPageTest, ThePhotoFillsTheStage) {
    openScreen();
    addPhoto("a.jpg");
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280)}) {
        const PageRun page = run(size);
        const Box window = boxOf(page.dom, "html");
        const Box photo = boxOf(page.dom, R"(img [^>]*class="photo on")");
        EXPECT_EQ(photo.width, window.width);
        EXPECT_EQ(photo.height, window.height);
        EXPECT_FALSE(boxOf(page.dom, R"(div id="waiting")").shown());
        EXPECT_EQ(seenCount("/latest.jpg"), 1) << "one request for one photo id";
        compare(page, QStringLiteral("photo-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

TEST_F(BoothScreenPageTest, TheQrOfTheSharedSessionBesideOrBelowTheStage) {
    finishedSession(QStringLiteral("<b>&"));
    openScreen();
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280)}) {
        const PageRun page = run(size);
        const Box window = boxOf(page.dom, "html");
        const Box qr = boxOf(page.dom, R"(img id="qr")");
        const Box line1 = boxOf(page.dom, R"(div id="line1")");
        const Box line2 = boxOf(page.dom, R"(div id="line2")");
        const Box waiting = boxOf(page.dom, R"(div id="waiting")");
        ASSERT_TRUE(qr.shown());
        EXPECT_EQ(qr.width, qr.height);
        if (size.width() > size.height()) {
            EXPECT_GE(qr.x, window.width * 58 / 100) << "in the right 42 %";
            EXPECT_LE(qr.width, std::min(window.width * 34 / 100, window.height * 72 / 100) + 1);
            EXPECT_LE(waiting.x + waiting.width, window.width * 58 / 100 + 1) << "the stage makes room";
        } else {
            EXPECT_GE(qr.y, window.height / 2) << "in the bottom half";
            EXPECT_LE(qr.height, std::min(window.width * 70 / 100, window.height * 34 / 100) + 1);
            EXPECT_LE(waiting.y + waiting.height, window.height / 2 + 1) << "the stage makes room";
        }
        EXPECT_TRUE(line1.shown());
        EXPECT_GE(line1.y, qr.y + qr.height) << "the invitation under the QR";
        EXPECT_GE(line2.y, line1.y + line1.height);
        EXPECT_LE(line1.x + line1.width, window.width);
        EXPECT_TRUE(page.dom.contains(QStringLiteral(">Scan to get your photos<")));
        EXPECT_TRUE(page.dom.contains(QStringLiteral(">Quét để nhận ảnh của bạn<")));
        // The name is text: escaped in the DOM, no element made of it.
        EXPECT_TRUE(page.dom.contains(QStringLiteral(R"(<span id="info"> · &lt;b&gt;&amp; · 0 photos</span>)")))
            << page.dom.toStdString();
        EXPECT_EQ(seenCount("/qr.svg"), 1);
        compare(page, QStringLiteral("qr-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

TEST_F(BoothScreenPageTest, ACountdownPollsFourTimesASecond) {
    openScreen();
    tether().setCountdown(9);
    controller->shutter().shoot();
    const PageRun page = run(QSize(1280, 800));
    const Box count = boxOf(page.dom, R"(div id="count")");
    EXPECT_TRUE(count.shown());
    EXPECT_TRUE(page.dom.contains(QStringLiteral(">9</div>")));
    EXPECT_GE(seenCount("/state.json"), 4 * (kBudgetMs / 1000) - 2);
    EXPECT_LE(seenCount("/state.json"), 4 * (kBudgetMs / 1000) + 2);
}

TEST_F(BoothScreenPageTest, LiveViewOpensOneStream) {
    openScreen();
    screen->setShows(BoothScreenShows::live);
    cards[0]->deliver(cv::Mat(int(kPictureHeight), int(kPictureWidth), CV_8UC3, cv::Scalar(40, 120, 200)));
    ASSERT_EQ(testsupport::waitForTask(controller->camera().startLiveView()), std::nullopt);
    const PageRun page = run(QSize(1280, 800), [&] {
        EXPECT_EQ(seenCount("/live.mjpg"), 1) << "one stream while live view runs";
        testsupport::startTask(controller->camera().stopLiveView());
    });
    EXPECT_EQ(seenCount("/live.mjpg"), 1);
    // Live view off: the layer lost its source, which closed the stream.
    const QString liveLayer = QRegularExpression(R"(<img id="live"[^>]*>)").match(page.dom).captured(0);
    EXPECT_FALSE(liveLayer.isEmpty());
    EXPECT_FALSE(liveLayer.contains("src=")) << liveLayer.toStdString();
    EXPECT_FALSE(liveLayer.contains(QRegularExpression(R"(class="[^"]*\bon\b)"))) << liveLayer.toStdString();
}

TEST_F(BoothScreenPageTest, InVietnameseTheInvitationsSwap) {
    l10n::setVietnamese(true);
    openScreen();
    const PageRun page = run(QSize(1280, 800));
    EXPECT_TRUE(page.dom.contains(R"(<html lang="vi")"));
    EXPECT_TRUE(page.dom.contains(QRegularExpression(QStringLiteral(R"(id="line1"[^>]*>Quét để nhận ảnh của bạn<)"))));
    EXPECT_TRUE(page.dom.contains(QRegularExpression(QStringLiteral(R"(id="line2"[^>]*>Scan to get your photos<)"))));
    EXPECT_TRUE(page.dom.contains(l10n::tr(QStringLiteral("Waiting for the first photo…"))));
    EXPECT_FALSE(page.dom.contains(QStringLiteral("Waiting for the first photo…")));
}

}  // namespace
