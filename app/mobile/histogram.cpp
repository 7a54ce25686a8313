#include "app/mobile/histogram.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <stdexcept>

#include "app/support/off_thread.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kPaddingSide = 6, kPaddingTop = 6, kPaddingBottom = 4;
// Counts above this share of the peak reach the top, so one spike does not flatten the rest.
constexpr double kPeakShare = 0.85;

QImage decodedAtHistogramWidth(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0) {
        const int height = std::max(1, int(qint64(size.height()) * Histogram::kDecodeWidth / size.width()));
        reader.setScaledSize(QSize(Histogram::kDecodeWidth, height));
    }
    QImage image = reader.read();
    if (image.isNull()) throw std::runtime_error(reader.errorString().toStdString());
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// The closed shape under one list of counts, over the drawing's width and height.
QPainterPath curveOf(const Histogram::Counts& counts, double scale, const QRectF& area) {
    QPainterPath path(QPointF(area.left(), area.bottom()));
    for (int i = 0; i < Histogram::kBins; ++i) {
        const double v = scale > 0 ? std::clamp(double(counts[std::size_t(i)]) / scale, 0.0, 1.0) : 0.0;
        path.lineTo(area.left() + double(i) / (Histogram::kBins - 1) * area.width(),
                    area.bottom() - v * area.height());
    }
    path.lineTo(area.right(), area.bottom());
    path.closeSubpath();
    return path;
}

qint64 peakOf(const Histogram& histogram) {
    qint64 peak = 0;
    for (const Histogram::Counts* counts : {&histogram.red, &histogram.green, &histogram.blue, &histogram.luminance})
        peak = std::max(peak, *std::max_element(counts->begin(), counts->end()));
    return peak;
}

}  // namespace

QCoro::Task<Histogram> Histogram::of(QByteArray bytes) {
    auto counting = offThread([bytes = std::move(bytes)] { return count(decodedAtHistogramWidth(bytes)); });
    co_return co_await counting;
}

Histogram Histogram::count(const QImage& image) {
    const QImage rgba = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    Histogram histogram;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* pixel = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, pixel += 4) {
            const int r = pixel[0], g = pixel[1], b = pixel[2];
            ++histogram.red[std::size_t(r / 4)];
            ++histogram.green[std::size_t(g / 4)];
            ++histogram.blue[std::size_t(b / 4)];
            // Rec. 709's luma weights in 256ths, so the sum over 1024 lands in 0..63.
            ++histogram.luminance[std::size_t((54 * r + 183 * g + 19 * b) / 1024)];
        }
    }
    return histogram;
}

HistogramCard::HistogramCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("histogram-card"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kWidth, kPaddingTop + kCurveHeight + kPaddingBottom);
}

void HistogramCard::setHistogram(const Histogram& histogram) {
    if (histogram == histogram_) return;
    histogram_ = histogram;
    update();
}

void HistogramCard::paintEvent(QPaintEvent*) {
    const Theme& theme = StudioTheme::of(this);
    const bool light = theme.brightness == Brightness::light;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor background = theme.colors.surface;
    background.setAlphaF(0.82f);
    painter.setPen(QPen(theme.colors.line, 0.5));
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);

    const QRectF area(kPaddingSide, kPaddingTop, width() - 2 * kPaddingSide, kCurveHeight);
    const double scale = double(peakOf(histogram_)) * kPeakShare;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(light ? 0x22000000 : 0x55FFFFFF));
    painter.drawPath(curveOf(histogram_.luminance, scale, area));

    painter.setCompositionMode(light ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_Plus);
    const std::array<std::pair<const Histogram::Counts*, QRgb>, 3> channels = {{
        {&histogram_.red, light ? 0x66FF6B6B : 0x99FF4D4D},
        {&histogram_.green, light ? 0x6650C878 : 0x9934C759},
        {&histogram_.blue, light ? 0x665A9BFF : 0x993B8BFF},
    }};
    for (const auto& [counts, colour] : channels) {
        painter.setBrush(QColor::fromRgba(colour));
        painter.drawPath(curveOf(*counts, scale, area));
    }
}
