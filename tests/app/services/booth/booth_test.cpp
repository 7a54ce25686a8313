// Booth sessions over the real controller and library, with Drive behind the fake Drive.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>

#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/services/booth/booth.h"
#include "app/support/secret_store.h"
#include "fake_drive.h"
#include "tests/app/services/controller_fixture.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/memory_secrets.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

using testsupport::MemorySecrets;

// A clock the test sets and moves.
class StepClock final : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 12));
};

TEST(BoothNames, ASessionIsNamedByItsStartAndItsCleanedLabel) {
    const QDateTime start(QDate(2026, 3, 5), QTime(9, 7, 59));
    const std::vector<std::pair<QString, QString>> rows = {
        {"A12 Guest", "2026-03-05 09.07 \u2013 A12 Guest"},
        {"", "2026-03-05 09.07"},
        {" . .. . ", "2026-03-05 09.07"},
        {"a/b:c", "2026-03-05 09.07 \u2013 a b c"},
    };
    for (const auto& [label, name] : rows) EXPECT_EQ(Booth::sessionName(start, label), name) << label.toStdString();
}

TEST(BoothNames, ALabelLosesWhatAFolderNameCannotHold) {
    const std::vector<std::pair<QString, QString>> rows = {
        {"a\\b/c:d*e?f\"g<h>i|j", "a b c d e f g h i j"},
        {"tab\there\nnew\x7f" "line", "tab here new line"},
        {"O'Brien", "O\u2019Brien"},
        {"  many    blanks  ", "many blanks"},
        {"..dots and blanks. .", "dots and blanks"},
        {QString(80, 'x'), QString(60, 'x')},
        {QString(59, 'x') + " y", QString(59, 'x')},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Booth::safeName(rows[i].first), rows[i].second) << rows[i].first.toStdString();
    // Code points, not UTF-16 units: 70 emoji are cut to 60, none split in half.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(Booth::safeName(emoji.repeated(70)), emoji.repeated(60));
}

TEST(BoothNames, ATakenNameGetsTheFirstFreeNumber) {
    const QStringList taken = {"s", "s (2)", "s (3)"};
    EXPECT_EQ(Booth::uniqueName("s", [&](const QString& name) { return taken.contains(name); }), "s (4)");
    EXPECT_EQ(Booth::uniqueName("t", [&](const QString& name) { return taken.contains(name); }), "t");
}

// The controller started on a working folder, and a booth on it whose uploader talks to the
// fake Drive, signed in unless a test says otherwise.
class BoothTest : public ControllerTest {
protected:
    void SetUp() override {
        SettingsStore::instance().setString("workingFolder", qtext(folder.string()));
        testsupport::waitForTask(controller->init());
    }

    void makeBooth(bool signedIn = true) {
        if (signedIn) {
            secrets.secrets[QStringLiteral("drive.desktop.refreshToken")] = qtext(fake.issueRefreshToken());
            driveSettings->setString(QStringLiteral("drive.desktop.email"), QStringLiteral("studio@example.com"));
        }
        DriveUploader::Options options;
        const QString base = qtext(fake.base());
        options.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                           QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        options.clientId = qtext(fake.client().id);
        options.clientSecret = qtext(fake.client().secret);
        options.settings = driveSettings.get();
        options.secrets = &secrets;
        options.clock = &time;
        options.makeTimer = [this] { return time.makeScheduler(); };
        drive = std::make_unique<DriveUploader>(options);
        testsupport::waitForTask(drive->load());
        booth = std::make_unique<Booth>(*controller, *drive, clock);
        testsupport::waitForTask(booth->load(SettingsStore::instance()));
    }

    BoothSession start(const QString& label = {}, bool linkDrive = true, std::optional<QString> orderId = std::nullopt) {
        return testsupport::waitForTask(booth->start(label, linkDrive, std::move(orderId)));
    }

    void addPhoto(const std::string& name) {
        const std::vector<std::uint8_t> jpeg = smallJpeg();
        const fs::path file = *library().folder() / name;
        testsupport::writeBytes(file, std::string(jpeg.begin(), jpeg.end()));
        library().add(file);
    }

    fake_drive::FakeDrive fake;
    MemorySecrets secrets;
    std::unique_ptr<SettingsStore> driveSettings =
        std::make_unique<SettingsStore>(testsupport::makeTempDir("drive") / "settings.json");
    StepClock clock;
    std::unique_ptr<DriveUploader> drive;
    std::unique_ptr<Booth> booth;
};

TEST_F(BoothTest, ASessionIsAFolderInTheWorkingFolderOpenedAndSelected) {
    makeBooth(false);
    const BoothSession session = start("A12 Guest");
    EXPECT_EQ(session.name, "2026-03-05 09.07 \u2013 A12 Guest");
    EXPECT_EQ(session.folder, folder / session.name.toStdString());
    EXPECT_TRUE(fs::is_directory(session.folder));
    EXPECT_EQ(library().folder(), session.folder);
    ASSERT_NE(booth->current(), nullptr);
    EXPECT_TRUE(booth->active());
    EXPECT_FALSE(booth->busy());
    clock.time = clock.time.addSecs(90);
    EXPECT_EQ(booth->elapsed(), 90s);
    addPhoto("a.jpg");
    addPhoto("b.jpg");
    EXPECT_EQ(booth->shots(), 2);
    booth->close();
    EXPECT_FALSE(booth->active());
    clock.time = clock.time.addSecs(60);
    EXPECT_EQ(booth->elapsed(), 90s) << "a closed session's time stands still";
}

TEST_F(BoothTest, SessionsOfTheSameMinuteAndLabelSitSideBySide) {
    makeBooth(false);
    const BoothSession first = start("Guest");
    const BoothSession second = start("Guest");
    EXPECT_EQ(second.name, first.name + " (2)");
    EXPECT_EQ(second.folder.parent_path(), folder) << "the next session goes next to the open one, not inside it";
    ASSERT_EQ(booth->recent().size(), 2u);
    EXPECT_EQ(booth->recent()[0].name, second.name);
}

TEST_F(BoothTest, ALabelOfSixtyEmojiGivesAFolderNameThatFitsWithItsNumber) {
    makeBooth(false);
    // Sixty code points of four bytes each: with the time and the dash, past 255 bytes.
    const QString emoji = QString::fromUcs4(U"\U0001F389");
    const BoothSession first = start(emoji.repeated(60));
    const BoothSession second = start(emoji.repeated(60));
    for (const BoothSession& session : {first, second}) {
        SCOPED_TRACE(session.name.toStdString());
        EXPECT_TRUE(fs::is_directory(session.folder));
        EXPECT_LE(session.folder.filename().string().size(), 255u);
        EXPECT_EQ(session.folder.filename().string(), session.name.toStdString());
    }
    // Cut between emoji, never inside one.
    const QString stamp = QStringLiteral("2026-03-05 09.07 \u2013 ");
    ASSERT_TRUE(first.name.startsWith(stamp));
    const QString kept = first.name.mid(stamp.size());
    EXPECT_EQ(kept, emoji.repeated(kept.size() / emoji.size()));
    EXPECT_GT(kept.size(), 0);
    EXPECT_EQ(second.name, first.name + " (2)");
}

TEST_F(BoothTest, TheTwentyFirstSessionPushesTheOldestOutOfTheListButNotOffTheDisk) {
    makeBooth(false);
    std::vector<BoothSession> started;
    for (int i = 0; i < 21; ++i) {
        started.push_back(start(QString::number(i)));
        clock.time = clock.time.addSecs(60);
    }
    const std::vector<BoothSession> recent = booth->recent();
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front().name, started.back().name);
    EXPECT_EQ(recent.back().name, started[1].name);
    EXPECT_TRUE(fs::is_directory(started[0].folder));
}

TEST_F(BoothTest, TheCurrentSessionFollowsTheWorkingFolder) {
    makeBooth(false);
    const BoothSession session = start("Guest");
    testsupport::waitForTask(controller->openFolder(folder));
    EXPECT_EQ(booth->current(), nullptr);
    EXPECT_EQ(booth->shots(), 0);
    EXPECT_EQ(booth->elapsed(), 0ms);
    // The same folder by another spelling.
    testsupport::waitForTask(controller->openFolder(folder / "." / session.name.toStdString()));
    ASSERT_NE(booth->current(), nullptr);
    EXPECT_EQ(booth->current()->name, session.name);
}

TEST_F(BoothTest, AShotCountsOnlyInTheCurrentSessionsFolder) {
    makeBooth(false);
    const BoothSession session = start("Guest");
    addPhoto("a.jpg");
    int notices = 0;
    QObject::connect(booth.get(), &Booth::changed, [&] { ++notices; });
    booth->shotArrived(folder / "elsewhere.jpg");
    EXPECT_EQ(notices, 0);
    booth->shotArrived(session.folder / "a.jpg");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(booth->recent()[0].shots, 1);
}

TEST_F(BoothTest, ResumeBringsASessionBackFirstAndRemakesItsFolder) {
    makeBooth(false);
    const BoothSession first = start("First");
    clock.time = clock.time.addSecs(60);
    start("Second");
    fs::remove_all(first.folder);
    testsupport::waitForTask(booth->resume(first));
    EXPECT_TRUE(fs::is_directory(first.folder));
    EXPECT_EQ(library().folder(), first.folder);
    EXPECT_EQ(booth->recent()[0].name, first.name);
    EXPECT_EQ(booth->recent().size(), 2u);
}

TEST_F(BoothTest, OnlyAnUnfinishedSessionOfTheOrderWhoseFolderIsThereGoesOn) {
    makeBooth(false);
    // "A1" is a part of "A12": only the order id tells the two orders apart.
    const BoothSession twelve = start("A12 Guest", false, "ord-12");
    clock.time = clock.time.addSecs(60);
    const BoothSession studio = start("A1 Studio");
    EXPECT_EQ(booth->unfinishedOf("ord-1"), std::nullopt);
    ASSERT_TRUE(booth->unfinishedOf("ord-12"));
    EXPECT_EQ(booth->unfinishedOf("ord-12")->folder, twelve.folder);
    EXPECT_EQ(booth->unfinishedOf("ord-12")->orderId, "ord-12");
    EXPECT_EQ(booth->unfinishedOf(""), std::nullopt) << "a session without an order belongs to none";

    const BoothSession first = start("A1 Guest", false, "ord-1");
    booth->close();
    EXPECT_EQ(booth->unfinishedOf("ord-1"), std::nullopt) << "finished";
    clock.time = clock.time.addSecs(60);
    const BoothSession again = start("A1 Guest", false, "ord-1");
    testsupport::waitForTask(booth->resume(twelve));
    EXPECT_EQ(booth->unfinishedOf("ord-1")->folder, again.folder) << "the newest unfinished one of the order";

    fs::remove_all(again.folder);
    EXPECT_EQ(booth->unfinishedOf("ord-1"), std::nullopt) << "its folder is gone";
    (void)studio;
    (void)first;
}

TEST_F(BoothTest, AnOrderIdIsKeptOnlyBySessionsOfAnOrder) {
    makeBooth(false);
    start("A12 Guest", false, "ord-12");
    start("Studio");
    const std::vector<BoothSession> sessions = booth->recent();
    EXPECT_FALSE(sessions[0].toJson().contains("orderId"));
    EXPECT_EQ(sessions[1].toJson()["orderId"], "ord-12");
    Booth reread(*controller, *drive, clock);
    testsupport::waitForTask(reread.load());
    EXPECT_EQ(reread.recent()[0].orderId, std::nullopt);
    EXPECT_EQ(reread.recent()[1].orderId, "ord-12");
    const auto now = clock.now();
    EXPECT_EQ(BoothSession::fromJson({{"name", "n"}, {"folder", "/f"}, {"orderId", 12}}, now), std::nullopt)
        << "an order id that is no text";
}

TEST_F(BoothTest, ClosingByFolderEndsThatSessionOnlyAndOnlyOnce) {
    makeBooth(false);
    const BoothSession first = start("First");
    addPhoto("a.jpg");
    clock.time = clock.time.addSecs(60);
    const BoothSession second = start("Second");
    addPhoto("b.jpg");
    addPhoto("c.jpg");
    const QDateTime closedAt = clock.time;

    booth->close(first.folder);
    clock.time = clock.time.addSecs(60);
    booth->close(first.folder);
    booth->close(folder / "no such session");
    std::vector<BoothSession> recent = booth->recent();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[1].finished, closedAt) << "closed once";
    EXPECT_EQ(recent[1].shots, 1) << "the count it had, not the open folder's";
    EXPECT_FALSE(recent[0].finished);
    EXPECT_TRUE(booth->active()) << "the current session stays open";

    booth->close(second.folder);
    recent = booth->recent();
    EXPECT_EQ(recent[0].finished, clock.time);
    EXPECT_EQ(recent[0].shots, 2);
    EXPECT_FALSE(booth->active());
}

TEST_F(BoothTest, AStartWhileAnotherRunsIsRefused) {
    makeBooth(false);
    auto first = testsupport::startTask(booth->start("One"));
    EXPECT_TRUE(booth->busy());
    const auto second = testsupport::outcomeOf(booth->start("Two"))->thrown<std::runtime_error>();
    ASSERT_TRUE(second);
    EXPECT_STREQ(second->what(), "A session is already starting");
    ASSERT_TRUE(eventually([&] { return first->done; }));
    EXPECT_EQ(booth->recent().size(), 1u);
}

TEST_F(BoothTest, AFolderThatCannotBeMadeFailsTheStartAndLeavesTheBoothFree) {
    makeBooth(false);
    // A link to nowhere under the session's name: no folder of that name exists, yet none can
    // be made there.
    const fs::path link = folder / Booth::sessionName(clock.now(), "Party").toStdString();
    fs::create_symlink(folder / "nowhere", link);
    const auto failure = testsupport::outcomeOf(booth->start("Party"))->thrown<fs::filesystem_error>();
    ASSERT_TRUE(failure);
    EXPECT_FALSE(booth->busy());
    EXPECT_EQ(library().folder(), folder);
    fs::remove(link);
    EXPECT_EQ(start("Next").folder.parent_path(), folder);
}

TEST_F(BoothTest, FinishWithoutAGoogleAccountClosesTheSessionAndGivesNoLink) {
    makeBooth(false);
    start("Guest");
    addPhoto("a.jpg");
    EXPECT_EQ(testsupport::waitForTask(booth->finish()), std::nullopt);
    const BoothSession finished = booth->recent()[0];
    EXPECT_TRUE(finished.finished);
    EXPECT_EQ(finished.shots, 1);
    EXPECT_FALSE(booth->busy());
    EXPECT_EQ(booth->error(), std::nullopt);
}

TEST_F(BoothTest, WithDriveASessionGetsItsFolderAndFinishSharesItByLink) {
    makeBooth();
    const BoothSession session = start("Guest");
    ASSERT_TRUE(session.driveFolderId) << (booth->error() ? booth->error()->toStdString() : "");
    const auto folderOnDrive = fake.file(session.driveFolderId->toStdString());
    ASSERT_TRUE(folderOnDrive);
    EXPECT_EQ(qtext(folderOnDrive->name), session.name);
    ASSERT_TRUE(drive->activeFolder());
    EXPECT_EQ(drive->activeFolder()->id, *session.driveFolderId);
    const std::optional<QString> link = testsupport::waitForTask(booth->finish());
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, drive->folderLink(*session.driveFolderId));
    bool anyone = false;
    for (const auto& permission : fake.permissionsOf(session.driveFolderId->toStdString()))
        anyone = anyone || (permission.type == "anyone" && permission.role == "reader");
    EXPECT_TRUE(anyone);
    EXPECT_EQ(booth->recent()[0].shareLink, link);
    // Again on a finished session: the same link, the first end time.
    const QDateTime ended = *booth->recent()[0].finished;
    clock.time = clock.time.addSecs(30);
    EXPECT_EQ(testsupport::waitForTask(booth->finish()), link);
    EXPECT_EQ(booth->recent()[0].finished, ended);
}

TEST_F(BoothTest, AFailingPermissionCallLeavesTheSessionUnshared) {
    makeBooth();
    const BoothSession session = start("Guest");
    ASSERT_TRUE(session.driveFolderId);
    fake.inject(fake_drive::insufficientPermission("POST", "/drive/v3/files/" + session.driveFolderId->toStdString() +
                                                               "/permissions"));
    EXPECT_EQ(testsupport::waitForTask(booth->finish()), std::nullopt);
    ASSERT_TRUE(booth->error());
    EXPECT_TRUE(booth->error()->startsWith("Could not share \"" + session.name + "\" on Drive: "))
        << booth->error()->toStdString();
    EXPECT_EQ(booth->recent()[0].shareLink, std::nullopt);
    EXPECT_FALSE(booth->busy());
}

TEST_F(BoothTest, AFolderDriveRefusesIsLinkedLaterByName) {
    makeBooth();
    fake.inject(fake_drive::rateLimited("POST", "/drive/v3/files", 1));
    const BoothSession session = start("Guest");
    EXPECT_EQ(session.driveFolderId, std::nullopt);
    ASSERT_TRUE(booth->error());
    EXPECT_TRUE(booth->error()->startsWith("Could not create \"" + session.name + "\" on Drive yet: "));
    // A shot of the session's folder goes to a folder of the session's name, made by the
    // uploader, which tells the booth its id.
    addPhoto("a.jpg");
    testsupport::waitForTask(drive->enqueue(session.folder / "a.jpg"));
    ASSERT_TRUE(eventually([&] {
        time.advance(1s);
        return booth->recent()[0].driveFolderId.has_value();
    })) << (drive->lastError() ? drive->lastError()->toStdString() : "");
    const auto made = fake.file(booth->recent()[0].driveFolderId->toStdString());
    ASSERT_TRUE(made);
    EXPECT_EQ(qtext(made->name), session.name);
}

TEST_F(BoothTest, TheSessionsSurviveARestartAndADamagedElementCostsOnlyItself) {
    makeBooth(false);
    const BoothSession open = start("Open");
    clock.time = clock.time.addSecs(60);
    const BoothSession closed = start("Closed");
    addPhoto("a.jpg");
    booth->close();
    clock.time = clock.time.addSecs(60);
    const BoothSession shared = start("Shared");
    addPhoto("b.jpg");
    addPhoto("c.jpg");
    testsupport::waitForTask(booth->finish());
    testsupport::waitForTask(booth->resume(closed));
    const std::vector<BoothSession> before = booth->recent();

    // A quit, and a new controller reading the file again.
    booth.reset();
    drive.reset();
    controller.reset();
    SettingsStore::instance().flush();
    SettingsStore::instance().reload();
    controller = std::make_unique<AppController>(hub.appEnd(), [this] { return time.makeScheduler(); });
    testsupport::waitForTask(controller->init());
    const std::vector<BoothSession> after = controller->booth().recent();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].toJson(), before[i].toJson()) << i;
    }
    ASSERT_NE(controller->booth().current(), nullptr) << "the selection and its folder came back";
    EXPECT_EQ(controller->booth().current()->name, closed.name);
    EXPECT_EQ(controller->booth().current()->shots, 1);

    // One element damaged by hand: the others stay.
    std::vector<nlohmann::json> stored = *SettingsStore::instance().getJsonList("booth.sessions");
    stored.insert(stored.begin() + 1, nlohmann::json{{"name", 7}, {"folder", "/x"}});
    stored.insert(stored.begin() + 1, nlohmann::json("not a session"));
    SettingsStore::instance().setJsonList("booth.sessions", stored);
    Booth reread(*controller, controller->drive());
    testsupport::waitForTask(reread.load());
    EXPECT_EQ(reread.recent().size(), before.size());
    (void)open;
    (void)shared;
}

TEST_F(BoothTest, AKillDuringSavesLeavesTheOldListOrTheNew) {
    const fs::path file = testsupport::makeTempDir("kill") / "settings.json";
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store(file);
            std::vector<nlohmann::json> list;
            for (int i = 0;; ++i) {
                list.insert(list.begin(), nlohmann::json{{"name", "s" + std::to_string(i)}, {"folder", "/f"},
                                                         {"shots", i}, {"pad", std::string(4096, 'p')}});
                store.setJsonList("booth.sessions", list, SettingsStore::Write::atOnce);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const SettingsStore reread(file);
        const auto list = reread.getJsonList("booth.sessions");
        ASSERT_TRUE(list) << "round " << round;
        // Whole lists only: element i holds shots size-1-i.
        for (std::size_t i = 0; i < list->size(); ++i) EXPECT_EQ((*list)[i]["shots"], int(list->size() - 1 - i));
    }
}

}  // namespace
