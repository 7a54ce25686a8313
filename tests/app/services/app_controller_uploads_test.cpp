// The controller's explicit uploads against the fake Drive: what is pending by the upload
// choice, what goes up (once, whole, oldest first), copies made again when stale or missing,
// the quality filter's hold, and failures that lose nothing.
#include <gtest/gtest.h>

#include "app/engine/engine_worker_pool.h"
#include "app/mobile/photo_drive/drive_done_record.h"
#include "app/services/booth/booth.h"
#include "controller_output_fixture.h"
#include "test_models.h"
#include "tests/app/services/output/output_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcomeOf;
using testsupport::waitForTask;

const Adjustments kBrighter({.exposure = 0.5});
const Adjustments kDarker({.exposure = -0.5});

std::vector<std::string> namesOf(const std::vector<PhotoPtr>& photos) {
    std::vector<std::string> names;
    for (const PhotoPtr& photo : photos) names.push_back(photo->path().filename().string());
    return names;
}

class UploadTest : public ControllerOutputTest {
protected:
    // Nothing but `done` went up before, as an earlier version kept it in the settings.
    void startWith(const char* what, std::vector<QString> done = {}) {
        SettingsStore::instance().setString("drive.what", what);
        fs::remove(DriveDoneRecord::besideSettings(SettingsStore::instance().file()));
        SettingsStore::instance().setStringList("drive.done", QStringList(done.begin(), done.end()));
        startController();
    }
    // A judged photo; `held` judged blurry.
    PhotoPtr judged(const std::string& name, bool held = false, int width = 640) {
        // Of a colour of its own, so that no two files sent in a test are alike.
        ++made;
        const PhotoPtr photo = addPhoto(name, cv::Scalar(made * 7 % 256, made * 13 % 256, 200), width);
        library().setQuality(*photo, {.issues = held ? std::vector{QualityIssue::blurry} : std::vector<QualityIssue>{}});
        return photo;
    }
    void edit(const PhotoPtr& photo, const Adjustments& recipe) { library().setAdjustments(*photo, recipe, "Edit"); }
    void exportNow(const PhotoPtr& photo) {
        waitForTask(controller->exportService().exportPhotos({photo}, library()));
    }
    // Whether Drive holds `file`'s bytes exactly once under its name.
    ::testing::AssertionResult onceOnDrive(const fs::path& file) const {
        const std::string bytes = testsupport::readBytes(file);
        int copies = 0;
        for (const fake_drive::File& sent : onDrive(file.filename().string())) copies += sent.content == bytes;
        if (copies != 1) return ::testing::AssertionFailure() << file << " is there " << copies << " times";
        return ::testing::AssertionSuccess();
    }
    // Which of `files` each upload from the `from`th on was, in the order they arrived.
    std::vector<fs::path> arrivedOf(const std::vector<fs::path>& files, std::size_t from) const {
        std::vector<fs::path> order;
        const std::vector<fake_drive::File> uploads = fake.uploads();
        for (std::size_t i = from; i < uploads.size(); ++i) {
            fs::path which = "(another file)";
            for (const fs::path& file : files)
                if (uploads[i].name == file.filename() && uploads[i].content == testsupport::readBytes(file)) which = file;
            order.push_back(which);
        }
        return order;
    }

    int made = 0;
};

// One library with a photo for each case, and each upload choice: what is pending, and what
// Drive holds after "Upload now".
TEST_F(UploadTest, UploadNowSendsWhatThePendingListsHoldOnceAndOldestFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> edited;
        std::vector<std::string> shots;
    };
    for (const Case& c : {
             Case{"originals", {}, {"resized.jpg", "changed.jpg", "stale.jpg", "edited.jpg", "plain.jpg"}},
             // Shots without edits go up only when asked for one by one.
             Case{"edited", {"changed.jpg", "stale.jpg", "edited.jpg"}, {}},
             Case{"both", {"changed.jpg", "stale.jpg", "edited.jpg"},
                  {"resized.jpg", "changed.jpg", "stale.jpg", "edited.jpg", "plain.jpg"}},
         }) {
        SCOPED_TRACE(c.what);
        remake();
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::size_t before = fake.uploads().size();

        // Written before the start, so that the keys of what went up earlier can be made.
        cv::imwrite((folder / "sent.jpg").string(), cv::Mat(100, 100, CV_8UC3, cv::Scalar::all(90)));
        cv::imwrite((folder / "resized.jpg").string(), cv::Mat(100, 100, CV_8UC3, cv::Scalar::all(90)));
        const QString sentKey = DriveUploader::photoKey(folder / "sent.jpg");
        const QString resizedKey = DriveUploader::photoKey(folder / "resized.jpg");
        Photo sentEdited(folder / "sent.jpg", {}, {.adjustments = kBrighter});
        Photo changedBefore(folder / "changed.jpg", {}, {.adjustments = kBrighter});
        startWith(c.what, {sentKey, resizedKey, AppController::editedKey(sentEdited),
                           AppController::editedKey(changedBefore)});

        const PhotoPtr plain = judged("plain.jpg");
        const PhotoPtr edited = judged("edited.jpg");
        edit(edited, kBrighter);
        const PhotoPtr stale = judged("stale.jpg");
        edit(stale, kBrighter);
        exportNow(stale);
        edit(stale, kDarker);
        const PhotoPtr changed = judged("changed.jpg");
        edit(changed, kDarker);
        judged("held.jpg", true);
        const PhotoPtr sent = library().add(folder / "sent.jpg", {.adjustments = kBrighter, .select = false});
        library().setQuality(*sent, {.issues = std::vector<QualityIssue>{}});
        // Replaced by a file of another size after it went up.
        const PhotoPtr resized = judged("resized.jpg", false, 800);

        const AppController::PendingUploads pending = controller->pendingUploads();
        EXPECT_EQ(namesOf(pending.edited), c.edited);
        EXPECT_EQ(namesOf(pending.shots), c.shots);

        waitForTask(controller->uploadAllNow());
        ASSERT_TRUE(drained());
        std::vector<fs::path> expected;
        for (auto name = c.shots.rbegin(); name != c.shots.rend(); ++name) expected.push_back(folder / *name);
        for (auto name = c.edited.rbegin(); name != c.edited.rend(); ++name) {
            const PhotoPtr photo = *std::find_if(library().photos().begin(), library().photos().end(),
                                                 [&](const PhotoPtr& p) { return p->path().filename() == *name; });
            ASSERT_TRUE(photo->exportedRecipe() == photo->adjustments()) << *name << ": a copy of the present recipe";
            expected.push_back(photo->exportedPath()->toStdString());
        }
        for (const fs::path& file : expected) EXPECT_TRUE(onceOnDrive(file));
        EXPECT_EQ(arrivedOf(expected, before), expected);
        EXPECT_TRUE(controller->pendingUploads().edited.empty());
        EXPECT_TRUE(controller->pendingUploads().shots.empty());
    }
}

TEST_F(UploadTest, UploadPhotoFollowsTheChoiceAndMakesAMissingCopy) {
    struct Case {
        const char* what;
        bool edited;
        bool shot;
        bool copy;
    };
    for (const Case& c : {Case{"originals", true, true, false}, Case{"edited", true, false, true},
                          Case{"edited", false, true, false}, Case{"both", true, true, true}}) {
        SCOPED_TRACE(std::string(c.what) + (c.edited ? " edited" : ""));
        remake();
        fs::remove_all(folder);
        fs::create_directories(folder);
        startWith(c.what);
        const PhotoPtr photo = judged("a.jpg");
        if (c.edited) edit(photo, kBrighter);
        waitForTask(controller->uploadPhoto(photo));
        ASSERT_TRUE(drained());
        EXPECT_EQ(bool(onceOnDrive(photo->path())), c.shot);
        ASSERT_EQ(photo->exportedPath().has_value(), c.copy);
        if (c.copy) {
            EXPECT_TRUE(onceOnDrive(photo->exportedPath()->toStdString()));
        }
    }
}

TEST_F(UploadTest, AHeldBackShotIsJudgedLeftOutAndSentWhenReleased) {
    const fs::path models =
        testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, {testmodels::DetectedFace{270, 100, 100, 120}});
    EngineWorkerPool::start(models.string());
    startWith("originals");
    cv::imwrite((folder / "flat.jpg").string(), cv::Mat(960, 1280, CV_8UC3, cv::Scalar::all(128)));
    const PhotoPtr flat = library().add(folder / "flat.jpg", {.select = false});

    waitForTask(controller->uploadAllNow());
    ASSERT_TRUE(flat->issues());
    EXPECT_EQ(*flat->issues(), std::vector<QualityIssue>{QualityIssue::blurry});
    EXPECT_EQ(namesOf(controller->heldBack()), std::vector<std::string>{"flat.jpg"});
    EXPECT_FALSE(queued(flat->path()));

    waitForTask(controller->uploadAnyway(flat));
    EXPECT_TRUE(controller->heldBack().empty());
    ASSERT_TRUE(drained());
    EXPECT_TRUE(onceOnDrive(flat->path()));
}

TEST_F(UploadTest, ACopyThatCannotBeMadeFailsAfterTheRestIsQueued) {
    startWith("both");
    const PhotoPtr good = judged("good.jpg");
    edit(good, kBrighter);
    outputtest::writeTruncatedJpeg(folder / "cut.jpg");
    const PhotoPtr cut = library().add(folder / "cut.jpg", {.adjustments = kBrighter, .select = false});
    library().setQuality(*cut, {.issues = std::vector<QualityIssue>{}});

    const auto all = outcomeOf(controller->uploadAllNow());
    ASSERT_TRUE(all->thrown<std::runtime_error>());
    EXPECT_TRUE(QString(all->thrown<std::runtime_error>()->what()).startsWith("Could not make 1 edited copies: cut.jpg: "))
        << all->thrown<std::runtime_error>()->what();
    ASSERT_TRUE(drained());
    EXPECT_TRUE(onceOnDrive(good->exportedPath()->toStdString()));
    EXPECT_TRUE(onceOnDrive(folder / "good.jpg"));
    EXPECT_TRUE(onceOnDrive(folder / "cut.jpg"));

    const auto one = outcomeOf(controller->uploadPhoto(cut));
    ASSERT_TRUE(one->thrown<std::runtime_error>());
    EXPECT_TRUE(QString(one->thrown<std::runtime_error>()->what()).startsWith("Could not make the edited copy: cut.jpg: "));
}

TEST_F(UploadTest, WhatDriveDidNotTakeStaysQueuedAndGoesOnceAfterARestart) {
    startWith("originals");
    const PhotoPtr a = judged("a.jpg");
    const PhotoPtr b = judged("b.jpg");
    fake.inject({.method = "", .pathPrefix = "/upload", .times = 1000, .status = 503});
    waitForTask(controller->uploadAllNow());
    ASSERT_TRUE(passTimeUntil([&] { return controller->drive().lastError().has_value(); }));
    EXPECT_TRUE(queued(a->path()) && queued(b->path()));

    // Quit and start again on the same home, Drive answering again.
    controller.reset();
    testsupport::drainUiQueue();
    fake.clearLog();
    fake.clearFaults();
    remake();
    startController();
    ASSERT_TRUE(drained());
    EXPECT_TRUE(onceOnDrive(folder / "a.jpg"));
    EXPECT_TRUE(onceOnDrive(folder / "b.jpg"));
}

// A finished booth session sends its photos on its own, into the session's Drive folder.
TEST_F(UploadTest, AFinishedBoothSessionSendsItsPhotosToItsDriveFolder) {
    startWith("originals");
    Booth& booth = controller->booth();
    const BoothSession session = waitForTask(booth.start(QStringLiteral("Guest")));
    ASSERT_TRUE(session.driveFolderId) << (booth.error() ? booth.error()->toStdString() : "");
    cv::imwrite((session.folder / "a.jpg").string(), cv::Mat(120, 160, CV_8UC3, cv::Scalar(10, 200, 90)));
    const PhotoPtr photo = library().add(session.folder / "a.jpg", {.select = false});
    library().setQuality(*photo, {.issues = std::vector<QualityIssue>{}});

    waitForTask(booth.finish());
    ASSERT_TRUE(drained());
    ASSERT_TRUE(onceOnDrive(photo->path()));
    const fake_drive::File sent = onDrive("a.jpg").front();
    // In the session's folder, or in a folder of it.
    std::vector<std::string> above = sent.parents;
    if (!above.empty())
        if (const auto parent = fake.file(above.front())) above.insert(above.end(), parent->parents.begin(), parent->parents.end());
    EXPECT_NE(std::find(above.begin(), above.end(), session.driveFolderId->toStdString()), above.end());
}

}  // namespace
