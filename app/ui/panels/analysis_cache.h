#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

#include "app/engine/engine_jobs.h"
#include "app/models/photo.h"

// What the analysis of one version of a photo's pixels came to, or that it is still running.
class PendingAnalysis : public QObject {
    Q_OBJECT
public:
    bool running() const { return !summary_ && !error_; }
    const std::optional<AnalysisSummary>& summary() const { return summary_; }
    const std::optional<QString>& error() const { return error_; }

signals:
    void finished();

private:
    friend class AnalysisCache;
    std::optional<AnalysisSummary> summary_;
    std::optional<QString> error_;
};

// Starts the analysis of a photo; its failure carries the reason as its message.
using AnalyzePhoto = std::function<QCoro::Task<AnalysisSummary>(PhotoPtr)>;

// The analyses of the run, one per version of each photo's pixels (its path and revision),
// finished or under way; nothing is ever dropped, so a version is analysed once, failures
// included, until its pixels change.
class AnalysisCache {
public:
    static AnalysisCache& shared();

    // The analysis of the photo's present pixels, started through `analyze` when there is
    // none yet.
    std::shared_ptr<PendingAnalysis> analysisOf(const PhotoPtr& photo, const AnalyzePhoto& analyze);

private:
    // The path as its bytes stand, "#" and the revision in decimal.
    static std::string keyOf(const Photo& photo);
    static QCoro::Task<> _run(std::shared_ptr<PendingAnalysis> entry, AnalyzePhoto analyze, PhotoPtr photo);

    std::map<std::string, std::shared_ptr<PendingAnalysis>> entries_;
};
