#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

#include "app/engine/strip_layout.h"
#include "app/services/output/booth_frames.h"
#include "app/services/output/slot_frame.h"
#include "app/services/output/slot_frame_store.h"

class AppController;

// The content of a mock-up's cell or slot of that index, or none for the placeholder.
using MockCellBuilder = std::function<QWidget*(int index)>;

// A picture stretched over its whole box, letting presses through; none draws nothing.
class MockPicture : public QWidget {
    Q_OBJECT
public:
    explicit MockPicture(QWidget* parent = nullptr);

    // Decodes the file off the UI thread at the box's size; a file that does not decode
    // leaves nothing.
    void load(const QString& path);
    const QImage& picture() const { return picture_; }
    bool loading() const { return loading_; }

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> _load(QPointer<MockPicture> self, std::uint64_t request, QString path, QSize size);

    QImage picture_;
    bool loading_ = false;
    std::uint64_t request_ = 0;
};

// A print of a strip layout scaled to a height, for choosing layouts and frames: the frame
// style's colour, the cells, and the style's strip picture over them. Two strips on a sheet
// show as one.
class StripMock : public QWidget {
    Q_OBJECT
public:
    StripMock(const StripLayout& layout, const BoothFrameStyle& style, MockCellBuilder cell, qreal height,
              QWidget* parent = nullptr);

    // The layout drawn.
    const StripLayout& layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StripLayout layout_;
    QColor background_;
};

// A slot frame's caption drawn at the frame's own pixel size, scaled; drawn anew only when
// the caption, the frame or the scale change.
class FrameTextPainter : public QWidget {
    Q_OBJECT
public:
    FrameTextPainter(FrameText text, SlotFrame frame, qreal scale, QWidget* parent = nullptr);

    void set(FrameText text, SlotFrame frame, qreal scale);
    // How often the caption was drawn.
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameText text_;
    SlotFrame frame_;
    qreal scale_;
    QImage drawn_;
    int paints_ = 0;
};

// Where a slot frame without a local file gets its picture: the store downloads a studio's
// frame once, through the studio client. Without a store such a frame shows no picture.
struct SlotFramePictures {
    SlotFrameStore* store = nullptr;
    SlotFrameStore::Download download;

    static SlotFramePictures of(AppController& app);
};

// A slot frame scaled into bounds: the photos in its windows and its picture over them,
// except in the windows the picture covers almost wholly, whose photos lie over it.
// A frame with a side of zero is a box of the bounds in the line colour.
class SlotFrameMock : public QWidget {
    Q_OBJECT
public:
    SlotFrameMock(SlotFrame frame, std::optional<FrameText> text, MockCellBuilder slot, qreal heightBound,
                  qreal widthBound, SlotFramePictures pictures = {}, QWidget* parent = nullptr);

    qreal scale() const { return scale_; }
    // The windows the picture covers; empty till the answer and without a local file.
    const std::set<int>& solidSlots() const { return solid_; }
    // Whether the picture and the solid windows are known.
    bool ready() const { return waiting_ == 0; }
    MockPicture* picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> _solid(QPointer<SlotFrameMock> self, SlotFrame frame);
    static QCoro::Task<> _download(QPointer<SlotFrameMock> self, SlotFrame frame, SlotFramePictures pictures);
    // Solid windows over the picture, the caption over all.
    void _stack();
    void _settleOne();

    SlotFrame slotFrame_;
    bool empty_;
    qreal scale_ = 0;
    MockPicture* picture_ = nullptr;
    FrameTextPainter* text_ = nullptr;
    std::vector<QWidget*> slots_;
    std::set<int> solid_;
    int waiting_ = 0;
};
