#include "app/mobile/photo_drive/drive_done_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDebug>
#include <QThreadPool>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/support/regular_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "drive-done.jsonl";

void logLine(const QString& text) { qInfo().noquote() << QStringLiteral("[drive] ") + text; }

QString reasonOf(int error) { return QString::fromUtf8(std::strerror(error)); }

std::string lineOf(const QString& key) { return nlohmann::json(key.toStdString()).dump() + '\n'; }

// A key, or none for a line that is not one whole JSON string.
std::optional<QString> keyOf(std::string_view line) {
    // Only a string is looked at: no other value, however deep, reaches the parser.
    if (line.empty() || line.front() != '"') return std::nullopt;
    const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

// The open file, and its flushes to the device off the UI thread: one at a time, one more
// when lines came during it; the file is closed after the last.
struct DriveDoneRecord::Sync {
    Sync(int fd, fs::path newFolder) : fd(fd), newFolder(std::move(newFolder)) {}
    ~Sync() { ::close(fd); }

    static void request(const std::shared_ptr<Sync>& sync) {
        {
            std::lock_guard lock(sync->mutex);
            if (sync->running) {
                sync->due = true;
                return;
            }
            sync->running = true;
        }
        QThreadPool::globalInstance()->start([sync] {
            for (;;) {
                sync->flush();
                std::lock_guard lock(sync->mutex);
                if (!sync->due) {
                    sync->running = false;
                    return;
                }
                sync->due = false;
            }
        });
    }

    void flush() {
        if (::fdatasync(fd) != 0)
            logLine(QStringLiteral("the record of uploads could not be flushed: ") + reasonOf(errno));
        // A file made by the first line is only found after a crash once its folder is flushed.
        if (newFolder.empty()) return;
        const int folder = ::open(newFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        newFolder.clear();
    }

    const int fd;
    fs::path newFolder;  // touched by the flushing thread only
    std::mutex mutex;
    bool running = false;
    bool due = false;
};

DriveDoneRecord::DriveDoneRecord(fs::path file) : file_(std::move(file)) {}

DriveDoneRecord::~DriveDoneRecord() = default;

fs::path DriveDoneRecord::besideSettings(const fs::path& settingsFile) {
    return settingsFile.parent_path() / kFileName;
}

void DriveDoneRecord::load() {
    keys_.clear();
    sync_.reset();
    midLine_ = false;
    std::string content;
    try {
        content = regular_file::read(file_);
    } catch (const regular_file::ReadError& error) {
        if (error.kind() != regular_file::ReadError::Kind::missing)
            logLine(QStringLiteral("the record of uploads could not be read: ") + QString::fromUtf8(error.what()));
        return;
    }
    int damaged = 0;
    std::string_view rest(content);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        if (const auto key = keyOf(line)) keys_.insert(*key);
        else ++damaged;
    }
    midLine_ = !content.empty() && content.back() != '\n';
    if (damaged > 0)
        logLine(QStringLiteral("the record of uploads had %1 unreadable line(s); their files may go up again")
                    .arg(damaged));
}

bool DriveDoneRecord::carryOver(const QStringList& keys) {
    std::string lines;
    for (const QString& key : keys) {
        if (keys_.contains(key)) continue;
        keys_.insert(key);
        lines += lineOf(key);
    }
    return lines.empty() || write(lines);
}

bool DriveDoneRecord::add(const QString& key) {
    if (keys_.contains(key)) return true;
    keys_.insert(key);
    return write(lineOf(key));
}

bool DriveDoneRecord::open() {
    std::error_code ignored;
    fs::create_directories(file_.parent_path(), ignored);
    const bool existed = fs::exists(file_, ignored);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        logLine(QStringLiteral("the record of uploads could not be opened: ") + reasonOf(errno));
        return false;
    }
    sync_ = std::make_shared<Sync>(fd, existed ? fs::path() : file_.parent_path());
    return true;
}

// Whole lines in one write at the file's end: a crash cuts at most the line being written.
bool DriveDoneRecord::write(const std::string& lines) {
    if (!sync_ && !open()) return false;
    const std::string bytes = midLine_ ? '\n' + lines : lines;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(sync_->fd, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) {
            midLine_ = true;
            logLine(QStringLiteral("the record of uploads could not be written: ") + reasonOf(step < 0 ? errno : EIO));
            return false;
        }
        written += std::size_t(step);
    }
    midLine_ = false;
    Sync::request(sync_);
    return true;
}
