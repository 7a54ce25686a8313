#include "app/services/library/edit_record_file.h"

#include <QByteArrayView>
#include <QDebug>
#include <stdexcept>

#include "app/services/library/edit_record.h"
#include "app/support/atomic_writer.h"
#include "app/support/unique_path.h"

namespace fs = std::filesystem;

EditRecordFile::EditRecordFile(const fs::path& folder, bool keepDamagedCopy)
    : file_(edit_record::fileIn(folder)), keepDamagedCopy_(keepDamagedCopy) {}

void EditRecordFile::write(const std::string& text) {
    try {
        keepDamagedCopyOnce();
        if (const auto failure = atomic_writer::write(file_, QByteArrayView(text.data(), qsizetype(text.size()))))
            throw std::runtime_error(failure->toStdString());
    } catch (const std::exception& error) {
        // One line per run of failures: a full disk would otherwise log at every retry.
        if (!failing_.exchange(true)) qDebug() << "[library] could not write the edit record:" << error.what();
        throw;
    }
    failing_ = false;
}

void EditRecordFile::keepDamagedCopyOnce() {
    if (!keepDamagedCopy_) return;
    std::error_code ec;
    // Gone meanwhile: nothing is left to keep.
    if (fs::exists(fs::symlink_status(file_, ec))) {
        const auto kept = copyToUniquePath(file_, fs::path(file_).concat(".bak"));
        qDebug() << "[library] kept the damaged edit record as" << QString::fromStdString(kept.string());
    }
    keepDamagedCopy_ = false;
}
