#include "app/services/settings/settings_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStandardPaths>
#include <chrono>
#include <limits>

#include "app/services/settings/settings_file.h"
#include "app/support/atomic_writer.h"
#include "app/support/regular_file.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kRetryDelay = 5s;

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

std::string keyText(const QString& key) { return key.toStdString(); }

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store(defaultFile());
    return store;
}

fs::path SettingsStore::defaultFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return fs::path(folder.toStdString()) / "settings.json";
}

SettingsStore::SettingsStore(fs::path file, QObject* parent)
    : SettingsStore(std::move(file), std::make_unique<TimerScheduler>(), parent) {}

SettingsStore::SettingsStore(fs::path file, std::unique_ptr<SingleShotScheduler> retryTimer, QObject* parent)
    : QObject(parent), file_(std::move(file)), retryTimer_(std::move(retryTimer)) {
    atomic_writer::removeLeftovers(file_);
    reload();
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SettingsStore::flush);
}

void SettingsStore::reload() {
    // What the file holds now replaces what was still to be written.
    writeDue_ = false;
    retryTimer_->cancel();
    std::string bytes;
    try {
        bytes = regular_file::read(file_);
    } catch (const regular_file::ReadError& error) {
        keepFile_ = error.kind() != regular_file::ReadError::Kind::missing;
        if (keepFile_) {
            qInfo().noquote() << QStringLiteral("[prefs] could not read %1; it is left as it is and changes last "
                                                "only until the program ends")
                                     .arg(QString::fromStdString(error.what()));
            return;
        }
        values_ = nlohmann::json::object();
        return;
    }
    keepFile_ = false;
    auto values = parseSettingsObject(bytes);
    values_ = values ? std::move(*values) : nlohmann::json::object();
}

const nlohmann::json* SettingsStore::value(const QString& key) const {
    const auto found = values_.find(keyText(key));
    return found == values_.end() ? nullptr : &*found;
}

bool SettingsStore::contains(const QString& key) const { return values_.contains(keyText(key)); }

std::optional<QString> SettingsStore::getString(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_string()) return std::nullopt;
    return QString::fromStdString(stored->get<std::string>());
}

std::optional<QString> SettingsStore::storedText(const QString& key) const {
    const auto stored = value(key);
    if (!stored) return std::nullopt;
    if (stored->is_string()) return QString::fromStdString(stored->get<std::string>());
    return QString::fromStdString(stored->dump());
}

std::optional<bool> SettingsStore::getBool(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_boolean()) return std::nullopt;
    return stored->get<bool>();
}

std::optional<qint64> SettingsStore::getInt(const QString& key) const {
    const auto stored = value(key);
    if (!stored) return std::nullopt;
    if (stored->is_number_unsigned()) {
        const auto number = stored->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (!stored->is_number_integer()) return std::nullopt;
    return stored->get<qint64>();
}

std::optional<double> SettingsStore::getDouble(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_number()) return std::nullopt;
    return stored->get<double>();
}

std::optional<QStringList> SettingsStore::getStringList(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_array()) return std::nullopt;
    QStringList list;
    for (const auto& item : *stored) {
        if (!item.is_string()) return std::nullopt;
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

std::optional<std::vector<nlohmann::json>> SettingsStore::getJsonList(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_array()) return std::nullopt;
    return stored->get<std::vector<nlohmann::json>>();
}

std::optional<nlohmann::json> SettingsStore::getJsonObject(const QString& key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_object()) return std::nullopt;
    return *stored;
}

bool SettingsStore::setString(const QString& key, const QString& value) { return put(key, value.toStdString()); }

bool SettingsStore::setBool(const QString& key, bool value) { return put(key, value); }

bool SettingsStore::setInt(const QString& key, qint64 value) { return put(key, value); }

bool SettingsStore::setDouble(const QString& key, double value) { return put(key, value); }

bool SettingsStore::setStringList(const QString& key, const QStringList& value) {
    nlohmann::json list = nlohmann::json::array();
    for (const QString& item : value) list.push_back(item.toStdString());
    return put(key, std::move(list));
}

bool SettingsStore::setJsonList(const QString& key, const std::vector<nlohmann::json>& value) {
    return put(key, nlohmann::json(value));
}

bool SettingsStore::setJsonObject(const QString& key, const nlohmann::json& value) {
    Q_ASSERT(value.is_object());
    return put(key, value);
}

bool SettingsStore::remove(const QString& key) {
    if (values_.erase(keyText(key)) == 0) return true;
    const bool saved = save();
    emit changed(key);
    return saved;
}

bool SettingsStore::put(const QString& key, nlohmann::json value) {
    values_[keyText(key)] = std::move(value);
    const bool saved = save();
    emit changed(key);
    return saved;
}

bool SettingsStore::flush() { return !writeDue_ || save(); }

bool SettingsStore::save() {
    if (keepFile_) return false;
    retryTimer_->cancel();
    std::error_code folderError;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), folderError);
    const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::optional<QString> error =
        folderError ? QStringLiteral("Could not create %1: %2")
                          .arg(pathText(file_.parent_path()), QString::fromStdString(folderError.message()))
                    : atomic_writer::write(file_, text);
    if (!error) {
        writeDue_ = false;
        return true;
    }
    // One line per run of failures, not one per try.
    if (!writeDue_) qInfo().noquote() << "[prefs] could not save the settings:" << *error;
    writeDue_ = true;
    retryTimer_->start(kRetryDelay, [this] { save(); });
    return false;
}
