// Quits at the worst moments: a new uploader on the same files leaves every file on Drive
// once, whole, in queue order.
#include "drive_fixture.h"

namespace drive_test {
namespace {

class DriveRestartTest : public DriveFixture {
protected:
    // The uploader quits while the fake holds the request `fault` matches, and a new one
    // starts on the same files.
    void quitDuring(const fake_drive::Fault& fault) {
        fake.inject(fault);
        ASSERT_TRUE(waitUntil([this] { return fake.holding(); })) << fault.method << " " << fault.pathPrefix;
        restart();
        fake.release();
    }
};

TEST_F(DriveRestartTest, TwentyFilesThroughDropsAndQuitsGoUpOnceEachInOrder) {
    signedIn();
    start();
    std::vector<fs::path> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back(shot("shot-" + std::to_string(i) + ".jpg", i % 3 == 0 ? 700 * 1024 : 40 * 1024 + i));
        queue(files.back());
    }
    // Before the session is answered: the client never learns it, the next one starts anew.
    quitDuring({.method = "POST", .pathPrefix = "/upload/", .hold = true});
    // Mid-body: Drive keeps the whole blocks that came; the next one resumes after them.
    quitDuring({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 300 * 1024, .hold = true});
    // The last byte is in and Drive's answer is on its way, before the removal is saved.
    quitDuring({.method = "PUT", .pathPrefix = "/upload/", .hold = true});
    // And a drop without a quit.
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 500 * 1024});
    ASSERT_TRUE(drained(60s));

    const auto uploads = fake.uploads();
    ASSERT_EQ(uploads.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(uploads[i].name, files[i].filename().string());
        EXPECT_TRUE(uploads[i].content == testsupport::readBytes(files[i])) << files[i];
        EXPECT_EQ(uploader->stateOf(files[i]), UploadState::done);
    }
    EXPECT_FALSE(settings->getJsonObject("drive.sessions").value_or(nlohmann::json::object()).size());
}

}  // namespace
}  // namespace drive_test
