#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <optional>

class EraserController;
class Spinner;

// The layer the operator paints eraser strokes on, over the whole photo viewer while the
// eraser is active. A drag paints a stroke (positions off the photo land on its nearest edge);
// a click that never becomes a drag paints nothing. The finished strokes are drawn once into a
// picture of the layer: a stroke that ends is added to it, and it is made again only when
// strokes go or the photo's place changes, so a pointer move repaints only around the stroke
// being painted. While an erase runs it takes no strokes and shows a spinner over the photo.
class EraserOverlay : public QWidget {
    Q_OBJECT

public:
    // `imageSize`: the pixel size of the preview the viewer shows under the layer.
    EraserOverlay(EraserController& eraser, QSize imageSize, QWidget* parent = nullptr);

    // Where the viewer shows the fitted photo, in the layer's logical pixels.
    QRectF imageRect() const;
    // A position on the layer as a share of the photo's width and height, each within 0..1.
    QPointF toStroke(QPointF position) const;
    const std::optional<QPointF>& hover() const { return hover_; }
    // The finished strokes as last drawn; null before the first paint.
    const QImage& layer() const { return layer_; }
    bool showsSpinner() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the layer's picture was drawn from.
    struct LayerKey {
        int removals = -1;
        std::size_t finished = 0;
        QSize size;
        qreal ratio = 0;
        bool operator==(const LayerKey&) const = default;
    };

    LayerKey _layerKey() const;
    void _drawLayer();
    void _onChanged();
    // Repaints where the brush ring was and where it is now.
    void _moveHover(std::optional<QPointF> hover);
    void _placeSpinner();

    EraserController& eraser_;
    QSize imageSize_;
    std::optional<QPointF> hover_;
    // Where the button went down, until the move that makes it a drag.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    QImage layer_;
    LayerKey layerKey_;
    // As last seen, so a change of either repaints everything.
    double radius_;
    bool busy_;
    Spinner* spinner_;
};
