#include "app/services/output/export_service.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

#include "app/engine/engine_worker_pool.h"
#include "app/engine/worker_state.h"
#include "app/l10n/tr.h"
#include "app/services/library/library.h"
#include "app/support/regular_file.h"
#include "output_files.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/engine/metadata_fixture.h"
#include "tests/app/support/log_capture.h"

namespace fs = std::filesystem;
using outputtest::identify;

namespace {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// What the workers saw of each export job: the trace as it stood and the size asked for.
struct JobLog {
    std::mutex mutex;
    std::vector<std::string> traces;
    std::vector<int> sides;
    std::atomic<int> outOfMemory{0};  // so many export jobs fail for lack of memory first
    // While held, export jobs wait in the worker.
    bool held = false;
    std::condition_variable released;

    void hold() {
        const std::lock_guard lock(mutex);
        held = true;
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
};

// The real pool and engine, each worker noting its export jobs and failing as told.
void startPool(const std::shared_ptr<JobLog>& jobs) {
    EngineWorkerPool::startWith([jobs] {
        auto state = std::make_shared<WorkerState>(std::nullopt);
        return [jobs, state](const EngineJob& job) -> JobPayload {
            if (const auto* exportJob = std::get_if<ExportJob>(&job)) {
                {
                    std::unique_lock lock(jobs->mutex);
                    jobs->released.wait(lock, [&] { return !jobs->held; });
                    jobs->traces.push_back(exportJob->tracePath ? testsupport::readBytes(*exportJob->tracePath) : "");
                    jobs->sides.push_back(exportJob->maxSide);
                }
                if (jobs->outOfMemory > 0) {
                    --jobs->outOfMemory;
                    throw std::bad_alloc();
                }
            }
            return state->handle(job);
        };
    });
}

// The table's cases reach into the fixture, so its members are public.
class ExportServiceTest : public testing::Test {
public:
    void SetUp() override {
        l10n::setVietnamese(false);
        startPool(jobs);
        fs::create_directories(photos);
        load();
        testsupport::waitForTask(library.openFolder(photos));
    }

    void load() {
        // The run before ends first, its last changes on disk.
        store.reset();
        store = std::make_unique<SettingsStore>(root / "settings.json");
        testsupport::waitForTask(service.load(*store));
    }

    PhotoPtr addPhoto(const std::string& name, int width = 600, int height = 400) {
        outputtest::writeJpeg(photos / name, outputtest::quadrants(width, height));
        return library.add(photos / name, {.select = false});
    }

    void exportAll(std::vector<PhotoPtr> batch) { testsupport::waitForTask(service.exportPhotos(std::move(batch), library)); }

    fs::path exported(const std::string& name) const { return photos / "Export" / name; }

    const fs::path root = testsupport::makeTempDir("export");
    const fs::path photos = root / "photos";
    const fs::path support = root / "support";
    std::shared_ptr<JobLog> jobs = std::make_shared<JobLog>();
    std::unique_ptr<SettingsStore> store;
    Library library;
    ExportService service{support};
};

TEST_F(ExportServiceTest, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void(ExportServiceTest&)> run;
    };
    const std::vector<Case> cases = {
        {"sequence names take the next number, four digits or more, and save the next",
         [](ExportServiceTest& t) {
             t.service.update({.naming = NamingMode::sequence, .prefix = QStringLiteral("Session")});
             t.store->setInt(QStringLiteral("export.sequence"), 7);
             t.load();
             t.exportAll({t.addPhoto("a.jpg")});
             EXPECT_TRUE(fs::exists(t.exported("Session_0007.jpg")));
             EXPECT_EQ(t.store->getInt(QStringLiteral("export.sequence")), 8);
             t.store->setInt(QStringLiteral("export.sequence"), 12345);
             t.load();
             t.exportAll({t.addPhoto("b.jpg")});
             EXPECT_TRUE(fs::exists(t.exported("Session_12345.jpg")));
         }},
        {"the same photo twice never overwrites",
         [](ExportServiceTest& t) {
             t.service.update({.naming = NamingMode::original});
             const PhotoPtr photo = t.addPhoto("IMG_0001.JPG");
             t.exportAll({photo});
             t.exportAll({photo});
             EXPECT_TRUE(fs::exists(t.exported("IMG_0001.jpg")));
             EXPECT_TRUE(fs::exists(t.exported("IMG_0001-1.jpg")));
             EXPECT_EQ(photo->exportedPath(), QString::fromStdString(t.exported("IMG_0001-1.jpg").string()));
         }},
        {"without an export folder or a working folder, Export under the current folder",
         [](ExportServiceTest& t) {
             const fs::path here = fs::current_path();
             fs::current_path(t.root);
             Library none;
             t.service.useDefaultFolder();
             EXPECT_EQ(t.service.folderFor(none), fs::path(".") / "Export");
             outputtest::writeJpeg(t.root / "loose.jpg", outputtest::quadrants(60, 40));
             testsupport::waitForTask(t.service.exportPhotos({none.add(t.root / "loose.jpg")}, none));
             EXPECT_TRUE(fs::exists(t.root / "Export" / "loose.jpg"));
             fs::current_path(here);
         }},
        {"the trace says full size, and a blank watermark is none",
         [](ExportServiceTest& t) {
             t.service.update({.maxSide = 0});
             t.service.updateWatermark({.enabled = true, .text = QStringLiteral("   ")});
             const PhotoPtr photo = t.addPhoto("trace.JPG");
             t.library.setAdjustments(*photo, Adjustments({.exposure = 0.5, .vignette = 0.2}), QStringLiteral("edit"));
             t.exportAll({photo});
             ASSERT_FALSE(t.jobs->traces.empty());
             EXPECT_EQ(t.jobs->traces.back().substr(0, t.jobs->traces.back().find('\n') + 1),
                       "export .JPG · size full · overlay Null · edits: exposure, vignette · free ?\n");
             EXPECT_FALSE(fs::exists(t.service.tracePath()));  // gone once the photo is written
         }},
        {"a failure other than memory is not retried and the next photo still goes",
         [](ExportServiceTest& t) {
             outputtest::writeTruncatedJpeg(t.photos / "broken.jpg");
             const PhotoPtr broken = t.library.add(t.photos / "broken.jpg", {.select = false});
             const std::size_t before = t.jobs->sides.size();
             t.exportAll({broken, t.addPhoto("fine.jpg")});
             EXPECT_EQ(t.jobs->sides.size() - before, 2u);
             ASSERT_TRUE(t.service.lastError());
             EXPECT_TRUE(t.service.lastError()->startsWith(QStringLiteral("broken.jpg: "))) << t.service.lastError()->toStdString();
             EXPECT_FALSE(fs::exists(t.exported("broken.jpg")));
             EXPECT_EQ(broken->exportedPath(), std::nullopt);
             EXPECT_TRUE(fs::exists(t.exported("fine.jpg")));
         }},
        {"a trace left by the last run is reported once and then gone",
         [](ExportServiceTest& t) {
             fs::create_directories(t.support);
             testsupport::writeBytes(t.service.tracePath(), "export .jpg · size full · overlay Null\ngeometry\n");
             {
                 testsupport::LogCapture log;
                 t.load();
                 EXPECT_TRUE(log.contains(QStringLiteral("[export] the last export did not finish:\nexport .jpg")));
             }
             EXPECT_FALSE(fs::exists(t.service.tracePath()));
             testsupport::LogCapture again;
             t.load();
             EXPECT_FALSE(again.contains(QStringLiteral("did not finish")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(photos / "Export");
        c.run(*this);
    }
}

TEST_F(ExportServiceTest, ExportsAreQuality100WithoutSubsamplingAndUpright) {
    const PhotoPtr plain = addPhoto("plain.jpg", 6000, 4000);
    outputtest::writeTurnedPhoto(photos / "turned.jpg");
    const PhotoPtr turned = library.add(photos / "turned.jpg", {.select = false});
    exportAll({plain, turned});

    for (const char* name : {"plain.jpg", "turned.jpg"}) {
        SCOPED_TRACE(name);
        const auto file = identify(exported(name));
        EXPECT_EQ(file.width, 6000);
        EXPECT_EQ(file.height, 4000);
        EXPECT_EQ(file.quality, 100);
        EXPECT_EQ(file.sampling, QStringLiteral("1x1,1x1,1x1"));
    }
    // Written upright, so the camera's turn carried with its metadata says so.
    EXPECT_EQ(identify(exported("plain.jpg")).orientation, QStringLiteral("Undefined"));
    EXPECT_EQ(identify(exported("turned.jpg")).orientation, QStringLiteral("TopLeft"));
    // Upright: red stays top left, white bottom right.
    EXPECT_EQ(outputtest::colourAt(exported("turned.jpg"), 0.1, 0.1)[2], 254);
    EXPECT_GE(outputtest::colourAt(exported("turned.jpg"), 0.9, 0.9)[0], 250);
}

TEST_F(ExportServiceTest, ExportsCarryTheShotsMetadata) {
    cv::Mat stored;
    cv::rotate(outputtest::quadrants(600, 400), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    metadatatest::writeCameraShot(photos / "IMG_0042.JPG", stored, 6);
    exportAll({library.add(photos / "IMG_0042.JPG", {.select = false})});
    metadatatest::expectCarried(exported("IMG_0042.jpg"), 600, 400);
}

TEST_F(ExportServiceTest, ProgressRunsFromNothingDoneToAllDoneAndBackToIdle) {
    std::vector<PhotoPtr> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(addPhoto("p" + std::to_string(i) + ".jpg"));
    std::vector<std::pair<int, int>> seen;
    QObject::connect(&service, &ExportService::changed, [&] { seen.emplace_back(service.done(), service.total()); });
    exportAll(batch);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {0, 0}}));
}

TEST_F(ExportServiceTest, BatchesRunInTheOrderTheyCameAndEachPhotoIsReported) {
    std::vector<QString> reported;
    service.setOnExported([&](const PhotoPtr& photo, const QString& out, bool replace, bool force) {
        EXPECT_FALSE(replace);
        EXPECT_FALSE(force);
        EXPECT_EQ(photo->exportedPath(), out);
        reported.push_back(QString::fromStdString(fs::path(out.toStdString()).filename().string()));
    });
    int libraryChanges = 0;
    QObject::connect(&library, &Library::changed, [&] { ++libraryChanges; });
    const auto first = testsupport::startTask(service.exportPhotos({addPhoto("1a.jpg"), addPhoto("1b.jpg")}, library));
    const auto second = testsupport::startTask(service.exportPhotos({addPhoto("2a.jpg")}, library));
    libraryChanges = 0;
    ASSERT_TRUE(second->waitUntilDone());
    EXPECT_TRUE(first->done);
    EXPECT_EQ(reported, (std::vector<QString>{"1a.jpg", "1b.jpg", "2a.jpg"}));
    EXPECT_EQ(libraryChanges, 3);
}

TEST_F(ExportServiceTest, AQueuedBatchGoesToTheFolderOfItsCallNotOfWhenItRuns) {
    const fs::path session = root / "session";
    fs::create_directories(session);
    fs::create_directories(root / "next");
    jobs->hold();
    const auto first = testsupport::startTask(service.exportPhotos({addPhoto("first.jpg")}, library));
    const auto late = testsupport::startTask(service.exportPhotos({addPhoto("late.jpg")}, library));
    const auto given = testsupport::startTask(service.exportPhotos({addPhoto("given.jpg")}, library, session / "Export"));
    // The next guest's folder opens while the batches wait their turn.
    testsupport::waitForTask(library.openFolder(root / "next"));
    jobs->release();
    ASSERT_TRUE(given->waitUntilDone());
    ASSERT_FALSE(first->error || late->error || given->error);
    EXPECT_TRUE(fs::exists(exported("first.jpg")));
    EXPECT_TRUE(fs::exists(exported("late.jpg")));
    EXPECT_TRUE(fs::exists(session / "Export" / "given.jpg"));
    EXPECT_FALSE(fs::exists(root / "next" / "Export"));
}

TEST_F(ExportServiceTest, OutOfMemoryRetriesOnceAt2048Pixels) {
    const PhotoPtr big = addPhoto("big.jpg", 6000, 4000);
    jobs->outOfMemory = 1;
    testsupport::LogCapture log;
    exportAll({big});
    EXPECT_EQ(jobs->sides, (std::vector<int>{0, 2048}));
    EXPECT_TRUE(log.contains(QStringLiteral("[export] big.jpg: out of memory, retrying at 2048 px")));
    // The photo's metadata is read once for both tries.
    EXPECT_EQ(log.lines().filter(QStringLiteral("[metadata] ")).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    const auto file = identify(exported("big.jpg"));
    EXPECT_EQ(file.width, 2048);
    EXPECT_EQ(file.height, 1365);
    EXPECT_EQ(service.lastError(), std::nullopt);

    // A retry that fails too fails the photo.
    jobs->outOfMemory = 2;
    exportAll({big});
    ASSERT_TRUE(service.lastError());
    EXPECT_EQ(*service.lastError(), QStringLiteral("big.jpg: Insufficient memory"));
}

TEST_F(ExportServiceTest, AFrameThatCannotBeReadFailsTheBatchAndTheProgressReturnsToIdle) {
    service.updateFrame(true, QString::fromStdString((root / "gone.png").string()));
    std::vector<std::pair<int, int>> seen;
    QObject::connect(&service, &ExportService::changed, [&] { seen.emplace_back(service.done(), service.total()); });
    const auto failed = testsupport::outcomeOf(service.exportPhotos({addPhoto("a.jpg"), addPhoto("b.jpg")}, library));
    const auto error = failed->thrown<std::runtime_error>();
    ASSERT_TRUE(error);
    EXPECT_TRUE(QString::fromUtf8(error->what()).startsWith(QStringLiteral("The frame image cannot be used: ")))
        << error->what();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}, {0, 0}}));
    EXPECT_FALSE(fs::exists(exported("a.jpg")));

    // The chain goes on.
    service.updateFrame(false);
    exportAll({addPhoto("c.jpg")});
    EXPECT_TRUE(fs::exists(exported("c.jpg")));
}

TEST_F(ExportServiceTest, AFolderThatCannotBeMadeFailsTheBatchBeforeItCounts) {
    testsupport::writeBytes(root / "file", "a file where a folder should be");
    service.update({.outputFolder = QString::fromStdString((root / "file" / "Export").string())});
    QSignalSpy changes(&service, &ExportService::changed);
    const auto failed = testsupport::outcomeOf(service.exportPhotos({addPhoto("a.jpg")}, library));
    EXPECT_TRUE(failed->thrown<fs::filesystem_error>());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(service.total(), 0);
    service.useDefaultFolder();
    exportAll({addPhoto("b.jpg")});
    EXPECT_TRUE(fs::exists(exported("b.jpg")));
}

TEST_F(ExportServiceTest, AWatermarkAndFrameAreDrawnOverTheExport) {
    cv::Mat frame(400, 600, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    frame(cv::Rect(0, 0, 600, 40)).setTo(cv::Scalar(255, 0, 255, 255));
    cv::imwrite((root / "frame.png").string(), frame);
    testsupport::waitForTask(service.importFrame(root / "frame.png"));
    service.updateWatermark({.enabled = true, .text = QStringLiteral("Studio"), .position = 8, .opacity = 1.0});
    const PhotoPtr photo = addPhoto("marked.jpg", 1200, 800);
    exportAll({photo});
    EXPECT_NE(jobs->traces.back().find("overlay FrameOverlay"), std::string::npos);
    const cv::Vec3b top = outputtest::colourAt(exported("marked.jpg"), 0.5, 0.02);
    EXPECT_GE(top[0], 240);  // magenta band of the frame
    EXPECT_LE(top[1], 15);
    EXPECT_GE(top[2], 240);
    // The mark's white text lies in the bottom right cell, over the white quadrant's edge:
    // somewhere there the pixels differ from the plain photo.
    const cv::Mat image = cv::imread(exported("marked.jpg").string());
    const cv::Mat corner = image(cv::Rect(900, 700, 300, 100));
    cv::Mat dark;
    cv::inRange(corner, cv::Scalar(0, 0, 0), cv::Scalar(200, 200, 200), dark);
    EXPECT_GT(cv::countNonZero(dark), 0);  // the mark's shadow
}

TEST_F(ExportServiceTest, SequencePrefixesAreFileNamesInsideTheFolder) {
    struct Row {
        QString prefix;
        const char* file;
    };
    const std::vector<Row> rows = {{QStringLiteral("../escape"), "_._escape_0001.jpg"},
                                   {QStringLiteral("a/b"), "a_b_0002.jpg"},
                                   {QStringLiteral("  "), "Session_0003.jpg"}};
    for (const Row& row : rows) {
        service.update({.naming = NamingMode::sequence, .prefix = row.prefix});
        exportAll({addPhoto("x.jpg")});
        EXPECT_TRUE(fs::exists(exported(row.file))) << row.file;
    }
    EXPECT_EQ(testsupport::namesIn(photos / "Export").size(), rows.size());
    EXPECT_FALSE(fs::exists(photos / "escape_0001.jpg"));
}

TEST_F(ExportServiceTest, FramesAreImportedAsCopiesAndOnlyOurCopiesAreDeleted) {
    const fs::path theirs = root / "frames" / "mine.png";  // an operator's folder named "frames"
    fs::create_directories(theirs.parent_path());
    cv::imwrite(theirs.string(), cv::Mat(40, 60, CV_8UC4, cv::Scalar(0, 0, 0, 0)));
    testsupport::writeBytes(root / "flat.png", "not a png at all, but long enough to pass the size");

    const auto refused = testsupport::outcomeOf(service.importFrame(root / "flat.png"));
    const auto format = refused->thrown<FormatError>();
    ASSERT_TRUE(format);
    EXPECT_STREQ(format->what(), "Choose a PNG with a transparent area for the photo");
    EXPECT_FALSE(service.frameOn());

    testsupport::waitForTask(service.importFrame(theirs));
    const fs::path copy = service.framePath()->toStdString();
    EXPECT_EQ(copy.parent_path(), support / "frames");
    EXPECT_TRUE(service.frameOn());
    EXPECT_EQ(service.frameBytes()->toStdString(), testsupport::readBytes(theirs));
    testsupport::waitForTask(service.importFrame(theirs));
    EXPECT_FALSE(fs::exists(copy));  // the previous copy went

    service.clearFrame();
    EXPECT_EQ(service.framePath(), std::nullopt);
    EXPECT_FALSE(service.frameOn());
    EXPECT_TRUE(testsupport::namesIn(support / "frames").isEmpty());

    service.updateFrame(true, QString::fromStdString(theirs.string()));
    service.clearFrame();
    EXPECT_TRUE(fs::exists(theirs));  // not ours: left alone
}

TEST_F(ExportServiceTest, SettingsLoadWithTheirDefaultsAndLegacyKeysGo) {
    EXPECT_EQ(service.maxSide(), 0);
    EXPECT_EQ(service.naming(), NamingMode::original);
    EXPECT_EQ(service.prefix(), QStringLiteral("Session"));
    EXPECT_EQ(service.watermarkText(), QStringLiteral("© Orvela"));
    EXPECT_EQ(service.watermarkPosition(), 8);
    EXPECT_DOUBLE_EQ(service.watermarkSize(), 0.22);
    EXPECT_DOUBLE_EQ(service.watermarkOpacity(), 0.7);

    store->setInt(QStringLiteral("export.quality"), 90);
    store->setBool(QStringLiteral("export.quality97"), true);
    store->setString(QStringLiteral("export.naming"), QStringLiteral("bogus"));
    store->setInt(QStringLiteral("export.maxSide"), 3000);
    store->setString(QStringLiteral("export.folder"), QStringLiteral("/somewhere"));
    QSignalSpy changes(&service, &ExportService::changed);
    load();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(store->contains(QStringLiteral("export.quality")));
    EXPECT_FALSE(store->contains(QStringLiteral("export.quality97")));
    EXPECT_EQ(service.naming(), NamingMode::original);
    EXPECT_EQ(service.maxSide(), 3000);
    EXPECT_EQ(service.folderFor(library), fs::path("/somewhere"));

    service.update({.maxSide = 1000});  // the folder stays
    EXPECT_EQ(service.outputFolder(), QStringLiteral("/somewhere"));
    service.useDefaultFolder();
    EXPECT_FALSE(store->contains(QStringLiteral("export.folder")));
    EXPECT_EQ(service.folderFor(library), photos / "Export");
}

}  // namespace
