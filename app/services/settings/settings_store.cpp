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

constexpr auto kWriteDelay = 500ms;
constexpr auto kRetryDelay = 5s;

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

SettingsStore::SettingsStore(fs::path file, std::unique_ptr<SingleShotScheduler> writeTimer, QObject* parent)
    : QObject(parent),
      file_(std::move(file)),
      writeTimer_(std::move(writeTimer)),
      writer_(file_, [this] { QMetaObject::invokeMethod(this, [this] { takeLandings(); }, Qt::QueuedConnection); }) {
    atomic_writer::removeLeftovers(file_);
    reload();
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SettingsStore::flush);
}

SettingsStore::~SettingsStore() { flush(); }

void SettingsStore::reload() {
    writeTimer_->cancel();
    retrying_ = false;
    // A write landing after the read would put back what the file no longer holds.
    writer_.waitUntilIdle();
    writer_.takeLandings();
    // What the file holds now replaces what was still to be written.
    written_ = changes_;
    failing_ = false;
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
        values_.clear();
        return;
    }
    keepFile_ = false;
    values_.clear();
    auto values = parseSettingsObject(bytes);
    if (!values) return;
    for (auto item = values->begin(); item != values->end(); ++item)
        values_.emplace(item.key(), std::make_shared<const nlohmann::json>(std::move(item.value())));
}

const nlohmann::json* SettingsStore::value(const QString& key) const {
    const auto found = values_.find(keyText(key));
    return found == values_.end() ? nullptr : found->second.get();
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

void SettingsStore::setString(const QString& key, const QString& value, Write when) {
    put(key, value.toStdString(), when);
}

void SettingsStore::setBool(const QString& key, bool value, Write when) { put(key, value, when); }

void SettingsStore::setInt(const QString& key, qint64 value, Write when) { put(key, value, when); }

void SettingsStore::setDouble(const QString& key, double value, Write when) { put(key, value, when); }

void SettingsStore::setStringList(const QString& key, const QStringList& value, Write when) {
    nlohmann::json list = nlohmann::json::array();
    for (const QString& item : value) list.push_back(item.toStdString());
    put(key, std::move(list), when);
}

void SettingsStore::setJsonList(const QString& key, const std::vector<nlohmann::json>& value, Write when) {
    put(key, nlohmann::json(value), when);
}

void SettingsStore::setJsonObject(const QString& key, const nlohmann::json& value, Write when) {
    Q_ASSERT(value.is_object());
    put(key, value, when);
}

void SettingsStore::remove(const QString& key, Write when) {
    if (values_.erase(keyText(key)) == 0) return;
    changedKey(key, when);
}

void SettingsStore::put(const QString& key, nlohmann::json value, Write when) {
    values_[keyText(key)] = std::make_shared<const nlohmann::json>(std::move(value));
    changedKey(key, when);
}

void SettingsStore::changedKey(const QString& key, Write when) {
    ++changes_;
    if (!keepFile_) {
        if (when == Write::atOnce) {
            startWrite();
        } else if (!writeTimer_->isPending() || retrying_) {
            // Later changes join this write; a failed one is tried again with them.
            retrying_ = false;
            writeTimer_->start(kWriteDelay, [this] { startWrite(); });
        }
    }
    emit changed(key);
}

void SettingsStore::startWrite() {
    writeTimer_->cancel();
    retrying_ = false;
    writer_.write(values_, changes_);
}

bool SettingsStore::flush() {
    writeTimer_->cancel();
    retrying_ = false;
    // A write under way may yet fail; its outcome decides whether one is due.
    writer_.waitUntilIdle();
    takeLandings();
    if (isDue() && !keepFile_) {
        startWrite();
        writer_.waitUntilIdle();
        takeLandings();
    }
    return !isDue();
}

void SettingsStore::takeLandings() {
    for (SettingsWriter::Landing& landing : writer_.takeLandings()) {
        if (!landing.error) {
            // Writes land in order: this one holds every earlier change.
            written_ = landing.generation;
            failing_ = false;
            continue;
        }
        // One line per run of failures, not one per try.
        if (!failing_) qInfo().noquote() << "[prefs] could not save the settings:" << *landing.error;
        failing_ = true;
    }
    if (failing_ && isDue() && !writeTimer_->isPending()) {
        retrying_ = true;
        writeTimer_->start(kRetryDelay, [this] { startWrite(); });
    }
}
