/*
 * Shows a widget scaled through a graphics scene: the constructor puts it in a proxy, and a resize
 * sets the proxy's scale and layout size anew from the viewport.
 */
#include "app/kiosk/kiosk_canvas.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <algorithm>

KioskCanvas::KioskCanvas(QWidget* content, QWidget* parent) : QGraphicsView(parent), content_(content) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    auto* scene = new QGraphicsScene(this);
    setScene(scene);
    // The scene takes over the widget through its proxy and is itself a child of the view, so the
    // content is deleted with the canvas.
    proxy_ = scene->addWidget(content);
    _fit();
}

qreal KioskCanvas::scaleFor(QSizeF size) {
    if (size.width() <= 0 || size.height() <= 0) return 0;
    return std::min(size.width() / reference.width(), size.height() / reference.height());
}

// For a 1920 x 1080 window the scale is min(1.5, 1.35) = 1.35 and the box about 1422 x 800. The
// check keeps a window with no area from a division by zero.
QSizeF KioskCanvas::boxFor(QSizeF size) {
    const qreal scale = scaleFor(size);
    if (scale <= 0) return {};
    return size / scale;
}

void KioskCanvas::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    _fit();
}

void KioskCanvas::_fit() {
    const QSizeF window = viewport()->size();
    const qreal scale = scaleFor(window);
    // A window with no area shows nothing: the content keeps its last layout, unseen.
    proxy_->setVisible(scale > 0);
    if (scale <= 0) return;
    proxy_->setScale(scale);
    proxy_->setGeometry(QRectF(QPointF(0, 0), boxFor(window)));
    scene()->setSceneRect(QRectF(QPointF(0, 0), window));
}
