#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/engine/ai/ai_models.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/engine/editor_engine.h"
#include "app/engine/engine_jobs.h"
#include "app/engine/lut3d.h"

// What one background worker keeps for its whole life, used only on that worker's thread:
// its AI networks, made from the models folder at first use, its cache of photo analyses and
// its cache of look tables.
class WorkerState {
public:
    static constexpr std::size_t kAnalyses = 24;

    explicit WorkerState(std::optional<std::string> modelsFolder);

    // Carries out one job; throws the job's failure.
    JobPayload handle(const EngineJob& job);

    // The worker's networks; null for good without a models folder. Throws the reader's
    // error while they cannot be read.
    AiModels* models();
    // The analysis of the photo at `path` decoded as `image`, made once per file version
    // (the file that holds its pixels and its modification time) and kept for the latest
    // kAnalyses photos; null without models. Faces and maps are fractions of the picture, so
    // an analysis of one decoding serves every size.
    std::shared_ptr<const PhotoAnalysis> analysisFor(const std::string& path, const cv::Mat& image);

private:
    JobPayload _run(const PreviewJob& job);
    JobPayload _run(const ExportJob& job);
    JobPayload _run(const LabStatsJob& job);
    JobPayload _run(const AutoColorJob& job);
    JobPayload _run(const EditedStatsJob& job);
    JobPayload _run(const AnalyzeJob& job);
    JobPayload _run(const QualityJob& job);
    JobPayload _run(const AutoFrameJob& job);
    JobPayload _run(const IdPhotoJob& job);
    JobPayload _run(const EraseJob& job);

    // What renders of this worker take from it: its analyses and its looks.
    WorkerTools _tools();
    // The photo at half size, or at full size when half of it is below 1200 pixels on both
    // sides.
    static cv::Mat _readHalf(const std::string& path);
    // The models, failing the job with "AI models are not available" without them.
    AiModels& _requireModels();

    std::optional<std::string> modelsFolder_;
    std::unique_ptr<AiModels> models_;
    // Oldest first; the index finds each key's entry.
    using Analyses = std::list<std::pair<std::string, std::shared_ptr<const PhotoAnalysis>>>;
    Analyses analyses_;
    std::unordered_map<std::string, Analyses::iterator> analysisIndex_;
    LookCache looks_;
};
