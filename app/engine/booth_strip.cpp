#include "app/engine/booth_strip.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/caption_text.h"
#include "app/engine/cv_io.h"
#include "app/l10n/tr.h"
#include "app/support/off_thread.h"
#include "app/support/regular_file.h"

namespace booth_strip {
namespace {

// The file's bytes behind a reader; the reader's errors are the decoder's.
class FileImage {
public:
    explicit FileImage(const std::filesystem::path& path) : bytes_(QByteArray::fromStdString(regular_file::read(path))) {
        buffer_.setData(bytes_);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
    }
    QImageReader& reader() { return reader_; }

    QSize size() {
        const QSize size = reader_.size();
        if (!size.isValid()) throw std::runtime_error(reader_.errorString().toStdString());
        return size;
    }
    QImage read(QSize scaled) {
        reader_.setScaledSize(scaled);
        QImage image = reader_.read();
        if (image.isNull()) throw std::runtime_error(reader_.errorString().toStdString());
        return image;
    }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
};

// Relative luminance of an sRGB colour, as WCAG defines it.
double luminance(QColor colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

int roundedUp(double value) { return std::max(int(std::ceil(value)), 1); }

// The frame over the whole canvas, or over each panel when it has a strip's proportions.
std::vector<QRectF> frameRects(const StripLayout& layout, QSize frame) {
    const QRectF panel = layout.panelRect(0);
    const double aspect = double(frame.width()) / frame.height();
    if (layout.geometry().panels == 1 || std::abs(aspect - panel.width() / panel.height()) >= 0.05)
        return {QRectF(QPointF(0, 0), layout.pixelSize())};
    std::vector<QRectF> rects;
    for (int i = 0; i < layout.geometry().panels; ++i) rects.push_back(layout.panelRect(i));
    return rects;
}

}  // namespace

ArgumentError::ArgumentError(std::string name, const QString& message)
    : std::invalid_argument(message.toStdString()), name_(std::move(name)) {}

QImage _decode(const std::filesystem::path& path, QSize size) { return FileImage(path).read(size); }

QImage _decodeCovering(const std::filesystem::path& path, QSizeF size) {
    FileImage file(path);
    const QSize own = file.size();
    const double scale =
        std::min(std::max(size.width() / own.width(), size.height() / own.height()), 1.0);
    return file.read(QSize(roundedUp(own.width() * scale), roundedUp(own.height() * scale)));
}

QSize _imageSize(const std::filesystem::path& path) { return FileImage(path).size(); }

void _paintCaption(QPainter& painter, const QString& text, const QRectF& rect, QColor background,
                   std::optional<double> size) {
    const QColor colour = luminance(background) >= 0.4 ? QColor::fromRgba(0xFF1A1A1A) : QColor(Qt::white);
    const double fontSize = size.value_or(captionSize(rect));
    engine::paintCaptionText(painter, text, rect, engine::captionFont(fontSize, 600, 1.0), colour, size ? 1 : 2);
}

double captionSize(const QRectF& rect) { return std::min(0.26 * rect.height(), 0.12 * rect.width()); }

double bandCaptionSize(const QRectF& band) { return 0.34 * band.width(); }

std::vector<std::uint8_t> _encodeJpeg(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const cv::Mat wrapped(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar*>(rgba.constBits()),
                          std::size_t(rgba.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(wrapped, bgr, cv::COLOR_RGBA2BGR);
    auto bytes = engine::encodeImage(".jpg", bgr, {cv::IMWRITE_JPEG_QUALITY, 97});
    if (!bytes) throw std::runtime_error(l10n::tr("Could not encode the strip").toStdString());
    return std::move(*bytes);
}

QCoro::Task<std::vector<std::uint8_t>> encodeJpegOffThread(QImage image) {
    auto encoded = offThread([image = std::move(image)] { return _encodeJpeg(image); });
    co_return co_await encoded;
}

QImage printCanvas(QSize size) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return canvas;
    // 72 dots per inch: 2834.6 dots per metre, which the image rounds back to 72.
    canvas.setDotsPerMeterX(2835);
    canvas.setDotsPerMeterY(2835);
    canvas.fill(Qt::transparent);
    return canvas;
}

QCoro::Task<std::vector<std::uint8_t>> composeStrip(QColor background, std::optional<QString> caption,
                                                    std::optional<std::filesystem::path> framePath,
                                                    std::vector<std::filesystem::path> imagePaths,
                                                    StripLayout layout) {
    if (imagePaths.empty()) throw ArgumentError("imagePaths", l10n::tr("No photos"));
    const std::vector<QRectF> cells = layout.cells();
    const QSizeF cellSize = cells.front().size();
    const QSize printSize(layout.geometry().width * 2, layout.geometry().height * 2);
    QImage canvas = printCanvas(printSize);
    if (canvas.isNull()) throw std::runtime_error(l10n::tr("Could not render the strip").toStdString());
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.scale(2, 2);
        painter.fillRect(QRectF(QPointF(0, 0), layout.pixelSize()), background);

        const int perPanel = layout.cellsPerPanel();
        for (int i = 0; i < perPanel; ++i) {
            const QImage photo = _decodeCovering(imagePaths[std::size_t(i) % imagePaths.size()], cellSize * 2);
            const QRectF source = CellFraming{}.crop(photo.width(), photo.height(), cellSize);
            for (int panel = 0; panel < layout.geometry().panels; ++panel)
                painter.drawImage(cells[std::size_t(panel * perPanel + i)], photo, source);
        }

        if (framePath) {
            const std::vector<QRectF> covered = frameRects(layout, _imageSize(*framePath));
            const QSizeF outSize = covered.front().size() * 2;
            const QImage frame = _decode(*framePath, QSize(qRound(outSize.width()), qRound(outSize.height())));
            for (const QRectF& rect : covered) painter.drawImage(rect, frame);
        }

        const QString text = caption.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            if (const std::optional<QRectF> band = layout.rightBand()) {
                painter.save();
                painter.translate(band->center());
                painter.rotate(-90);
                const QRectF turned(-0.45 * band->height(), -0.4 * band->width(), 0.9 * band->height(),
                                    0.8 * band->width());
                _paintCaption(painter, text, turned, background, bandCaptionSize(*band));
                painter.restore();
            } else {
                for (const QRectF& footer : layout.footers()) _paintCaption(painter, text, footer, background);
            }
        }
    }
    auto encoded = encodeJpegOffThread(std::move(canvas));
    co_return co_await encoded;
}

}  // namespace booth_strip
