#include "app/engine/worker_state.h"

#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "app/engine/ai/smart_color.h"
#include "app/engine/cv_io.h"
#include "app/l10n/tr.h"

WorkerState::WorkerState(std::optional<std::string> modelsFolder) : modelsFolder_(std::move(modelsFolder)) {}

JobPayload WorkerState::handle(const EngineJob& job) {
    return std::visit([this](const auto& one) { return _run(one); }, job);
}

WorkerTools WorkerState::_tools() { return {.ai = {}, .looks = &looks_}; }

JobPayload WorkerState::_run(const PreviewJob& job) {
    return EditorEngine::renderPreview(job.path, job.adjustments, job.size, job.liquify.get(), _tools());
}

JobPayload WorkerState::_run(const ExportJob& job) {
    EditorEngine::exportFile(job.path, job.adjustments, job.outPath, job.maxSide, job.tracePath,
                             job.watermark.get(), _tools());
    return {};
}

JobPayload WorkerState::_run(const LabStatsJob& job) {
    const cv::Mat image = engine::readImage(job.path, cv::IMREAD_REDUCED_COLOR_4);
    if (image.empty()) throw std::runtime_error(l10n::tr("Cannot read reference photo").toStdString());
    return SmartColor::labStats(image);
}

JobPayload WorkerState::_run(const AutoColorJob& job) {
    return SmartColor::autoColor(EditorEngine::read(job.path, cv::IMREAD_REDUCED_COLOR_4), job.adjustments);
}

JobPayload WorkerState::_run(const EditedStatsJob& job) {
    cv::Mat image = EditorEngine::read(job.path, cv::IMREAD_REDUCED_COLOR_4);
    const Adjustments withoutMatch =
        job.adjustments.copyWith({.matchStats = std::vector<double>{}, .matchStrength = 0.0});
    const cv::Mat edited = EditorEngine::apply(std::move(image), withoutMatch, nullptr, nullptr, {}, &looks_);
    return SmartColor::labStats(edited);
}
