// Resumable uploads against the fake Drive: drops, resumes, refusals and back-off.
#include "drive_fixture.h"

#include "app/mobile/photo_drive/drive_entry.h"

namespace drive_test {
namespace {

constexpr std::size_t MiB = 1024 * 1024;

class DriveUploadTest : public DriveFixture {
protected:
    void SetUp() override {
        signedIn();
        start();
    }

    std::vector<fake_drive::Logged> puts() const {
        std::vector<fake_drive::Logged> found;
        for (const auto& request : fake.requests())
            if (request.method == "PUT") found.push_back(request);
        return found;
    }
};

TEST_F(DriveUploadTest, ADropAfterThreePointThreeMBResumesAtThreeMiB) {
    const fs::path file = shot("big.jpg", 5 * MiB);
    // Drive keeps the whole 256 KiB blocks of what came: twelve of them.
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 3'300'000});
    queue(file);
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(fake.uploads()[0].content, testsupport::readBytes(file));
    const auto sent = puts();
    ASSERT_EQ(sent.size(), 3u);  // the dropped body, the status query, the rest
    EXPECT_EQ(sent[1].contentRange, "bytes */" + std::to_string(5 * MiB));
    EXPECT_EQ(sent[2].contentRange, "bytes " + std::to_string(3 * MiB) + "-" + std::to_string(5 * MiB - 1) + "/" +
                                        std::to_string(5 * MiB));
    EXPECT_EQ(sent[2].bodySize, 2 * MiB);
    EXPECT_EQ(uploader->progress(), 1.0);
}

TEST_F(DriveUploadTest, AStatusWithoutRangeStartsTheFileAgainFromTheStart) {
    const fs::path file = shot("a.jpg", 300 * 1024);
    // Fewer than one block arrived: Drive keeps nothing and says so without a Range.
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 100 * 1024});
    queue(file);
    ASSERT_TRUE(drained());
    const auto sent = puts();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].contentRange, "");
    EXPECT_EQ(sent[2].bodySize, 300u * 1024);
    EXPECT_EQ(fake.uploads().at(0).content, testsupport::readBytes(file));
}

TEST_F(DriveUploadTest, ARangeThatCannotBeReadOrLiesOutsideTheFileStartsAgainFromTheStart) {
    for (const char* range : {"bytes=0-99999999", "bytes=zero-many", "bytes=0-"}) {
        SCOPED_TRACE(range);
        fake.clearLog();
        const fs::path file = shot(std::string("r") + std::to_string(fake.uploads().size()) + ".jpg", 600 * 1024);
        fake.inject({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 300 * 1024});
        fake.inject({.method = "PUT", .pathPrefix = "/upload/", .status = 308, .headers = {{"Range", range}}});
        queue(file);
        ASSERT_TRUE(drained());
        const auto sent = puts();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[2].contentRange, "");
        EXPECT_EQ(sent[2].bodySize, 600u * 1024);
        EXPECT_EQ(fake.uploads().back().content, testsupport::readBytes(file));
    }
}

TEST_F(DriveUploadTest, FiveDropsFailTheUploadAndTheNextRoundResumesTheSession) {
    const fs::path file = shot("a.jpg", 2 * MiB);
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .times = 5, .dropAfter = 300 * 1024});
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    EXPECT_EQ(uploader->lastError(), "Upload of a.jpg failed: Drive kept dropping the upload");
    EXPECT_EQ(uploader->stateOf(file), UploadState::failed);
    fake.clearLog();
    time.advance(5s);
    ASSERT_TRUE(drained());
    // No new session: the kept one is asked where it stands and the file goes on there.
    for (const auto& request : fake.requests()) EXPECT_NE(request.method, "POST") << request.path;
    EXPECT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(uploader->stateOf(file), UploadState::done);
}

TEST_F(DriveUploadTest, AnExpiredSessionStartsANewOne) {
    const fs::path file = shot("a.jpg", 2 * MiB);
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .times = 5, .dropAfter = 300 * 1024});
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    fake.expireSessions();
    fake.clearLog();
    time.advance(5s);
    ASSERT_TRUE(drained());
    const auto sent = fake.requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].contentRange, "bytes */" + std::to_string(2 * MiB));  // answered 404
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const fake_drive::Logged& request) {
        return request.method == "POST" && request.path == "/upload/drive/v3/files";
    }));
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(fake.uploads()[0].content, testsupport::readBytes(file));
}

TEST_F(DriveUploadTest, A401IsSentAgainOnceWithAFreshTokenATwiceRefusedOneStopsTheOwnAccount) {
    fake.inject({.method = "POST", .pathPrefix = "/upload/", .status = 401,
                 .body = fake_drive::errorBody(401, "authError", "Invalid Credentials")});
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(fake.refreshRequests(), 2);  // the first token, and one after the 401
    EXPECT_FALSE(uploader->needsAccess());

    fake.inject({.method = "POST", .pathPrefix = "/upload/", .times = 2, .status = 401,
                 .body = fake_drive::errorBody(401, "authError", "Invalid Credentials")});
    const fs::path second = shot("b.jpg");
    queue(second);
    ASSERT_TRUE(waitUntil([this] { return uploader->needsAccess(); }));
    EXPECT_EQ(uploader->lastError(), "Tap \"Allow Drive access\" to start uploading");
    EXPECT_EQ(uploader->stateOf(second), UploadState::waiting);
    EXPECT_FALSE(time.hasPendingTask());
}

TEST_F(DriveUploadTest, InsufficientPermissionAsksForDriveAccess) {
    fake.inject(fake_drive::insufficientPermission("POST", "/upload/"));
    queue(shot("a.jpg"));
    ASSERT_TRUE(waitUntil([this] { return uploader->needsAccess(); }));
    EXPECT_EQ(uploader->queue().size(), 1);
}

TEST_F(DriveUploadTest, ARateLimitBacksOffFiveTwentySixtyThreeHundredSecondsThenFiveAfterASuccess) {
    const fs::path file = shot("a.jpg");
    fake.inject(fake_drive::rateLimited("POST", "/upload/", 5));
    queue(file);
    for (const auto delay : {5s, 20s, 60s, 300s, 300s}) {
        ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask() && !uploader->current(); }));
        time.advance(delay - 1ms);
        EXPECT_TRUE(time.hasPendingTask()) << delay.count();
        time.advance(1ms);
    }
    ASSERT_TRUE(drained());
    EXPECT_EQ(uploader->stateOf(file), UploadState::done);
    fake.inject(fake_drive::rateLimited("POST", "/upload/", 1));
    queue(shot("b.jpg"));
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask() && !uploader->current(); }));
    time.advance(4999ms);
    EXPECT_TRUE(time.hasPendingTask());
    time.advance(1ms);
    ASSERT_TRUE(drained());
}

TEST_F(DriveUploadTest, AFullDriveKeepsTheFileQueuedWithDrivesText) {
    const fs::path file = shot("a.jpg");
    fake.inject(fake_drive::quotaExceeded("POST", "/upload/", 100));
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    EXPECT_EQ(uploader->stateOf(file), UploadState::failed);
    ASSERT_TRUE(uploader->lastError());
    EXPECT_TRUE(uploader->lastError()->startsWith("Upload of a.jpg failed: Drive 403: "));
    EXPECT_TRUE(uploader->lastError()->contains("storageQuotaExceeded"));
    EXPECT_EQ(uploader->queue().size(), 1);
}

TEST_F(DriveUploadTest, ALateAnswerTimesOutAndNamesTheAddress) {
    uploader.reset();
    auto quick = options();
    quick.limits.request = 200ms;
    uploader = std::make_unique<DriveUploader>(quick);
    testsupport::waitForTask(uploader->load());
    fake.inject({.method = "GET", .pathPrefix = "/drive/v3/files", .delay = 1s});
    queue(shot("a.jpg"));
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    ASSERT_TRUE(uploader->lastError());
    EXPECT_TRUE(uploader->lastError()->startsWith("Upload of a.jpg failed: Drive did not answer in time (http://127.0.0.1:"))
        << uploader->lastError()->toStdString();
}

TEST_F(DriveUploadTest, ALateUploadAnswerGoesToTheStatusQuery) {
    uploader.reset();
    auto quick = options();
    quick.limits.upload = 300ms;
    uploader = std::make_unique<DriveUploader>(quick);
    testsupport::waitForTask(uploader->load());
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .delay = 1s});
    const fs::path file = shot("a.jpg");
    queue(file);
    ASSERT_TRUE(drained());
    EXPECT_EQ(fake.uploads().size(), 1u);
}

TEST_F(DriveUploadTest, AReplacedEditedCopyIsANewVersionOrANewFileWhenTheOldOneIsGone) {
    const fs::path photo = shot("p.jpg");
    const fs::path copy = shot("p-edited.jpg", 2000);
    testsupport::waitForTask(uploader->enqueueEdited(copy, "k1", photo));
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 1u);
    const std::string first = fake.uploads()[0].id;
    EXPECT_TRUE(uploader->hasEditedCopy(photo));

    testsupport::writeBytes(copy, "second edit");
    testsupport::waitForTask(uploader->enqueueEdited(copy, "k2", photo, true));
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(fake.file(first)->versions, 2);
    EXPECT_EQ(fake.file(first)->content, "second edit");

    fake.erase(first);
    testsupport::writeBytes(copy, "third edit");
    testsupport::waitForTask(uploader->enqueueEdited(copy, "k3", photo, true));
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_NE(fake.uploads()[0].id, first);
    EXPECT_EQ(fake.uploads()[0].content, "third edit");
}

}  // namespace
}  // namespace drive_test
