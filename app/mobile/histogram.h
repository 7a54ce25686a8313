#pragma once

#include <QByteArray>
#include <QWidget>
#include <array>
#include <qcoro/qcorotask.h>

class QImage;

// The counts of the colours of the preview on screen: 64 bins each of red, green, blue and
// luminance, the 8-bit value divided by 4.
struct Histogram {
    static constexpr int kBins = 64;
    // The width the preview is decoded at: a few tens of thousands of pixels, whatever its size.
    static constexpr int kDecodeWidth = 160;
    using Counts = std::array<qint64, kBins>;

    Counts red{}, green{}, blue{}, luminance{};

    bool operator==(const Histogram&) const = default;

    // The counts of the encoded image `bytes` decoded 160 pixels wide, off the UI thread.
    // Throws std::runtime_error when the bytes are no image.
    static QCoro::Task<Histogram> of(QByteArray bytes);
    // The counts of every pixel of `image`, whose alpha is ignored.
    static Histogram count(const QImage& image);
};

// The histogram's card over the canvas: the luminance curve, then red, green and blue blended
// (multiplied on a light theme, added on a dark one). Lets pointer input through.
class HistogramCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 168;
    static constexpr int kCurveHeight = 48;

    explicit HistogramCard(QWidget* parent = nullptr);

    void setHistogram(const Histogram& histogram);
    const Histogram& histogram() const { return histogram_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Histogram histogram_;
};
