#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QStandardPaths>
#include <filesystem>
#include <memory>

#include "app/engine/lightroom_preset.h"
#include "app/engine/lut3d.h"
#include "app/l10n/tr.h"
#include "app/services/looks/preset_store.h"
#include "app/support/atomic_writer.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::namesIn;
using testsupport::readBytes;
using testsupport::writeBytes;

constexpr qint64 kNow = 1700000000000000;

const std::string kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n0.9 0.8 0.7\n";

// A look file whose colours are the input scaled by `k`.
std::string lookFileBytes(double k) {
    const std::vector<std::uint8_t> bytes =
        Lut3d::generate([k](double r, double g, double b) { return std::array<double, 3>{r * k, g * k, b * k}; }).encode();
    return {bytes.begin(), bytes.end()};
}

std::string base64(const std::string& bytes) { return QByteArray::fromStdString(bytes).toBase64().toStdString(); }

Json lookForm(const char* id, const char* name, const std::string& lut, const char* category = "mine") {
    return {{"id", id}, {"name", name}, {"category", category}, {"adjustments", {{"exposure", 0.25}, {"lut", lut}, {"lutAmount", 0.5}}}};
}

std::string failureOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

class LookTransferTest : public testing::Test {
protected:
    void SetUp() override { l10n::setVietnamese(false); }

    // The user's looks stored as another run left them.
    PresetStore& loadWith(const Json& looks) {
        fs::create_directories(settingsFile.parent_path());
        writeBytes(settingsFile, Json{{"presets.mine", looks.dump()}}.dump());
        return load();
    }
    PresetStore& load() {
        // The run before ends first, its last changes on disk.
        settings.reset();
        settings = std::make_unique<SettingsStore>(settingsFile);
        store = std::make_unique<PresetStore>([this] { return now; });
        testsupport::waitForTask(store->load(*settings));
        return *store;
    }

    int exportTo(const fs::path& file) { return testsupport::waitForTask(store->exportMine(QString::fromStdString(file.string()))); }
    int importFrom(const fs::path& file) { return testsupport::waitForTask(store->importFrom(QString::fromStdString(file.string()))); }
    LookImport convert(const std::vector<fs::path>& files) {
        QStringList paths;
        for (const fs::path& file : files) paths << QString::fromStdString(file.string());
        return testsupport::waitForTask(store->importLightroom(paths));
    }
    // A presets file of this content.
    fs::path presetsFile(const Json& content) {
        const fs::path file = folder / "in.json";
        writeBytes(file, content.dump());
        return file;
    }
    QStringList lookFilesWritten() const { return fs::exists(looksDir) ? namesIn(looksDir) : QStringList(); }

    qint64 now = kNow;
    const fs::path settingsFile = SettingsStore::defaultFile();
    const fs::path looksDir = fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) / "looks";
    const fs::path folder = testsupport::makeTempDir("transfer");
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PresetStore> store;
};

TEST_F(LookTransferTest, WithoutLooksTheFileHoldsTheMarkerAndAnEmptyList) {
    load();
    EXPECT_EQ(exportTo(folder / "Orvela looks.json"), 0);
    EXPECT_EQ(readBytes(folder / "Orvela looks.json"), "{\n  \"caprivoPresets\": 1,\n  \"presets\": []\n}");
}

TEST_F(LookTransferTest, LooksTravelWithTheirLookFiles) {
    const fs::path shared = folder / "warm.ovlut";
    writeBytes(shared, lookFileBytes(0.9));
    loadWith(Json::array({lookForm("film-1", "Film", shared.string(), "film"), lookForm("mine-7", "Also warm", shared.string()),
                          lookForm("mine-8", "Elsewhere", "/no/such/folder/cold.ovlut"),
                          {{"id", "mine-9"}, {"name", "Plain"}, {"adjustments", {{"tint", 0.1}}}, {"fields", {"tint"}}}}));
    EXPECT_EQ(exportTo(folder / "out.json"), 4);
    const Json exported = Json::parse(readBytes(folder / "out.json"));
    EXPECT_EQ(exported["looks"], (Json{{"warm.ovlut", base64(lookFileBytes(0.9))}}));
    EXPECT_EQ(exported["presets"][3]["fields"], Json::array({"tint"}));

    EXPECT_EQ(importFrom(folder / "out.json"), 4);
    const std::vector<Preset> looks = store->userLooks();
    ASSERT_EQ(looks.size(), 8u);
    const std::string newFile = (looksDir / "mine-1700000000000000-t0.ovlut").string();
    EXPECT_EQ(lookFilesWritten(), QStringList{"mine-1700000000000000-t0.ovlut"});
    EXPECT_EQ(readBytes(newFile), lookFileBytes(0.9));
    const char* ids[] = {"mine-1700000000000000-0", "mine-1700000000000000-1", "mine-1700000000000000-2", "mine-1700000000000000-3"};
    const std::string luts[] = {newFile, newFile, "/no/such/folder/cold.ovlut", ""};
    for (int i = 0; i < 4; ++i) {
        const Preset& look = looks[4 + i];
        EXPECT_EQ(look.id(), QString::fromLatin1(ids[i]));
        EXPECT_EQ(look.storedName(), looks[i].storedName());
        EXPECT_EQ(look.category(), PresetCategory::mine);
        EXPECT_FALSE(look.fields());
        EXPECT_EQ(look.adjustments().fields().lut, luts[i]);
        EXPECT_EQ(look.adjustments().fields().lutAmount, looks[i].adjustments().fields().lutAmount);
    }
    // Stored at once: the next run has them.
    EXPECT_EQ(load().userLooks().size(), 8u);

    // Twice is twice, with new ids and new files, even at the same microsecond of this run or
    // of the next.
    EXPECT_EQ(importFrom(folder / "out.json"), 4);
    EXPECT_EQ(store->userLooks()[8].id(), QStringLiteral("mine-1700000000000001-0"));
    EXPECT_EQ(importFrom(folder / "out.json"), 4);
    EXPECT_EQ(store->userLooks()[12].id(), QStringLiteral("mine-1700000000000002-0"));
    EXPECT_EQ(lookFilesWritten(), (QStringList{"mine-1700000000000000-t0.ovlut", "mine-1700000000000001-t0.ovlut",
                                               "mine-1700000000000002-t0.ovlut"}));
}

TEST_F(LookTransferTest, FilesOfOneBaseNameKeepTheirOwnColours) {
    for (const char* sub : {"one", "two", "three"}) fs::create_directories(folder / sub);
    writeBytes(folder / "one/a.ovlut", lookFileBytes(0.9));
    writeBytes(folder / "two/a.ovlut", lookFileBytes(0.5));
    writeBytes(folder / "three/a.ovlut", lookFileBytes(0.9));
    loadWith(Json::array({lookForm("mine-1", "One", (folder / "one/a.ovlut").string()),
                          lookForm("mine-2", "Two", (folder / "two/a.ovlut").string()),
                          lookForm("mine-3", "Three", (folder / "three/a.ovlut").string())}));
    exportTo(folder / "out.json");
    const Json exported = Json::parse(readBytes(folder / "out.json"));
    EXPECT_EQ(exported["looks"], (Json{{"a.ovlut", base64(lookFileBytes(0.9))}, {"a-1.ovlut", base64(lookFileBytes(0.5))}}));
    EXPECT_EQ(exported["presets"][1]["adjustments"]["lut"], (folder / "two/a-1.ovlut").string());
    EXPECT_EQ(exported["presets"][2]["adjustments"]["lut"], (folder / "three/a.ovlut").string());

    importFrom(folder / "out.json");
    const std::vector<Preset> looks = store->userLooks();
    EXPECT_EQ(readBytes(looks[3].adjustments().fields().lut), lookFileBytes(0.9));
    EXPECT_EQ(readBytes(looks[4].adjustments().fields().lut), lookFileBytes(0.5));
    EXPECT_EQ(looks[5].adjustments().fields().lut, looks[3].adjustments().fields().lut);
}

TEST_F(LookTransferTest, ALookFileThatIsNoRegularFileCountsAsMissing) {
    const fs::path pipe = folder / "pipe.ovlut";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    loadWith(Json::array({lookForm("mine-1", "Piped", pipe.string()), lookForm("mine-2", "Folder", folder.string())}));
    EXPECT_EQ(exportTo(folder / "out.json"), 2);
    const Json exported = Json::parse(readBytes(folder / "out.json"));
    EXPECT_FALSE(exported.contains("looks"));
    EXPECT_EQ(exported["presets"][0]["adjustments"]["lut"], pipe.string());
}

TEST_F(LookTransferTest, AnExportThatCannotWriteFails) {
    loadWith(Json::array({lookForm("mine-1", "One", "")}));
    writeBytes(folder / "file", "x");
    EXPECT_THAT(failureOf([&] { exportTo(folder / "file/out.json"); }), HasSubstr("Not a directory"));
}

TEST_F(LookTransferTest, ABareListImports) {
    load();
    EXPECT_EQ(importFrom(presetsFile(Json::array({lookForm("x", "Bare", "")}))), 1);
    EXPECT_EQ(store->userLooks()[0].storedName(), QStringLiteral("Bare"));
    EXPECT_EQ(lookFilesWritten(), QStringList());
}

TEST_F(LookTransferTest, ACubeEntryBecomesALookFile) {
    load();
    importFrom(presetsFile({{"caprivoPresets", 1},
                            {"presets", Json::array({lookForm("x", "Warm", "C:/luts/Warm.CUBE")})},
                            {"looks", {{"Warm.CUBE", base64(kCube)}}}}));
    const std::string lut = store->userLooks()[0].adjustments().fields().lut;
    EXPECT_EQ(lut, (looksDir / "mine-1700000000000000-t0.ovlut").string());
    EXPECT_EQ(Lut3d::load(lut)->data(), Lut3d::parseCube(kCube).data());
}

// Whatever fails, the import adds no look and leaves no file.
TEST_F(LookTransferTest, AFileThatDoesNotReadWholeAddsNothing) {
    const Json good = lookForm("x", "Good", "/a/k.ovlut");
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not JSON", "{\"presets\": [", "The presets file is not JSON"},
        {"no presets", Json{{"caprivoPresets", 1}}.dump(), "Not a Orvela presets file"},
        {"null presets", Json{{"presets", nullptr}}.dump(), "Not a Orvela presets file"},
        {"presets of another type", Json{{"presets", 5}}.dump(), "\"presets\" is not a JSON array"},
        {"a look that is no object", Json{{"presets", {good, 3}}}.dump(), "A look is not a JSON object"},
        {"a look without a name", Json{{"presets", {{{"adjustments", Json::object()}}}}}.dump(), "A look has no \"name\""},
        {"a look without adjustments", Json{{"presets", {{{"name", "N"}}}}}.dump(), "A look has no \"adjustments\""},
        {"looks of another type", Json{{"presets", {good}}, {"looks", {1}}}.dump(), "\"looks\" is not a JSON object"},
        {"a look file that is no text", Json{{"presets", {good}}, {"looks", {{"k.ovlut", 1}}}}.dump(), "is not a text"},
        {"bad Base64", Json{{"presets", {good}}, {"looks", {{"j.ovlut", base64(lookFileBytes(1))}, {"k.ovlut", "Q@=="}}}}.dump(),
         "The look file k.ovlut is not Base64"},
        {"Base64 without its padding", Json{{"presets", {good}}, {"looks", {{"k.ovlut", "QUI"}}}}.dump(), "is not Base64"},
        {"a look file that is no table", Json{{"presets", {good}}, {"looks", {{"k.ovlut", base64("OVLUT1")}}}}.dump(),
         "Not a Orvela look file"},
        {"a .cube entry that is no table", Json{{"presets", {good}}, {"looks", {{"k.cube", base64("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n")}}}}.dump(),
         "A 1D .cube is not a colour look"},
        {"a look whose recipe does not read", Json{{"presets", {{{"name", "N"}, {"adjustments", {{"exposure", "bright"}}}}}}}.dump(), ""},
        {"nesting beyond any look", std::string(100, '[') + std::string(100, ']'), "nests too deeply"},
    };
    load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "in.json", c.bytes);
        EXPECT_THAT(failureOf([&] { importFrom(folder / "in.json"); }), HasSubstr(c.message));
        EXPECT_TRUE(store->userLooks().empty());
        EXPECT_EQ(lookFilesWritten(), QStringList());
    }
}

TEST_F(LookTransferTest, AFailedWriteRemovesTheLookFilesAlreadyWritten) {
    load();
    const fs::path file = presetsFile({{"presets", {lookForm("x", "X", "/a/k.ovlut")}},
                                       {"looks", {{"j.ovlut", base64(lookFileBytes(1))}, {"k.ovlut", base64(lookFileBytes(0.5))}}}});
    int renames = 0;
    const atomic_writer::ScopedRenameStep failingSecond([&renames](const fs::path& from, const fs::path& to) {
        if (++renames == 2) return std::make_error_code(std::errc::no_space_on_device);
        std::error_code error;
        fs::rename(from, to, error);
        return error;
    });
    EXPECT_THAT(failureOf([&] { importFrom(file); }), HasSubstr("No space left on device"));
    EXPECT_EQ(renames, 2);
    EXPECT_TRUE(store->userLooks().empty());
    EXPECT_EQ(lookFilesWritten(), QStringList());
}

class LightroomImportTest : public LookTransferTest {
protected:
    fs::path copyOf(const char* fixture, const char* name) {
        const fs::path file = folder / name;
        fs::copy_file(fs::path(LIGHTROOM_PRESETS_DIR) / fixture, file);
        return file;
    }
};

TEST_F(LightroomImportTest, EachFileBecomesALookAndAFailingOneIsListed) {
    load();
    const fs::path film = copyOf("film.lrtemplate", "film.lrtemplate");
    const fs::path broken = folder / "broken.xmp";
    writeBytes(broken, "<x:xmpmeta><rdf:RDF>");
    const fs::path cube = folder / "LOOK.CUBE";
    writeBytes(cube, kCube);
    testsupport::LogCapture log;

    const LookImport result = convert({film, broken, cube});
    ASSERT_EQ(result.imported.size(), 2u);
    EXPECT_EQ(result.failed, QStringList{"broken.xmp"});
    EXPECT_TRUE(log.contains(QStringLiteral("[looks] cannot import %1: The preset file is damaged (line 1)")
                                 .arg(QString::fromStdString(broken.string()))));
    EXPECT_EQ(result.ignored, QStringList{"Lens corrections"});

    const Preset& first = result.imported[0];
    EXPECT_EQ(first.id(), QStringLiteral("mine-1700000000000000-0"));
    EXPECT_EQ(first.storedName(), QStringLiteral("Film Look"));
    EXPECT_EQ(first.category(), PresetCategory::mine);
    const std::string firstFile = (looksDir / "mine-1700000000000000-0.ovlut").string();
    EXPECT_EQ(first.adjustments(),
              Adjustments().copyWith({.grain = 0.4, .vignette = 0.25, .lut = firstFile, .lutAmount = 1.0, .clarity = 1.0}));
    const LightroomPreset preset = LightroomPreset::parse(QByteArray::fromStdString(readBytes(film)), QStringLiteral("film"));
    EXPECT_EQ(Lut3d::load(firstFile)->data(), preset.bake().data());

    const Preset& third = result.imported[1];
    EXPECT_EQ(third.id(), QStringLiteral("mine-1700000000000000-2"));
    EXPECT_EQ(third.storedName(), QStringLiteral("LOOK"));
    EXPECT_EQ(third.adjustments(), Adjustments().copyWith({.lut = (looksDir / "mine-1700000000000000-2.ovlut").string(), .lutAmount = 1.0}));
    EXPECT_EQ(Lut3d::load(third.adjustments().fields().lut)->data(), Lut3d::parseCube(kCube).data());

    EXPECT_EQ(lookFilesWritten(), (QStringList{"mine-1700000000000000-0.ovlut", "mine-1700000000000000-2.ovlut"}));
    EXPECT_EQ(load().userLooks().size(), 2u);
}

TEST_F(LightroomImportTest, FilesWithoutALookAreListedByName) {
    load();
    const fs::path dng = folder / "IMG_0001.dng";
    writeBytes(dng, std::string("II*\0\x08\0\0\0 no packet here", 23));
    const fs::path xmp = folder / "notes.xmp";
    writeBytes(xmp, "just some words");
    const fs::path cube = folder / "flat.cube";
    writeBytes(cube, "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    const fs::path pipe = folder / "pipe.xmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const LookImport result = convert({dng, xmp, cube, folder / "gone.xmp", pipe});
    EXPECT_TRUE(result.imported.empty());
    EXPECT_EQ(result.failed, (QStringList{"IMG_0001.dng", "notes.xmp", "flat.cube", "gone.xmp", "pipe.xmp"}));
    EXPECT_EQ(lookFilesWritten(), QStringList());
    EXPECT_TRUE(store->userLooks().empty());
    EXPECT_FALSE(fs::exists(settingsFile));
}

TEST_F(LightroomImportTest, ALooksFolderThatCannotBeMadeFailsTheImport) {
    load();
    fs::create_directories(looksDir.parent_path());
    writeBytes(looksDir, "a file where the folder belongs");
    const fs::path cube = folder / "a.cube";
    writeBytes(cube, kCube);
    EXPECT_THAT(failureOf([&] { convert({cube}); }), HasSubstr("Could not make the looks folder"));
    EXPECT_THAT(failureOf([&] {
                    importFrom(presetsFile({{"presets", {lookForm("x", "X", "")}}, {"looks", {{"k.cube", base64(kCube)}}}}));
                }),
                HasSubstr("Could not make the looks folder"));
    EXPECT_TRUE(store->userLooks().empty());
}

}  // namespace
