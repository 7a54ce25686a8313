// The ID photo panel and its preview in the studio window, over the real worker pool and the
// synthetic AI networks; the controller's debounce runs on the test's clock.
#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/engine/ai/id_photo.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/engine/worker_state.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/id_photo_controller.h"
#include "app/ui/panels/id_photo_panel.h"
#include "app/ui/panels/id_photo_preview.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/studio/zoom_bar.h"
#include "screenshot.h"
#include "smart_tools_fixture.h"

namespace fs = std::filesystem;

namespace {

// Colours are written as ARGB, with the leading FF making them opaque. White is also the
// background a new controller starts with, which the tests on held jobs rely on.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFD0312D;

// Compares as strings, because two char pointers would compare by address. An unknown name throws,
// so a misspelt size fails the test at once instead of testing another one.
const IdPhotoSpec& specNamed(const char* name) {
    for (const IdPhotoSpec& spec : IdPhotoSpec::all())
        if (std::string(spec.name()) == name) return spec;
    throw std::invalid_argument(name);
}

// The workers over the synthetic networks, counting the ID photo jobs they take and holding
// those on one background while the test says so. The gate outlives the test.
struct Gate {
    // Guards held, which the test sets while workers wait on it. The job counter is atomic and is
    // read without this lock.
    std::mutex mutex;
    std::condition_variable released;
    // The background whose jobs have to wait; empty when nothing is held.
    std::optional<std::uint32_t> held;
    // Counts jobs when a worker takes them, before any waiting, so a held job is already included.
    std::atomic<int> idPhotos{0};
};

// The synthetic detector built to find no face is not reliable (it may answer faces at
// random), so the faceless photo's ID photo is made from an analysis that found none.
constexpr const char* kFaceless = "faceless.jpg";
// Renders from an analysis with no faces and with six maps of zeros. The caller relies on the
// exception this raises: it leaves the handler before the normal job runs and reaches the preview
// as its error. The result of the rendering itself is not used.
void renderFaceless(const IdPhotoJob& job) {
    const PhotoAnalysis none({}, std::vector<PhotoAnalysis::Map>(6, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.f)));
    IdPhoto::render(cv::imread(job.path), none, job.spec, job.background, job.copies, job.angle);
}

// Fixture for the ID photo tool over real workers. Changes go through the controller or the
// panel's widgets. Once the debounce has run out on the test's clock, a job goes to the pool,
// passes the gate, and its picture or error comes back to the preview. Tests steer that path with
// hold(), release() and passDebounce(), and use the gate's counter to tell how many renderings
// were really asked for.
class IdPhotoTest : public SmartToolsTest {
protected:
    // The same rectangle goes to the synthetic detector and to the painted photo, so the face that
    // is reported is where the picture has one.
    static inline const testmodels::DetectedFace kFace{60, 30, 40, 48};
    static inline const std::string kStudio = "Studio";

    // A test that fails between hold() and release() would leave a worker waiting for good. This
    // destructor runs before those of the base classes, so the worker is let go before they clean
    // up.
    ~IdPhotoTest() override { release(); }

    void startEngine(const std::vector<testmodels::DetectedFace>& faces) {
        // The pool in use is removed first, so the new one starts with models that report the
        // faces given here.
        delete EngineWorkerPool::current();
        const std::string models =
            testmodels::writeModels(testsupport::makeTempDir("models"), kDetection, faces).string();
        // The factory captures copies of the shared gate and of the model path, not the fixture,
        // so a worker that is still running never touches a test object that is gone. Each call
        // makes a WorkerState of its own.
        EngineWorkerPool::startWith([gate = gate_, models]() -> EngineWorkerPool::Handler {
            auto state = std::make_shared<WorkerState>(models);
            return [gate, state](const EngineJob& job) {
                if (const auto* id = std::get_if<IdPhotoJob>(&job)) {
                    // Counted before the wait below: a test can then see that a worker has taken
                    // the job although it is still held.
                    ++gate->idPhotos;
                    std::unique_lock lock(gate->mutex);
                    // An empty optional compares unequal to any colour, so with nothing held the
                    // job passes straight through. A job on another background also passes while
                    // one colour is held.
                    gate->released.wait(lock, [&] { return gate->held != id->background; });
                    // Unlocked before rendering, so that jobs on different workers can run side by
                    // side and the test can change the gate meanwhile.
                    lock.unlock();
                    if (std::filesystem::path(id->path).filename() == kFaceless) renderFaceless(*id);
                }
                return state->handle(job);
            };
        });
    }

    void hold(std::uint32_t background) {
        // No notification is needed here: a new hold can only make jobs wait, not let one go. Jobs
        // already past the gate are not affected.
        const std::lock_guard lock(gate_->mutex);
        gate_->held = background;
    }
    void release() {
        {
            // The inner scope frees the mutex before the notification, so the woken workers can
            // take it at once. Each then checks its condition again and finds nothing held.
            const std::lock_guard lock(gate_->mutex);
            gate_->held.reset();
        }
        gate_->released.notify_all();
    }
    int idPhotos() const { return gate_->idPhotos; }

    // A photo in the working folder, whose name the top bar shows.
    void writeInStudio(const std::string& name, const cv::Mat& image, int age) {
        // Creating a folder that already exists is not an error, so this can be called for each
        // photo in turn.
        fs::create_directories(folder / kStudio);
        writePhoto(kStudio + "/" + name, image, age);
    }

    // The window on one photo with a face (the face the detector reports), on the ID panel.
    PhotoPtr openPanel(QSize size = {1440, 900}, Brightness brightness = Brightness::light) {
        // The order matters: the workers must run with the right models before the window asks for
        // anything, and the photo must be on disk before its folder is opened. The click comes
        // last and starts the first preview's debounce, so no job has been counted yet when this
        // returns.
        startEngine({kFace});
        writeInStudio("DSCF0012.jpg", people({kFace}), 100);
        testsupport::waitForTask(controller->openFolder(folder / kStudio));
        showPage(size, brightness);
        const PhotoPtr photo = select(kStudio + "/DSCF0012.jpg");
        QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(StudioPanel::idPhoto), Qt::LeftButton);
        settle();
        return photo;
    }

    // The controller belongs to the page and outlives the panel. It cannot be asked for once the
    // page has been reset.
    IdPhotoController& id() const { return page->idPhoto(); }
    // Null while another panel is shown; a new panel is made when the tool is opened again, so
    // pointers to the old one or its children must not be kept.
    IdPhotoPanel* panel() const { return page->findChild<IdPhotoPanel*>(); }
    IdPhotoPreview* preview() const { return page->findChild<IdPhotoPreview*>(); }
    QPushButton* saveButton() const { return panel()->findChild<QPushButton*>("id-save"); }

    // Lets the debounce run out, then waits until every job sent meanwhile is done and
    // answered.
    void passDebounce(std::chrono::milliseconds by = IdPhotoController::kDebounce) {
        // Only the test's clock moves, so a debounce of 150 ms costs no real time. With zero this
        // just waits for the work already under way.
        time.advance(by);
        EngineWorkerPool* pool = EngineWorkerPool::current();
        const auto idle = [pool] {
            // Answers come back as events, and handling one may send another job, so the events
            // run before the counts are read.
            QApplication::processEvents();
            const auto pending = pool->pending();
            // The pool reports one count per entry; it is idle only when all of them are 0. A held
            // job keeps its count up, so this must not be called while the gate holds one.
            return std::all_of(pending.begin(), pending.end(), [](int count) { return count == 0; });
        };
        ASSERT_TRUE(eventually(idle));
        settle();
    }

    bool folderEmpty() const { return fs::is_empty(id().previewFolder()); }

    // The colour at the preview picture's top-left corner: the background.
    QColor cornerOfPreview() const { return preview()->picture().pixelColor(2, 2); }

    // Looks only at the page's direct children and takes the first bar; an empty result means that
    // no message is shown.
    std::optional<QString> snackBar() const {
        const auto bars = page->findChildren<QWidget*>("snack-bar", Qt::FindDirectChildrenOnly);
        if (bars.isEmpty()) return std::nullopt;
        return bars.front()->findChild<QLabel*>()->text();
    }

    // Shared with the workers' handlers, which may still use it when the fixture itself is gone.
    const std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// Close enough to tell the backgrounds apart through JPEG.
bool near(const QColor& a, std::uint32_t argb) {
    // JPEG shifts flat colours a little, so each channel may be off by up to 23. White and kRed
    // already differ by 47 in red and by far more in green and blue, so the two cannot be
    // confused.
    const QColor b = QColor::fromRgba(argb);
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

TEST_F(IdPhotoTest, UpdatesKeepTheSizeCopiesAndNamesTheirRulesSay) {
    struct Expected {
        const char* spec;
        int copies;
        int capacity;
        bool showAll;
        QString button;
        QString suggested;
    };
    // Each step is one call to update(). Fields within a step are applied together, while fields
    // in separate steps follow one another, and some rules below depend on that difference.
    struct Case {
        const char* what;
        std::vector<IdPhotoChange> steps;
        Expected expected;
    };
    // Copies start at 6. The US size holds 2 and cuts them to 2; moving on to a size that holds 12
    // leaves them at 2, as the earlier number is not remembered. A new category brings its first
    // size and folds the list, unless a size comes in the same step. In suggested names each run
    // of other characters becomes one underscore, so "3 × 4" turns into 3_4. The sheet's button
    // and suffix need both the print tab and more than one copy.
    const Case cases[] = {
        {"initial", {}, {"ICAO passport", 6, 6, false, "Save ID photo…", "DSCF0012_ICAO_passport.jpg"}},
        {"a smaller capacity clamps the copies",
         {{.spec = specNamed("US passport")}},
         {"US passport", 2, 2, false, "Save ID photo…", "DSCF0012_US_passport.jpg"}},
        {"a larger capacity keeps them",
         {{.spec = specNamed("US passport")}, {.spec = specNamed("Small 1-inch")}},
         {"Small 1-inch", 2, 12, false, "Save ID photo…", "DSCF0012_Small_1_inch.jpg"}},
        {"copies stay within 1 and the capacity",
         {{.copies = 0}},
         {"ICAO passport", 1, 6, false, "Save ID photo…", "DSCF0012_ICAO_passport.jpg"}},
        {"copies above the capacity",
         {{.copies = 40}},
         {"ICAO passport", 6, 6, false, "Save ID photo…", "DSCF0012_ICAO_passport.jpg"}},
        {"another category takes its first size and lists five",
         {{.showAll = true}, {.category = IdCategory::visa}},
         {"Schengen visa", 6, 6, false, "Save ID photo…", "DSCF0012_Schengen_visa.jpg"}},
        {"the same category keeps the size and the list",
         {{.spec = specNamed("China passport"), .showAll = true}, {.category = IdCategory::passport}},
         {"China passport", 4, 4, true, "Save ID photo…", "DSCF0012_China_passport.jpg"}},
        {"a size given with its category wins",
         {{.category = IdCategory::id, .spec = specNamed("2-inch")}},
         {"2-inch", 4, 4, false, "Save ID photo…", "DSCF0012_2_inch.jpg"}},
        {"one copy on the print tab is one photo",
         {{.tab = IdTab::print, .copies = 1}},
         {"ICAO passport", 1, 6, false, "Save ID photo…", "DSCF0012_ICAO_passport.jpg"}},
        {"two copies on the print tab are a sheet",
         {{.tab = IdTab::print, .copies = 2}},
         {"ICAO passport", 2, 6, false, "Save print sheet…", "DSCF0012_ICAO_passport_sheet.jpg"}},
        {"copies off the print tab are one photo",
         {{.tab = IdTab::beautify, .copies = 2}},
         {"ICAO passport", 2, 6, false, "Save ID photo…", "DSCF0012_ICAO_passport.jpg"}},
        {"the symbols of a size's name",
         {{.category = IdCategory::profile}},
         {"Profile 3 × 4 cm", 6, 6, false, "Save ID photo…", "DSCF0012_Profile_3_4_cm.jpg"}},
    };
    const PhotoPtr photo = openPanel();
    for (const Case& c : cases) {
        // A controller of its own per case: the window's outlives its panel.
        IdPhotoController controller(*this->controller);
        // The panel is tied to this case's controller, so its button can be checked without
        // touching the window's own panel.
        auto* shown = new IdPhotoPanel(*this->controller, controller, photo, page.get());
        for (const IdPhotoChange& step : c.steps) controller.update(step);
        EXPECT_STREQ(controller.spec().name(), c.expected.spec) << c.what;
        EXPECT_EQ(controller.copies(), c.expected.copies) << c.what;
        EXPECT_EQ(controller.capacity(), c.expected.capacity) << c.what;
        EXPECT_EQ(controller.showAll(), c.expected.showAll) << c.what;
        EXPECT_EQ(shown->findChild<QPushButton*>("id-save")->text(), c.expected.button) << c.what;
        EXPECT_EQ(controller.suggestedName(*photo), c.expected.suggested) << c.what;
        // Deleted here, because the panel refers to the controller, which goes out of scope at the
        // end of this round.
        delete shown;
    }
    // The cases worked on controllers of their own, so the window's still has its starting values.
    EXPECT_EQ(id().tab(), IdTab::size);
    EXPECT_EQ(id().background(), kWhite);
    EXPECT_EQ(id().angle(), 0);
}

TEST_F(IdPhotoTest, TheCapacityIsTheGridOfTheSheet) {
    struct Case {
        const char* spec;
        int capacity;
    };
    // The capacity depends on the size alone, so it is asked of the class, with no window or
    // photo. Names must match exactly, including the × sign.
    for (const Case& c : {Case{"ICAO passport", 6}, Case{"US passport", 2}, Case{"Small 1-inch", 12},
                          Case{"Vietnam passport", 4}, Case{"Profile 4 × 6 cm", 4}})
        EXPECT_EQ(IdPhotoController::capacity(specNamed(c.spec)), c.capacity) << c.spec;
}

TEST_F(IdPhotoTest, APreviewRendersOnceAfterTheLastChangeOfABurst) {
    const PhotoPtr photo = openPanel();
    ASSERT_TRUE(preview());
    passDebounce();
    EXPECT_EQ(idPhotos(), 1);
    // The worker being done does not yet mean that the picture is on screen, so this is waited for
    // separately.
    ASSERT_TRUE(eventually([&] { return !preview()->picture().isNull(); }));
    EXPECT_TRUE(folderEmpty()) << "the preview's file is removed once read";

    // A slider drag: each move within 150 ms of the one before.
    auto* angle = panel()->findChild<AdjustSlider*>("id-angle");
    // The four moves take 400 ms in all, more than twice the debounce, but each one restarts it.
    // No 150 ms pass without a change, so the count stays at 1.
    for (int step = 1; step <= 4; ++step) {
        angle->slider()->setValue(angle->slider()->value() + 20);
        passDebounce(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(idPhotos(), 1);
    // These 50 ms complete 150 ms since the last move, and the whole drag costs one rendering.
    passDebounce(std::chrono::milliseconds(50));
    EXPECT_EQ(idPhotos(), 2);
    EXPECT_GT(id().angle(), 0);

    // Showing the panel again with nothing changed asks for nothing.
    panel()->setPhoto(photo);
    // The tab is part of the controller's settings but does not change the picture, so even a full
    // second later no job has been sent.
    id().update({.tab = IdTab::beautify});
    passDebounce(std::chrono::seconds(1));
    EXPECT_EQ(idPhotos(), 2);

    // New pixels under the same edit, then a new edit.
    library().sourceChanged(*photo);
    // The adjustments are the same as before, so the new rendering shows that a change of the
    // source alone is enough.
    passDebounce();
    EXPECT_EQ(idPhotos(), 3);
    auto* smooth = panel()->findChild<AdjustSlider*>("id-skinSmooth");
    smooth->slider()->setValue(smooth->slider()->maximum() / 2);
    // The slider in this panel writes to the photo's own adjustments, and that edit is what makes
    // the preview out of date.
    EXPECT_GT(photo->adjustments().fields().skinSmooth, 0);
    passDebounce();
    EXPECT_EQ(idPhotos(), 4);
    EXPECT_TRUE(folderEmpty());
}

TEST_F(IdPhotoTest, AnOlderRequestThatFinishesLastIsNotShown) {
    openPanel();
    // Set before the clock moves, so the first preview, which is white, is sure to stop at the
    // gate.
    hold(kWhite);
    // The clock is moved directly, as passDebounce() would wait for an idle pool and the held job
    // keeps it busy.
    time.advance(IdPhotoController::kDebounce);
    // Makes sure a worker already has the white job, so the red request below is really the later
    // one. Red is not held and runs on another worker.
    ASSERT_TRUE(eventually([&] { return idPhotos() == 1; }));
    id().update({.background = kRed});
    settle();
    time.advance(IdPhotoController::kDebounce);
    ASSERT_TRUE(eventually([&] { return !preview()->picture().isNull(); }));
    EXPECT_TRUE(near(cornerOfPreview(), kRed));

    release();
    // No further debounce is due; this only lets the white job finish and its answer arrive.
    passDebounce(std::chrono::milliseconds(0));
    EXPECT_EQ(idPhotos(), 2);
    EXPECT_TRUE(near(cornerOfPreview(), kRed)) << "the white one came later";
    // The picture that came too late is not shown, but its file has to be removed as well.
    EXPECT_TRUE(folderEmpty());
}

TEST_F(IdPhotoTest, APreviewThatFailsShowsWhyAndTheNextPictureReplacesIt) {
    // Set up by hand instead of with openPanel(), since all three photos must be in the folder
    // before it is opened.
    startEngine({kFace});
    writeInStudio(kFaceless, people({}), 300);
    writeInStudio("DSCF0012.jpg", people({kFace}), 200);
    fs::create_directories(folder / kStudio);
    writeTruncated(kStudio + "/cut.jpg", 100);
    testsupport::waitForTask(controller->openFolder(folder / kStudio));
    showPage();
    select(kStudio + "/" + kFaceless);
    QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(StudioPanel::idPhoto), Qt::LeftButton);
    settle();
    // Before the debounce has run out there is no job yet, so there can be no error either.
    EXPECT_TRUE(preview()->error().isEmpty());
    passDebounce();
    EXPECT_EQ(idPhotos(), 1);
    EXPECT_EQ(preview()->error(), "No face found in this photo");
    EXPECT_TRUE(folderEmpty());

    // The photo that cannot be read: the preview shows what the rendering threw.
    const PhotoPtr cut = select(kStudio + "/cut.jpg");
    passDebounce();
    // Runs the same rendering directly and takes the text of its exception, so the test does not
    // fix the wording of the message for an unreadable file.
    const auto thrown = testsupport::outcomeOf(
        controller->idPhoto(cut, id().spec(), id().background(), folder / "unused.jpg", 1, 0));
    ASSERT_TRUE(thrown->template thrown<std::runtime_error>());
    EXPECT_EQ(preview()->error(), QString::fromUtf8(thrown->template thrown<std::runtime_error>()->what()));

    select(kStudio + "/DSCF0012.jpg");
    passDebounce();
    // A new picture has to clear the error as well as appear.
    EXPECT_TRUE(preview()->error().isEmpty());
    EXPECT_FALSE(preview()->picture().isNull());
    EXPECT_TRUE(folderEmpty());
}

TEST_F(IdPhotoTest, ASavedSheetIsFourBySixInchesAt300Dpi) {
    const fs::path saves = testsupport::makeTempDir("saves");
    // The chooser below captures this by reference, so changing it between clicks changes what the
    // dialog answers: a path, nothing, then a path that cannot be created.
    std::optional<fs::path> answer = saves / "sheet.jpg";
    std::vector<QString> suggested;
    // Only the third chooser, the one for saving, is replaced with an answer. The object has to
    // live through all the clicks, as its scope is what keeps the replacement in place.
    const ScopedFileChoosers choosers({}, {}, [&](const QString& name, const std::vector<FileTypeGroup>& groups) {
        suggested.push_back(name);
        EXPECT_EQ(groups.size(), 1u);
        if (!groups.empty()) {
            EXPECT_EQ(groups.front().label, "JPEG");
            EXPECT_EQ(groups.front().extensions, QStringList{"jpg"});
        }
        return answer;
    });
    openPanel();
    passDebounce();
    id().update({.tab = IdTab::print, .copies = 4});
    // Taken before the first save, since saving sends the same kind of job as a preview and raises
    // the same counter.
    const int previews = idPhotos();

    QTest::mouseClick(saveButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return id().savedPath().has_value(); }));
    EXPECT_EQ(suggested, std::vector<QString>{"DSCF0012_ICAO_passport_sheet.jpg"});
    EXPECT_EQ(*id().savedPath(), saves / "sheet.jpg");
    const QImage sheet(QString::fromStdString((saves / "sheet.jpg").string()));
    // 4 inches x 300 = 1200 and 6 inches x 300 = 1800.
    EXPECT_EQ(sheet.size(), QSize(1200, 1800));
    // QImage gives dots per metre as a whole number: 300 dpi is stored as 11811, and 11811 x
    // 0.0254 is just under 300, hence the rounding.
    EXPECT_EQ(std::lround(sheet.dotsPerMeterX() * 0.0254), 300);
    settle();
    EXPECT_EQ(panel()->findChild<QLabel*>("id-saved")->text(), "Saved sheet.jpg");

    // Cancelled: nothing rendered, written or forgotten.
    answer.reset();
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    passDebounce(std::chrono::milliseconds(0));
    // The one extra job is the first save; the cancelled one added none.
    EXPECT_EQ(idPhotos(), previews + 1);
    EXPECT_EQ(*id().savedPath(), saves / "sheet.jpg");

    // Under a regular file no folder can be made: the operator is told, the saved path stays.
    std::ofstream(saves / "plain") << "x";
    // The parent of this path is a file, so creating the folder fails whatever rights the test
    // runs with.
    answer = saves / "plain" / "sheet.jpg";
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return snackBar().has_value(); }));
    // The message starts with the file's name alone, without its folder, and the reason follows
    // after the colon.
    EXPECT_TRUE(snackBar()->startsWith("Could not save sheet.jpg: ")) << snackBar()->toStdString();
    EXPECT_EQ(*id().savedPath(), saves / "sheet.jpg");
    EXPECT_FALSE(fs::exists(saves / "plain" / "sheet.jpg"));
}

TEST_F(IdPhotoTest, ThePreviewFolderIsTheControllersOwnAndGoesWithIt) {
    openPanel();
    // Copied now, because the controller that knows the path is destroyed with the page below.
    const fs::path folder = id().previewFolder();
    // Other users have no rights at all on the folder. The mask drops bits beyond the ordinary
    // permissions before comparing.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(folder.parent_path(), folder);
    passDebounce();
    EXPECT_TRUE(fs::is_empty(folder));
    // Destroying the page destroys its controller, which has to take the folder along.
    page.reset();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(IdPhotoTest, TheToolKeepsItsSettingsAcrossPanelsAndItsPreviewHidesTheZoomAndHistogram) {
    openPanel();
    // Four values that differ from the defaults, so a panel that started afresh would be noticed.
    id().update({.tab = IdTab::print, .background = kRed, .angle = -2.5, .copies = 3});
    QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(StudioPanel::adjust), Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel());
    // Either outcome is accepted: the preview may be gone or merely hidden.
    EXPECT_FALSE(preview() && preview()->isVisible());
    EXPECT_TRUE(find<ZoomBar>("zoom-bar")->isVisible()) << "the photo viewer's zoom is back";
    // Turned on while the photo viewer is showing and seen to appear, so that its absence further
    // down can only be due to the ID preview.
    page->setShowHistogram(true);
    ASSERT_TRUE(eventually([&] { return find<QWidget>("histogram-card")->isVisible(); }));
    QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(StudioPanel::idPhoto), Qt::LeftButton);
    settle();
    // Segments count from 0 and print is the third of the three tabs, so 2 means that the new
    // panel took the tab from the controller.
    EXPECT_EQ(panel()->findChild<SegmentRow*>()->selected(), 2);
    EXPECT_EQ(panel()->findChild<QLabel*>("id-copies")->text(), "3");
    auto* angle = panel()->findChild<AdjustSlider*>("id-angle");
    EXPECT_EQ(angle->readout(), "-2.5°");
    EXPECT_TRUE(preview()->isVisible());
    EXPECT_FALSE(find<ZoomBar>("zoom-bar")->isVisible());
    EXPECT_FALSE(find<QWidget>("histogram-card")->isVisible());

    // The slider ends at 15 degrees either way; a double-click on its label puts it back to 0.
    angle->slider()->setValue(angle->slider()->maximum() + 100);
    // QSlider cuts a value above its maximum, so this reads the top of the range.
    EXPECT_EQ(id().angle(), 15);
    QTest::mouseDClick(angle->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_EQ(id().angle(), 0);
}

// The name goes into both the picture's file name and the test's name.
struct IdPicture {
    const char* name;
    bool vietnamese;
};

class IdPhotoScreenshot : public IdPhotoTest, public ::testing::WithParamInterface<IdPicture> {};

TEST_P(IdPhotoScreenshot, TheThreeTabsWithTheirPreviewAndTheFacelessMessage) {
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(GetParam().vietnamese);
    // Written before openPanel() opens the folder, so that this photo can be selected at the end
    // of the test.
    writeInStudio(kFaceless, people({}), 50);
    openPanel();
    passDebounce();
    ASSERT_TRUE(eventually([&] { return !preview()->picture().isNull(); }));
    const QString base = QString("app/ui/studio/screenshots/id_photo_%1").arg(GetParam().name);
    // The tabs alone: where the synthetic networks place the head moves from run to run, and
    // the preview's pixels have tests of their own.
    EXPECT_TRUE(testsupport::matchesScreenshot(*panel(), base + "_size.png"));
    // The new background starts another preview; the wait lets it finish before the panel is
    // compared.
    id().update({.tab = IdTab::beautify, .background = 0xFF4A90D9});
    passDebounce();
    EXPECT_TRUE(testsupport::matchesScreenshot(*panel(), base + "_beautify.png"));
    id().update({.tab = IdTab::print, .copies = 6});
    passDebounce();
    EXPECT_TRUE(testsupport::matchesScreenshot(*panel(), base + "_print.png"));

    select(kStudio + "/" + kFaceless);
    passDebounce();
    ASSERT_FALSE(preview()->error().isEmpty());
    // The whole page can be compared here: with an error in place of the picture, nothing depends
    // on where the networks put a head.
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + "_no_face.png"));
    // Puts the language back for the tests that follow, which compare English texts.
    l10n::setVietnamese(false);
}

// Each language runs as a test of its own, with file names such as id_photo_en_size.png and
// id_photo_vi_size.png.
INSTANTIATE_TEST_SUITE_P(Pictures, IdPhotoScreenshot,
                         ::testing::Values(IdPicture{"en", false}, IdPicture{"vi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
