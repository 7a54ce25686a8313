// A 12 MP JPEG from the simulated Fujifilm camera into the library: the span from its
// ObjectAdded event to its entry at the front of `Library.photos` (the plug-in's download,
// the event through the channels, the rename by sequence and the auto look), against the
// floor measured in the same run, the same object read from a simulated camera into a
// file of the same folder with the same flush policy. The bound is the floor + 50 ms. Also
// printed: the time from ObjectAdded to the new shot's first preview from the worker pool.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/channels/qt_task_poster.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/services/app_controller.h"
#include "app/services/settings/settings_store.h"
#include "channels/plugin_registrar.h"
#include "ptp/ptp_codes.h"
#include "qt_task.h"
#include "shot_floor.h"
#include "bench_waits.h"
#include "sim_camera_rig.h"
#include "test_environment.h"
#include "tethra_plugin.h"

namespace {

namespace fs = std::filesystem;
using benchwaits::runUntil;
using benchwaits::seconds;
using benchwaits::Steady;

void BM_ShotFromObjectAddedToTheLibrary(benchmark::State& state) {
    const auto jpeg = std::make_shared<const tethra::simcam::Bytes>(shotfloor::twelveMegapixelJpeg());
    const fs::path folder = testsupport::makeTempDir("shots");

    tethra::testing::SimCameraRig rig(tethra::SteadyClock());
    auto fuji = rig.makeCamera();
    rig.plug(fuji);
    channels::MessageHub hub(qtTaskPoster());
    channels::PluginRegistrar registrar(hub.nativeEnd(), qtTaskPoster());
    tethra::TethraPlugin::RegisterWithRegistrar(registrar, rig.make());

    auto controller = std::make_unique<AppController>(hub.appEnd());
    SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
    testsupport::waitForTask(controller->init());
    controller->tetherSettings().update(
        {.nextEffect = TetherNextEffect::look, .naming = TetherNaming::customSequence, .customName = "Party"});
    controller->presets().setAuto(true, 0.8, QStringLiteral("portrait-warm"));
    runUntil([&] {
        for (const QString& line : controller->camera().log())
            if (line.startsWith("Camera lists ")) return true;
        return false;
    });

    double shotSeconds = 0;
    double bareSeconds = 0;
    double previewSeconds = 0;
    int shot = 0;
    for (auto _ : state) {
        char name[24];
        std::snprintf(name, sizeof name, "DSCF%04d.JPG", ++shot);
        tethra::simcam::SimObject object;
        object.filename.assign(name, name + std::char_traits<char>::length(name));
        object.bytes = jpeg;
        const std::uint32_t handle = fuji->addObject(object);
        const std::size_t listed = controller->library().photos().size();

        const auto start = Steady::now();
        fuji->injectEvent(ptp::kEventObjectAdded, {handle});
        runUntil([&] { return controller->library().photos().size() > listed; });
        const double elapsed = seconds(Steady::now() - start);
        state.SetIterationTime(elapsed);
        shotSeconds += elapsed;

        const PhotoPtr photo = controller->library().photos().front();
        testsupport::waitForTask(
            EditorEngine::renderPreviewInBackground(photo->path().string(), photo->adjustments(), 1280));
        previewSeconds += seconds(Steady::now() - start);

        // The plug-in is done with the shot (its camera copy deleted, or kept when the rename
        // came before the plug-in's own check of the file); then the next shot.
        runUntil([&] {
            if (!fuji->hasObject(handle)) return true;
            for (const QString& line : controller->camera().log())
                if (line.contains(QLatin1String(name)) && line.endsWith("kept on the camera")) return true;
            return false;
        });
        fs::remove(photo->path());
        bareSeconds += shotfloor::secondsOfBareRead(jpeg, (folder / "bare.jpg").string());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = bareSeconds / iterations * 1000;
    state.counters["overhead_ms"] = (shotSeconds - bareSeconds) / iterations * 1000;
    state.counters["bound_ms"] = bareSeconds / iterations * 1000 + 50;
    state.counters["first_preview_ms"] = previewSeconds / iterations * 1000;
    controller.reset();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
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
