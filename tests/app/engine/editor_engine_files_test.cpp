// Reading photos at a size, previews and exports, on real files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/ai/photo_analysis.h"
#include "app/engine/cv_io.h"
#include "app/engine/editor_engine.h"
#include "app/engine/frame_overlay.h"
#include "app/engine/liquify_field.h"
#include "app/engine/watermark.h"
#include "app/l10n/tr.h"
#include "app/models/adjustments.h"
#include "tests/app/support/file_helpers.h"
#include "ai/portrait_fixture.h"
#include "image_checks.h"
#include "jpeg_header.h"
#include "test_environment.h"

namespace {

namespace fs = std::filesystem;
using enginetest::readJpegHeader;
using testing::ElementsAre;

// A smooth picture: quick to encode at any size, and every render of it is easy to tell apart.
cv::Mat gradient(int cols, int rows) {
    // Blue rises with x, green with y, and red is a sawtooth of x + y that starts again after 255.
    // The first two stay below 255 because x and y stop one short of the size.
    cv::Mat image(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y) {
        auto* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < cols; ++x)
            row[x] = cv::Vec3b(uchar(x * 255 / cols), uchar(y * 255 / rows), uchar((x + y) % 256));
    }
    return image;
}

// The optional is dereferenced without a check, so the file must exist and be readable.
std::vector<std::uint8_t> fileBytes(const fs::path& file) { return *engine::readFile(file.string()); }

// A newline at the end of the file adds no empty entry, so back() is the last line the trace
// received.
std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream text(testsupport::readBytes(file));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

class EngineFiles : public testing::Test {
protected:
    // Failure messages are compared as English text, so the language is set before each test.
    void SetUp() override { l10n::setVietnamese(false); }

    // A JPEG photo of the size in the folder.
    std::string photo(int cols, int rows, const std::string& name = "IMG_1.JPG") const {
        const fs::path file = folder / name;
        EXPECT_TRUE(cv::imwrite(file.string(), gradient(cols, rows)));
        return file.string();
    }

    // Exports an unedited recipe over the same out.jpg each time and takes the size from the JPEG
    // header, which avoids decoding a large picture only to measure it.
    cv::Size exportedSize(const std::string& path, int maxSide) const {
        const fs::path out = folder / "out.jpg";
        EditorEngine::exportFile(path, Adjustments(), out.string(), maxSide, std::nullopt, nullptr);
        const auto header = readJpegHeader(fileBytes(out));
        return {header.width, header.height};
    }

    // Turns an exception into its message so that one EXPECT_EQ checks both that the operation
    // failed and why. The fixed text for success shows up in the test output when the expected
    // exception did not come.
    static std::string failureOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }

    fs::path folder = testsupport::makeTempDir("photos");
};

TEST_F(EngineFiles, SideFilesLieInTheHiddenFolderBesideThePhoto) {
    // The photo's whole name, extension included, is kept and the new extension added after it, so
    // IMG_1.JPG and IMG_1.PNG in one folder get separate side files.
    EXPECT_EQ(EditorEngine::basePathFor("D:/shoot/IMG_1.JPG"), "D:/shoot/.caprivo/base/IMG_1.JPG.png");
    EXPECT_EQ(EditorEngine::liquifyPathFor("D:/shoot/IMG_1.JPG"), "D:/shoot/.caprivo/liquify/IMG_1.JPG.bin");
}

TEST_F(EngineFiles, TheBaseCopyReplacesThePhotoWhileItExists) {
    const std::string path = photo(60, 40);
    EXPECT_EQ(EditorEngine::sourceFor(path), path);
    const std::string base = EditorEngine::basePathFor(path);
    // Takes the path of the side file, not of its folder. It has to come before cv::imwrite, which
    // does not create missing folders.
    EditorEngine::createSidecarDir(base);
    EditorEngine::createSidecarDir(base);  // a second time is harmless
    ASSERT_TRUE(cv::imwrite(base, cv::Mat(40, 60, CV_8UC3, cv::Scalar(0, 0, 250))));

    EXPECT_EQ(EditorEngine::sourceFor(path), base);
    // The base copy is a PNG of one colour, so its pixel comes back exactly. Channels are in BGR
    // order, which makes it red.
    EXPECT_EQ(EditorEngine::read(path, cv::IMREAD_COLOR).at<cv::Vec3b>(20, 30), cv::Vec3b(0, 0, 250));
    const cv::Mat preview = cv::imdecode(EditorEngine::renderPreview(path, Adjustments(), 60), cv::IMREAD_COLOR);
    // The preview is compressed again as JPEG, so the red mean is held to a bound below 250, not
    // to the exact value.
    EXPECT_GT(cv::mean(preview)[2], 240);

    // The choice is made anew on each call: once the copy is gone, the photo itself is the source
    // again.
    fs::remove(base);
    EXPECT_EQ(EditorEngine::sourceFor(path), path);
    EXPECT_TRUE(enginetest::sameBytes(EditorEngine::read(path, cv::IMREAD_COLOR),
                                      cv::imread(path, cv::IMREAD_COLOR)));
}

TEST_F(EngineFiles, NothingDecodableFailsAsAnUnreadableImage) {
    testsupport::writeBytes(folder / "text.jpg", "not a picture");
    // A missing file, a file of text and a folder must all give the same message, from read and
    // from renderPreview alike.
    for (const fs::path& file : {folder / "missing.jpg", folder / "text.jpg", folder}) {
        EXPECT_EQ(failureOf([&] { EditorEngine::read(file.string(), cv::IMREAD_COLOR); }),
                  "Unsupported or unreadable image")
            << file;
        EXPECT_EQ(failureOf([&] { EditorEngine::renderPreview(file.string(), Adjustments(), 100); }),
                  "Unsupported or unreadable image");
    }
}

TEST_F(EngineFiles, AnExportDecodesReducedWheneverHalfTheSizeStillCoversTheLimit) {
    const std::string path = photo(6000, 4000);
    struct Case {
        int maxSide;
        cv::Size exported;
    };
    // Half of 6000×4000 is 3000×2000, which covers the limits 2048 and 3000 but not 4000. Only the
    // final size is checked, and it must not show which way the photo was decoded: 4000 × 2048 /
    // 6000 is 1365.3, so 1365, and 4000 × 4000 / 6000 is 2666.7, so 2667. Zero and negative limits
    // mean full size, and a limit above the photo does not enlarge it.
    for (const Case& c : {Case{2048, {2048, 1365}}, Case{4000, {4000, 2667}}, Case{3000, {3000, 2000}},
                          Case{0, {6000, 4000}}, Case{-1, {6000, 4000}}, Case{9000, {6000, 4000}}}) {
        EXPECT_EQ(exportedSize(path, c.maxSide), c.exported) << c.maxSide;
    }
}

TEST_F(EngineFiles, APreviewHasTheRequestedLongerSideAndSmallerPhotosKeepTheirs) {
    const std::string path = photo(3000, 2000);
    struct Case {
        int size;
        cv::Size preview;
    };
    // The shorter side is rounded to the nearest pixel: 601 × 2 / 3 is 400.7 and gives 401, while
    // 2999 × 2 / 3 is 1999.3 and gives 1999. A request for 4000 keeps the photo's own 3000×2000.
    for (const Case& c : {Case{300, {300, 200}}, Case{600, {600, 400}}, Case{601, {601, 401}},
                          Case{1600, {1600, 1067}}, Case{2999, {2999, 1999}}, Case{4000, {3000, 2000}}}) {
        const auto header = readJpegHeader(EditorEngine::renderPreview(path, Adjustments(), c.size));
        EXPECT_EQ(cv::Size(header.width, header.height), c.preview) << c.size;
    }
}

TEST_F(EngineFiles, PreviewQualityIs88Below2000PixelsAnd95From2000) {
    // The photo is wider than both requests, so the requested and the rendered side are the same
    // on either side of the limit of 2000.
    const std::string path = photo(2400, 1600);
    // A JPEG header holds quantisation tables, not a quality number. Encoding a tiny picture at a
    // known quality gives the tables to compare with, since they depend on the quality and not on
    // the picture.
    const auto tablesAt = [](int quality) {
        std::vector<std::uint8_t> bytes;
        cv::imencode(".jpg", gradient(16, 16), bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
        return readJpegHeader(bytes).quantisers;
    };
    EXPECT_EQ(readJpegHeader(EditorEngine::renderPreview(path, Adjustments(), 1999)).quantisers, tablesAt(88));
    EXPECT_EQ(readJpegHeader(EditorEngine::renderPreview(path, Adjustments(), 2000)).quantisers, tablesAt(95));
}

TEST_F(EngineFiles, AnExportIsQuality100WithoutChromaSubsampling) {
    const std::string path = photo(1200, 800);
    const fs::path out = folder / "exported" / "IMG_1.jpg";
    fs::create_directories(out.parent_path());
    EditorEngine::exportFile(path, Adjustments({.exposure = 0.3}), out.string(), 0, std::nullopt, nullptr);

    const auto header = readJpegHeader(fileBytes(out));
    EXPECT_EQ(cv::Size(header.width, header.height), cv::Size(1200, 800));
    EXPECT_THAT(header.sampling, ElementsAre(std::pair(1, 1), std::pair(1, 1), std::pair(1, 1)));
    // An empty list would let the loop below pass without checking anything. At quality 100 every
    // quantisation step is 1.
    ASSERT_FALSE(header.quantisers.empty());
    for (const auto& table : header.quantisers) EXPECT_THAT(table, testing::Each(1));
}

TEST_F(EngineFiles, TheTraceGetsOneFlushedLinePerStepAfterTheServicesOwn) {
    const std::string path = photo(300, 200);
    const fs::path trace = folder / "export.trace";
    // The trace already holds a line when the export starts. The export must append to it, so this
    // line has to stay first.
    testsupport::writeBytes(trace, "export IMG_1.JPG\n");
    EditorEngine::exportFile(path, Adjustments(), (folder / "out.jpg").string(), 0, trace.string(), nullptr);
    // The question mark is the text engine::mb gives for an unknown amount. With no figure in the
    // lines they can be compared word for word on any machine.
    EXPECT_THAT(linesOf(trace), ElementsAre("export IMG_1.JPG", "read 300×200 · free ?", "geometry · free ?",
                                            "tone and colour · free ?", "finish · free ?", "watermark · free ?",
                                            "written · free ?"));
}

TEST_F(EngineFiles, PortraitEditsWithoutAnalysisAreTracedAndRenderAsTheRestOfTheRecipe) {
    const std::string path = photo(300, 200);
    const fs::path trace = folder / "export.trace";
    // The recipe asks for a face edit, but the export gets no analysis provider. The analysis step
    // still appears in the trace, while the edit itself has no effect.
    const Adjustments portrait({.exposure = 0.2, .faceSlim = 0.5});
    EditorEngine::exportFile(path, portrait, (folder / "portrait.jpg").string(), 0, trace.string(), nullptr);
    EditorEngine::exportFile(path, Adjustments({.exposure = 0.2}), (folder / "plain.jpg").string(), 0,
                             std::nullopt, nullptr);
    EXPECT_THAT(linesOf(trace), testing::ElementsAreArray({"read 300×200 · free ?", "ai analysis · free ?",
                                                           "geometry · free ?", "tone and colour · free ?",
                                                           "finish · free ?", "watermark · free ?",
                                                           "written · free ?"}));
    // Both files come from the same encoder and settings, so equal bytes mean equal pixels:
    // leaving out the face edit did not disturb the exposure.
    EXPECT_EQ(fileBytes(folder / "portrait.jpg"), fileBytes(folder / "plain.jpg"));
}

// The drawn portrait's analysis, for every photo.
const AnalysisProvider portraitAnalysis = [](const std::string&, const cv::Mat&) {
    // Both arguments are ignored, so even a plain gradient photo is treated as a portrait, and no
    // model has to run.
    return std::make_shared<const PhotoAnalysis>(portrait::analysis());
};

TEST_F(EngineFiles, AnAnalysedPhotoAbove12MegapixelsWithFaceShapeEditsShrinksTo12) {
    const std::string path = photo(6000, 4000);
    struct Case {
        Adjustments recipe;
        cv::Size exported;
        std::vector<std::string> lines;
    };
    // 6000×4000 is 24 megapixels. Scaling each side by the square root of 12 / 24, about 0.707,
    // gives 4243×2828, just under 12 million pixels. Face shape edits shrink the export itself to
    // that size. Skin smoothing uses such a copy only as a step, and at three bytes a pixel the
    // copy takes the 34 MB named in its trace line.
    const std::vector<Case> cases = {
        {Adjustments({.faceSlim = 0.4}),
         {4243, 2828},
         {"read 6000×4000 · free ?", "ai analysis · free ?", "shrunk to 4243×2828 (face shape edits) · free ?",
          "ai retouch · free ?"}},
        {Adjustments({.doubleChin = 0.2}),
         {4243, 2828},
         {"read 6000×4000 · free ?", "ai analysis · free ?", "shrunk to 4243×2828 (face shape edits) · free ?",
          "ai retouch · free ?"}},
        // Retouched on a 12-megapixel copy, and not again by the pipeline.
        {Adjustments({.skinSmooth = 0.4}),
         {6000, 4000},
         {"read 6000×4000 · free ?", "ai analysis · free ?", "ai retouch (via 34 MB copy) · free ?"}},
    };
    for (const Case& c : cases) {
        const fs::path trace = folder / "export.trace", out = folder / "out.jpg";
        // Exports append to the trace, so the lines of the case before would otherwise come first
        // and be compared with this case's.
        fs::remove(trace);
        EditorEngine::exportFile(path, c.recipe, out.string(), 0, trace.string(), nullptr, {.ai = portraitAnalysis});
        const auto header = readJpegHeader(fileBytes(out));
        EXPECT_EQ(cv::Size(header.width, header.height), c.exported);
        const auto lines = linesOf(trace);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(c.lines.size())), c.lines);
        // The line straight after the expected ones must be the geometry step. A second retouch by
        // the pipeline would show up here.
        EXPECT_EQ(lines[c.lines.size()], "geometry · free ?");
    }
}

// A 24-megapixel portrait smoothed through its 12-megapixel copy keeps its size, and the
// difference lands only near the skin: every pixel farther than two pixels from the skin
// mask keeps its bytes (the export is lossless PNG here so that bytes can be compared).
TEST_F(EngineFiles, ARetouchFromTheSmallerCopyChangesOnlyNearItsMask) {
    const cv::Mat picture = portrait::picture(6000, 4000);
    const std::string path = (folder / "IMG_2.png").string();
    ASSERT_TRUE(engine::writeImage(path, picture, {}));
    const std::string out = (folder / "out.png").string();
    EditorEngine::exportFile(path, Adjustments({.skinSmooth = 1}), out, 0, std::nullopt, nullptr,
                             {.ai = portraitAnalysis});
    const cv::Mat exported = engine::readImage(out, cv::IMREAD_COLOR);
    ASSERT_EQ(exported.size(), picture.size());
    // The comparison turns the mask into 0 or 255 for each pixel, which the bitwise inversion
    // further down relies on.
    cv::Mat near = portrait::analysis().mask(AiRetouch::kSkin, 6000, 4000) > 0;
    // A 5×5 square reaches two pixels beyond its centre on each side, which sets the permitted
    // distance from the skin.
    cv::dilate(near, near, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    cv::Mat changed;
    cv::absdiff(exported, picture, changed);
    cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
    // Without this check an export that did no retouching at all would pass the next one.
    EXPECT_GT(cv::countNonZero(changed), 0);
    EXPECT_EQ(cv::countNonZero(changed & ~near), 0);
}

TEST_F(EngineFiles, AnExportThatCannotBeWrittenFailsWithItsPath) {
    const std::string path = photo(300, 200);
    testsupport::writeBytes(folder / "file", "x");
    // The parent of the output path is an ordinary file, so nothing can be created there.
    const std::string out = (folder / "file" / "out.jpg").string();
    const fs::path trace = folder / "export.trace";
    EXPECT_EQ(failureOf([&] { EditorEngine::exportFile(path, Adjustments(), out, 0, trace.string(), nullptr); }),
              "Could not write " + out);
    // The trace has its line for the written step even though the write failed, so that line alone
    // does not show that a file exists.
    EXPECT_EQ(linesOf(trace).back(), "written · free ?");
}

// Keeps the number of channels: a four-channel image gives a PNG with alpha, a three-channel one a
// PNG without it. The overlay tests depend on the difference.
std::vector<std::uint8_t> png(const cv::Mat& image) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", image, bytes);
    return bytes;
}

TEST_F(EngineFiles, AnExportDrawsItsOverlayLast) {
    const std::string path = photo(300, 200);
    // Position 8 is the bottom right corner. The mark is scaled to 0.2 of the photo's width of
    // 300, so 40×10 becomes 60×15.
    const Watermark mark(png(cv::Mat(10, 40, CV_8UC4, cv::Scalar(255, 255, 255, 255))), 8, 0.2, 1.0);
    const fs::path marked = folder / "marked.jpg", plain = folder / "plain.jpg";
    EditorEngine::exportFile(path, Adjustments(), marked.string(), 0, std::nullopt, &mark);
    EditorEngine::exportFile(path, Adjustments(), plain.string(), 0, std::nullopt, nullptr);
    // Margin 6: the white mark lies at (234, 179) to (294, 194).
    const cv::Mat withMark = cv::imread(marked.string()), without = cv::imread(plain.string());
    // The first area lies a few pixels inside the mark, away from its edges, and the second ends
    // well before it starts.
    const cv::Rect markArea(240, 182, 50, 10), elsewhere(0, 0, 200, 150);
    EXPECT_GT(cv::mean(withMark(markArea))[1], 250);
    // Green rises with y and is about 238 in these rows, so the bound of 245 separates the bare
    // photo from the white mark, which must exceed 250.
    EXPECT_LT(cv::mean(without(markArea))[1], 245);
    // A difference of one level is allowed because the two files are compressed separately.
    EXPECT_LE(cv::norm(withMark(elsewhere), without(elsewhere), cv::NORM_INF), 1);
}

TEST_F(EngineFiles, AnOverlayThatCannotBeDrawnFailsThePhotoAndWritesNothing) {
    const std::string path = photo(300, 200);
    const fs::path out = folder / "out.jpg";
    const fs::path trace = folder / "export.trace";
    // The frame has three channels and so no transparency for the photo to show through. Building
    // the overlay succeeds; the failure comes only when the export uses it.
    const FrameOverlay opaqueFrame(png(cv::Mat(20, 30, CV_8UC3, cv::Scalar(1, 2, 3))), std::nullopt);
    const std::string failure = failureOf(
        [&] { EditorEngine::exportFile(path, Adjustments(), out.string(), 0, trace.string(), &opaqueFrame); });
    EXPECT_THAT(failure, testing::StartsWith("The frame image cannot be used: "));
    // Position 9 is one past the last valid one. This too is reported during the export and not
    // when the watermark is built.
    const Watermark outside(png(cv::Mat(10, 40, CV_8UC4, cv::Scalar::all(255))), 9, 0.2, 1.0);
    EXPECT_EQ(failureOf([&] { EditorEngine::exportFile(path, Adjustments(), out.string(), 0, std::nullopt, &outside); }),
              "Watermark position must be 0 to 8");
    EXPECT_FALSE(fs::exists(out));
    // The trace stops before the watermark step's line, and the check above finds no output from
    // either export: a failed overlay ends the photo before anything is written.
    EXPECT_EQ(linesOf(trace).back(), "finish · free ?");
}

class LiquifiedRenders : public EngineFiles {
protected:
    // A field that pushes the middle of the photo sideways.
    static LiquifyField pushed() {
        // The aspect of 1.5 is that of the 600×400 photo used by these tests.
        LiquifyField field = LiquifyField::forAspect(1.5);
        // The dabs are fixed, so two calls give fields that render alike. The comparison of a
        // stored field with a given one relies on this.
        for (int i = 0; i < 5; ++i) field.dab(LiquifyTool::warp, 0.5, 0.5, 0.5, 0.1, 0.0, 1.0, 0.2, 1.0);
        return field;
    }

    // Base class members are initialised first, so the folder already exists when this initialiser
    // writes the photo into it.
    std::string path = photo(600, 400);
    // The recipe holds only a flag that the photo has a field. The field itself lies in the side
    // file.
    Adjustments flagged{{.liquify = true}};
};

TEST_F(LiquifiedRenders, APreviewOfALiquifiedRecipeDiffersFromTheSameRecipeWithoutItsField) {
    // A flag without a side file is no error: the photo renders as if the recipe were empty.
    const auto plain = EditorEngine::renderPreview(path, flagged, 600);  // no side file yet
    EXPECT_EQ(plain, EditorEngine::renderPreview(path, Adjustments(), 600));

    pushed().save(EditorEngine::liquifyPathFor(path));
    const auto stored = EditorEngine::renderPreview(path, flagged, 600);
    EXPECT_NE(stored, plain);
    // Without the flag the side file is not read; a field given by the caller is used instead
    // of the stored one.
    EXPECT_EQ(EditorEngine::renderPreview(path, Adjustments(), 600), plain);
    const LiquifyField given = pushed();
    // A field passed by the caller is applied even though this recipe lacks the flag.
    EXPECT_EQ(EditorEngine::renderPreview(path, Adjustments(), 600, &given), stored);
    const LiquifyField empty = LiquifyField::forAspect(1.5);
    // An empty field passed by the caller still replaces the stored one, so the result is the
    // plain picture although the flag is set and the side file exists.
    EXPECT_EQ(EditorEngine::renderPreview(path, flagged, 600, &empty), plain);
}

TEST_F(LiquifiedRenders, AnExportLoadsTheStoredFieldWhenTheRecipeSaysSo) {
    // Nothing has made the hidden folder at this point, so save has to create it.
    pushed().save(EditorEngine::liquifyPathFor(path));
    const fs::path trace = folder / "export.trace";
    EditorEngine::exportFile(path, flagged, (folder / "out.jpg").string(), 0, trace.string(), nullptr);
    // Index 0 is the read step. The field is applied straight after it, at the place where an
    // export without liquify or portrait edits has its geometry line.
    EXPECT_EQ(linesOf(trace)[1], "liquify · free ?");
}

}  // namespace
