#include "app/support/free_name_file.h"

#include <QTemporaryFile>
#include <cerrno>
#include <system_error>
#include <unistd.h>

#include "platform/file_moves.h"

namespace fs = std::filesystem;

fs::path writeUnderFreeName(const fs::path& folder, const std::string& name, QByteArrayView bytes,
                            const QString& hiddenTemplate) {
    QTemporaryFile hidden(QString::fromStdString(folder.string()) + QLatin1Char('/') + hiddenTemplate);
    const auto fail = [&](int error, const char* what) {
        throw std::system_error(error, std::generic_category(), what + (folder / name).string());
    };
    // QFile keeps no errno: its failures are told as input/output errors.
    if (!hidden.open()) fail(EIO, "Could not create a file for ");
    if (hidden.write(bytes.data(), bytes.size()) != bytes.size() || !hidden.flush()) fail(EIO, "Could not write ");
    if (::fsync(hidden.handle()) != 0) fail(errno, "Could not write ");
    std::string moved;
    if (const int error = platform::MoveToFreeName(hidden.fileName().toStdString(), folder.string(), name, moved))
        fail(error, "Could not name ");
    hidden.setAutoRemove(false);
    return moved;
}
