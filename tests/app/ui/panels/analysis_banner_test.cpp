// The analysis card of the portrait and AI tools panels over the real worker pool and small
// synthetic networks: what it says for faces, people and failures, one analysis per version
// of a photo's pixels, and a new one once they change.
#include "app/ui/panels/analysis_banner.h"
#include "app/ui/panels/face_picker.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "app/l10n/tr.h"
#include "panel_fixture.h"
#include "screenshot.h"
#include "test_models.h"

namespace {

// Both sides divide by 4 without a remainder, so kDetection is exactly 160 x 120; the face boxes
// below are written in those pixels, not in the photo's.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The analysis reads a photo at a quarter of its size.
const cv::Size kDetection(kWidth / 4, kHeight / 4);

// SetUp starts no engine with models. A test that wants real answers calls startEngine before it
// shows a banner; the test without models relies on its absence.
class AnalysisBannerTest : public PanelTest {
protected:
    void SetUp() override {
        l10n::setVietnamese(false);
        openFolder();
    }

    // The workers again, on networks whose detector finds `faces` (boxes in pixels of kDetection).
    void startEngine(const std::vector<testmodels::DetectedFace>& faces) {
        // The old pool goes before the new one starts, so a test can call this once per case.
        // Deleting a null pointer does nothing.
        delete EngineWorkerPool::current();
        EngineWorkerPool::start(testmodels::writeModels(testsupport::makeTempDir("models"), kDetection, faces).string());
    }

    // A picture of the segmenter's background (blue) with `clothes` of its height in red at the bottom.
    static cv::Mat picture(double clothes) {
        // OpenCV keeps colours as blue, green, red, so the first scalar is pure blue and the one
        // below pure red.
        cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(255, 0, 0));
        // The cast cuts fractions off: 0.2 gives 96 rows, 0.03 gives 14.4 and so 14.
        const int rows = int(kHeight * clothes);
        if (rows > 0) image(cv::Rect(0, kHeight - rows, kWidth, rows)).setTo(cv::Scalar(0, 0, 255));
        return image;
    }

    PhotoPtr addPhoto(const std::string& name, const cv::Mat& image) {
        return library().add(writePhoto(name, image, 10));
    }

    AnalysisBanner* showBanner(const PhotoPtr& photo, AnalyzePhoto analyze = {}) {
        return show(new AnalysisBanner(*controller, photo, std::move(analyze)));
    }
    AnalysisBanner* show(AnalysisBanner* banner) {
        // Room for the face picker under the line.
        showOnScreen({320, 240}, Brightness::light, banner);
        return banner;
    }

    // Counts the analyses started through the controller's own.
    AnalyzePhoto counted() {
        // Counts calls, not results, so an analysis that fails counts too. All functions made here
        // share the one counter, which lets two banners be counted together.
        return [this](PhotoPtr photo) {
            ++analyses;
            return controller->analyze(std::move(photo));
        };
    }

    // Compares with the English running text, so it holds only while English is set. A failure
    // counts as finished too.
    static bool finished(const AnalysisBanner& banner) { return banner.text() != "Analyzing photo…"; }

    int analyses = 0;
};

// `faces` are boxes in pixels of kDetection, `clothes` the share of the picture's height painted
// red.
struct FoundCase {
    const char* what;
    std::vector<testmodels::DetectedFace> faces;
    double clothes;
    QString text;
};

// A face decides the text first. Without one the red area does: 96 rows of 480 make a person
// without a face, 14 rows are too few to count as one.
TEST_F(AnalysisBannerTest, TheCardSaysWhatTheAnalysisFound) {
    const testmodels::DetectedFace left{25, 25, 25, 30}, right{100, 25, 25, 30};
    const FoundCase cases[] = {
        {"one face", {left}, 0.5, "1 face found"},
        {"two faces", {left, right}, 0.5, "2 faces found"},
        {"a person from behind", {}, 0.2, "No face found: face tools have no effect"},
        {"a landscape", {}, 0.0, "No person found in this photo"},
        {"a sliver of red", {}, 0.03, "No person found in this photo"},
    };
    for (const FoundCase& c : cases) {
        // The detector's answer is fixed when its network is written, so each case needs an engine
        // of its own.
        startEngine(c.faces);
        const PhotoPtr photo = addPhoto(std::string(c.what) + ".jpg", picture(c.clothes));
        auto* banner = new AnalysisBanner(*controller, photo, {});
        // Before the loop runs: a quick worker may answer while the screen shows.
        EXPECT_EQ(banner->text(), "Analyzing photo…") << c.what;
        show(banner);
        ASSERT_TRUE(eventually([&] { return finished(*banner); })) << c.what;
        EXPECT_EQ(banner->text(), c.text) << c.what;
    }
}

TEST_F(AnalysisBannerTest, WithoutModelsOrWorkersTheCardSaysWhyAndKeepsSaying) {
    const PhotoPtr photo = addPhoto("a.jpg", picture(0.5));
    AnalysisBanner* banner = showBanner(photo, counted());
    ASSERT_TRUE(eventually([&] { return finished(*banner); }));
    EXPECT_EQ(banner->text(), "AI unavailable: AI models are not available");
    // Same photo, same pixels: the second banner takes over the stored failure and never calls its
    // own function, so the counter stays at 1.
    showBanner(photo, counted());
    EXPECT_EQ(analyses, 1) << "the failure stays for this version of the pixels";

    delete EngineWorkerPool::current();
    // A second photo is needed, because the first still holds its earlier failure and would show
    // that text. The result is read without waiting: with no pool the failure is there once the
    // banner shows.
    const PhotoPtr other = addPhoto("b.jpg", picture(0.5));
    EXPECT_EQ(showBanner(other)->text(), "AI unavailable: Engine not started");
}

TEST_F(AnalysisBannerTest, AnAnalysisThatCannotStartIsShownAsAFailure) {
    const PhotoPtr photo = addPhoto("a.jpg", picture(0.5));
    // Without co_await or co_return this lambda is a plain function, so the exception leaves the
    // call itself and no task ever exists. The banner has to catch it there, not only when
    // awaiting.
    AnalysisBanner* banner = showBanner(photo, [](PhotoPtr) -> QCoro::Task<AnalysisSummary> {
        throw std::runtime_error("no analysis here");
    });
    ASSERT_TRUE(eventually([&] { return finished(*banner); }));
    EXPECT_EQ(banner->text(), "AI unavailable: no analysis here");
}

TEST_F(AnalysisBannerTest, TwoBannersForOneVersionShareOneAnalysis) {
    startEngine({{25, 25, 25, 30}});
    const PhotoPtr photo = addPhoto("a.jpg", picture(0.5));
    // Both banners exist before the event loop runs, so the second one meets an analysis still
    // under way, and the banner made after the wait meets a finished one.
    auto* portrait = new AnalysisBanner(*controller, photo, counted());
    auto* tools = new AnalysisBanner(*controller, photo, counted());
    showOnScreen({320, 200}, Brightness::light, portrait, tools);
    ASSERT_TRUE(eventually([&] { return finished(*portrait) && finished(*tools); }));
    EXPECT_EQ(tools->text(), "1 face found");
    EXPECT_EQ(showBanner(photo, counted())->text(), "1 face found") << "the finished one at once";
    EXPECT_EQ(analyses, 1);
}

TEST_F(AnalysisBannerTest, NewPixelsAreAnalysedAnewWhileTheCardShows) {
    startEngine({});
    const PhotoPtr photo = addPhoto("a.jpg", picture(0.0));
    AnalysisBanner* banner = showBanner(photo, counted());
    ASSERT_TRUE(eventually([&] { return finished(*banner); }));
    EXPECT_EQ(banner->text(), "No person found in this photo");

    // As the eraser leaves it: the file's pixels changed, then the library told.
    writePhoto("a.jpg", picture(0.3), 5);
    // The text goes back to running inside this call; the next line checks it before any event is
    // handled.
    library().sourceChanged(*photo);
    EXPECT_EQ(banner->text(), "Analyzing photo…");
    ASSERT_TRUE(eventually([&] { return finished(*banner); }));
    EXPECT_EQ(banner->text(), "No face found: face tools have no effect");
    // The count stands at 2, one for each version of the pixels; a changed exposure must not add a
    // third.
    library().setAdjustments(*photo, Adjustments({.exposure = 0.2}), "Adjust");
    EXPECT_EQ(analyses, 2) << "an edit leaves the pixels as they were";
}

// Completes when the test says so.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// An error wins over a summary; with neither, the analysis waits at the gate and the card stays in
// its running state.
struct BannerPicture {
    const char* name;
    std::optional<AnalysisSummary> summary;  // none: still running
    std::optional<const char*> error = std::nullopt;
};

TEST_F(AnalysisBannerTest, EachStateInBothLanguages) {
    testsupport::pinScreenshotFonts();
    const BannerPicture pictures[] = {
        {"running", std::nullopt},
        {"failed", std::nullopt, "AI models are not available"},
        {"one_face", AnalysisSummary{.faces = 1, .boxes = {{0.4, 0.3, 0.2, 0.3}}}},
        {"two_faces", AnalysisSummary{.faces = 2, .boxes = {{0.1, 0.3, 0.2, 0.3}, {0.6, 0.3, 0.2, 0.3}}}},
        {"no_face", AnalysisSummary{.faces = 0, .boxes = {}, .aspect = 1.0, .people = 0.3}},
        {"no_person", AnalysisSummary{}},
    };
    Gate gate;
    int index = 0;
    for (const bool vietnamese : {false, true}) {
        l10n::setVietnamese(vietnamese);
        for (const BannerPicture& picture : pictures) {
            // The index runs on over both languages, state0 to state11, so no picture meets the
            // stored result of an earlier one.
            const PhotoPtr photo = addPhoto("state" + std::to_string(index++) + ".jpg", this->picture(0));
            // The co_await and co_return make this a coroutine, so here the exception travels
            // inside the task and reaches the banner when it awaits.
            AnalysisBanner* banner = showBanner(photo, [&gate, picture](PhotoPtr) -> QCoro::Task<AnalysisSummary> {
                if (picture.error) throw std::runtime_error(*picture.error);
                if (!picture.summary) co_await qCoro(&gate, &Gate::opened);
                co_return picture.summary.value_or(AnalysisSummary{});
            });
            // A fixed width keeps the picture's size independent of the screen around it; the
            // events after it let the new layout settle.
            banner->setFixedWidth(300);
            QApplication::processEvents();
            // The crops arrive later than the text, so a visible picker is waited for. States
            // without one go straight to the picture.
            if (FacePicker* picker = banner->picker(); picker && picker->isVisible())
                ASSERT_TRUE(eventually([&] { return !picker->picture().isNull(); })) << "the faces' crops";
            const QString name = QStringLiteral("app/ui/panels/screenshots/banner_%1%2.png")
                                     .arg(picture.name, vietnamese ? "_vi" : "");
            EXPECT_TRUE(testsupport::matchesScreenshot(*banner, name)) << picture.name;
        }
        // Opened only after the last picture of the language, so the running card is still running
        // when it is captured, and its coroutine ends while the gate exists.
        emit gate.opened();
    }
    // The language outlives the test, so English is put back for those that follow.
    l10n::setVietnamese(false);
}

}  // namespace

#include "analysis_banner_test.moc"
