#pragma once

#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

// The settings by key. A value is never changed in place, only replaced, so that a snapshot
// costs a copy of the pointers, not of the values, however large they grow.
using SettingsValues = std::map<std::string, std::shared_ptr<const nlohmann::json>>;

// Writes the settings file on a thread of its own, so that no change waits for the disk.
// One write at a time, in the order handed over: a snapshot handed over while another is
// being written waits, and a newer one takes its place there, so the file always ends with
// the latest snapshot and never an older one after it.
class SettingsWriter {
public:
    // The end of one write.
    struct Landing {
        // The number the snapshot was handed over with.
        quint64 generation = 0;
        // Why it could not be written, or none.
        std::optional<QString> error;
    };

    // `landed` runs on the writer's thread after each write; it only passes the news on
    // (takeLandings gives what it was).
    SettingsWriter(std::filesystem::path file, std::function<void()> landed);
    // Ends after the write under way and the one waiting.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    void write(SettingsValues values, quint64 generation);
    // Returns once every snapshot handed over has been written or has failed.
    void waitUntilIdle();
    // The writes that ended since the last call, oldest first.
    std::vector<Landing> takeLandings();

private:
    struct Snapshot {
        SettingsValues values;
        quint64 generation = 0;
    };

    void run();

    const std::filesystem::path file_;
    const std::function<void()> landed_;
    std::mutex mutex_;
    // A snapshot waits, or the writer is to stop.
    std::condition_variable wake_;
    // Nothing waits and nothing is being written.
    std::condition_variable idle_;
    std::optional<Snapshot> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::vector<Landing> landings_;
    // Last: it starts once everything it uses is there.
    std::thread thread_;
};
