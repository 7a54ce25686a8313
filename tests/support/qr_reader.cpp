#include "qr_reader.h"

#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

std::optional<QString> readQrCode(const QImage& picture) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("qr.png"));
    if (!folder.isValid() || !picture.save(file, "PNG")) return std::nullopt;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // zbarimg answers 4 when it finds no code.
    if (!zbar.waitForFinished(-1) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

}  // namespace testsupport
