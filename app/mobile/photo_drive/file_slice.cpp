#include "app/mobile/photo_drive/file_slice.h"

#include <algorithm>

namespace drive {

FileSlice::FileSlice(const std::filesystem::path& path, qint64 offset, qint64 end)
    : file_(QString::fromStdString(path.string())), offset_(offset), end_(end) {}

bool FileSlice::open() {
    if (!file_.open(QIODevice::ReadOnly) || file_.size() < end_ || !file_.seek(offset_)) return false;
    return QIODevice::open(QIODevice::ReadOnly);
}

bool FileSlice::seek(qint64 position) {
    if (position < 0 || position > size() || !file_.seek(offset_ + position)) return false;
    return QIODevice::seek(position);
}

qint64 FileSlice::readData(char* data, qint64 maxSize) {
    const qint64 left = end_ - file_.pos();
    if (left <= 0) return 0;
    return file_.read(data, std::min(maxSize, left));
}

}  // namespace drive
