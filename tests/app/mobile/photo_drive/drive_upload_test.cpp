// Resumable uploads against the fake Drive: drops, resumes, refusals and back-off.
#include "drive_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cstdio>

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

TEST_F(DriveUploadTest, ARangeThatCannotBeReadOrLiesOutsideTheFileStartsAgainAndDriveAnswersWithWhatItHolds) {
    for (const char* range : {"bytes=0-99999999", "bytes=zero-many", "bytes=0-"}) {
        SCOPED_TRACE(range);
        fake.clearLog();
        const fs::path file = shot(std::string("r") + std::to_string(fake.uploads().size()) + ".jpg", 600 * 1024);
        fake.inject({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 300 * 1024});
        fake.inject({.method = "PUT", .pathPrefix = "/upload/", .status = 308, .headers = {{"Range", range}}});
        queue(file);
        ASSERT_TRUE(drained());
        const auto sent = puts();
        // The dropped body, the unreadable status, the file from its start (Drive takes
        // nothing it holds and answers with its first block), the status, the rest.
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[2].contentRange, "");
        EXPECT_EQ(sent[2].bodySize, 600u * 1024);
        EXPECT_EQ(sent[4].contentRange, "bytes 262144-614399/614400");
        EXPECT_EQ(fake.uploads().back().content, testsupport::readBytes(file));
        EXPECT_FALSE(uploader->lastError());
    }
}

// Drive's own ways of holding less than was sent: each upload goes on where Drive stands,
// to the last byte, within one round.
TEST_F(DriveUploadTest, WhateverDriveSaysItHoldsTheRestGoesOnFromThere) {
    struct Case {
        const char* name;
        std::size_t size;
        fake_drive::Fault fault;
        std::vector<std::size_t> starts;  // where each PUT with bytes begins
    };
    const Case cases[] = {
        {"a drop that keeps every byte that came, off the 256 KiB blocks", 600 * 1024,
         {.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 300'001, .keep = 300'001}, {0, 300'001}},
        {"a drop that keeps fewer than came", 600 * 1024,
         {.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 300'001, .keep = 77'777}, {0, 77'777}},
        {"whole bodies received less than sent, more often than drops are borne", 5 * MiB,
         {.method = "PUT", .pathPrefix = "/upload/", .times = 9, .keep = MiB / 2},
         {0, MiB / 2, MiB, 3 * MiB / 2, 2 * MiB, 5 * MiB / 2, 3 * MiB, 7 * MiB / 2, 4 * MiB, 9 * MiB / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        const fs::path file = shot(std::string(c.name) + ".jpg", c.size);
        fake.inject(c.fault);
        queue(file);
        ASSERT_TRUE(drained());
        std::vector<std::size_t> starts;
        for (const auto& request : puts()) {
            if (request.bodySize == 0) continue;
            std::size_t first = 0;
            std::sscanf(request.contentRange.c_str(), "bytes %zu-", &first);
            starts.push_back(first);
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_TRUE(fake.uploads().back().content == testsupport::readBytes(file));
        EXPECT_FALSE(uploader->lastError());
        EXPECT_FALSE(time.hasPendingTask());
    }
}

// Answered without taking more, the upload counts its attempts as broken ones.
TEST_F(DriveUploadTest, BodiesThatDriveTakesNothingOfFailTheUploadAfterFive) {
    const fs::path file = shot("a.jpg", 600 * 1024);
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .times = 5, .keep = 0});
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    EXPECT_EQ(uploader->lastError(), "Upload of a.jpg failed: Drive kept dropping the upload");
    time.advance(5s);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(fake.uploads().back().content == testsupport::readBytes(file));
}

// The fake keeps Drive's documented rules for the chunks of a session, which the tests
// above rely on.
TEST_F(DriveUploadTest, TheFakeKeepsDrivesChunkRules) {
    QNetworkAccessManager http;
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(fake.issueAccessToken());
    struct Answered {
        int status;
        std::string range;
        QByteArray location;
    };
    const auto exchange = [&](const QByteArray& method, const QUrl& address, const QByteArray& header,
                              const QByteArray& value, const QByteArray& body) {
        QNetworkRequest request(address);
        request.setRawHeader("Authorization", bearer);
        request.setRawHeader(header, value);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        QNetworkReply* reply = http.sendCustomRequest(request, method, body);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
        return Answered{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        reply->rawHeader("Range").toStdString(), reply->rawHeader("Location")};
    };
    const QByteArray bytes = QByteArray::fromStdString(bytesOf(600 * 1024, 7));
    const Answered started = exchange("POST", QUrl(qtext(fake.base() + "/upload/drive/v3/files?uploadType=resumable")),
                                      "Content-Type", "application/json; charset=UTF-8", R"({"name":"raw.jpg"})");
    ASSERT_EQ(started.status, 200);
    const QUrl session(QString::fromUtf8(started.location));
    struct Step {
        const char* name;
        QByteArray contentRange;
        QByteArray body;
        int status;
        std::string range;
    };
    const Step steps[] = {
        {"a chunk short of 256 KiB that is not the last", "bytes 0-102399/*", bytes.left(100 * 1024), 400, ""},
        {"a whole block while the total is unknown", "bytes 0-262143/*", bytes.left(262144), 308, "bytes=0-262143"},
        {"a status query that knows no total", "bytes */*", {}, 308, "bytes=0-262143"},
        {"a chunk that starts before what Drive holds", "bytes 0-262143/614400", bytes.left(262144), 308,
         "bytes=0-262143"},
        {"the last chunk, of any size", "bytes 262144-614399/614400", bytes.mid(262144), 200, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Answered answer = exchange("PUT", session, "Content-Range", step.contentRange, step.body);
        EXPECT_EQ(answer.status, step.status);
        EXPECT_EQ(answer.range, step.range);
    }
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_TRUE(fake.uploads()[0].content == bytes.toStdString());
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
