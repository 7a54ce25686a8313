#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/engine/strip_layout.h"

class QPainter;

// Booth sheets: photos in the cells of a layout, a frame picture over them and a caption,
// drawn with QPainter at twice the layout's pixels and encoded as a JPEG of quality 97 for
// printing. The helpers are shared with the slot-frame prints.
namespace booth_strip {

// A call whose argument cannot be used; `what` is the message, `name` the argument.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(std::string name, const QString& message);
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The JPEG of the sheet. Photos fill the cells in shot order and repeat from the first when
// there are fewer; every panel shows the same photos. Throws ArgumentError "No photos" for
// an empty list, regular_file::ReadError when a file cannot be read, std::runtime_error with
// the decoder's reason when it does not decode, and "Could not render the strip" or "Could
// not encode the strip". Only the encoding leaves the calling thread.
QCoro::Task<std::vector<std::uint8_t>> composeStrip(QColor background, std::optional<QString> caption,
                                                    std::optional<std::filesystem::path> framePath,
                                                    std::vector<std::filesystem::path> imagePaths,
                                                    StripLayout layout);

// The image file decoded and scaled to exactly `size`.
QImage _decode(const std::filesystem::path& path, QSize size);
// The image decoded at the smallest scale that still covers `size`, never enlarged.
QImage _decodeCovering(const std::filesystem::path& path, QSizeF size);
// The image's size from its header, without decoding its pixels.
QSize _imageSize(const std::filesystem::path& path);
// Draws a caption centred in `rect`: near black on light backgrounds, white on dark ones;
// without `size`, sized to the band and wrapped onto at most two lines.
void _paintCaption(QPainter& painter, const QString& text, const QRectF& rect, QColor background,
                   std::optional<double> size = std::nullopt);
// The font size of a caption sized to its band: 0.26 of its height, at most 0.12 of its width.
double captionSize(const QRectF& rect);
// The font size of the caption turned in a right band: 0.34 of the band's width.
double bandCaptionSize(const QRectF& band);
// JPEG bytes, quality 97, of an image drawn on a canvas; throws "Could not encode the strip".
std::vector<std::uint8_t> _encodeJpeg(const QImage& image);
// `_encodeJpeg` on a short-lived worker of its own, with its own copy of the pixels.
QCoro::Task<std::vector<std::uint8_t>> encodeJpegOffThread(QImage image);

// A transparent canvas of `size` pixels at 72 dots per inch (so that font points are its
// pixels); a null image when it cannot be allocated.
QImage printCanvas(QSize size);

}  // namespace booth_strip
