#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/l10n/tr.h"
#include "app/models/adjustments.h"

class LiquifyField;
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

using EngineJob = std::variant<PreviewJob, ExportJob, LabStatsJob, AutoColorJob, EditedStatsJob>;
// A job's result; std::monostate for the jobs that answer nothing.
using JobPayload = std::variant<std::monostate, std::vector<std::uint8_t>, std::vector<double>, Adjustments>;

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
