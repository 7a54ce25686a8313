#include "app/services/quality_filter.h"

#include <algorithm>

namespace {

const QString kEnabledKey = QStringLiteral("quality.enabled");
const QString kChecksKey = QStringLiteral("quality.checks");

}  // namespace

QualityFilter::QualityFilter(QObject* parent) : QObject(parent) {}

QCoro::Task<> QualityFilter::load(SettingsStore& store) {
    if (const std::optional<bool> enabled = store.getBool(kEnabledKey)) enabled_ = *enabled;
    if (const std::optional<QStringList> names = store.getStringList(kChecksKey)) {
        checks_.clear();
        for (const QString& stored : *names)
            if (const std::optional<QualityIssue> issue = qualityIssueNamed(stored.toStdString()))
                if (std::find(checks_.begin(), checks_.end(), *issue) == checks_.end()) checks_.push_back(*issue);
    }
    emit changed();
    co_return;
}

std::vector<QualityIssue> QualityFilter::blocking(const Photo& photo) const {
    std::vector<QualityIssue> found;
    if (!enabled_ || photo.uploadAnyway() || !photo.issues()) return found;
    for (const QualityIssue issue : *photo.issues())
        if (std::find(checks_.begin(), checks_.end(), issue) != checks_.end()) found.push_back(issue);
    return found;
}
