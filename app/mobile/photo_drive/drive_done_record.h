#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

// The keys of everything that went up to Drive, in a file of their own beside the settings:
// one JSON string per line, each upload appending its line, so an upload costs one short
// write however many went up before. A line that cannot be read costs only its own key, and
// a line cut short by a crash leaves every line before it. UI thread only.
class DriveDoneRecord {
public:
    explicit DriveDoneRecord(std::filesystem::path file);
    ~DriveDoneRecord();
    DriveDoneRecord(const DriveDoneRecord&) = delete;
    DriveDoneRecord& operator=(const DriveDoneRecord&) = delete;

    // The record beside a settings file.
    static std::filesystem::path besideSettings(const std::filesystem::path& settingsFile);

    // Reads the file; a missing one holds no keys.
    void load();
    // Keys kept by an earlier version elsewhere join the record, written in one go. False
    // when the file could not be written (the keys stay for this run).
    bool carryOver(const QStringList& keys);
    // Records `key` unless it is there; the line is on the disk when this returns and is
    // flushed to the device off this thread. False when the write failed (the key stays for
    // this run).
    bool add(const QString& key);

    const QSet<QString>& keys() const { return keys_; }
    const std::filesystem::path& file() const { return file_; }

private:
    struct Sync;

    bool open();
    bool write(const std::string& bytes);

    std::filesystem::path file_;
    QSet<QString> keys_;
    // The file's end lies inside a line (cut short by a crash or a failed write): the next
    // line starts on a fresh one.
    bool midLine_ = false;
    std::shared_ptr<Sync> sync_;
};
