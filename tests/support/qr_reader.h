#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace testsupport {

// The text of the one QR code in `picture`, as zbarimg (Debian's zbar-tools) reads it back;
// none when it finds no code. The code needs its own quiet zone in the picture.
std::optional<QString> readQrCode(const QImage& picture);

}  // namespace testsupport
