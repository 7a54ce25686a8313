// The controller's operations that need the photo engine, and the engine's side files.
#include <stdexcept>
#include <system_error>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_worker_pool.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"

namespace fs = std::filesystem;

EngineWorkerPool& AppController::_engine() {
    EngineWorkerPool* pool = EngineWorkerPool::current();
    if (!pool) throw std::runtime_error(l10n::tr("Engine not started").toStdString());
    return *pool;
}

QCoro::Task<> AppController::autoColor(PhotoPtr photo) {
    auto proposing = _engine().run(AutoColorJob{photo->path().string(), photo->adjustments()});
    const Adjustments proposed = co_await proposing;
    // Only the proposal's own fields land: edits made while it ran stay.
    const AdjustmentFields& colour = proposed.fields();
    library_.setAdjustments(*photo,
                            photo->adjustments().copyWith({.exposure = colour.exposure,
                                                           .contrast = colour.contrast,
                                                           .highlights = colour.highlights,
                                                           .shadows = colour.shadows,
                                                           .temperature = colour.temperature,
                                                           .tint = colour.tint,
                                                           .vibrance = colour.vibrance}),
                            l10n::tr("Auto color"));
}

QCoro::Task<std::vector<QualityIssue>> AppController::checkQuality(PhotoPtr photo) {
    // A photo that could not be judged stays unjudged, so that it is tried again later.
    const std::weak_ptr<const bool> alive = alive_;
    QualityReport report;
    try {
        auto checking = _engine().run(QualityJob{photo->path().string()});
        report = co_await checking;
    } catch (const std::exception&) {
        co_return std::vector<QualityIssue>{};
    }
    if (alive.expired()) co_return std::vector<QualityIssue>{};
    library_.setQuality(*photo, {.issues = report.issues});
    co_return report.issues;
}

QCoro::Task<AnalysisSummary> AppController::analyze(PhotoPtr photo) {
    auto analysing = _engine().run(AnalyzeJob{photo->path().string()});
    co_return co_await analysing;
}

QCoro::Task<std::vector<double>> AppController::labStats(fs::path path) {
    auto measuring = _engine().run(LabStatsJob{path.string()});
    co_return co_await measuring;
}

QCoro::Task<int> AppController::matchColorsToThis(PhotoPtr photo) {
    const std::vector<PhotoPtr> targets = library_.syncTargets(*photo);
    if (targets.empty()) co_return 0;
    auto measuring = EditorEngine::editedStatsInBackground(photo->path().string(), photo->adjustments());
    const std::vector<double> stats = co_await measuring;
    const QString label = l10n::tr("Matched to {name}", {{"name", photo->displayName()}});
    // Each target keeps what it holds now, besides its colour match.
    for (const PhotoPtr& target : targets)
        library_.setAdjustments(*target, target->adjustments().copyWith({.matchStats = stats, .matchStrength = 0.9}),
                                label);
    co_return static_cast<int>(targets.size());
}

QCoro::Task<fs::path> AppController::idPhoto(PhotoPtr photo, IdPhotoSpec spec, std::uint32_t background,
                                             fs::path outPath, int copies, double angle) {
    auto rendering = _engine().run(IdPhotoJob{.path = photo->path().string(),
                                              .adjustments = photo->adjustments(),
                                              .spec = spec,
                                              .background = background,
                                              .outPath = outPath.string(),
                                              .angle = angle,
                                              .copies = copies});
    co_return fs::path(co_await rendering);
}

QCoro::Task<> AppController::erase(PhotoPtr photo, std::vector<EraseStroke> strokes) {
    auto erasing = _engine().run(EraseJob{photo->path().string(), std::move(strokes)});
    co_await erasing;
    library_.sourceChanged(*photo);
}

bool AppController::hasErasing(const Photo& photo) const {
    std::error_code notThere;
    return fs::exists(EditorEngine::basePathFor(photo.path().string()), notThere);
}

void AppController::undoErasing(Photo& photo) {
    fs::remove(EditorEngine::basePathFor(photo.path().string()));
    library_.sourceChanged(photo);
}

std::optional<LiquifyField> AppController::loadLiquify(const Photo& photo) const {
    return LiquifyField::load(EditorEngine::liquifyPathFor(photo.path().string()));
}

void AppController::saveLiquify(Photo& photo, const LiquifyField& field) {
    // 1.
    const std::string file = EditorEngine::liquifyPathFor(photo.path().string());
    // 2.
    if (field.isEmpty()) {
        fs::remove(file);
    } else {
        EditorEngine::createSidecarDir(file);
        field.save(file);
    }
    // 3.
    library_.setAdjustments(photo, photo.adjustments().copyWith({.liquify = !field.isEmpty()}), l10n::tr("Liquify"));
    // 4.
    library_.sourceChanged(photo);
}

Preset AppController::savePreset(const Photo& photo, const QString& name) {
    return presets_.create(name, photo.adjustments().copyWith({.liquify = false}));
}
