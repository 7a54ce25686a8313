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

#include "app/services/settings/settings_writer.h"
#include "app/support/single_shot_scheduler.h"

// The per-user key-value settings: one JSON object in "settings.json" of the
// application-support folder. Values are typed; a read of a key that holds another type
// answers absent, and a read sees every change at once. The file is written atomically on a
// thread of its own, the changes of 500 ms in one write (a key a later start resumes from is
// written at once), and once more when the program quits, which waits for it. A write that
// fails stays due and is tried again at the next change, every 5 s, and when the program quits.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The program's store, on the application-support folder's "settings.json"; loaded on
    // first use.
    static SettingsStore& instance();
    // The file the program's store uses (it may not exist yet).
    static std::filesystem::path defaultFile();

    // When a change reaches the disk.
    enum class Write {
        // With the other changes of the next 500 ms.
        batched,
        // At once: for a key a later start resumes from, which a crash soon after must not lose.
        atOnce,
    };

    // With a Qt timer for the batched and the failed writes.
    explicit SettingsStore(std::filesystem::path file, QObject* parent = nullptr);
    SettingsStore(std::filesystem::path file, std::unique_ptr<SingleShotScheduler> writeTimer,
                  QObject* parent = nullptr);
    // Writes what is due and waits for it.
    ~SettingsStore() override;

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

    void setString(const QString& key, const QString& value, Write when = Write::batched);
    void setBool(const QString& key, bool value, Write when = Write::batched);
    void setInt(const QString& key, qint64 value, Write when = Write::batched);
    void setDouble(const QString& key, double value, Write when = Write::batched);
    void setStringList(const QString& key, const QStringList& value, Write when = Write::batched);
    void setJsonList(const QString& key, const std::vector<nlohmann::json>& value, Write when = Write::batched);
    // `value` must be a JSON object.
    void setJsonObject(const QString& key, const nlohmann::json& value, Write when = Write::batched);
    void remove(const QString& key, Write when = Write::batched);

    // Re-reads the file once the writes under way have landed (missing, empty or damaged: no
    // settings); what was still to be written is dropped. A file that is there but cannot be
    // read is never written over: the values stay in memory for this run.
    void reload();

    // Writes what is due at once and returns when it has landed; called when the program
    // quits. False when a change is still not on disk.
    bool flush();

signals:
    void changed(const QString& key);

private:
    // What `key` holds, or nullptr; valid until the next change.
    const nlohmann::json* value(const QString& key) const;
    void put(const QString& key, nlohmann::json value, Write when);
    // Counts a change and sees to its write.
    void changedKey(const QString& key, Write when);
    // Hands the settings as they are now to the writer.
    void startWrite();
    // Takes in the writes that have landed: a failed one brings a retry while a change is due.
    void takeLandings();
    bool isDue() const { return changes_ > written_; }

    std::filesystem::path file_;
    std::unique_ptr<SingleShotScheduler> writeTimer_;
    SettingsValues values_;
    // The file could not be read: it is left as it is.
    bool keepFile_ = false;
    // Counts the changes; `written_` is the count the file holds.
    quint64 changes_ = 0;
    quint64 written_ = 0;
    // The last write failed; a run of failures is logged once.
    bool failing_ = false;
    // The timer waits to try a failed write again, not to gather changes.
    bool retrying_ = false;
    // Last: its thread ends before what it reports to.
    SettingsWriter writer_;
};
