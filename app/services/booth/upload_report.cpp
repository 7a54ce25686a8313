#include "app/services/booth/upload_report.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

namespace {

const QString kUploadsKey = QStringLiteral("kiosk.uploads");

std::filesystem::path pathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

}  // namespace

UploadReport::UploadReport(DriveUploader& drive, Report report, Options options, QObject* parent)
    : QObject(parent), drive_(drive), report_(std::move(report)), options_(std::move(options)) {
    const TimerFactory make =
        options_.makeTimer ? options_.makeTimer : [] { return std::unique_ptr<SingleShotScheduler>(new TimerScheduler); };
    pass_ = make();
    retry_ = make();
    connect(&drive_, &DriveUploader::changed, this, &UploadReport::_changed);
}

UploadReport::~UploadReport() = default;

SettingsStore& UploadReport::_settings() const {
    return options_.settings ? *options_.settings : SettingsStore::instance();
}

void UploadReport::track(const QString& orderId, const std::filesystem::path& path) {
    const QString text = QString::fromStdString(path.string());
    QStringList& list = photos_[orderId];
    if (list.contains(text)) return;
    list.append(text);
    std::erase(settled_, orderId);
    _save();
    _changed();
}

UploadCounts UploadReport::countsOf(const QString& orderId) const {
    UploadCounts counts;
    const auto found = photos_.find(orderId);
    if (found == photos_.end()) return counts;
    counts.shots = static_cast<int>(found->second.size());
    for (const QString& path : found->second) {
        switch (drive_.stateOf(pathOf(path))) {
        case UploadState::done:
            ++counts.uploaded;
            break;
        case UploadState::failed:
            ++counts.failed;
            break;
        case UploadState::none:
        case UploadState::waiting:
        case UploadState::uploading:
            ++counts.uploading;
            break;
        }
    }
    return counts;
}

QCoro::Task<> UploadReport::load() {
    const std::optional<QString> saved = _settings().getString(kUploadsKey);
    const nlohmann::ordered_json stored =
        saved ? nlohmann::ordered_json::parse(saved->toStdString(), nullptr, /*allow_exceptions=*/false)
              : nlohmann::ordered_json::object();
    bool read = false;
    if (stored.is_object()) {
        for (const auto& [orderId, paths] : stored.items()) {
            if (!paths.is_array() ||
                !std::all_of(paths.begin(), paths.end(), [](const auto& path) { return path.is_string(); }))
                break;
            QStringList& list = photos_[QString::fromStdString(orderId)];
            for (const auto& path : paths) {
                const QString text = QString::fromStdString(path.template get<std::string>());
                if (!list.contains(text)) list.append(text);
            }
            read = true;
        }
    }
    if (read) _changed();
    co_return;
}

void UploadReport::_changed() {
    emit changed();
    if (!pass_->isPending()) pass_->start(passDelay, [this] { _report(); });
}

bool UploadReport::_settled(const QString& orderId) const {
    return std::find(settled_.begin(), settled_.end(), orderId) != settled_.end();
}

QCoro::Task<> UploadReport::_report() {
    if (reporting_) {
        _changed();
        co_return;
    }
    reporting_ = true;
    const QPointer<UploadReport> alive(this);
    std::vector<QString> orders;
    for (const auto& entry : photos_) orders.push_back(entry.first);
    for (const QString& orderId : orders) {
        // An order may have been settled, or pushed out of the settled list, meanwhile.
        if (_settled(orderId) || !photos_.contains(orderId)) continue;
        const UploadCounts counts = countsOf(orderId);
        const auto last = reported_.find(orderId);
        if (last != reported_.end() && last->second == counts) {
            if (counts.uploaded >= counts.shots) _settle(orderId);
            continue;
        }
        std::optional<QString> failure;
        try {
            auto posted = report_(orderId, counts);
            co_await posted;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!alive) co_return;
        if (failure) {
            qInfo().noquote() << QStringLiteral("[uploads] report ") + orderId + QStringLiteral(": ") + *failure;
            if (!pass_->isPending() && !retry_->isPending()) retry_->start(retryDelay, [this] { _report(); });
            continue;
        }
        reported_[orderId] = counts;
        if (counts.uploaded >= counts.shots) _settle(orderId);
    }
    reporting_ = false;
}

void UploadReport::_settle(const QString& orderId) {
    settled_.push_back(orderId);
    while (settled_.size() > maxSettled) {
        photos_.erase(settled_.front());
        reported_.erase(settled_.front());
        settled_.pop_front();
    }
    _save();
}

void UploadReport::_save() {
    nlohmann::ordered_json open = nlohmann::ordered_json::object();
    for (const auto& [orderId, paths] : photos_) {
        if (_settled(orderId)) continue;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& path : paths) list.push_back(path.toStdString());
        open[orderId.toStdString()] = std::move(list);
    }
    _settings().setString(kUploadsKey, QString::fromStdString(open.dump()), SettingsStore::Write::atOnce);
}
