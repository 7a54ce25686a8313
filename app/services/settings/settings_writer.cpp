#include "app/services/settings/settings_writer.h"

#include <system_error>
#include <utility>

#include "app/support/atomic_writer.h"

namespace fs = std::filesystem;

namespace {

// The reason when it failed.
std::optional<QString> writeSettingsFile(const fs::path& file, const SettingsValues& values) {
    std::error_code folderError;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), folderError);
    if (folderError)
        return QStringLiteral("Could not create %1: %2")
            .arg(QString::fromStdString(file.parent_path().string()), QString::fromStdString(folderError.message()));
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values) object[key] = *value;
    const std::string text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return atomic_writer::write(file, text);
}

}  // namespace

SettingsWriter::SettingsWriter(fs::path file, std::function<void()> landed)
    : file_(std::move(file)), landed_(std::move(landed)), thread_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SettingsWriter::write(SettingsValues values, quint64 generation) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = Snapshot{std::move(values), generation};
    }
    wake_.notify_one();
}

void SettingsWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

std::vector<SettingsWriter::Landing> SettingsWriter::takeLandings() {
    const std::lock_guard lock(mutex_);
    return std::exchange(landings_, {});
}

void SettingsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        // A stop still writes what waits: it was handed over to land.
        if (!waiting_) return;
        Snapshot next = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        lock.unlock();
        Landing landing{next.generation, writeSettingsFile(file_, next.values)};
        lock.lock();
        landings_.push_back(std::move(landing));
        writing_ = false;
        if (!waiting_) idle_.notify_all();
        lock.unlock();
        landed_();
        lock.lock();
    }
}
