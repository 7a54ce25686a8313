#pragma once

#include <optional>
#include <string>

#include "app/engine/editor_engine.h"
#include "app/engine/engine_jobs.h"
#include "app/engine/lut3d.h"

// What one background worker keeps for its whole life, used only on that worker's thread:
// the models folder its AI networks are made from and its cache of look tables.
class WorkerState {
public:
    explicit WorkerState(std::optional<std::string> modelsFolder);

    // Carries out one job; throws the job's failure.
    JobPayload handle(const EngineJob& job);

private:
    JobPayload _run(const PreviewJob& job);
    JobPayload _run(const ExportJob& job);
    JobPayload _run(const LabStatsJob& job);
    JobPayload _run(const AutoColorJob& job);
    JobPayload _run(const EditedStatsJob& job);

    // What renders of this worker take from it. No analysis provider yet: portrait edits
    // render without retouch until the face analysis exists.
    WorkerTools _tools();

    // The AI networks are made from it on first use once the face analysis exists.
    std::optional<std::string> modelsFolder_;
    LookCache looks_;
};
