#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "app/engine/editor_engine.h"
#include "app/engine/lut3d.h"
#include "app/l10n/tr.h"
#include "app/models/adjustments.h"
#include "image_checks.h"
#include "lut3d_reference.h"
#include "test_environment.h"

namespace {

// The messages are compared in English; the test of the Vietnamese ones sets it back.
class EnglishMessages : public testing::Environment {
    void SetUp() override { l10n::setVietnamese(false); }
};
[[maybe_unused]] const testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishMessages);

using enginetest::randomImage;
using enginetest::sameBytes;
using testing::ElementsAre;

// An identity .cube body of `size` points per axis: red fastest, values i / (size - 1).
std::string identityRows(int size, int dropRows = 0, int extraRows = 0) {
    std::ostringstream text;
    const int rows = size * size * size - dropRows;
    for (int i = 0; i < rows + extraRows; ++i) {
        const int index = i % (size * size * size);
        const int r = index % size, g = index / size % size, b = index / (size * size);
        text << double(r) / (size - 1) << ' ' << double(g) / (size - 1) << ' '
             << double(b) / (size - 1) << '\n';
    }
    return text.str();
}

std::string identityCube(int size) {
    return "LUT_3D_SIZE " + std::to_string(size) + "\n" + identityRows(size);
}

std::string failureOf(const std::string& text) {
    try {
        Lut3d::parseCube(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "parsed";
}

std::string decodeFailureOf(const std::vector<std::uint8_t>& bytes) {
    try {
        Lut3d::decode(bytes);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "decoded";
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

Lut3d randomTable(int size, int seed) {
    std::vector<std::uint16_t> data(std::size_t(size) * size * size * 3);
    cv::RNG rng(seed);
    for (auto& entry : data) entry = std::uint16_t(rng.uniform(0, 65536));
    return Lut3d(size, std::move(data));
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CubeText, ParsesEverySupportedSize) {
    const Lut3d small = Lut3d::parseCube(identityCube(2));
    EXPECT_EQ(small.size(), 2);
    ASSERT_EQ(small.data().size(), 24u);
    EXPECT_THAT(std::vector<std::uint16_t>(small.data().begin(), small.data().begin() + 6),
                ElementsAre(0, 0, 0, 65535, 0, 0));
    EXPECT_EQ(Lut3d::parseCube(identityCube(65)).size(), 65);
}

struct CubeFailure {
    const char* name;
    std::string text;
    const char* message;
};

TEST(CubeText, RefusesWhatIsNoCompleteColourTable) {
    const std::string notCube = "Not a 3D .cube file";
    const std::string incomplete = "The .cube file is incomplete";
    const std::string domain = "The .cube file has an incomplete DOMAIN line";
    const std::string number = "The .cube file holds a malformed number";
    const std::string size = "The .cube file has no valid LUT_3D_SIZE";
    const CubeFailure cases[] = {
        {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", notCube.c_str()},
        {"size 66", "LUT_3D_SIZE 66\n" + identityRows(2), notCube.c_str()},
        {"no size", identityRows(2), notCube.c_str()},
        {"empty text", "", notCube.c_str()},
        {"one row too many", "LUT_3D_SIZE 2\n" + identityRows(2, 0, 1), incomplete.c_str()},
        {"one row too few", "LUT_3D_SIZE 2\n" + identityRows(2, 1), incomplete.c_str()},
        {"1D table", "LUT_3D_SIZE 2\nLUT_1D_SIZE 2\n" + identityRows(2),
         "A 1D .cube is not a colour look"},
        {"1D after the rows", identityCube(2) + "LUT_1D_SIZE 4\n",
         "A 1D .cube is not a colour look"},
        {"domain of two numbers", "DOMAIN_MIN 0 0\n" + identityCube(2), domain.c_str()},
        {"domain of no number", "DOMAIN_MAX\n" + identityCube(2), domain.c_str()},
        {"malformed domain", "DOMAIN_MAX 1 x 1\n" + identityCube(2), number.c_str()},
        {"malformed second value", "LUT_3D_SIZE 2\n0 zero 0\n" + identityRows(2, 1),
         number.c_str()},
        {"size without value", "LUT_3D_SIZE\n" + identityRows(2), size.c_str()},
        {"size not an integer", "LUT_3D_SIZE 2.5\n" + identityRows(2), size.c_str()},
        {"size beyond any integer", "LUT_3D_SIZE 99999999999999999999\n", size.c_str()},
    };
    for (const CubeFailure& c : cases) EXPECT_EQ(failureOf(c.text), c.message) << c.name;
}

TEST(CubeText, FailuresSpeakTheInterfacesLanguage) {
    l10n::setVietnamese(true);
    EXPECT_EQ(failureOf("LUT_3D_SIZE 2\n" + identityRows(2, 1)), "Tệp .cube không đầy đủ");
    l10n::setVietnamese(false);
    EXPECT_EQ(failureOf("LUT_3D_SIZE 2\n" + identityRows(2, 1)), "The .cube file is incomplete");
}

TEST(CubeText, DomainLineIsCheckedOnlyOnceTheSizeAndCountHold) {
    // A short DOMAIN line fails when the values are scaled, after the size and count checks.
    EXPECT_EQ(failureOf("DOMAIN_MIN 0\n" + identityRows(2)), "Not a 3D .cube file");
    // A later full line replaces the short one.
    EXPECT_EQ(failureOf("DOMAIN_MIN 0\nDOMAIN_MIN 0 0 0\n" + identityCube(2)), "parsed");
}

TEST(CubeText, KeywordsInAnyCaseAndUnknownLinesPass) {
    const std::string text =
        "# a comment\r\n"
        "TITLE \"Warm look\" with words 1 2 3\r\n"
        "lut_3d_size 17\r"
        "Lut_3d_Size 2\n"
        "LUT_3D_INPUT_RANGE 0 1\n"
        "CREATOR someone\n"
        "   \t\n"
        "0.5 0.5\n" +  // two numbers: not a data row
        identityRows(2) +
        "  domain_min 0 0 0  \n";
    const Lut3d table = Lut3d::parseCube(text);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.data(), Lut3d::parseCube(identityCube(2)).data());
}

TEST(CubeText, RowsTakeThreeNumbersWhereverTheyStand) {
    std::string rows = identityRows(2);
    rows.replace(rows.find('\n'), 1, " 7 extra\n");  // tokens after the third are ignored
    const Lut3d table = Lut3d::parseCube(rows + "LUT_3D_SIZE 2\n");
    EXPECT_EQ(table.data(), Lut3d::parseCube(identityCube(2)).data());
    EXPECT_EQ(Lut3d::parseCube("LUT_3D_SIZE +2\n" + identityRows(2)).size(), 2);
}

TEST(CubeText, DomainScalesValuesAndClampsOutsideIt) {
    std::string rows = "0 50 100\n150 -5 25\n";
    for (int i = 2; i < 8; ++i) rows += "0 0 0\n";
    const Lut3d table =
        Lut3d::parseCube("DOMAIN_MIN 0 0 0\nDOMAIN_MAX 100 100 100\nLUT_3D_SIZE 2\n" + rows);
    EXPECT_THAT(std::vector<std::uint16_t>(table.data().begin(), table.data().begin() + 6),
                ElementsAre(0, 32768, 65535, 65535, 0, 16384));
}

TEST(CubeText, EmptyDomainChannelCountsAsAboveTheRange) {
    std::string rows;
    for (int i = 0; i < 8; ++i) rows += "0.5 0.5 0.25\n";
    const Lut3d table =
        Lut3d::parseCube("DOMAIN_MIN 0 0 0.5\nDOMAIN_MAX 1 1 0.5\nLUT_3D_SIZE 2\n" + rows);
    EXPECT_THAT(std::vector<std::uint16_t>(table.data().begin(), table.data().begin() + 3),
                ElementsAre(32768, 32768, 0));
    const Lut3d flat =
        Lut3d::parseCube("DOMAIN_MIN 0 0 0.25\nDOMAIN_MAX 1 1 0.25\nLUT_3D_SIZE 2\n" + rows);
    EXPECT_EQ(flat.data()[2], 65535);
}

TEST(LookFile, RoundTripsAndHasItsSize) {
    const Lut3d table = randomTable(33, 7);
    const std::vector<std::uint8_t> bytes = table.encode();
    EXPECT_EQ(bytes.size(), 215629u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "OVLUT1");
    EXPECT_EQ(bytes[6], 33);
    const Lut3d back = Lut3d::decode(bytes);
    EXPECT_EQ(back.size(), 33);
    EXPECT_EQ(back.data(), table.data());
}

TEST(LookFile, EntriesAreLittleEndian) {
    std::vector<std::uint16_t> data(24, 0);
    data[0] = 0x1234;
    const std::vector<std::uint8_t> bytes = Lut3d(2, data).encode();
    EXPECT_EQ(bytes[7], 0x34);
    EXPECT_EQ(bytes[8], 0x12);
}

TEST(LookFile, RefusesWhatIsNoCompleteLookFile) {
    const std::vector<std::uint8_t> twoPoints =
        Lut3d(2, std::vector<std::uint16_t>(24, 9)).encode();
    const std::vector<std::uint8_t> short1(twoPoints.begin(), twoPoints.end() - 1);
    std::vector<std::uint8_t> longer = twoPoints;
    longer.resize(twoPoints.size() + 3, 1);
    EXPECT_EQ(decodeFailureOf(bytesOf("OVLUT1")), "Not a Orvela look file");
    EXPECT_EQ(decodeFailureOf(bytesOf("")), "Not a Orvela look file");
    EXPECT_EQ(decodeFailureOf(bytesOf("OVLUT2\x02")), "Not a Orvela look file");
    EXPECT_EQ(decodeFailureOf(bytesOf(std::string("OVLUT1\x01", 7) + std::string(6, '\0'))),
              "The look file is incomplete");
    EXPECT_EQ(decodeFailureOf(bytesOf(std::string("OVLUT1\0", 7))), "The look file is incomplete");
    EXPECT_EQ(decodeFailureOf(short1), "The look file is incomplete");
    EXPECT_EQ(decodeFailureOf(longer), "decoded");
}

TEST(LookFile, GeneratedTableSamplesTheFunctionRedFastest) {
    const Lut3d table = Lut3d::generate([](double r, double g, double b) {
        return std::array<double, 3>{r, g * 0.5, b};
    });
    ASSERT_EQ(table.size(), 33);
    const auto entry = [&](int r, int g, int b, int c) {
        return table.data()[3 * (r + 33 * g + 33 * 33 * b) + c];
    };
    EXPECT_EQ(entry(1, 0, 0, 0), 2048);  // round(65535 / 32) = 2047.97 -> 2048
    EXPECT_EQ(entry(0, 32, 0, 1), 32768);
    EXPECT_EQ(entry(0, 0, 32, 2), 65535);

    const Lut3d odd = Lut3d::generate([](double, double, double) {
        return std::array<double, 3>{-0.5, std::numeric_limits<double>::quiet_NaN(), 7.0};
    });
    EXPECT_THAT(std::vector<std::uint16_t>(odd.data().begin(), odd.data().begin() + 3),
                ElementsAre(0, 65535, 65535));
}

TEST(Lut3dApply, IdentityTablesLeaveEveryByte) {
    const cv::Mat image = randomImage(61, 83, 1);
    const Lut3d baked = Lut3d::generate([](double r, double g, double b) {
        return std::array<double, 3>{r, g, b};
    });
    for (const Lut3d& identity :
         {baked, Lut3d::parseCube(identityCube(2)), Lut3d::parseCube(identityCube(17))}) {
        cv::Mat copy = image.clone();
        identity.applyInPlace(copy, 1.0);
        EXPECT_TRUE(sameBytes(copy, image)) << identity.size();
    }
}

TEST(Lut3dApply, MatchesThePlainFormulaByteForByte) {
    const cv::Mat image = randomImage(97, 131, 2);
    for (const int size : {2, 17, 33, 70}) {  // 70: beyond any .cube, as look files may be
        const Lut3d table = randomTable(size, size);
        for (const double strength : {1.0, 0.35}) {
            cv::Mat fast = image.clone(), plain = image.clone();
            table.applyInPlace(fast, strength);
            lut3d_reference::apply(table, plain, strength);
            EXPECT_TRUE(sameBytes(fast, plain)) << size << " at " << strength;
        }
    }
}

TEST(Lut3dApply, TiesBetweenFractionsGiveThePlainFormulasResult) {
    // Every colour with equal channels, and every pair of equal channels.
    cv::Mat image(256, 256, CV_8UC3);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), uchar((x + y) % 2 ? x : y));
    }
    const Lut3d table = randomTable(9, 3);
    cv::Mat fast = image.clone(), plain = image.clone();
    table.applyInPlace(fast, 0.8);
    lut3d_reference::apply(table, plain, 0.8);
    EXPECT_TRUE(sameBytes(fast, plain));
}

TEST(Lut3dApply, ImageWithGapsBetweenRowsGivesTheSameResult) {
    const cv::Mat wide = randomImage(40, 70, 4);
    const Lut3d table = randomTable(5, 5);
    cv::Mat view = wide(cv::Rect(3, 2, 50, 30)).clone();
    cv::Mat holder = wide.clone();
    cv::Mat rows = holder(cv::Rect(3, 2, 50, 30));
    ASSERT_FALSE(rows.isContinuous());
    table.applyInPlace(view, 1.0);
    table.applyInPlace(rows, 1.0);
    EXPECT_TRUE(sameBytes(view, rows));
    EXPECT_TRUE(sameBytes(holder(cv::Rect(0, 0, 70, 2)), wide(cv::Rect(0, 0, 70, 2))));
}

TEST(Lut3dApply, StrengthBounds) {
    const cv::Mat image = randomImage(20, 30, 5);
    const Lut3d table = randomTable(4, 6);
    for (const double none : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        cv::Mat copy = image.clone();
        table.applyInPlace(copy, none);
        EXPECT_TRUE(sameBytes(copy, image)) << none;
    }
    cv::Mat full = image.clone(), beyond = image.clone();
    table.applyInPlace(full, 1.0);
    table.applyInPlace(beyond, 1.5);
    EXPECT_TRUE(sameBytes(full, beyond));
    EXPECT_FALSE(sameBytes(full, image));
}

class Lut3dLoad : public testing::Test {
protected:
    std::filesystem::path folder = testsupport::makeTempDir("looks");
    std::string file(const std::string& name) const { return (folder / name).string(); }
};

TEST_F(Lut3dLoad, MissingFileOrFolderGivesNoTable) {
    EXPECT_EQ(Lut3d::load(file("absent.ovlut")), nullptr);
    EXPECT_EQ(Lut3d::load(folder.string()), nullptr);
    EXPECT_EQ(Lut3d::load(""), nullptr);
}

TEST_F(Lut3dLoad, ReadsCubeByExtensionInAnyCaseAndEverythingElseAsLookFile) {
    writeFile(file("a.CUBE"), identityCube(3));
    const auto lookBytes = randomTable(2, 9).encode();
    writeFile(file("b.cube.bin"), std::string(lookBytes.begin(), lookBytes.end()));
    EXPECT_EQ(Lut3d::load(file("a.CUBE"))->size(), 3);
    EXPECT_EQ(Lut3d::load(file("b.cube.bin"))->data(), randomTable(2, 9).data());
}

TEST_F(Lut3dLoad, DamagedFilesFailWithTheirMessageAndAreNotCached) {
    writeFile(file("bad.cube"), "LUT_3D_SIZE 2\n0 0 0\n");
    writeFile(file("bad.ovlut"), "OVLUT");
    writeFile(file("latin1.cube"), "TITLE \"caf\xe9\"\n" + identityCube(2));
    LookCache cache;
    const auto failure = [&](const std::string& path) -> std::string {
        try {
            cache.load(path);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "loaded";
    };
    EXPECT_EQ(failure(file("bad.cube")), "The .cube file is incomplete");
    EXPECT_EQ(failure(file("bad.ovlut")), "Not a Orvela look file");
    EXPECT_EQ(failure(file("latin1.cube")), "The .cube file is not UTF-8 text");
    writeFile(file("bad.cube"), identityCube(2));
    EXPECT_EQ(failure(file("bad.cube")), "loaded");
}

TEST_F(Lut3dLoad, KeepsTheSixMostRecentlyUsedTables) {
    for (int i = 0; i < 7; ++i) writeFile(file(std::to_string(i) + ".cube"), identityCube(2));
    LookCache cache;
    const auto load = [&](int i) { return cache.load(file(std::to_string(i) + ".cube")); };
    std::vector<std::shared_ptr<const Lut3d>> tables;
    for (int i = 0; i < 6; ++i) tables.push_back(load(i));
    EXPECT_EQ(load(0), tables[0]);  // cached, and now the most recent
    load(6);                        // evicts 1, now the least recently used
    EXPECT_EQ(load(0), tables[0]);
    EXPECT_EQ(load(2), tables[2]);
    EXPECT_NE(load(1), tables[1]);
}

TEST_F(Lut3dLoad, EachCacheKeepsItsOwnTablesAndALoadWithoutOneReadsTheFile) {
    writeFile(file("look.cube"), identityCube(3));
    LookCache mine, theirs;
    const auto here = mine.load(file("look.cube"));
    const auto there = theirs.load(file("look.cube"));
    EXPECT_NE(there, here);
    EXPECT_EQ(there->data(), here->data());
    EXPECT_EQ(mine.load(file("look.cube")), here);
    EXPECT_NE(Lut3d::load(file("look.cube")), here);
}

TEST_F(Lut3dLoad, CachedTableStaysWhileTheFileChanges) {
    writeFile(file("look.cube"), identityCube(2));
    LookCache cache;
    const auto table = cache.load(file("look.cube"));
    writeFile(file("look.cube"), identityCube(5));
    EXPECT_EQ(cache.load(file("look.cube")), table);
    EXPECT_EQ(cache.load(file("look.cube"))->size(), 2);
}

// Look files that are no regular file, or too large a .cube, fail the render at once with
// their message (nothing is read, nothing waits for a writer), and the next render works.
TEST_F(Lut3dLoad, OddLookFilesFailAtOnceAndTheNextRenderWorks) {
    ASSERT_EQ(::mkfifo(file("pipe.cube").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(file("pipe.ovlut").c_str(), 0600), 0);
    std::filesystem::create_symlink(file("pipe.ovlut"), file("link.ovlut"));
    writeFile(file("huge.cube"), identityCube(2));
    std::filesystem::resize_file(file("huge.cube"), 65u << 20);  // sparse: no 65 MB written
    writeFile(file("fine.cube"), identityCube(2));
    struct Case {
        std::string look;
        std::string message;
    };
    const Case cases[] = {
        {file("pipe.cube"), "Not a 3D .cube file"},
        {file("pipe.ovlut"), "Not a Orvela look file"},
        {file("link.ovlut"), "Not a Orvela look file"},
        {"/dev/zero", "Not a Orvela look file"},
        {file("huge.cube"), "The .cube file is too large"},
    };
    const cv::Mat photo(6, 8, CV_8UC3, cv::Scalar(30, 90, 200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        try {
            EditorEngine::apply(photo.clone(), Adjustments({.lut = c.look, .lutAmount = 1.0}));
            ADD_FAILURE() << "rendered";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        const cv::Mat next =
            EditorEngine::apply(photo.clone(), Adjustments({.lut = file("fine.cube"), .lutAmount = 1.0}));
        EXPECT_TRUE(sameBytes(next, photo)) << "an identity look leaves the photo";
    }
}

}  // namespace
