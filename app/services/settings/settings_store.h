#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/support/single_shot_scheduler.h"

// The per-user key-value settings: one JSON object in "settings.json" of the
// application-support folder. Values are typed; a read of a key that holds another type
// answers absent. Every change is written at once, atomically; a write that fails stays due
// and is tried again at the next change, every 5 s, and when the program quits.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The program's store, on the application-support folder's "settings.json"; loaded on
    // first use.
    static SettingsStore& instance();
    // The file the program's store uses (it may not exist yet).
    static std::filesystem::path defaultFile();

    // With a Qt timer for trying failed writes again.
    explicit SettingsStore(std::filesystem::path file, QObject* parent = nullptr);
    SettingsStore(std::filesystem::path file, std::unique_ptr<SingleShotScheduler> retryTimer,
                  QObject* parent = nullptr);

    const std::filesystem::path& file() const { return file_; }

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    // Integers only: a real number stored under the key answers absent.
    std::optional<qint64> getInt(const QString& key) const;
    // Any number.
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    // A list of JSON values (records kept as objects), each as stored: the reader checks them.
    std::optional<std::vector<nlohmann::json>> getJsonList(const QString& key) const;
    // A JSON object; any other value answers absent.
    std::optional<nlohmann::json> getJsonObject(const QString& key) const;
    // Whatever the key holds, as text: a text as it is, any other value as its JSON text.
    // For keeping aside a value that cannot be read, whatever its type.
    std::optional<QString> storedText(const QString& key) const;
    bool contains(const QString& key) const;

    // Each setter writes the file; false when the write failed (the value stays in memory
    // and its write stays due).
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setStringList(const QString& key, const QStringList& value);
    bool setJsonList(const QString& key, const std::vector<nlohmann::json>& value);
    // `value` must be a JSON object.
    bool setJsonObject(const QString& key, const nlohmann::json& value);
    bool remove(const QString& key);

    // Re-reads the file (missing, empty or damaged: no settings). A file that is there but
    // cannot be read is never written over: the values stay in memory for this run.
    void reload();

    // Writes a write still due at once; called when the program quits. False when it failed.
    bool flush();

signals:
    void changed(const QString& key);

private:
    // What `key` holds, or nullptr; valid until the next change.
    const nlohmann::json* value(const QString& key) const;
    bool put(const QString& key, nlohmann::json value);
    bool save();

    std::filesystem::path file_;
    std::unique_ptr<SingleShotScheduler> retryTimer_;
    nlohmann::json values_ = nlohmann::json::object();
    // The file could not be read: it is left as it is.
    bool keepFile_ = false;
    // A change is not on disk yet because its write failed.
    bool writeDue_ = false;
};
