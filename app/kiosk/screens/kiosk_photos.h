#pragma once

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <qcoro/qcorotask.h>

#include "app/models/adjustments.h"
#include "app/models/photo.h"

class ThumbnailCache;

// How a picture takes its box: cropped to fill it, or whole inside it.
enum class KioskFit { cover, contain };

// Where a picture of size `picture` is drawn to take `box` as `fit` asks: the source part
// and the target rectangle.
struct FittedPicture {
    QRectF source;
    QRectF target;
};
FittedPicture fitPicture(QSizeF picture, const QRectF& box, KioskFit fit);

// A photo's file decoded off the UI thread at the width asked for. While a new file decodes
// the last picture stays; a file that cannot be read shows a box in the line colour. A
// mirrored shot shows mirrored.
class KioskPhoto : public QWidget {
    Q_OBJECT
public:
    KioskPhoto(PhotoPtr photo, KioskFit fit, int decodeWidth, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    // The last decoded picture; null before the first one and for an unreadable file.
    const QImage& picture() const { return picture_; }
    bool decoding() const { return decoding_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> _decode(QPointer<KioskPhoto> self, std::uint64_t request, std::string path, int width);

    PhotoPtr photo_;
    KioskFit fit_;
    int decodeWidth_;
    QImage picture_;
    bool decoding_ = false;
    std::uint64_t request_ = 0;
};

// A photo as its edit makes it, from a shared cache of renders. Until a first render arrives
// it shows the file; a new key keeps the last render till its own arrives, a render for a key
// no longer asked for is dropped, and a failed render leaves what is shown.
class KioskRenderedPhoto : public QWidget {
    Q_OBJECT
public:
    // The photo's file as shown before any render.
    static constexpr int kFileWidth = 600;

    KioskRenderedPhoto(PhotoPtr photo, ThumbnailCache& cache, QString renderKey, Adjustments adjustments,
                       KioskFit fit, QWidget* parent = nullptr);

    // Asks for the render again when the key or the photo's path differ.
    void setRender(PhotoPtr photo, QString renderKey, Adjustments adjustments);
    // The render shown; null till the first one.
    const QImage& preview() const { return preview_; }
    const QString& shownKey() const { return shownKey_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _ask();
    static QCoro::Task<> _await(QPointer<KioskRenderedPhoto> self, std::uint64_t request, QFuture<std::vector<std::uint8_t>> rendering,
                                QString key);

    PhotoPtr photo_;
    ThumbnailCache& cache_;
    QString renderKey_;
    Adjustments adjustments_;
    KioskFit fit_;
    KioskPhoto* file_ = nullptr;
    QImage preview_;
    QString shownKey_;
    bool asked_ = false;
    std::uint64_t request_ = 0;
};
