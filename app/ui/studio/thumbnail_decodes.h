#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <list>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <unordered_map>

class Photo;

// The centred part of a picture of size `image` that fills `box` when drawn into it.
QRectF cropToFill(QSizeF image, QSizeF box);

// The photos' files decoded small for thumbnails at one width, oriented as the engine reads
// them, each decoded once off the UI thread and kept (the least recently asked forgotten
// beyond the capacity). A file that does not decode stays without a picture.
class ThumbnailDecodes : public QObject {
    Q_OBJECT

public:
    // The filmstrip's thumbnails and the projects grid's cards.
    static constexpr int kThumbnailWidth = 240;
    static constexpr int kCardWidth = 440;

    ThumbnailDecodes(int width, std::size_t capacity, QObject* parent = nullptr);

    // The photo's picture: its present one when decoded, else the last one decoded for the
    // same path (kept on screen while the new one decodes), else none. Starts the decode of
    // the present one when it was not asked yet.
    std::optional<QImage> picture(const Photo& photo);
    // Decodes started and not finished yet.
    int decoding() const { return decoding_; }

    // The file decoded `width` pixels wide (narrower files keep their width); a null image
    // when it cannot be read or decoded.
    static QImage decode(const std::string& path, int width);

signals:
    // A picture was decoded; views showing thumbnails repaint.
    void decoded();

private:
    struct Entry {
        std::string key;
        std::string path;
        // Absent while it decodes; a null image when the file did not decode.
        std::optional<QImage> image;
    };

    static QCoro::Task<> _decode(QPointer<ThumbnailDecodes> self, int width, std::string key, std::string path);
    void _store(const std::string& key, QImage image);
    void _forgetOldest();

    int width_;
    std::size_t capacity_;
    int decoding_ = 0;
    // Least recently asked first.
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
    std::unordered_map<std::string, QImage> latestByPath_;
};
