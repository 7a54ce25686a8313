#pragma once

#include <QFile>
#include <QIODevice>
#include <filesystem>

namespace drive {

// The bytes of a file from an offset to a given end, read as a device of its own that starts
// at 0, so that an HTTP client that rewinds its body rewinds to the offset, not to the file's
// start.
class FileSlice : public QIODevice {
public:
    FileSlice(const std::filesystem::path& path, qint64 offset, qint64 end);

    // Opens the file; false when it cannot be read or is shorter than the slice.
    bool open();
    qint64 size() const override { return end_ - offset_; }
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile file_;
    qint64 offset_;
    qint64 end_;
};

}  // namespace drive
