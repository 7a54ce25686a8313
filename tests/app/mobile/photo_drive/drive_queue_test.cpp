// The queue against the fake Drive: what is queued, in which order it goes, and the state
// of each photo on the way.
#include "drive_fixture.h"

#include "app/mobile/photo_drive/drive_entry.h"
#include "app/services/output/light_copy.h"
#include "tests/app/support/log_capture.h"

#include <opencv2/imgcodecs.hpp>

namespace drive_test {
namespace {

using drive::Entry;

class DriveQueueTest : public DriveFixture {};

DriveTarget orderTarget(const std::string& previews, const std::string& originals) {
    return DriveTarget({.id = "order-folder", .name = "Order 7", .account = "kiosk", .originals = qtext(originals),
                        .previews = qtext(previews), .route = "o7"});
}

TEST_F(DriveQueueTest, AShotGoesToTheOriginalsFolderUnderTheRootOnce) {
    signedIn();
    start();
    const fs::path file = shot("a.jpg", 5000);
    queue(file);
    queue(file);
    EXPECT_EQ(uploader->queue().size(), 1);
    ASSERT_TRUE(drained());
    const auto uploads = fake.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].name, "a.jpg");
    EXPECT_EQ(uploads[0].mimeType, "image/jpeg");
    EXPECT_EQ(uploads[0].content, testsupport::readBytes(file));
    const auto parent = fake.file(uploads[0].parents.at(0));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->name, "Ảnh gốc");
    EXPECT_EQ(fake.file(parent->parents.at(0))->name, "Orvela");
    EXPECT_EQ(uploader->stateOf(file), UploadState::done);
    EXPECT_FALSE(uploader->lastError());

    // Uploaded: not queued again until the file changes.
    queue(file);
    EXPECT_TRUE(uploader->queue().isEmpty());
    testsupport::writeBytes(file, "changed");
    EXPECT_EQ(uploader->stateOf(file), UploadState::none);
    queue(file);
    EXPECT_EQ(uploader->queue().size(), 1);
}

TEST_F(DriveQueueTest, StatesFollowTheQueue) {
    start();  // not signed in: the own account's entries wait
    const fs::path original = shot("a.jpg");
    const fs::path photo = shot("b.jpg");
    const fs::path copy = shot("b-edited.jpg");
    const QString key = DriveUploader::editedKey(photo, "{\"exposure\":1.0}");
    EXPECT_EQ(uploader->stateOf(original), UploadState::none);
    queue(original);
    testsupport::waitForTask(uploader->enqueueEdited(copy, key, photo));
    EXPECT_EQ(uploader->stateOf(original), UploadState::waiting);
    EXPECT_EQ(uploader->stateOf(photo), UploadState::waiting);  // its edited copy is queued
    EXPECT_EQ(uploader->editedStateOf(photo, key), UploadState::waiting);
    EXPECT_EQ(uploader->editedStateOf(original, key), UploadState::none);
    // The same key again: one entry; forced: a second.
    testsupport::waitForTask(uploader->enqueueEdited(copy, key, photo));
    EXPECT_EQ(uploader->queue().size(), 2);
    testsupport::waitForTask(uploader->enqueueEdited(copy, key, photo, false, true));
    EXPECT_EQ(uploader->queue().size(), 3);
}

TEST_F(DriveQueueTest, AutomaticUploadTakesWhatTheChoiceSays) {
    struct Row {
        bool on;
        const char* what;
        bool shots;
        bool edits;
    };
    const Row rows[] = {{false, "both", false, false},
                        {true, "originals", true, false},
                        {true, "edited", false, true},
                        {true, "both", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.on ? " on" : " off"));
        settings->setBool("drive.auto", row.on);
        settings->setString("drive.what", row.what);
        settings->remove("drive.queue");
        restart();
        const fs::path photo = shot("a.jpg");
        uploader->shotArrived(photo);
        testsupport::waitForTask(uploader->editedSaved(shot("a-edited.jpg"), "e:a", photo));
        int originals = 0, edits = 0;
        for (const QString& text : uploader->queue()) (Entry::parse(text)->isEdited() ? edits : originals)++;
        EXPECT_EQ(originals, int(row.shots));
        EXPECT_EQ(edits, int(row.edits));
    }
}

TEST_F(DriveQueueTest, WithRoutesAFileNoRouteCoversIsNotQueued) {
    start();
    const fs::path session = testsupport::makeTempDir("session");
    uploader->setRoute(session, DriveTarget({.name = "S1"}));
    queue(shot("outside.jpg"));
    EXPECT_TRUE(uploader->queue().isEmpty());
    queue(shot("inside.jpg", 10, session));
    ASSERT_EQ(uploader->queue().size(), 1);
    EXPECT_EQ(Entry::parse(uploader->queue()[0])->target, DriveTarget({.name = "S1"}));

    // The resolver answers for folders no route names.
    uploader->setRouteResolver([](const fs::path&) { return DriveTarget({.name = "Booth"}); });
    queue(shot("outside.jpg"));
    ASSERT_EQ(uploader->queue().size(), 2);
    EXPECT_EQ(Entry::parse(uploader->queue()[1])->target, DriveTarget({.name = "Booth"}));
}

TEST_F(DriveQueueTest, AnOrderWithAPreviewFolderGetsTheLightCopyFirstAndItIsDeletedAfterwards) {
    start();
    const std::string previews = fake.addFolder("pv");
    const std::string originals = fake.addFolder("o");
    uploader->setRoute(folder, orderTarget(previews, originals));
    const fs::path file = folder / "big.jpg";
    ASSERT_TRUE(cv::imwrite(file.string(), cv::Mat(2000, 3000, CV_8UC3, cv::Scalar(40, 90, 200))));
    const fs::path light = LightCopy::destFor(file, false);
    uploader->setAccount("kiosk", kioskAccount());
    queue(file);
    ASSERT_TRUE(drained());
    const auto uploads = fake.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].name, "o_big.jpg");
    EXPECT_EQ(uploads[0].parents, std::vector<std::string>{previews});
    EXPECT_EQ(uploads[1].name, "big.jpg");
    EXPECT_EQ(uploads[1].parents, std::vector<std::string>{originals});
    EXPECT_FALSE(fs::exists(light));
}

TEST_F(DriveQueueTest, ALightCopyAlreadyQueuedIsNotMadeAgain) {
    start();
    uploader->setRoute(folder, orderTarget("pv", "o"));
    // Two names, one light copy: "o_party.jpg".
    const fs::path edited = folder / "Party-Edit.JPG";
    const fs::path plain = folder / "party.jpg";
    ASSERT_TRUE(cv::imwrite(edited.string(), cv::Mat(100, 150, CV_8UC3, cv::Scalar(0, 0, 255))));
    ASSERT_TRUE(cv::imwrite(plain.string(), cv::Mat(100, 150, CV_8UC3, cv::Scalar(255, 0, 0))));
    queue(edited);
    const fs::path light = LightCopy::destFor(edited, false);
    ASSERT_EQ(light, LightCopy::destFor(plain, false));
    const std::string first = testsupport::readBytes(light);
    queue(plain);
    EXPECT_EQ(testsupport::readBytes(light), first);
    QStringList paths;
    for (const QString& text : uploader->queue()) paths << qtext(Entry::parse(text)->path.filename().string());
    EXPECT_EQ(paths, QStringList({"o_party.jpg", "Party-Edit.JPG", "party.jpg"}));
}

TEST_F(DriveQueueTest, ABorrowedAccountRefusedTwiceInARoundRetriesAfterFiveSeconds) {
    start();
    uploader->setRoute(folder, DriveTarget({.id = "x", .name = "Order", .account = "kiosk", .route = "o1"}));
    queue(shot("1.jpg"));
    queue(shot("2.jpg"));
    const QStringList before = uploader->queue();
    uploader->setAccount("kiosk", DriveAccount{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                               [this] { ++kioskForgets; }, {}});
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    EXPECT_EQ(kioskForgets, 2);
    // The first moved to the end; the second was refused too, and stays where it was.
    EXPECT_EQ(uploader->queue(), QStringList({before[1], before[0]}));
    EXPECT_EQ(uploader->lastError(), "Upload of 2.jpg failed: no access to Drive");
    time.advance(4999ms);
    EXPECT_EQ(kioskForgets, 2);
    time.advance(1ms);
    ASSERT_TRUE(waitUntil([this] { return kioskForgets == 4 && time.hasPendingTask(); }));
}

TEST_F(DriveQueueTest, TheMessageSpeaksTheInterfacesLanguage) {
    l10n::setVietnamese(true);
    start();
    uploader->setRoute(folder, DriveTarget({.id = "x", .name = "Order", .account = "kiosk", .route = "o1"}));
    queue(shot("1.jpg"));
    uploader->setAccount("kiosk", DriveAccount{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                               [] {}, {}});
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    EXPECT_EQ(uploader->lastError(), "Tải lên 1.jpg thất bại: không có quyền truy cập Drive");
}

TEST_F(DriveQueueTest, ANetworkFailureMarksThePhotoFailedAndRetriesAfterFiveSeconds) {
    signedIn();
    const QString base = qtext(fake.base());
    start();
    uploader.reset();
    auto unreachable = options();
    unreachable.endpoints.apiBase = QUrl("http://127.0.0.1:1");
    uploader = std::make_unique<DriveUploader>(unreachable);
    testsupport::waitForTask(uploader->load());
    const fs::path file = shot("a.jpg");
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    EXPECT_EQ(uploader->stateOf(file), UploadState::failed);
    EXPECT_EQ(uploader->lastError(), "Upload of a.jpg failed: no internet");
    time.advance(5s);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
}

TEST_F(DriveQueueTest, AGoneOrderDropsAllItsFilesAndNothingElse) {
    signedIn();
    start();
    uploader->setRoute(folder, DriveTarget({.id = "x", .name = "Order", .account = "kiosk", .route = "o1"}));
    const fs::path other = testsupport::makeTempDir("other");
    uploader->setRoute(other, DriveTarget({.id = qtext(fake.addFolder("Order 2")), .name = "Order 2",
                                           .account = "kiosk", .route = "o2"}));
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) queue(shot(name));
    queue(shot("4.jpg", 10, other));
    DriveAccount account = kioskAccount();
    account.relocate = [](DriveTarget target, bool) -> QCoro::Task<std::optional<DriveTarget>> {
        if (target.route() == "o1") throw DriveTargetGone("order o1: not found");
        co_return std::nullopt;
    };
    testsupport::LogCapture log;
    uploader->setAccount("kiosk", account);
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(fake.uploads()[0].name, "4.jpg");
    EXPECT_TRUE(log.contains("[drive] dropped 1.jpg and its order's other uploads: order o1: not found"));
}

TEST_F(DriveQueueTest, WithoutTheOwnAccountItsEntriesWaitWhileKioskEntriesGo) {
    start();
    const fs::path mine = shot("mine.jpg");
    queue(mine);
    const fs::path session = testsupport::makeTempDir("kiosk");
    const std::string originals = fake.addFolder("o");
    uploader->setRoute(session, DriveTarget({.id = "x", .name = "Order", .account = "kiosk",
                                             .originals = qtext(originals), .route = "o1"}));
    uploader->setAccount("kiosk", kioskAccount());
    const fs::path theirs = shot("theirs.jpg", 100, session);
    queue(theirs);
    ASSERT_TRUE(waitUntil([&] { return uploader->stateOf(theirs) == UploadState::done; }));
    EXPECT_EQ(uploader->stateOf(mine), UploadState::waiting);
    EXPECT_EQ(fake.uploads().size(), 1u);
}

TEST_F(DriveQueueTest, AQueueOfAnOlderVersionIsStillUploaded) {
    signedIn();
    const fs::path original = shot("old.jpg");
    const fs::path copy = shot("old-edited.jpg");
    settings->setStringList("drive.queue", {qtext(original.string()), "e:old.jpg|9a\n" + qtext(copy.string())});
    // Keys of the older form count as uploaded.
    settings->setStringList("drive.done", {"done.jpg|1000"});
    const fs::path done = shot("done.jpg");
    start();
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 2u);
    EXPECT_EQ(fake.uploads()[0].name, "old.jpg");
    EXPECT_EQ(fake.file(fake.uploads()[1].parents[0])->name, "Ảnh đã chỉnh");
    EXPECT_TRUE(uploader->isEditUploaded("e:old.jpg|9a"));
    EXPECT_TRUE(uploader->isUploaded(done));
    EXPECT_EQ(uploader->stateOf(done), UploadState::done);
}

// An earlier version kept what went up in the settings: carried over to the record beside
// them at the first start, nothing of it goes up again and the settings no longer hold it.
// A start that stopped before the settings lost the list carries it over again, once.
TEST_F(DriveQueueTest, KeysOfWhatWentUpLeaveTheSettingsForTheirOwnRecord) {
    signedIn();
    const fs::path up = shot("up.jpg");
    const fs::path older = shot("older.jpg");
    const QString upKey = DriveUploader::photoKey(up);
    // Written by a start that quit before it removed the old list.
    const fs::path record = settingsFile.parent_path() / "drive-done.jsonl";
    testsupport::writeBytes(record, nlohmann::json(upKey.toStdString()).dump() + "\n");
    settings->setStringList("drive.done", {upKey, "older.jpg|1000"});
    start();
    queue(up);
    queue(older);
    EXPECT_TRUE(uploader->queue().isEmpty());
    EXPECT_EQ(uploader->stateOf(up), UploadState::done);
    EXPECT_FALSE(settings->contains("drive.done"));
    ASSERT_TRUE(settings->flush());
    EXPECT_FALSE(SettingsStore(settingsFile).contains("drive.done"));
    const std::string carried = testsupport::readBytes(record);
    EXPECT_EQ(std::count(carried.begin(), carried.end(), '\n'), 2);

    const fs::path fresh = shot("fresh.jpg");
    queue(fresh);
    ASSERT_TRUE(drained());
    restart();
    queue(up);
    queue(older);
    queue(fresh);
    EXPECT_TRUE(uploader->queue().isEmpty());
    EXPECT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(uploader->stateOf(fresh), UploadState::done);
    ASSERT_TRUE(settings->flush());
    EXPECT_FALSE(SettingsStore(settingsFile).contains("drive.done"));
}

}  // namespace
}  // namespace drive_test
