// The door between files and the render pipeline: side files, reduced decodes, previews and
// exports.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/engine/cv_io.h"
#include "app/engine/editor_engine.h"
#include "app/engine/liquify_field.h"
#include "app/engine/memory.h"
#include "app/engine/photo_metadata.h"
#include "app/engine/watermark.h"
#include "app/l10n/tr.h"
#include "app/models/adjustments.h"

namespace fs = std::filesystem;

namespace {

// Photos above this many pixels never get their portrait retouch at full size.
constexpr double kRetouchPixels = 12'000'000;
// The difference of a retouch is carried back in bands of this many rows.
constexpr int kDeltaRows = 256;
constexpr int kPreviewHalfFrom = 601;
constexpr int kPreviewHighQualityFrom = 2000;

std::string sidecarPath(const std::string& path, const char* kind, const char* suffix) {
    const fs::path photo(path);
    return (photo.parent_path() / ".caprivo" / kind / (photo.filename().string() + suffix)).string();
}

int longerSide(const cv::Mat& image) { return std::max(image.cols, image.rows); }

// The image resized by `k` on both sides by area averaging, each side at least one pixel;
// the larger one is released.
cv::Mat shrunkBy(cv::Mat image, double k) {
    const cv::Size size(std::max(1, int(std::lround(image.cols * k))),
                        std::max(1, int(std::lround(image.rows * k))));
    cv::Mat shrunk;
    cv::resize(image, shrunk, size, 0, 0, cv::INTER_AREA);
    return shrunk;
}

// The photo decoded with `reduced`, or at full size when that comes out below `side`; then
// shrunk to `side` when it is larger.
cv::Mat readForSide(const std::string& path, int reduced, int side) {
    cv::Mat image = EditorEngine::read(path, reduced);
    if (longerSide(image) < side) {
        image.release();
        image = EditorEngine::read(path, cv::IMREAD_COLOR);
    }
    if (longerSide(image) > side) image = shrunkBy(std::move(image), double(side) / longerSide(image));
    return image;
}

// The export's stage trace: each line is appended with the free-memory field (always
// unknown here) and flushed at once, so the file tells how far an export that died got.
class ExportTrace {
public:
    explicit ExportTrace(const std::optional<std::string>& path) {
        if (path) file_.open(*path, std::ios::app | std::ios::binary);
    }

    void operator()(std::string_view step) {
        if (!file_.is_open()) return;
        file_ << step << " · free " << engine::mb(std::nullopt) << '\n';
        file_.flush();
    }

    bool enabled() const { return file_.is_open(); }

private:
    std::ofstream file_;
};

// The photo's stored field when the recipe says it has one; none when the file is missing.
std::optional<LiquifyField> storedField(const std::string& path, const Adjustments& adjustments) {
    if (!adjustments.fields().liquify) return std::nullopt;
    return LiquifyField::load(EditorEngine::liquifyPathFor(path));
}

}  // namespace

std::string EditorEngine::sourceFor(const std::string& path) {
    std::string base = basePathFor(path);
    std::error_code error;
    return fs::is_regular_file(base, error) ? base : path;
}

std::string EditorEngine::basePathFor(const std::string& path) { return sidecarPath(path, "base", ".png"); }

std::string EditorEngine::liquifyPathFor(const std::string& path) { return sidecarPath(path, "liquify", ".bin"); }

void EditorEngine::createSidecarDir(const std::string& filePath) {
    fs::create_directories(fs::path(filePath).parent_path());
}

cv::Mat EditorEngine::read(const std::string& path, int flags) {
    cv::Mat image = engine::readImage(sourceFor(path), flags);
    if (image.empty()) throw std::runtime_error(l10n::tr("Unsupported or unreadable image").toStdString());
    return image;
}

cv::Mat EditorEngine::_readAtMost(const std::string& path, int maxSide) {
    if (maxSide < 1) return read(path, cv::IMREAD_COLOR);
    return readForSide(path, cv::IMREAD_REDUCED_COLOR_2, maxSide);
}

cv::Mat EditorEngine::_renderEdited(const std::string& path, const Adjustments& adjustments, int size,
                                    const WorkerTools& tools, const LiquifyField* liquify) {
    cv::Mat image =
        readForSide(path, size >= kPreviewHalfFrom ? cv::IMREAD_REDUCED_COLOR_2 : cv::IMREAD_REDUCED_COLOR_8, size);
    std::shared_ptr<const PhotoAnalysis> analysis;
    if (adjustments.hasAi() && tools.ai) analysis = tools.ai(path, image);
    std::optional<LiquifyField> stored;
    if (!liquify) {
        stored = storedField(path, adjustments);
        if (stored) liquify = &*stored;
    }
    return apply(std::move(image), adjustments, analysis.get(), liquify, {}, tools.looks);
}

std::vector<std::uint8_t> EditorEngine::renderPreview(const std::string& path, const Adjustments& adjustments,
                                                      int size, const LiquifyField* liquify,
                                                      const WorkerTools& tools) {
    cv::Mat edited = _renderEdited(path, adjustments, size, tools, liquify);
    const int quality = size < kPreviewHighQualityFrom ? 88 : 95;
    auto bytes = engine::encodeImage(".jpg", edited, {cv::IMWRITE_JPEG_QUALITY, quality});
    edited.release();
    if (!bytes) throw std::runtime_error(l10n::tr("Could not encode preview").toStdString());
    return std::move(*bytes);
}

bool EditorEngine::_movesPixels(const Adjustments& adjustments) {
    const AdjustmentFields& f = adjustments.fields();
    return f.faceSlim > 0 || f.eyeEnlarge > 0 || f.noseSlim > 0 || f.cheekPlump > 0 || f.smile > 0 ||
           f.doubleChin > 0;
}

void EditorEngine::exportFile(const std::string& path, const Adjustments& adjustments, const std::string& outPath,
                              int maxSide, const std::optional<std::string>& tracePath,
                              const Watermark* watermark, const WorkerTools& tools,
                              const PhotoMetadata* metadata) {
    ExportTrace trace(tracePath);
    // From the photo's own file: a base copy holds the eraser's pixels but not the camera's data.
    const PhotoMetadata carried = metadata ? *metadata : PhotoMetadata::read(path);
    const auto size = [](const cv::Mat& image) {
        return std::to_string(image.cols) + "×" + std::to_string(image.rows);
    };

    cv::Mat image = _readAtMost(path, maxSide);
    trace("read " + size(image));

    std::shared_ptr<const PhotoAnalysis> analysis;
    if (adjustments.hasAi()) {
        if (tools.ai) analysis = tools.ai(path, image);
        trace("ai analysis");
    }
    const double pixels = double(image.cols) * image.rows;
    if (analysis && pixels > kRetouchPixels) {
        if (_movesPixels(adjustments)) {
            // Face-shape edits cannot be carried from a smaller copy: the photo itself shrinks.
            image = shrunkBy(std::move(image), std::sqrt(kRetouchPixels / pixels));
            trace("shrunk to " + size(image) + " (face shape edits)");
        } else {
            image = _retouchFromSmallerCopy(std::move(image), adjustments, *analysis);
            trace("ai retouch (via " + engine::mb(std::uint64_t(36'000'000)) + " copy)");
            // Retouched already: the pipeline must not do it again.
            analysis.reset();
        }
    }

    const EditorEngine::StageCallback onStage =
        trace.enabled() ? EditorEngine::StageCallback([&](std::string_view stage) { trace(stage); })
                        : EditorEngine::StageCallback();
    const std::optional<LiquifyField> liquify = storedField(path, adjustments);
    cv::Mat result =
        apply(std::move(image), adjustments, analysis.get(), liquify ? &*liquify : nullptr, onStage, tools.looks);
    // An overlay that cannot be drawn fails the photo: a client must not receive it unmarked
    // as if all went well.
    if (watermark) watermark->apply(result);
    trace("watermark");

    const bool written = engine::writeImage(
        outPath, result, {cv::IMWRITE_JPEG_QUALITY, 100, engine::kJpegSamplingFactor, engine::kJpegSampling444},
        carried);
    result.release();
    trace("written");
    if (!written) {
        throw std::runtime_error(
            l10n::tr("Could not write {path}", {{"path", QString::fromStdString(outPath)}}).toStdString());
    }
}

cv::Mat EditorEngine::_retouchFromSmallerCopy(cv::Mat image, const Adjustments& adjustments,
                                              const PhotoAnalysis& analysis) {
    cv::Mat delta;
    {
        const cv::Mat small = shrunkBy(image, std::sqrt(kRetouchPixels / (double(image.cols) * image.rows)));
        cv::Mat before, after;
        small.convertTo(before, CV_16SC3);
        AiRetouch::apply(small, adjustments, analysis.only(adjustments.fields().faces)).convertTo(after, CV_16SC3);
        if (after.size() != before.size()) return image;
        cv::subtract(after, before, delta);
    }
    cv::resize(delta, delta, image.size(), 0, 0, cv::INTER_LINEAR);
    const int bands = (image.rows + kDeltaRows - 1) / kDeltaRows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int band = range.start; band < range.end; ++band) {
            const cv::Range rows(band * kDeltaRows, std::min(image.rows, (band + 1) * kDeltaRows));
            cv::Mat wide;
            image.rowRange(rows).convertTo(wide, CV_16SC3);
            cv::add(wide, delta.rowRange(rows), wide);
            cv::Mat target = image.rowRange(rows);
            wide.convertTo(target, CV_8UC3);
        }
    });
    return image;
}
