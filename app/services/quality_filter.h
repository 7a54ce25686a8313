#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/models/photo.h"
#include "app/models/quality_issue.h"
#include "app/services/settings/settings_store.h"

// "Skip bad shots": which quality issues hold a photo back from upload. On by default, with
// every issue counting; both are read from "quality.enabled" and "quality.checks". UI thread.
class QualityFilter : public QObject {
    Q_OBJECT
public:
    explicit QualityFilter(QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    const std::vector<QualityIssue>& checks() const { return checks_; }

    // Reads the two keys (an absent key keeps its value, a name that is no issue is skipped),
    // then notifies.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    // The photo's issues that count, in the photo's order; none while the filter is off, the
    // photo is released to upload anyway or has not been judged.
    std::vector<QualityIssue> blocking(const Photo& photo) const;
    bool holds(const Photo& photo) const { return !blocking(photo).empty(); }

signals:
    void changed();

private:
    bool enabled_ = true;
    std::vector<QualityIssue> checks_{kQualityIssues.begin(), kQualityIssues.end()};
};
