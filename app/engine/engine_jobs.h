#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/engine/ai/auto_frame.h"
#include "app/engine/ai/id_photo_spec.h"
#include "app/engine/ai/shot_quality.h"
#include "app/l10n/tr.h"
#include "app/models/adjustments.h"
#include "app/models/erase_stroke.h"
#include "app/models/frame_style.h"

class LiquifyField;
class PhotoMetadata;
class Watermark;

// The jobs the background workers carry out. A job is a value that crosses to its worker as
// the worker's own copy; what a job points to (a liquify field, an overlay) is immutable and
// made for the job alone or shared read-only.

// JPEG bytes of the edited photo, `size` pixels on its longer side.
struct PreviewJob {
    using Result = std::vector<std::uint8_t>;
    std::string path;
    Adjustments adjustments;
    int size = 0;
    // The caller's field, copied for this job; none: the photo's stored field, if any.
    std::shared_ptr<const LiquifyField> liquify;
};

// The edited photo written as a JPEG file.
struct ExportJob {
    using Result = void;
    std::string path;
    Adjustments adjustments;
    std::string outPath;
    std::shared_ptr<const Watermark> watermark;
    int maxSide = 0;
    std::optional<std::string> tracePath;
    // The photo's metadata as the caller read it; none: the worker reads it.
    std::shared_ptr<const PhotoMetadata> metadata;
};

// The colour statistics of a reference photo (its own file, never the base copy).
struct LabStatsJob {
    using Result = std::vector<double>;
    std::string path;
};

// `adjustments` with an automatic colour edit proposed from the photo.
struct AutoColorJob {
    using Result = Adjustments;
    std::string path;
    Adjustments adjustments;
};

// The colour statistics of the edited photo, without its own colour match.
struct EditedStatsJob {
    using Result = std::vector<double>;
    std::string path;
    Adjustments adjustments;
};

// What the analysis found in a photo, for the screens.
struct AnalysisSummary {
    int faces = 0;
    // Each face's box (x, y, width, height as fractions), left to right by the box centre.
    std::vector<std::array<double, 4>> boxes;
    // Width over height of the decoded photo.
    double aspect = 1.0;
    // The share of the picture covered by a person (hair, skin and clothes), 0..1.
    double people = 0.0;
};

// The faces and people of the photo; fails without AI models.
struct AnalyzeJob {
    using Result = AnalysisSummary;
    std::string path;
};

// The photo judged for blur, shake, closed eyes and exposure.
struct QualityJob {
    using Result = QualityReport;
    std::string path;
};

// The crop frame that frames the photo's main face by `style`, after the photo's geometry
// edits; none when no face is found. Fails without AI models.
struct AutoFrameJob {
    using Result = std::optional<CropFrame>;
    std::string path;
    Adjustments adjustments;
    FrameStyle style = FrameStyle::id3x4;
};

// The photo's ID photo (or sheet of copies) written as a JPEG file at outPath; answers
// outPath. Fails without AI models.
struct IdPhotoJob {
    using Result = std::string;
    std::string path;
    Adjustments adjustments;
    IdPhotoSpec spec = IdPhotoSpec::all().front();
    // 0xAARRGGBB; the alpha is not used.
    std::uint32_t background = 0xFFFFFFFF;
    std::string outPath;
    double angle = 0;
    int copies = 1;
};

// The strokes erased from the photo's pixels (its base copy when there is one), saved as its
// base copy; answers the base copy's path. Fails without AI models.
struct EraseJob {
    using Result = std::string;
    std::string path;
    std::vector<EraseStroke> strokes;
};

using EngineJob = std::variant<PreviewJob, ExportJob, LabStatsJob, AutoColorJob, EditedStatsJob, AnalyzeJob,
                               QualityJob, AutoFrameJob, IdPhotoJob, EraseJob>;
// A job's result; std::monostate for the jobs that answer nothing.
using JobPayload = std::variant<std::monostate, std::vector<std::uint8_t>, std::vector<double>, Adjustments,
                                AnalysisSummary, QualityReport, std::optional<CropFrame>, std::string>;

// A worker's answer to one job: its result, or the failure's message.
struct JobReply {
    bool ok = false;
    JobPayload payload;
    std::string error;
};

// Runs `work` and answers its result, or the message of what it threw; an allocation that
// failed is answered "Insufficient memory", the text (OpenCV's own, never translated) on
// which the export service tries again at a smaller size.
template <typename Work>
JobReply answerJob(Work&& work) noexcept {
    try {
        return {true, work(), {}};
    } catch (const std::bad_alloc&) {
        return {false, {}, "Insufficient memory"};
    } catch (const std::exception& failure) {
        return {false, {}, failure.what()};
    } catch (...) {
        return {false, {}, l10n::tr("Unexpected failure in the photo engine").toStdString()};
    }
}
