#pragma once

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <filesystem>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <vector>

#include "app/services/output/slot_frame.h"
#include "app/support/task_chain.h"

// A slot-frame failure with a message for the operator, in the interface language.
class SlotFrameException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a frame picture holds: its size and its photo windows in reading order.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<QRectF> slotRects;
};

// The operator's own slot frames (frames/local: "index.json", newest first, and a copy of
// each picture) and the studio's frames cached on disk (frames/studio), under the
// application-support folder. Local frames are added and removed one after another, each
// rewriting the whole index; the window search runs off the UI thread. UI thread only.
class SlotFrameStore : public QObject {
    Q_OBJECT
public:
    // URL in, the body's bytes out (the studio client's download).
    using Download = std::function<QCoro::Task<QByteArray>(QString url)>;

    explicit SlotFrameStore(std::filesystem::path supportFolder, QObject* parent = nullptr);
    // On the program's application-support folder.
    explicit SlotFrameStore(QObject* parent = nullptr);

    // The local frames whose picture is there, in index order. A record that cannot be read
    // is left out; an index that does not parse gives none and is kept as
    // "index.json.broken" before the next write replaces it.
    std::vector<SlotFrame> local() const;
    // Copies the PNG in as a new local frame, first in the index. Throws SlotFrameException
    // when it is no image or has no windows, regular_file::ReadError when it cannot be
    // read, std::runtime_error when the copy or the index cannot be written.
    QCoro::Task<SlotFrame> addLocal(std::filesystem::path png);
    // Takes the frame out of the index and deletes its picture when that lies in frames/local.
    QCoro::Task<> removeLocal(SlotFrame frame);
    // The frame with a `path` whose file exists: a local one as it is, a studio one
    // downloaded once into frames/studio. Throws SlotFrameException, or the download's error.
    QCoro::Task<SlotFrame> ready(SlotFrame frame, Download download);

    // The picture's size and windows; throws SlotFrameException when it does not decode.
    static QCoro::Task<FramePixels> framePixels(QByteArray bytes);

    std::filesystem::path localFolder() const { return supportFolder_ / "frames" / "local"; }
    std::filesystem::path studioFolder() const { return supportFolder_ / "frames" / "studio"; }

private:
    struct Index {
        std::vector<SlotFrame> frames;
        bool broken = false;  // the file is there but does not parse as a list
    };
    Index _readIndex() const;
    void _saveIndex(const std::vector<SlotFrame>& frames);

    std::filesystem::path supportFolder_;
    TaskChain changes_;
};
