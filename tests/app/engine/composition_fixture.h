#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "screenshot.h"

// Photos and frames the composition tests draw, and the check of a composed sheet against its
// reference picture.
namespace compositiontest {

// A photo of four coloured quarters with a dark cross through its middle, so crops and turns show.
inline std::filesystem::path writePhoto(const std::filesystem::path& file, QSize size, QColor a, QColor b) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width(), h = size.height();
    painter.fillRect(0, 0, w / 2, h / 2, a);
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, b);
    painter.fillRect(0, h / 2, w / 2, h - h / 2, b);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, a);
    painter.fillRect(w / 2 - 6, 0, 12, h, QColor(30, 30, 30));
    painter.fillRect(0, h / 2 - 6, w, 12, QColor(30, 30, 30));
    painter.end();
    image.save(QString::fromStdString(file.string()), "JPG", 95);
    return file;
}

// A picture of the sheet small enough to keep as a reference: a sixth of each side.
inline QImage referenceSized(const std::vector<std::uint8_t>& jpeg) {
    const QImage sheet = QImage::fromData(jpeg.data(), int(jpeg.size()));
    return sheet.scaled(sheet.size() / 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

inline testing::AssertionResult matchesComposition(const std::vector<std::uint8_t>& jpeg, const char* name) {
    return testsupport::matchesScreenshot(referenceSized(jpeg),
                                          QStringLiteral("app/engine/compositions/") + QLatin1String(name) +
                                              QStringLiteral(".png"));
}

}  // namespace compositiontest
