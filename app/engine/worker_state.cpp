#include "app/engine/worker_state.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "app/engine/ai/auto_frame.h"
#include "app/engine/ai/id_photo.h"
#include "app/engine/ai/shot_quality.h"
#include "app/engine/ai/smart_color.h"
#include "app/engine/ai/smart_eraser.h"
#include "app/engine/cv_io.h"
#include "app/l10n/tr.h"
#include "app/support/atomic_writer.h"

namespace {

// The file's modification time in whole milliseconds since the epoch.
long long modifiedMs(const std::string& path) {
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
    return std::chrono::duration_cast<std::chrono::milliseconds>(written.time_since_epoch()).count();
}

constexpr std::array<ai::Segment, 4> kPerson = {ai::Segment::hair, ai::Segment::bodySkin, ai::Segment::faceSkin,
                                                ai::Segment::clothes};

// Whether the recipe's geometry stage moves the photo's pixels, so that an analysis of the
// photo as decoded no longer lies over the edited image.
bool reshapes(const Adjustments& adjustments) {
    const AdjustmentFields& f = adjustments.fields();
    return f.angle != 0 || f.perspectiveV != 0 || f.perspectiveH != 0 || f.lensDistortion != 0;
}

}  // namespace

WorkerState::WorkerState(std::optional<std::string> modelsFolder) : modelsFolder_(std::move(modelsFolder)) {}

JobPayload WorkerState::handle(const EngineJob& job) {
    return std::visit([this](const auto& one) { return _run(one); }, job);
}

AiModels* WorkerState::models() {
    if (modelsFolder_ && !models_) models_ = std::make_unique<AiModels>(*modelsFolder_);
    return models_.get();
}

AiModels& WorkerState::_requireModels() {
    AiModels* ready = models();
    if (!ready) throw std::runtime_error(l10n::tr("AI models are not available").toStdString());
    return *ready;
}

std::shared_ptr<const PhotoAnalysis> WorkerState::analysisFor(const std::string& path, const cv::Mat& image) {
    // 1.
    AiModels* ready = models();
    if (!ready) return nullptr;
    // 2.
    const std::string source = EditorEngine::sourceFor(path);
    const std::string key = source + "|" + std::to_string(modifiedMs(source));
    // 3.
    if (const auto hit = analysisIndex_.find(key); hit != analysisIndex_.end()) {
        analyses_.splice(analyses_.end(), analyses_, hit->second);
        return hit->second->second;
    }
    // 4.
    auto analysis = std::make_shared<const PhotoAnalysis>(PhotoAnalysis::analyze(image, *ready));
    analysisIndex_[key] = analyses_.insert(analyses_.end(), {key, analysis});
    while (analyses_.size() > kAnalyses) {
        analysisIndex_.erase(analyses_.front().first);
        analyses_.pop_front();
    }
    return analysis;
}

cv::Mat WorkerState::_readHalf(const std::string& path) {
    cv::Mat half = EditorEngine::read(path, cv::IMREAD_REDUCED_COLOR_2);
    if (half.cols > 1199 || half.rows > 1199) return half;
    half.release();
    return EditorEngine::read(path, cv::IMREAD_COLOR);
}

WorkerTools WorkerState::_tools() {
    return {.ai = [this](const std::string& path, const cv::Mat& image) { return analysisFor(path, image); },
            .looks = &looks_};
}

JobPayload WorkerState::_run(const PreviewJob& job) {
    return EditorEngine::renderPreview(job.path, job.adjustments, job.size, job.liquify.get(), _tools());
}

JobPayload WorkerState::_run(const ExportJob& job) {
    EditorEngine::exportFile(job.path, job.adjustments, job.outPath, job.maxSide, job.tracePath,
                             job.watermark.get(), _tools(), job.metadata.get());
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
    std::shared_ptr<const PhotoAnalysis> analysis;
    if (job.adjustments.hasAi()) analysis = analysisFor(job.path, image);
    const cv::Mat edited = EditorEngine::apply(std::move(image), withoutMatch, analysis.get(), nullptr, {}, &looks_);
    return SmartColor::labStats(edited);
}

JobPayload WorkerState::_run(const AnalyzeJob& job) {
    // Without models there is no analysis to summarise: the screens say the AI is unavailable
    // rather than that nobody is in the photo.
    _requireModels();
    const cv::Mat image = EditorEngine::read(job.path, cv::IMREAD_REDUCED_COLOR_4);
    const std::shared_ptr<const PhotoAnalysis> analysis = analysisFor(job.path, image);
    AnalysisSummary summary;
    summary.aspect = image.rows == 0 ? 1.0 : double(image.cols) / image.rows;
    summary.people = cv::mean(analysis->mask(kPerson, 64, 64, 0))[0];
    std::vector<Face> faces = analysis->faces();
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.x() + a.w() / 2 < b.x() + b.w() / 2; });
    summary.faces = int(faces.size());
    for (const Face& face : faces) summary.boxes.push_back({face.x(), face.y(), face.w(), face.h()});
    return summary;
}

JobPayload WorkerState::_run(const QualityJob& job) {
    const cv::Mat image = _readHalf(job.path);
    const std::shared_ptr<const PhotoAnalysis> analysis = analysisFor(job.path, image);
    return ShotQuality::check(image, analysis.get());
}

JobPayload WorkerState::_run(const AutoFrameJob& job) {
    AiModels& ready = _requireModels();
    const cv::Mat image = EditorEngine::orient(_readHalf(job.path), job.adjustments);
    return AutoFrame::frameFor(PhotoAnalysis::detectFaces(image, ready), image.cols, image.rows, job.style);
}

JobPayload WorkerState::_run(const IdPhotoJob& job) {
    AiModels& ready = _requireModels();
    cv::Mat image = EditorEngine::read(job.path, cv::IMREAD_COLOR);
    const std::shared_ptr<const PhotoAnalysis> analysis = analysisFor(job.path, image);
    const Adjustments upright = job.adjustments.copyWith(
        {.crop = CropRatio::original, .rotation = 0, .flipHorizontal = false, .flipVertical = false});
    const cv::Mat edited = EditorEngine::apply(std::move(image), upright, analysis.get(), nullptr, {}, &looks_);
    // The head is placed where it is in the edited image: a straightened photo is analysed
    // anew, for this job only, since its pixels are no longer where the cached analysis saw them.
    const std::vector<std::uint8_t> bytes =
        reshapes(upright) ? IdPhoto::render(edited, PhotoAnalysis::analyze(edited, ready), job.spec, job.background,
                                            job.copies, job.angle)
                          : IdPhoto::render(edited, *analysis, job.spec, job.background, job.copies, job.angle);
    if (atomic_writer::write(job.outPath, QByteArrayView(bytes.data(), qsizetype(bytes.size()))))
        throw std::runtime_error(
            l10n::tr("Could not write {path}", {{"path", QString::fromStdString(job.outPath)}}).toStdString());
    return job.outPath;
}

JobPayload WorkerState::_run(const EraseJob& job) {
    AiModels& ready = _requireModels();
    const cv::Mat erased = SmartEraser::erase(EditorEngine::read(job.path, cv::IMREAD_COLOR), job.strokes, ready);
    const std::string base = EditorEngine::basePathFor(job.path);
    const bool saved = [&] {
        try {
            EditorEngine::createSidecarDir(base);
        } catch (const std::filesystem::filesystem_error&) {
            return false;
        }
        return engine::writeImage(base, erased, {cv::IMWRITE_PNG_COMPRESSION, 1});
    }();
    if (!saved)
        throw std::runtime_error(l10n::tr("Could not save the erased photo").toStdString());
    return base;
}
