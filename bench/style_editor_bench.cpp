// The guest's style editor (1280 x 700) on a 24-megapixel JPEG with a look chosen: one move
// of the Strength slider until the big photo has painted its live render, against the floor
// in the same run: one lone 900-px background render of the same recipe, then the decode of
// its bytes. The fastest repetition's ratio is printed at the end; its bound is met in a full
// run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/editor_engine.h"
#include "app/kiosk/booth_style.h"
#include "app/kiosk/screens/style_screen.h"
#include "app/services/app_controller.h"
#include "app/ui/thumbnail_cache.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "channels/binary_messenger.h"
#include "qt_task.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = emptyTempFolder("orvela_style_editor_bench");
    return path;
}

void waitUntil(const std::function<bool()>& done, const char* what) {
    if (!QTest::qWaitFor(done, 120000)) {
        std::fprintf(stderr, "%s never happened\n", what);
        std::exit(1);
    }
}

// A booth reduced to what its style asks: shooting, its one photo to style.
class Booth final : public BoothStyleHost {
public:
    explicit Booth(AppController& app, PhotoPtr photo) : app_(app), photo_(std::move(photo)) {}

    AppController& app() override { return app_; }
    std::vector<PhotoPtr> shots() const override { return {}; }
    bool shootingCurrent() const override { return true; }
    PhotoPtr fallbackPhoto() const override { return photo_; }
    void guestActive() override {}
    bool disposed() const override { return false; }
    FailureLine editedCopyFailure() const override {
        return [](const QString&, const QString& error) { return error; };
    }
    void notify() override {
        if (editor) editor->refresh();
    }

    StyleEditor* editor = nullptr;
    BoothStyle style{*this};

private:
    AppController& app_;
    PhotoPtr photo_;
};

// Counts the big photo's paints.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    PhotoPtr photo;
    std::unique_ptr<Booth> booth;
    ThumbnailCache tiles{ThumbnailCache::Options{}};
    ThumbnailCache big{ThumbnailCache::Options{.size = 1600, .concurrency = 1, .capacity = 24}};
    std::unique_ptr<StyleEditor> editor;
    PaintCount painted;

    Studio() {
        cv::imwrite((folder() / "IMG_24MP.JPG").string(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
        testsupport::waitForTask(controller.library().openFolder(folder()));
        photo = controller.library().photos().front();
        controller.kiosk().update({.lookIds = QStringList{"", "film-warm", "bw-classic"}});
        booth = std::make_unique<Booth>(controller, photo);
        booth->style.openStyle();
        booth->style.chooseLook(QStringLiteral("film-warm"));
        editor = std::make_unique<StyleEditor>(booth->style, tiles, big, std::vector<QWidget*>{}, StyleEditor::Options{});
        booth->editor = editor.get();
        editor->resize(1280, 700);
        editor->show();
        waitUntil([&] { return !bigPhoto()->image().isNull(); }, "the first big photo");
        bigPhoto()->installEventFilter(&painted);
    }

    StyleBigPhoto* bigPhoto() const { return editor->preview()->bigPhoto(); }
};

Studio* studio = nullptr;

void StrengthMove(benchmark::State& state) {
    QSlider* strength = studio->editor->findChild<QSlider*>(QStringLiteral("kiosk-look-strength"));
    strength->setSliderDown(true);
    bool up = false;
    for (auto _ : state) {
        up = !up;
        const qint64 shown = studio->bigPhoto()->image().cacheKey();
        const int paints = studio->painted.paints;
        strength->setSliderPosition(up ? 12 : 11);
        waitUntil(
            [&] {
                return studio->bigPhoto()->image().cacheKey() != shown && studio->painted.paints > paints &&
                       !studio->bigPhoto()->rendering();
            },
            "the live render");
    }
    strength->setSliderDown(false);
}

void Floor(benchmark::State& state) {
    const std::string path = studio->photo->path().string();
    const Adjustments recipe = studio->booth->style.styled(*studio->photo);
    for (auto _ : state) {
        const std::vector<std::uint8_t> jpeg = testsupport::waitForTask(
            EditorEngine::renderPreviewInBackground(path, recipe, StyleBigPhoto::kLiveSize));
        const QImage decoded = QImage::fromData(jpeg.data(), int(jpeg.size()));
        benchmark::DoNotOptimize(decoded.constBits());
    }
}

}  // namespace

BENCHMARK(StrengthMove)->Apply(benchratios::timed);
BENCHMARK(Floor)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Studio made;
    studio = &made;
    const int result = benchratios::runAndReport(argc, argv, [&](const benchratios::Recorder& recorder) {
        benchratios::printRatio(recorder, "a Strength move to the repainted big photo / a lone 900-px render",
                                "StrengthMove/real_time", "Floor/real_time", "at most 1.3x");
    });
    studio = nullptr;
    return result;
}
