// Which Drive folder each file goes into, the root and its older name, folder search with
// quotes, link sharing, and orders whose folders moved.
#include "drive_fixture.h"

#include "app/mobile/photo_drive/drive_entry.h"

namespace drive_test {
namespace {

class DriveFoldersTest : public DriveFixture {
protected:
    void SetUp() override {
        signedIn();
        start();
        uploader->setAccount("kiosk", kioskAccount());
    }

    // The names of the folders from the root down to the uploaded file's parent.
    std::string pathOf(const fake_drive::File& file) {
        std::string path;
        std::optional<fake_drive::File> at = fake.file(file.parents.at(0));
        while (at) {
            path = "/" + at->name + path;
            at = at->parents.empty() ? std::nullopt : fake.file(at->parents[0]);
        }
        return path;
    }
};

TEST_F(DriveFoldersTest, EachKindOfFileFindsItsFolder) {
    const std::string order = fake.addFolder("Order 7");
    const std::string orderOriginals = fake.addFolder("O", order);
    const std::string session = fake.addFolder("Session A");  // gone from the root: found anew
    struct Row {
        const char* name;
        std::optional<DriveTarget> target;
        bool edited;
        const char* file;
        std::string folder;
    };
    const Row rows[] = {
        {"own original", std::nullopt, false, "a.jpg", "/Orvela/Ảnh gốc"},
        {"own edited copy", std::nullopt, true, "b.jpg", "/Orvela/Ảnh đã chỉnh"},
        {"own video", std::nullopt, false, "c.mp4", "/Orvela/Ảnh gốc"},
        {"session shot", DriveTarget({.name = "Session A"}), false, "d.jpg", "/Orvela/Session A/Ảnh gốc"},
        {"session video", DriveTarget({.id = qtext(session), .name = "Session A"}), false, "e.mov",
         "/Session A/Video"},
        {"order with its folder", DriveTarget({.id = qtext(order), .name = "Order 7", .account = "kiosk",
                                               .originals = qtext(orderOriginals), .route = "o7"}),
         false, "f.jpg", "/Order 7/O"},
        {"order without one", DriveTarget({.id = qtext(order), .name = "Order 7", .account = "kiosk", .route = "o7"}),
         true, "g.jpg", "/Order 7/Ảnh đã chỉnh"},
    };
    std::vector<std::pair<QString, QString>> linked;
    uploader->setLinkFolder([&](const QString& name, const QString& id) { linked.emplace_back(name, id); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path where = testsupport::makeTempDir("f");
        if (row.target) uploader->setRoute(where, *row.target);
        const fs::path file = shot(row.file, 100, where);
        if (row.edited)
            testsupport::waitForTask(uploader->enqueueEdited(file, qtext(row.file), where / "photo.jpg"));
        else
            queue(file);
        ASSERT_TRUE(drained());
        uploader->removeRoute(where);
        const auto uploads = fake.uploads();
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(uploads.back().name, row.file);
        EXPECT_EQ(pathOf(uploads.back()), row.folder);
    }
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].first, "Session A");
}

TEST_F(DriveFoldersTest, TheRootOfAnEarlierVersionIsRenamedUnlessTodaysExists) {
    const std::string legacy = fake.addFolder("Caprivo");
    EXPECT_EQ(testsupport::waitForTask(uploader->rootFolderId()), qtext(legacy));
    EXPECT_EQ(fake.file(legacy)->name, "Orvela");

    settings->remove("drive.folderId");
    restart();
    const std::string other = fake.addFolder("Caprivo");
    EXPECT_EQ(testsupport::waitForTask(uploader->rootFolderId()), qtext(legacy));
    EXPECT_EQ(fake.file(other)->name, "Caprivo");
}

TEST_F(DriveFoldersTest, AFolderNameWithQuotesAndBackslashesIsFoundAgain) {
    const QString name = R"(Anna's \ "party")";
    const DriveFolder first = testsupport::waitForTask(uploader->createFolder(name));
    settings->remove("drive.folderId");
    restart();
    uploader->setRoute(folder, DriveTarget({.name = name}));
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(fake.file(fake.uploads()[0].parents[0])->parents[0], first.id.toStdString());
    int named = 0;
    for (const auto& found : fake.folders()) named += found.name == name.toStdString();
    EXPECT_EQ(named, 1);
}

TEST_F(DriveFoldersTest, ATrashedCachedFolderIsMadeAgainAndTheCacheCorrected) {
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    const std::string firstParent = fake.uploads()[0].parents[0];
    fake.trash(firstParent);
    queue(shot("b.jpg"));
    ASSERT_TRUE(drained());
    const std::string secondParent = fake.uploads()[1].parents[0];
    EXPECT_NE(secondParent, firstParent);
    const auto cache = settings->getJsonObject("drive.folderId");
    ASSERT_TRUE(cache);
    bool corrected = false;
    for (const auto& [key, id] : cache->items()) corrected |= id == secondParent;
    EXPECT_TRUE(corrected);
}

TEST_F(DriveFoldersTest, LinkSharingTwiceMakesOnePermissionAndOffRemovesIt) {
    const DriveFolder session = testsupport::waitForTask(uploader->createFolder("  Session B "));
    EXPECT_EQ(session.name, "Session B");
    testsupport::waitForTask(uploader->setLinkSharing(session.id, true));
    testsupport::waitForTask(uploader->setLinkSharing(session.id, true));
    const auto permissions = testsupport::waitForTask(uploader->permissions(session.id));
    ASSERT_EQ(permissions.size(), 1u);
    EXPECT_EQ(permissions[0].type, "anyone");
    EXPECT_EQ(permissions[0].role, "reader");
    testsupport::waitForTask(uploader->setLinkSharing(session.id, false));
    EXPECT_TRUE(fake.permissionsOf(session.id.toStdString()).empty());
    EXPECT_EQ(uploader->folderLink(session.id), qtext(fake.base()) + "/web/drive/folders/" + session.id);
}

TEST_F(DriveFoldersTest, AnActiveFolderThatWasDeletedIsClearedAndTheRootUsed) {
    const DriveFolder active = testsupport::waitForTask(uploader->createFolder("Wedding"));
    uploader->setActiveFolder(active);
    queue(shot("a.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(pathOf(fake.uploads()[0]), "/Orvela/Wedding/Ảnh gốc");
    fake.erase(active.id.toStdString());
    queue(shot("b.jpg"));
    ASSERT_TRUE(drained());
    EXPECT_EQ(pathOf(fake.uploads()[1]), "/Orvela/Ảnh gốc");
    EXPECT_EQ(uploader->activeFolder(), std::nullopt);
    EXPECT_FALSE(settings->contains("drive.activeFolder"));
}

TEST_F(DriveFoldersTest, AMovedOrderRewritesItsQueuedFilesAndRoutes) {
    const std::string moved = fake.addFolder("Order 7 (new)");
    const std::string movedOriginals = fake.addFolder("O", moved);
    const DriveTarget before({.id = "gone", .name = "Order 7", .account = "kiosk", .originals = "gone-o", .route = "o7"});
    const DriveTarget after = before.copyWith({.id = qtext(moved), .originals = qtext(movedOriginals)});
    uploader->removeAccount("kiosk");
    uploader->setRoute(folder, before);
    queue(shot("1.jpg"));
    queue(shot("2.jpg"));
    DriveAccount account = kioskAccount();
    int asked = 0;
    account.relocate = [&](DriveTarget target, bool missing) -> QCoro::Task<std::optional<DriveTarget>> {
        ++asked;
        // Only when Drive does not know the folder: the server says where it is now.
        if (!missing || target.id() != "gone") co_return std::nullopt;
        co_return after;
    };
    uploader->setAccount("kiosk", account);
    ASSERT_TRUE(drained());
    ASSERT_EQ(fake.uploads().size(), 2u);
    for (const auto& upload : fake.uploads()) EXPECT_EQ(upload.parents, std::vector<std::string>{movedOriginals});
    EXPECT_EQ(uploader->routes().at(folder), after);
}

}  // namespace
}  // namespace drive_test
