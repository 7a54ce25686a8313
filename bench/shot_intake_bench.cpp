// A 12 MP JPEG from the simulated Fujifilm camera into the library: the span from its
// ObjectAdded event to its entry at the front of `Library.photos` (the plug-in's download,
// the event through the channels, the rename by sequence and the auto look), against the
// floor measured in the same run, the same object read from a simulated camera into a
// file of the same folder with the same flush policy. The bound is the floor + 50 ms. Also
// printed: the time from ObjectAdded to the new shot's first preview from the worker pool.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "bench_waits.h"
#include "ptp/ptp_codes.h"
#include "qt_task.h"
#include "shot_floor.h"
#include "test_environment.h"
#include "tethered_controller.h"

namespace {

namespace fs = std::filesystem;
using benchwaits::runUntil;
using benchwaits::seconds;
using benchwaits::Steady;

void BM_ShotFromObjectAddedToTheLibrary(benchmark::State& state) {
    const auto jpeg = std::make_shared<const tethra::simcam::Bytes>(shotfloor::twelveMegapixelJpeg());
    const fs::path folder = testsupport::makeTempDir("shots");

    TetheredController tethered(folder);
    AppController* controller = &tethered.controller();
    controller->tetherSettings().update(
        {.nextEffect = TetherNextEffect::look, .naming = TetherNaming::customSequence, .customName = "Party"});
    controller->presets().setAuto(true, 0.8, QStringLiteral("portrait-warm"));

    double shotSeconds = 0;
    double bareSeconds = 0;
    double previewSeconds = 0;
    int shot = 0;
    for (auto _ : state) {
        char name[24];
        std::snprintf(name, sizeof name, "DSCF%04d.JPG", ++shot);
        const std::uint32_t handle = tethered.addShot(name, jpeg);
        const std::size_t listed = controller->library().photos().size();

        const auto start = Steady::now();
        tethered.camera().injectEvent(ptp::kEventObjectAdded, {handle});
        runUntil([&] { return controller->library().photos().size() > listed; });
        const double elapsed = seconds(Steady::now() - start);
        state.SetIterationTime(elapsed);
        shotSeconds += elapsed;

        const PhotoPtr photo = controller->library().photos().front();
        testsupport::waitForTask(
            EditorEngine::renderPreviewInBackground(photo->path().string(), photo->adjustments(), 1280));
        previewSeconds += seconds(Steady::now() - start);

        tethered.awaitShotDone(handle, name);
        fs::remove(photo->path());
        bareSeconds += shotfloor::secondsOfBareRead(jpeg, (folder / "bare.jpg").string());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = bareSeconds / iterations * 1000;
    state.counters["overhead_ms"] = (shotSeconds - bareSeconds) / iterations * 1000;
    state.counters["bound_ms"] = bareSeconds / iterations * 1000 + 50;
    state.counters["first_preview_ms"] = previewSeconds / iterations * 1000;
}
BENCHMARK(BM_ShotFromObjectAddedToTheLibrary)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Settings, camera log and shots in folders of this run, never the user's own.
    testsupport::isolateEnvironment();
    // The appearance reads the system palette; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    EngineWorkerPool::start(std::nullopt);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
