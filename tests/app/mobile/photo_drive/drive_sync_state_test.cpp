// The Drive button's view of a photo in each situation of the queue.
#include "app/mobile/photo_drive/drive_sync_state.h"

#include "app/models/photo.h"
#include "drive_fixture.h"

namespace drive_test {
namespace {

class DriveSyncStateTest : public DriveFixture {
protected:
    Photo photo(const fs::path& file, bool edited) {
        EditRecordEntry entry;
        if (edited) entry.adjustments = Adjustments({.exposure = 0.5});
        return Photo(file, QDateTime(), entry);
    }
};

TEST_F(DriveSyncStateTest, EachSituationShowsItsTextAndAction) {
    struct Row {
        const char* name;
        const char* what;
        bool edited;
        // Arranges the situation; the uploader is loaded.
        std::function<void(DriveSyncStateTest&, const fs::path& file, const Photo& photo)> arrange;
        UploadState state;
        const char* text;
        bool action;
    };
    const auto nothing = [](DriveSyncStateTest&, const fs::path&, const Photo&) {};
    const auto queued = [](DriveSyncStateTest& t, const fs::path& file, const Photo&) { t.queue(file); };
    const auto originalUp = [](DriveSyncStateTest& t, const fs::path& file, const Photo&) {
        t.settings->setStringList("drive.done", {DriveUploader::photoKey(file)});
        t.restart();
    };
    const auto bothUp = [](DriveSyncStateTest& t, const fs::path& file, const Photo& photo) {
        t.settings->setStringList("drive.done", {DriveUploader::photoKey(file),
                                                 DriveUploader::editedKey(file, photo.adjustments().jsonText())});
        t.restart();
    };
    const auto olderEditUp = [](DriveSyncStateTest& t, const fs::path& file, const Photo&) {
        t.settings->setJsonObject("drive.editedIds", {{file.filename().string(), "id-1"}});
        t.restart();
    };
    const Row rows[] = {
        {"new", "originals", false, nothing, UploadState::none, "Not on Drive", true},
        {"queued", "originals", false, queued, UploadState::waiting, "Waiting to upload", false},
        {"up", "originals", false, originalUp, UploadState::done, "Uploaded", false},
        {"edited, choice originals", "originals", true, originalUp, UploadState::done, "Uploaded", false},
        {"edited, both, original up", "both", true, originalUp, UploadState::done, "On Drive", true},
        {"edited, both, both up", "both", true, bothUp, UploadState::done, "Uploaded", false},
        {"edited, edited only, older edit up", "edited", true, olderEditUp, UploadState::done, "On Drive", true},
        {"plain, edited only, original up", "edited", false, originalUp, UploadState::done, "Uploaded", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        settings->setString("drive.what", row.what);
        settings->remove("drive.done");
        settings->remove("drive.editedIds");
        settings->remove("drive.queue");
        restart();
        const fs::path file = shot(std::string(row.name) + ".jpg");
        const Photo shown = photo(file, row.edited);
        row.arrange(*this, file, shown);
        const DriveSyncState state = DriveSyncState::of(*uploader, shown);
        EXPECT_EQ(state.state, row.state);
        EXPECT_EQ(state.text, row.text);
        EXPECT_EQ(state.action.has_value(), row.action);
        if (row.action) {
            EXPECT_EQ(state.action, "Upload now");
        }
    }
}

TEST_F(DriveSyncStateTest, WhileItGoesUpTheButtonCountsAndAfterAFailureItOffersARetry) {
    signedIn();
    start();
    const fs::path file = shot("a.jpg", 600 * 1024);
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .dropAfter = 300 * 1024, .hold = true});
    queue(file);
    ASSERT_TRUE(waitUntil([this] { return fake.holding(); }));
    const DriveSyncState going = DriveSyncState::of(*uploader, photo(file, false));
    EXPECT_EQ(going.state, UploadState::uploading);
    EXPECT_EQ(going.text, QString("Uploading %1%").arg(int(going.progress * 100)));
    EXPECT_FALSE(going.action);
    fake.inject(fake_drive::quotaExceeded("PUT", "/upload/", 100));
    fake.release();
    ASSERT_TRUE(waitUntil([this] { return time.hasPendingTask(); }));
    const DriveSyncState failed = DriveSyncState::of(*uploader, photo(file, false));
    EXPECT_EQ(failed.state, UploadState::failed);
    EXPECT_EQ(failed.text, "Upload failed, tap to retry");
    EXPECT_EQ(failed.action, "Upload now");
}

}  // namespace
}  // namespace drive_test
