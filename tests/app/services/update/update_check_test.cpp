// The update check against the fake maker on 127.0.0.1: versions, the manifest's rules, the
// what's-new note, the download with its limits and digest, and the hand-off to the installer.
#include <QDir>
#include <QFile>
#include <fstream>
#include <gtest/gtest.h>

#include "app/services/update/linux_installer.h"
#include "tests/app/support/counting_client.h"
#include "tests/app/support/log_capture.h"
#include "update_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct VersionCase {
    const char* a;
    const char* b;
    int order;
};

TEST(CompareVersionsTest, ComparesPieceByPiece) {
    const std::vector<VersionCase> cases{
        {"1.10.0", "1.9", 1},       {"1.2", "1.2.0", 0}, {"1.2.3-beta", "1.2.3+7", 0}, {"v2", "1", -1},
        {"", "0", 0},               {"", "0.0.1", -1},   {"1..2", "1.0.2", 0},         {"01", "1", 0},
        {"1.2.3.4", "1.2.3", 1},    {" 2.0 ", "2", 0},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(UpdateCheck::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(UpdateCheck::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(AppUpdateTest, ReadsTheManifestsLinuxPackage) {
    const std::string sha(64, 'a');
    struct Case {
        const char* name;
        Json manifest;
        QString url;
        std::optional<QString> sha;
        bool force;
        std::optional<qint64> size = std::nullopt;
    };
    const auto sized = [](Json size) { return Json{{"version", "2"}, {"linux", {{"url", "https://h/o.deb"}, {"size", size}}}}; };
    const std::vector<Case> cases{
        {"upper case with blanks",
         {{"version", "2"}, {"linux", {{"url", "https://h/o.deb"}, {"sha256", "  " + std::string(64, 'A') + " "}}}},
         "https://h/o.deb", QString(64, 'a'), false},
        {"63 characters", {{"version", "2"}, {"linux", {{"url", "https://h/o.deb"}, {"sha256", sha.substr(1)}}}},
         "https://h/o.deb", std::nullopt, false},
        {"not hexadecimal", {{"version", "2"}, {"linux", {{"url", "https://h/o.deb"}, {"sha256", sha.substr(1) + "g"}}}},
         "https://h/o.deb", std::nullopt, false},
        {"no linux", {{"version", "2"}, {"windows", {{"url", "https://h/o.exe"}, {"sha256", sha}}}}, "", std::nullopt,
         false},
        {"force true", {{"version", "2"}, {"force", true}, {"linux", {{"url", "https://h/o.deb"}}}}, "https://h/o.deb",
         std::nullopt, true},
        {"force as text", {{"version", "2"}, {"force", "true"}, {"linux", {{"url", "https://h/o.deb"}}}},
         "https://h/o.deb", std::nullopt, false},
        {"size in bytes", sized(734003200), "https://h/o.deb", std::nullopt, false, 734003200},
        {"size 0", sized(0), "https://h/o.deb", std::nullopt, false, 0},
        {"size negative", sized(-1), "https://h/o.deb", std::nullopt, false},
        {"size with a fraction", sized(1.5), "https://h/o.deb", std::nullopt, false},
        {"size as text", sized("100"), "https://h/o.deb", std::nullopt, false},
        {"size beyond 64 bits signed", sized(std::uint64_t(1) << 63), "https://h/o.deb", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<AppUpdate> update = AppUpdate::fromManifest(c.manifest);
        ASSERT_TRUE(update) << c.name;
        EXPECT_EQ(update->url.toString(), c.url) << c.name;
        EXPECT_EQ(update->sha, c.sha) << c.name;
        EXPECT_EQ(update->force, c.force) << c.name;
        EXPECT_EQ(update->size, c.size) << c.name;
    }
}

TEST(AppUpdateTest, PointsSplitAtLinesAndSemicolons) {
    const std::vector<std::pair<QString, QStringList>> cases{
        {"Faster export. Better prints; new frames.\nFixed the booth;",
         {"Faster export. Better prints", "new frames", "Fixed the booth"}},
        {"  one;two\r\n\n  three.  ", {"one;two", "three"}},
        {"", {}},
        {" ; \n . ", {}},
    };
    for (const auto& [notes, points] : cases) EXPECT_EQ(AppUpdate{.notes = notes}.points(), points) << notes.toStdString();
}

TEST(AppUpdateTest, PendingFormKeepsNoShaOrForce) {
    AppUpdate update{.version = "0.2.0", .url = QUrl("https://h/o.deb"), .notes = "n", .image = QUrl("file:///p.png"),
                     .sha = QString(64, 'a'), .force = true};
    EXPECT_EQ(update.toJson().dump(), R"({"version":"0.2.0","url":"https://h/o.deb","notes":"n","image":"file:///p.png"})");
    const std::optional<AppUpdate> back = AppUpdate::fromJson(Json::parse(update.toJson().dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, "0.2.0");
    EXPECT_EQ(back->image, QUrl("file:///p.png"));
    EXPECT_FALSE(back->sha);
    EXPECT_FALSE(back->force);
    for (const char* bad : {R"([])", R"({"version":"1"})", R"({"version":1,"url":"u"})", R"("text")"})
        EXPECT_FALSE(AppUpdate::fromJson(Json::parse(bad))) << bad;
}

TEST(TargetNameTest, KeepsOnlySafeNamesInTheFolder) {
    const QString longName = QString(101, 'a');
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"https://h/pkg/orvela_0.2.0_amd64.deb", "0.2.0", "orvela_0.2.0_amd64.deb"},
        {"https://h", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/pkg/..", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/pkg/.hidden.deb", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/pkg/a%20b.deb", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/" + longName.left(97) + ".deb", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/" + longName.left(96) + ".deb", "0.2.0", longName.left(96) + ".deb"},
        {"https://h/pkg/x.desktop", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/pkg/orvela.deb.sh", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/pkg/orvela_0.2.0_amd64", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/pkg/ORVELA.DEB", "0.2.0", "Orvela-0.2.0.deb"},
        {"https://h/", "../../etc/x y", "Orvela-....etcxy.deb"},
        {"https://h/", QString(200, '9'), "Orvela-" + QString(89, '9') + ".deb"},
    };
    for (const auto& [url, version, name] : cases)
        EXPECT_EQ(UpdateCheck::targetName(AppUpdate{.version = version, .url = QUrl(url)}), name) << url.toStdString();
}

TEST_F(UpdateTest, ANewerVersionIsDownloadedCheckedAndReady) {
    const std::string bytes = offer();
    auto check = makeCheck();
    std::vector<double> progress;
    QObject::connect(check.get(), &UpdateCheck::changed, [&] {
        if (check->stage() == UpdateStage::downloading) progress.push_back(check->progress());
    });
    run(*check);
    EXPECT_EQ(check->stage(), UpdateStage::ready);
    EXPECT_EQ(check->progress(), 1.0);
    EXPECT_TRUE(check->selfUpdate());
    ASSERT_TRUE(check->available());
    EXPECT_EQ(check->available()->version, "0.2.0");
    EXPECT_EQ(check->installerPath(), target());
    EXPECT_EQ(readAll(target()), bytes);
    EXPECT_FALSE(fs::exists(target().string() + ".part"));
    ASSERT_GE(progress.size(), 2U);
    EXPECT_EQ(progress.front(), 0.0);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i] - progress[i - 1], 0.01);
    EXPECT_EQ(progress.back(), 1.0);

    const auto manifest = maker.requests("/version.json");
    ASSERT_EQ(manifest.size(), 1U);
    EXPECT_EQ(manifest[0].header("Cache-Control"), "no-cache");
    EXPECT_EQ(manifest[0].header("User-Agent"), "Orvela");
    EXPECT_TRUE(installer->installs.empty()) << "nothing installs without being asked";
}

TEST_F(UpdateTest, WithoutALengthProgressJumpsToTheEnd) {
    offer(50 * 1024, {.withLength = false, .piece = 1024});
    auto check = makeCheck();
    std::vector<double> progress;
    QObject::connect(check.get(), &UpdateCheck::changed, [&] { progress.push_back(check->progress()); });
    run(*check);
    EXPECT_EQ(check->stage(), UpdateStage::ready);
    EXPECT_EQ(progress, (std::vector<double>{0, 0, 1})) << "offered, downloading, ready";
}

TEST_F(UpdateTest, OneCheckPerRun) {
    offer();
    auto check = makeCheck();
    run(*check);
    run(*check);
    EXPECT_EQ(maker.requests("/version.json").size(), 1U);
    EXPECT_EQ(maker.requests(packagePath).size(), 1U);
}

TEST_F(UpdateTest, ManifestsThatOfferNothing) {
    struct Case {
        const char* name;
        fakemaker::Answer answer;
    };
    const std::string newer = Json{{"version", "0.2.0"}, {"linux", {{"url", "https://h/o.deb"}}}}.dump();
    const std::vector<Case> cases{
        {"404", {.status = 404, .body = newer}},
        {"500", {.status = 500, .body = newer}},
        {"not JSON", {.body = "<html>"}},
        {"an array", {.body = "[" + newer + "]"}},
        {"no url", {.body = Json{{"version", "0.2.0"}, {"linux", Json::object()}}.dump()}},
        {"version a number", {.body = Json{{"version", 2}, {"linux", {{"url", "https://h/o.deb"}}}}.dump()}},
        {"not newer", {.body = Json{{"version", "0.1"}, {"linux", {{"url", "https://h/o.deb"}}}}.dump()}},
        {"nested past the limit",
         {.body = newer.substr(0, newer.size() - 1) + ",\"more\":" + std::string(100, '[') + std::string(100, ']') + "}"}},
    };
    for (const Case& c : cases) {
        maker.setManifest(c.answer);
        auto check = makeCheck();
        run(*check);
        EXPECT_FALSE(check->available()) << c.name;
        EXPECT_EQ(check->stage(), UpdateStage::none) << c.name;
        EXPECT_FALSE(fs::exists(folder)) << c.name;
    }
}

TEST_F(UpdateTest, ADigestThatIsNotValidOffersAManualDownloadOnly) {
    offer();
    setManifest({{"version", "0.2.0"}, {"linux", {{"url", maker.origin() + packagePath}, {"sha256", "abc"}}}});
    auto check = makeCheck();
    run(*check);
    ASSERT_TRUE(check->available());
    EXPECT_FALSE(check->selfUpdate());
    EXPECT_TRUE(maker.requests(packagePath).empty());
}

TEST_F(UpdateTest, APackageAddressInTheClearOrOffTheWebOffersAManualDownloadOnly) {
    testsupport::CountingClient counting;
    client = &counting;
    for (const char* url : {"http://updates.example/pkg/orvela_0.2.0_amd64.deb", "http://10.0.0.1/o.deb",
                            "file:///etc/passwd", "ftp://127.0.0.1/o.deb"}) {
        counting.requests = 0;
        setManifest({{"version", "0.2.0"}, {"linux", {{"url", url}, {"sha256", std::string(64, 'a')}}}});
        testsupport::LogCapture log;
        auto check = makeCheck();
        run(*check);
        ASSERT_TRUE(check->available()) << url;
        EXPECT_FALSE(check->selfUpdate()) << url;
        EXPECT_EQ(check->stage(), UpdateStage::none) << url;
        EXPECT_EQ(counting.requests, 1) << url << ": the manifest only";
        EXPECT_TRUE(log.contains("[update] download: the package address is neither https nor http to this computer"))
            << url;
        EXPECT_FALSE(fs::exists(folder)) << url;
    }
    EXPECT_TRUE(installer->installs.empty());
}

TEST_F(UpdateTest, DownloadFailuresLeaveNoPackage) {
    constexpr std::size_t length = 20 * 1024;
    const char* tooLarge = "[update] download: The update is larger than announced";
    struct Case {
        const char* name;
        fakemaker::Answer answer;
        const char* log;
        bool wrongDigest = false;
        // The manifest's "size"; none: the check's limit for packages of no announced size.
        std::optional<std::size_t> announced = length;
        bool partRemoved = false;
    };
    const std::vector<Case> cases{
        {"wrong digest", {}, "[update] download: The downloaded installer does not match its checksum", true, length,
         true},
        {"404", {.status = 404}, "[update] download: HTTP 404"},
        {"late start", {.beforeHeaders = 2s}, "[update] download: no answer within the time limit"},
        {"gap", {.gap = 2s, .piece = 10 * 1024}, "[update] download: the download stalled"},
        {"cut", {.cutAfter = 1000}, "[update] download: "},
        {"longer than its size, by its length", {}, tooLarge, false, length - 1, true},
        {"longer than its size, chunked", {.withLength = false, .piece = 1024}, tooLarge, false, length - 1, true},
        {"no size, past the limit by its length", {}, tooLarge, false, std::nullopt, true},
        {"no size, past the limit, chunked", {.withLength = false, .piece = 1024}, tooLarge, false, std::nullopt, true},
    };
    limits.packageBytes = length - 1;
    for (const Case& c : cases) {
        fs::remove_all(folder);
        const std::string bytes = offer(length, c.answer);
        Json platform{{"url", maker.origin() + packagePath}, {"sha256", sha256(c.wrongDigest ? bytes + "x" : bytes)}};
        if (c.announced) platform["size"] = *c.announced;
        setManifest({{"version", "0.2.0"}, {"linux", platform}});
        testsupport::LogCapture log;
        auto check = makeCheck();
        run(*check);
        EXPECT_EQ(check->stage(), UpdateStage::failed) << c.name;
        EXPECT_TRUE(log.contains(c.log)) << c.name << ": " << log.lines().join("\n").toStdString();
        EXPECT_FALSE(fs::exists(target())) << c.name;
        EXPECT_FALSE(check->installerPath()) << c.name;
        if (c.partRemoved) {
            EXPECT_TRUE(fs::is_empty(folder)) << c.name;
        }
        testsupport::waitForTask(check->install());
        EXPECT_TRUE(installer->installs.empty()) << c.name;
    }
}

TEST_F(UpdateTest, APackageOfItsAnnouncedSizeIsReadyBeyondTheDefaultLimit) {
    limits.packageBytes = 1024;
    const std::string bytes = offer(20 * 1024, {.withLength = false, .piece = 1024});
    setManifest({{"version", "0.2.0"},
                 {"linux", {{"url", maker.origin() + packagePath}, {"sha256", sha256(bytes)}, {"size", bytes.size()}}}});
    auto check = makeCheck();
    run(*check);
    EXPECT_EQ(check->stage(), UpdateStage::ready);
    EXPECT_EQ(readAll(target()), bytes);
}

TEST_F(UpdateTest, APackageIsKeptAndOpenedAsADebWhateverItsAddressNames) {
    const std::string bytes = offer();
    maker.setFile("/pkg/x.desktop", {.body = bytes});
    setManifest({{"version", "0.2.0"}, {"linux", {{"url", maker.origin() + "/pkg/x.desktop"}, {"sha256", sha256(bytes)}}}});
    std::vector<QUrl> opened;
    auto check = makeCheck("0.1.0", std::make_unique<LinuxInstaller>([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    }));
    run(*check);
    ASSERT_EQ(check->stage(), UpdateStage::ready);
    const fs::path kept = folder / "Orvela-0.2.0.deb";
    EXPECT_EQ(check->installerPath(), kept);
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    EXPECT_EQ(files, std::vector<fs::path>{kept});
    testsupport::waitForTask(check->install());
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(kept.string()))});
}

TEST_F(UpdateTest, AVerifiedPackageIsReadyWithoutARequestAndStaleFilesGo) {
    const std::string bytes = offer();
    write(target(), bytes);
    write(folder / "orvela_0.1.5_amd64.deb", "old");
    write(folder / "other.part", "partial");
    auto check = makeCheck();
    std::vector<UpdateStage> stages;
    QObject::connect(check.get(), &UpdateCheck::changed, [&] { stages.push_back(check->stage()); });
    run(*check);
    EXPECT_EQ(check->stage(), UpdateStage::ready);
    EXPECT_TRUE(maker.requests(packagePath).empty());
    EXPECT_EQ(stages, (std::vector<UpdateStage>{UpdateStage::none, UpdateStage::ready})) << "never downloading";
    EXPECT_FALSE(fs::exists(folder / "orvela_0.1.5_amd64.deb"));
    EXPECT_TRUE(fs::exists(folder / "other.part"));
}

TEST_F(UpdateTest, AForcedUpdateOpensTheInstallerInThreeRunsNotTheFourth) {
    offer(10 * 1024, {}, true);
    run(*makeCheck());
    EXPECT_TRUE(installer->installs.empty()) << "the run that downloads does not install";
    for (int run = 1; run <= 4; ++run) {
        auto check = makeCheck();
        this->run(*check);
        EXPECT_EQ(check->stage(), UpdateStage::ready) << run;
        EXPECT_EQ(installer->installs.size(), std::size_t(std::min(run, 3))) << run;
    }
    EXPECT_EQ(SettingsStore::instance().getString(UpdateCheck::autoTriesKey), R"({"0.2.0":3})");
}

TEST_F(UpdateTest, InstallHandsTheCheckedPackageOverAndStaysReady) {
    offer();
    auto check = makeCheck();
    run(*check);
    testsupport::waitForTask(check->install());
    ASSERT_EQ(installer->installs, std::vector<fs::path>{target()});
    EXPECT_EQ(check->stage(), UpdateStage::ready) << "the installer can be opened again";
    const auto pending = SettingsStore::instance().getString(UpdateCheck::pendingKey);
    ASSERT_TRUE(pending);
    EXPECT_EQ(Json::parse(pending->toStdString())["version"], "0.2.0");
    testsupport::waitForTask(check->install());
    EXPECT_EQ(installer->installs.size(), 2U);
}

TEST_F(UpdateTest, APackageChangedSinceItWasCheckedFails) {
    offer();
    auto check = makeCheck();
    run(*check);
    write(target(), "changed");
    testsupport::LogCapture log;
    testsupport::waitForTask(check->install());
    EXPECT_EQ(check->stage(), UpdateStage::failed);
    EXPECT_TRUE(installer->installs.empty());
    EXPECT_TRUE(log.contains("[update] install: The downloaded installer does not match its checksum"));
}

TEST_F(UpdateTest, ARefusedInstallerFails) {
    offer();
    installer->refuse = true;
    auto check = makeCheck();
    run(*check);
    testsupport::LogCapture log;
    testsupport::waitForTask(check->install());
    EXPECT_EQ(check->stage(), UpdateStage::failed);
    EXPECT_TRUE(log.contains("[update] install: could not open the installer"));
}

TEST(LinuxInstallerTest, OpensThePackageElseItsFolder) {
    const fs::path folder = testsupport::makeTempDir("installer");
    const fs::path package = folder / "orvela_0.2.0_amd64.deb";
    write(package, "deb");
    struct Case {
        const char* name;
        std::vector<bool> answers;
        std::vector<QUrl> opened;
        bool fails;
    };
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(package.string()));
    const QUrl dir = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    const std::vector<Case> cases{
        {"opened", {true}, {file}, false},
        {"folder", {false, true}, {file, dir}, false},
        {"refused", {false, false}, {file, dir}, true},
    };
    for (const Case& c : cases) {
        std::vector<QUrl> opened;
        LinuxInstaller installer([&](const QUrl& url) {
            opened.push_back(url);
            return c.answers[opened.size() - 1];
        });
        if (c.fails)
            EXPECT_THROW(installer.install(package), std::runtime_error) << c.name;
        else
            EXPECT_NO_THROW(installer.install(package)) << c.name;
        EXPECT_EQ(opened, c.opened) << c.name;
    }
    std::vector<QUrl> opened;
    LinuxInstaller recording([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    write(folder / "x.desktop", "[Desktop Entry]\nExec=sh\n");
    write(folder / "orvela.DEB", "deb");
    const std::vector<std::pair<fs::path, std::string>> refused{
        {folder / "missing.deb", "No installer at "},
        {folder, "No installer at "},
        {folder / "x.desktop", "Not a Debian package: "},
        {folder / "orvela.DEB", "Not a Debian package: "},
    };
    for (const auto& [path, message] : refused) {
        try {
            recording.install(path);
            ADD_FAILURE() << path << " was handed over";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message + path.string());
        }
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateTest, WhatsNewRules) {
    struct Case {
        const char* name;
        std::optional<std::string> pending;
        std::optional<QString> seen;
        QString current;
        bool offered;
        bool pendingKept;
        // The feed's manifest is of 0.2.0; with notes or without.
        bool feedNotes = false;
    };
    const std::string pending = AppUpdate{.version = "0.2.0", .url = QUrl("https://h/o.deb"), .notes = "Faster."}.toJson().dump();
    const std::string bare = AppUpdate{.version = "0.2.0", .url = QUrl("https://h/o.deb")}.toJson().dump();
    const std::vector<Case> cases{
        {"installed", pending, std::nullopt, "0.2.0", true, false},
        {"seen already", pending, QString("0.2.0"), "0.2.0", false, false},
        {"not installed yet", pending, std::nullopt, "0.1.0", false, true},
        {"older than this", pending, std::nullopt, "0.3.0", false, false},
        {"no notes or image", bare, std::nullopt, "0.2.0", false, false},
        {"does not parse", std::string("{version"), std::nullopt, "0.2.0", false, false},
        {"none pending, the feed's note of this version", std::nullopt, std::nullopt, "0.2.0", true, false, true},
        {"the feed's note seen already", std::nullopt, QString("0.2.0"), "0.2.0", false, false, true},
    };
    for (const Case& c : cases) {
        setManifest(c.feedNotes ? Json{{"version", "0.2.0"}, {"notes", "From the feed."}} : Json{{"version", "0.2.0"}});
        SettingsStore& store = SettingsStore::instance();
        store.remove(UpdateCheck::pendingKey);
        store.remove(UpdateCheck::whatsNewSeenKey);
        if (c.pending) store.setString(UpdateCheck::pendingKey, QString::fromStdString(*c.pending));
        if (c.seen) store.setString(UpdateCheck::whatsNewSeenKey, *c.seen);
        auto check = makeCheck(c.current);
        run(*check);
        EXPECT_EQ(check->whatsNew().has_value(), c.offered) << c.name;
        EXPECT_EQ(store.contains(UpdateCheck::pendingKey), c.pendingKept) << c.name;
        if (!c.offered) continue;
        const std::optional<AppUpdate> shown = check->whatsNewShown();
        EXPECT_FALSE(check->whatsNew()) << c.name;
        EXPECT_EQ(store.getString(UpdateCheck::whatsNewSeenKey), shown->version) << c.name;
    }
}

TEST_F(UpdateTest, WithoutAHostNothingIsAsked) {
    testsupport::CountingClient counting;
    client = &counting;
    offer();
    for (const char* host : {"", "http://updates.example", "ftp://127.0.0.1"}) {
        SettingsStore::instance().setString(UpdateCheck::hostKey, host);
        auto check = makeCheck();
        run(*check);
        EXPECT_FALSE(check->available()) << host;
    }
    EXPECT_EQ(counting.requests, 0);
    EXPECT_TRUE(maker.requests().empty());
}

}  // namespace
