#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <string_view>
#include <vector>

class Adjustments;
class HslAdjust;
class LiquifyField;
class LookCache;
class PhotoAnalysis;
class PhotoMetadata;
class Watermark;

// The analysis of the photo at `path`, decoded as `image`, or none.
using AnalysisProvider =
    std::function<std::shared_ptr<const PhotoAnalysis>(const std::string& path, const cv::Mat& image)>;

// What the background worker running a render lends it: its analyses (portrait edits) and
// its look tables. Outside a worker there is neither: no portrait retouch, and every look is
// read from its file.
struct WorkerTools {
    AnalysisProvider ai;
    LookCache* looks = nullptr;
};

// The photo engine's operations: stateless, static members only. The renders run in
// background workers or one-off background tasks, never on the UI thread; the operations
// ending in InBackground are the UI side's door to them.
class EditorEngine {
public:
    EditorEngine() = delete;

    // Called with a stage's name ("ai retouch", "geometry", "look", "tone and colour", "colour style",
    // "finish") right after that stage.
    using StageCallback = std::function<void(std::string_view stage)>;
    // A value of one band's shifts, such as its saturation in percent.
    using BandValue = double (*)(const HslAdjust& adjust);

    // Renders `adjustments` over `image` (CV_8UC3, as decoded) and returns the edited image,
    // of the size the crop leaves. The call takes the image over: stages that work in place
    // write into its pixels, and the default edit returns that very image. Stages that would
    // change nothing are skipped without allocating. A look file that is missing renders
    // without the look; one that cannot be read or parsed throws its loader's message.
    // With `analysis` a recipe with portrait edits is retouched first, on the faces it picked;
    // `liquify` then warps the photo unless it is empty; `apply` never loads a field itself.
    // Looks come from `looks` when given.
    static cv::Mat apply(cv::Mat image, const Adjustments& adjustments,
                         const PhotoAnalysis* analysis = nullptr,
                         const LiquifyField* liquify = nullptr, const StageCallback& onStage = {},
                         LookCache* looks = nullptr);

    // The file that holds the photo's pixels: its edited base copy when one exists, else the
    // photo itself.
    static std::string sourceFor(const std::string& path);
    // The side files of the photo <folder>/<name>: <folder>/.caprivo/base/<name>.png and
    // <folder>/.caprivo/liquify/<name>.bin.
    static std::string basePathFor(const std::string& path);
    static std::string liquifyPathFor(const std::string& path);
    // Makes sure the folder that is to hold `filePath` exists (a name beginning with "."
    // already hides the side folder here).
    static void createSidecarDir(const std::string& filePath);

    // The photo's pixels (from `sourceFor`) decoded with the imdecode `flags`; throws
    // "Unsupported or unreadable image" when nothing decodes.
    static cv::Mat read(const std::string& path, int flags);

    // The edited photo as JPEG bytes, `size` pixels on its longer side (smaller photos keep
    // theirs): quality 88 below 2000 pixels, 95 from 2000. Without `liquify`, the photo's
    // liquify file is used when the recipe's flag is set.
    static std::vector<std::uint8_t> renderPreview(const std::string& path, const Adjustments& adjustments,
                                                   int size, const LiquifyField* liquify = nullptr,
                                                   const WorkerTools& tools = {});
    // `renderPreview` in the worker pool (on its low-priority worker when asked); before the
    // pool has started, in a one-off background task without analysis. The field is copied.
    static QCoro::Task<std::vector<std::uint8_t>> renderPreviewInBackground(std::string path, Adjustments adjustments,
                                                                            int size,
                                                                            const LiquifyField* liquify = nullptr,
                                                                            bool lowPriority = false);

    // Writes the edited photo to `outPath` as a JPEG of quality 100 without chroma
    // subsampling, at most `maxSide` pixels on its longer side (0: full size), `watermark`
    // (a `Watermark` or `FrameOverlay`) drawn last; an overlay that cannot be drawn fails the
    // export with its reason. The file carries the photo's metadata: `metadata` when the
    // caller read it already, else read here from the photo's own file. Each step is appended
    // to the trace file at `tracePath`, when given. Throws "Could not write <outPath>" when
    // the file cannot be encoded or written.
    static void exportFile(const std::string& path, const Adjustments& adjustments, const std::string& outPath,
                           int maxSide, const std::optional<std::string>& tracePath,
                           const Watermark* watermark, const WorkerTools& tools = {},
                           const PhotoMetadata* metadata = nullptr);
    // `exportFile` in the worker pool; before the pool has started, in a one-off background
    // task without analysis.
    static QCoro::Task<> exportFileInBackground(std::string path, Adjustments adjustments, std::string outPath,
                                                int maxSide, std::optional<std::string> tracePath = {},
                                                std::shared_ptr<const Watermark> watermark = {},
                                                std::shared_ptr<const PhotoMetadata> metadata = {});
    // The colour statistics (SmartColor::labStats) of the edited photo, to match others to
    // it; fails with "Engine not started" before the pool has started.
    static QCoro::Task<std::vector<double>> editedStatsInBackground(std::string path, Adjustments adjustments);

    // The geometry stage without the crop: turns, mirrors, lens, perspective, straightening.
    static cv::Mat orient(cv::Mat image, const Adjustments& adjustments);

    // Output of a five-point tone curve (levels at 0, 0.25, 0.5, 0.75, 1) at x, through a
    // monotone cubic; x itself when the list does not hold exactly 5 values. Not clamped.
    static double curveAt(const std::vector<double>& points, double x);

private:
    // The photo decoded at most `maxSide` pixels on its longer side (no limit below 1).
    static cv::Mat _readAtMost(const std::string& path, int maxSide);
    // The photo decoded for a preview of `size` pixels and rendered.
    static cv::Mat _renderEdited(const std::string& path, const Adjustments& adjustments, int size,
                                 const WorkerTools& tools, const LiquifyField* liquify);
    // Face-shape edits, which move pixels: they cannot be carried from a smaller copy.
    static bool _movesPixels(const Adjustments& adjustments);
    // The portrait retouch of a photo above 12 megapixels computed on a 12-megapixel copy and
    // its change carried back to `image` as a difference; `image` is changed in place.
    static cv::Mat _retouchFromSmallerCopy(cv::Mat image, const Adjustments& adjustments,
                                           const PhotoAnalysis& analysis);

    // Turns, mirrors, lens, perspective, straightening, then the crop frame or crop ratio.
    static cv::Mat _geometry(cv::Mat image, const Adjustments& adjustments);

    static bool _hasTone(const Adjustments& adjustments);
    // 1 x 256 CV_8UC3: entry i holds the blue, green and red outputs for input i.
    static cv::Mat _toneLut(const Adjustments& adjustments);

    // Saturation, vibrance and the eight HSL bands, in 8-bit HLS; in place.
    static void _color(cv::Mat& image, const Adjustments& adjustments);
    // The new 8-bit saturation for a saturation of x (0..1).
    static int _saturationCurve(const Adjustments& adjustments, double x);

    // f of the bands' shifts at a hue, blended between the two nearest band centres.
    static double _hueValue(const Adjustments& adjustments, BandValue f, double degrees);
    // 1 x 256 CV_8U: _hueValue at each 8-bit hue (degrees / 2); f of no shift above 179.
    static cv::Mat _hueLut(const Adjustments& adjustments, BandValue f);
};
