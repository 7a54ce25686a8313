#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>
#include <optional>

// Where the lockup's two parts go: the mark at `size` with its dot full, a gap of
// 0.22 x size, the wordmark at 0.72 x size; both centred on one line.
struct LockupGeometry {
    QRectF mark;
    QRectF wordmark;
    QSizeF size;
};
LockupGeometry orvelaLockupGeometry(const QFont& base, qreal size);

// The mark and the wordmark side by side, as wide as they are, in one colour (absent: as for
// the mark).
class OrvelaLockup : public QWidget {
    Q_OBJECT
public:
    OrvelaLockup(qreal size, std::optional<QColor> color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    std::optional<QColor> color_;
};
