// An event guest's print from the moment the library lists the shot: a 24 MP shot (no look,
// no beauty) adopted by the event controller, ordered at once as a one-photo 4x6 and, with
// two earlier shots, in a three-window slot frame, composed, queued for Drive and printed
// to its end on the test's CUPS server ("PDF"). The floor of the same run: the same renders
// and composition by the engine directly, then the print service printing that sheet alone.
// The bound is 1.2 times the floor; the shares of adoption, composition, queueing and
// printing are printed. Without a CUPS server it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/channels/qt_task_poster.h"
#include "app/engine/booth_strip.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/slot_frame_print.h"
#include "app/kiosk/event/event_controller.h"
#include "app/services/app_controller.h"
#include "app/services/settings/settings_store.h"
#include "app/support/await_all.h"
#include "channels/plugin_registrar.h"
#include "host/print_channel.h"
#include "qt_task.h"
#include "bench_waits.h"
#include "sim_camera_rig.h"
#include "test_environment.h"
#include "tethra_plugin.h"

namespace {

namespace fs = std::filesystem;
using benchwaits::runUntil;
using benchwaits::seconds;
using benchwaits::Steady;

// A 6000 x 4000 picture with detail all over, as a camera's JPEG.
void writeShot(const fs::path& path, int seed) {
    // OpenCV takes rows before columns, so this is 6000 wide and 4000 high.
    cv::Mat picture(4000, 6000, CV_8UC3);
    // The upper limit of randu is exclusive, so seed 1 gives values 1 to 192. The shift is at most
    // 63, which gives 63 to 254 and stays inside eight bits.
    cv::randu(picture, cv::Scalar::all(seed % 64), cv::Scalar::all(192 + seed % 64));
    cv::imwrite(path.string(), picture, {cv::IMWRITE_JPEG_QUALITY, 92});
}

// A 1200 x 1800 frame with three windows one under the other.
SlotFrame threeWindowFrame(const fs::path& folder) {
    QImage frame(1200, 1800, QImage::Format_ARGB32);
    frame.fill(QColor(20, 20, 80));
    std::vector<QRectF> windowRects;
    QPainter painter(&frame);
    // Clear mode sets the covered pixels to zero alpha whatever the brush. In the default mode,
    // painting with a transparent colour would leave the blue in place and the frame would have no
    // windows.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int i = 0; i < 3; ++i) {
        // The windows start at y = 100, 620 and 1140 and are 480 high. That leaves 40 pixels
        // between them, and the last one ends at 1620 of 1800.
        windowRects.emplace_back(100, 100 + i * 520, 1000, 480);
        painter.fillRect(windowRects.back(), Qt::transparent);
    }
    painter.end();
    const fs::path file = folder / "three.png";
    frame.save(QString::fromStdString(file.string()));
    return SlotFrame({.id = "three", .name = "Three", .category = "Other", .width = 1200, .height = 1800,
                      .slotRects = windowRects, .tilts = {}, .source = SlotFrameSource::local, .imageUrl = std::nullopt,
                      .path = QString::fromStdString(file.string())});
}

// One booth for one benchmark run. The members are built in the order they are declared, before
// the constructor body uses them, and are destroyed in reverse after the destructor body, so an
// object handed to a later member outlives it. Reordering the fields changes both sequences.
struct Rig {
    Rig() {
        // Both settings are stored before init runs, so the controller starts with this run's
        // folder and printer already in place.
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        SettingsStore::instance().setString("print.printerUrl", "PDF");
        testsupport::waitForTask(controller->init());
        // The frames' pictures of the program: no asset folder lies beside the benchmarks.
        events = new EventController(
            *controller, EventController::Options{.ticker = false,
                                                  .frames = {ORVELA_PROGRAM_DIR, testsupport::makeTempDir("builtin")}});
        const StudioEvent event{.id = "bench", .name = "Bench", .folderId = "folder"};
        const EventSetup setup(EventSetup::Fields{
            .beauty = {{"skinSmooth", 0}, {"skinWhiten", 0}, {"eyeBrighten", 0}, {"teethWhiten", 0}}});
        // The start is waited for because measure() dereferences the session folder as soon as the
        // rig exists.
        testsupport::waitForTask(events->start(event, setup, 0));
    }
    ~Rig() {
        // The event controller holds a reference to the app controller, so it is disposed of here,
        // before the members go.
        events->dispose();
        // Several passes, so that events posted by other events also run while the hub and the
        // controller still exist.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

    const fs::path folder = testsupport::makeTempDir("event");
    // The real plug-in on a bus with no camera: the shots come from the library's notice.
    tethra::testing::SimCameraRig rig{tethra::SteadyClock()};
    // Declared ahead of the registrar, the print channel and the controller, which are each built
    // on one of its ends.
    channels::MessageHub hub{qtTaskPoster()};
    channels::PluginRegistrar registrar{hub.nativeEnd(), qtTaskPoster()};
    tethra::TethraPlugin& plugin = tethra::TethraPlugin::RegisterWithRegistrar(registrar, rig.make());
    QWidget window;
    host::PrintChannel printChannel{hub.nativeEnd(), window};
    std::unique_ptr<AppController> controller = std::make_unique<AppController>(hub.appEnd());
    EventController* events = nullptr;
};

// Seconds summed over the iterations; report() turns them into means and shares.
struct Shares {
    double adoption = 0, compose = 0, queue = 0, print = 0, floor = 0;
};

// Counts the finished sheets of a session, so that measure() can notice a new one by the number
// going up.
std::size_t sheetCount(const fs::path& folder) {
    const fs::path prints = AppController::sheetFolderIn(folder);
    // With an error code, opening a folder that does not exist yet gives an empty range instead of
    // throwing, and the count is 0.
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(prints, error))
        count += entry.path().filename().string().front() != '.';
    return count;
}

// The floor: the photos rendered side by side and composed by the engine, the sheet written,
// then printed.
double floorSeconds(Rig& rig, const std::vector<PhotoPtr>& photos,
                    const std::function<QCoro::Task<std::vector<std::uint8_t>>(std::vector<fs::path>)>& compose) {
    // The folder is made before the clock starts and removed after it is read, so neither counts
    // towards the floor.
    const fs::path work = testsupport::makeTempDir("floor");
    const auto start = Steady::now();
    std::vector<fs::path> renders;
    std::vector<QCoro::Task<>> rendering;
    for (const PhotoPtr& photo : photos) {
        // The name uses the size before the push, so three photos become 0.jpg, 1.jpg and 2.jpg,
        // in the order the composer gets them.
        renders.push_back(work / (std::to_string(renders.size()) + ".jpg"));
        rendering.push_back(EditorEngine::exportFileInBackground(photo->path().string(), photo->adjustments(),
                                                                 renders.back().string(), 4800));
    }
    // The tasks were all created before this one wait, so the renders can overlap. The composer
    // reads their files and must not begin until the last is written.
    testsupport::waitForTask(awaitAll(std::move(rendering)));
    const std::vector<std::uint8_t> sheet = testsupport::waitForTask(compose(renders));
    const fs::path written = work / "sheet.jpg";
    QFile file(QString::fromStdString(written.string()));
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(sheet.data()), qint64(sheet.size()));
    // Closing flushes the buffered bytes, so the print service finds the whole sheet on disk.
    file.close();
    testsupport::waitForTask(rig.controller->print().printImage(QString::fromStdString(written.string())));
    const double elapsed = seconds(Steady::now() - start);
    fs::remove_all(work);
    return elapsed;
}

void report(benchmark::State& state, const Shares& total) {
    const auto iterations = double(state.iterations());
    // The four stages follow each other without gaps, so their sum is the time from the notice to
    // the print's end.
    const double whole = total.adoption + total.compose + total.queue + total.print;
    state.counters["floor_ms"] = total.floor / iterations * 1000;
    state.counters["bound_ms"] = 1.2 * total.floor / iterations * 1000;
    // For example, one iteration with stages of 0.2, 1.0, 0.1 and 1.1 s against a floor of 2.0 s
    // gives 2.4 / 2.0 = 1.2, just at the bound. The zero checks cover a run that stopped before
    // anything was summed.
    state.counters["ratio"] = total.floor > 0 ? whole / total.floor : 0;
    state.counters["adoption_share"] = whole > 0 ? total.adoption / whole : 0;
    state.counters["compose_share"] = whole > 0 ? total.compose / whole : 0;
    state.counters["queue_share"] = whole > 0 ? total.queue / whole : 0;
    state.counters["print_share"] = whole > 0 ? total.print / whole : 0;
}

// One shot from the library's notice to its print's end, in the frame chosen before.
void measure(benchmark::State& state, bool slotFrame) {
    // The library may call this function several times while it settles the iteration count, and
    // each call gets a new rig and session.
    Rig rig;
    EventController& events = *rig.events;
    const fs::path session = *events.sessionFolder();
    int shot = 0;
    const auto addShot = [&] {
        // The counter rises before use, so the first shot is DSCF1001.JPG with seed 1. No name
        // comes twice in a session, which lets the path identify the shot below.
        const fs::path path = session / ("DSCF" + std::to_string(1000 + ++shot) + ".JPG");
        writeShot(path, shot);
        return path;
    };
    const SlotFrame frame = threeWindowFrame(rig.folder);
    if (slotFrame) {
        testsupport::waitForTask(events.chooseFrame({.slot = frame}));
        rig.controller->library().add(addShot(), {.select = false});
        rig.controller->library().add(addShot(), {.select = false});
    }
    Shares total;
    for (auto _ : state) {
        // Encoding the JPEG takes long, so it is done before the clock starts.
        const fs::path path = addShot();
        // Taken before the order, as the composition wait compares against it.
        const std::size_t sheets = sheetCount(session);
        const auto start = Steady::now();
        rig.controller->library().add(path, {.select = false});
        runUntil([&] { return !events.shots().empty() && events.shots().back()->path() == path; });
        const auto adopted = Steady::now();
        const std::vector<PhotoPtr> shots = events.shots();
        events.openPrint();
        // Picks the earlier shots, newest first, and leaves the latest alone. With three needed
        // and three shots it toggles indices 1 and 0; with one needed it does nothing. There must
        // be at least needed() shots, or the unsigned index wraps round.
        for (std::size_t i = 1; i < std::size_t(events.needed()); ++i) events.togglePick(shots[shots.size() - 1 - i]);
        events.printNow();
        // The second condition ends the wait when the job fails before it leaves a sheet.
        runUntil([&] { return sheetCount(session) > sheets || events.printing() == 0; });
        const auto composed = Steady::now();
        runUntil([&] { return events.jobs().back().state != EventPrintState::composing; });
        const auto queued = Steady::now();
        runUntil([&] { return events.printing() == 0; });
        const auto printed = Steady::now();
        if (events.jobs().back().state != EventPrintState::done) {
            state.SkipWithError(events.jobs().back().error.value_or("failed").toStdString().c_str());
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        // Only this span is reported as the iteration's time; writing the shot and running the
        // floor stay outside it.
        state.SetIterationTime(seconds(printed - start));
        total.adoption += seconds(adopted - start);
        total.compose += seconds(composed - adopted);
        total.queue += seconds(queued - composed);
        total.print += seconds(printed - queued);

        // The floor takes the photos of the finished job, so both sides render the same pictures.
        const std::vector<PhotoPtr> photos = events.jobs().back().photos;
        total.floor += slotFrame ? floorSeconds(rig, photos,
                                                [&](std::vector<fs::path> renders) {
                                                    return slot_frame_print::composeSlotFrame(
                                                        frame.path()->toStdString(), frame.width(), frame.height(),
                                                        std::move(renders), frame.slotRects(), std::nullopt);
                                                })
                                 : floorSeconds(rig, photos, [&](std::vector<fs::path> renders) {
                                       // The style comes from the running event's setup, so the
                                       // floor composes with the frame the event has.
                                       const BoothFrameStyle style = events.setup().frame();
                                       return booth_strip::composeStrip(QColor::fromRgba(style.colour), std::nullopt,
                                                                        stripFramePath(style, StripLayout::single4x6,
                                                                       {ORVELA_PROGRAM_DIR, rig.folder}),
                                                                        std::move(renders), StripLayout::single4x6);
                                   });
    }
    report(state, total);
}

void BM_EventPrintOnePhoto(benchmark::State& state) { measure(state, false); }
void BM_EventPrintSlotFrame(benchmark::State& state) { measure(state, true); }
// Manual time makes the library use the value from SetIterationTime instead of its own clock,
// which would include the floor.
BENCHMARK(BM_EventPrintOnePhoto)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventPrintSlotFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Settings, sessions and sheets in folders of this run, never the user's own.
    testsupport::isolateEnvironment();
    // A platform chosen by the caller is kept. Qt reads this variable when the application object
    // is built, so it has to be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        std::puts("event_print_bench: skipped, no CUPS server (start one with scripts/print-server)");
        // A missing server counts as a skip, so the exit code stays 0.
        return 0;
    }
    // Must exist before a Rig does, because the rig holds a QWidget.
    QApplication app(argc, argv);
    EngineWorkerPool::start(std::nullopt);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
