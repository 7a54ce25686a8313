#pragma once

#include <QGraphicsView>
#include <QSizeF>

class QGraphicsProxyWidget;

// The guest screens' stage: they are laid out for 1280 x 800 and scaled to the window. The
// content gets the window's proportions at a scale of min(W / 1280, H / 800), so one side is
// exactly the reference and the other at least as large; it still takes taps and keys.
class KioskCanvas : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr QSizeF reference{1280, 800};

    // Takes `content`.
    explicit KioskCanvas(QWidget* content, QWidget* parent = nullptr);

    // The scale for a window of `size`; zero when it has no area.
    static qreal scaleFor(QSizeF size);
    // The size the content is laid out at; empty when the window has no area.
    static QSizeF boxFor(QSizeF size);

    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();

    QWidget* content_;
    QGraphicsProxyWidget* proxy_;
};
