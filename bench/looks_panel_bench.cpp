// Opening the Looks panel (340 x 900) over a 24-megapixel JPEG with 30 own looks until every
// card on screen shows its preview, against the floor of the same 360-pixel renders of those
// cards through a thumbnail cache alone, waited for and decoded the same way. Both start with
// an empty cache. The fastest repetition's ratio is printed at the end; its bound is met in a
// full run, not asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFutureWatcher>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/engine_worker_pool.h"
#include "app/services/app_controller.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/panels/look_grid.h"
#include "app/ui/panels/look_previews.h"
#include "app/ui/panels/looks_panel.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/thumbnail_cache.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "channels/binary_messenger.h"
#include "qt_task.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLooks = 30;

// The static local is set on the first call, so the folder is prepared once per process and later
// calls just return its path.
const fs::path& folder() {
    static const fs::path path = emptyTempFolder("orvela_looks_panel_bench");
    return path;
}

// QTest::qWaitFor keeps the event loop turning while it polls, so results posted to this thread
// and paint events are handled during the wait. After 120 seconds the whole process ends with
// status 1, so no ratio is printed from an unfinished wait.
void waitUntil(const std::function<bool()>& done, const char* what) {
    if (!QTest::qWaitFor(done, 120000)) {
        std::fprintf(stderr, "%s never happened\n", what);
        std::exit(1);
    }
}

// The hub is declared before the controller because the controller is built on hub.appEnd();
// destruction in reverse order then takes the controller down first.
struct Studio {
    channels::MessageHub hub{qtTaskPoster()};
    AppController controller{hub.appEnd()};
    PhotoPtr photo;

    Studio() {
        // The JPEG has to be on disk before openFolder() reads the folder, and the wait has to end
        // before photos().front() is taken.
        cv::imwrite((folder() / "IMG_24MP.JPG").string(), cameraLikePicture(), {cv::IMWRITE_JPEG_QUALITY, 95});
        testsupport::waitForTask(controller.library().openFolder(folder()));
        photo = controller.library().photos().front();
        for (const Preset& look : controller.presets().userLooks()) controller.presets().remove(look.id());
        // Exposure and temperature move with the index, so no two looks share a recipe: look 0 has
        // 0 and 0, look 29 has 0.58 and -0.29.
        for (int i = 0; i < kLooks; ++i)
            controller.presets().create(QStringLiteral("Look %1").arg(i),
                                        Adjustments({.exposure = 0.02 * i, .contrast = 0.3, .temperature = -0.01 * i}));
    }
};

// Benchmark functions receive nothing but their state, so main hands them the studio through this
// pointer before the run and clears it afterwards.
Studio* studio = nullptr;
// The recipes of the cards the panel showed, for the floor.
std::vector<std::pair<std::string, Adjustments>> shownCards;

// visualRect() and the viewport's rect share the viewport's coordinates, so a row scrolled out of
// view fails the intersection and its missing preview does not hold up the wait. The first visible
// row with a null preview settles the answer as false.
bool everyShownCardPainted(LookGrid& grid) {
    const QRect shown = grid.viewport()->rect();
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        if (grid.visualRect(grid.model()->index(row, 0)).intersects(shown) && grid.preview(row).isNull()) return false;
    return true;
}

void OpenToPainted(benchmark::State& state) {
    for (auto _ : state) {
        // The unique_ptr owns the top widget, and the layout and panel are its children, so the
        // reset below deletes all three. The grid reference must not be used after that.
        auto screen = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(screen.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* panel = new LooksPanel(studio->controller, studio->photo, screen.get());
        column->addWidget(panel);
        StudioTheme::install(screen.get(), buildTheme(Brightness::light, false));
        screen->resize(340, 900);
        screen->show();
        LookGrid& grid = *panel->findChild<LookGrid*>();
        waitUntil([&] { return everyShownCardPainted(grid); }, "every card painted");
        // Noting the cards and tearing the screen down stay outside the measured time, which runs
        // from building the widgets to the last visible preview.
        state.PauseTiming();
        // Cleared per iteration, so the list holds the cards of the latest opening and does not
        // grow with the iteration count.
        shownCards.clear();
        const QRect shown = grid.viewport()->rect();
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (grid.visualRect(grid.model()->index(row, 0)).intersects(shown))
                shownCards.emplace_back(lookPreviewKey(*studio->photo, grid.look(row)),
                                        lookPreviewRecipe(*studio->photo, grid.look(row)));
        screen.reset();
        // Events left over from the closed screen are handled here, while the clock is stopped, so
        // they do not count towards the next opening.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cards"] = double(shownCards.size());
}

// Works from shownCards, so OpenToPainted has to run first; with an empty list there would be
// nothing to render.
void Floor(benchmark::State& state) {
    const std::string path = studio->photo->path().string();
    for (auto _ : state) {
        // A new cache per iteration keeps the renders of the previous one from answering these
        // requests.
        ThumbnailCache cache({});
        std::vector<QFuture<ThumbnailCache::Jpeg>> renders;
        // All requests are made before the first wait, so the renders may overlap instead of
        // running strictly one after another.
        for (const auto& [key, recipe] : shownCards) renders.push_back(cache.get(path, key, recipe));
        waitUntil([&] { return std::all_of(renders.begin(), renders.end(), [](auto& r) { return r.isFinished(); }); },
                  "every render");
        for (auto& render : renders) {
            const ThumbnailCache::Jpeg jpeg = render.result();
            const QImage decoded = QImage::fromData(jpeg.data(), int(jpeg.size()), "JPG");
            benchmark::DoNotOptimize(decoded.constBits());
        }
    }
}

}  // namespace

// The order of registration puts OpenToPainted before Floor, which needs its cards. The repetition
// count is part of the reported name, so changing 5 here means changing "repeats:5" in main too.
BENCHMARK(OpenToPainted)->Apply(benchratios::timed)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(Floor)->Apply(benchratios::timed)->Repetitions(5)->ReportAggregatesOnly(false);

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so the variable is set
    // before that; a value already given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EngineWorkerPool::start(std::nullopt);
    Studio window;
    studio = &window;
    const int result = benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        std::printf("cards on screen %zu\n", shownCards.size());
        benchratios::printRatio(recorder, "Looks panel open to every card painted / floor",
                                "OpenToPainted/repeats:5/real_time", "Floor/repeats:5/real_time", "at most 1.3x");
    });
    studio = nullptr;
    return result;
}
