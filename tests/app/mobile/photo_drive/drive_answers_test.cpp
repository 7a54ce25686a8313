// Hostile answers of Drive and of Google's token endpoint, sent by the fake Drive over real
// sockets: nested far past what the program decodes, of the wrong types, with error texts of
// megabytes. Each is refused or cut with its message, nothing of it is kept, and the next
// good answer is taken as ever.
#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "drive_fixture.h"

namespace drive_test {
namespace {

const std::string kUnreadable = "The server sent an answer the booth cannot read.";

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const std::string kDeep = R"({"files":)" + nestedArrays(200'000) + "}";
const std::string kEightMiB(std::size_t(8) << 20, 'a');

struct HostileAnswer {
    const char* name;
    fake_drive::Fault fault;
    std::string error;
};

void PrintTo(const HostileAnswer& answer, std::ostream* out) { *out << answer.name; }

class DriveAnswersTest : public DriveFixture, public testing::WithParamInterface<HostileAnswer> {};

TEST_P(DriveAnswersTest, AnUploadStopsWithTheMessageKeepsNothingAndGoesOnAtTheNextRound) {
    signedIn();
    start();
    const fs::path file = shot("a.jpg");
    fake.inject(GetParam().fault);
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask() && !uploader->current(); }));
    ASSERT_TRUE(uploader->lastError());
    EXPECT_EQ(uploader->lastError()->toStdString(), "Upload of a.jpg failed: " + GetParam().error);
    EXPECT_EQ(uploader->stateOf(file), UploadState::failed);
    EXPECT_EQ(uploader->queue().size(), 1);
    EXPECT_FALSE(settings->contains("drive.folderId"));

    time.advance(5s);
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 1u);
    EXPECT_EQ(fake.uploads()[0].content, testsupport::readBytes(file));
}

INSTANTIATE_TEST_SUITE_P(
    Drive, DriveAnswersTest,
    testing::Values(
        HostileAnswer{"SearchNested200000Deep",
                      {.method = "GET", .pathPrefix = "/drive/v3/files", .status = 200, .body = kDeep}, kUnreadable},
        HostileAnswer{"MadeFolderNested200000Deep",
                      {.method = "POST", .pathPrefix = "/drive/v3/files", .status = 200, .body = kDeep}, kUnreadable},
        HostileAnswer{"RefusalOfEightMiB",
                      {.method = "GET", .pathPrefix = "/drive/v3/files", .status = 500, .body = kEightMiB},
                      "Drive 500: " + std::string(200, 'a')},
        HostileAnswer{"FolderIdOfTheWrongType",
                      {.method = "POST", .pathPrefix = "/drive/v3/files", .status = 200, .body = R"({"id": 7})"},
                      "Drive made a folder without an id"}),
    [](const testing::TestParamInfo<HostileAnswer>& info) { return std::string(info.param.name); });

class TokenAnswersTest : public DriveFixture {
protected:
    std::unique_ptr<DesktopGoogleAuth> makeAuth() {
        const DriveUploader::Options drive = options();
        return std::make_unique<DesktopGoogleAuth>(
            DesktopGoogleAuth::Options{drive.endpoints, drive.limits, drive.clientId, drive.clientSecret,
                                       settings.get(), secrets, &time, {}},
            &owner);
    }

    QObject owner;
};

TEST_F(TokenAnswersTest, ARefreshAnswerIsRefusedOrCutAndTheSignInStays) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string error;
    };
    const std::string description = R"({"error":"invalid_request","error_description":")" + kEightMiB + R"("})";
    const std::vector<Case> cases{
        {"nested 200,000 deep", 200, nestedArrays(200'000), kUnreadable},
        {"a revocation nested 200,000 deep", 400, R"({"error":"invalid_grant","x":)" + nestedArrays(200'000) + "}",
         kUnreadable},
        {"a description of 8 MiB", 400, description, "Google token 400: " + std::string(300, 'a')},
        {"a page of 8 MiB", 400, kEightMiB, "Google token 400: " + std::string(300, 'a')},
        {"a token of the wrong type", 200, R"({"access_token": 5, "expires_in": 3600})", "Google sent no access token"},
    };
    signedIn();
    auto auth = makeAuth();
    ASSERT_TRUE(testsupport::waitForTask(auth->restore()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.inject({.method = "POST", .pathPrefix = "/token", .status = c.status, .body = c.body});
        const auto outcome = testsupport::outcomeOf(auth->accessToken());
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->thrown<std::runtime_error>()->what(), c.error);
        EXPECT_EQ(memorySecrets.secrets.size(), 1u);
        EXPECT_EQ(settings->getString("drive.desktop.email"), QStringLiteral("studio@example.com"));
    }
    EXPECT_TRUE(testsupport::waitForTask(auth->accessToken()));
}

}  // namespace
}  // namespace drive_test
