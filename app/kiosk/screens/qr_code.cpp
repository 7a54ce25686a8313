#include "app/kiosk/screens/qr_code.h"

#include <QDebug>
#include <QPainter>

void paintQrCode(QPainter& painter, const QRectF& box, const QrModules& modules, const QColor& dark,
                 const QColor& light) {
    painter.fillRect(box, light);
    if (modules.width <= 0) return;
    painter.save();
    // Module edges fall on whole pixels: a blurred edge reads worse than a module a pixel wider.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(box.topLeft());
    painter.scale(box.width() / modules.width, box.height() / modules.width);
    // One rectangle per run of dark modules in a row, so that no seam shows between them.
    for (int row = 0; row < modules.width; ++row)
        for (int column = 0; column < modules.width;) {
            if (!modules.isDark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < modules.width && modules.isDark(row, column)) ++column;
            painter.fillRect(QRectF(start, row, column - start, 1), dark);
        }
    painter.restore();
}

QrCode::QrCode(const QString& address, int side, QWidget* parent)
    : QWidget(parent), modules_(qrModules(address.toStdString())), side_(side) {
    setFixedSize(side, side);
    if (!modules_)
        qDebug().noquote() << QStringLiteral("[kiosk] qr: an address of %1 bytes is too long for a code")
                                  .arg(address.toUtf8().size());
}

QSize QrCode::sizeHint() const { return {side_, side_}; }

void QrCode::paintEvent(QPaintEvent*) {
    if (!modules_) return;
    QPainter painter(this);
    paintQrCode(painter, rect(), *modules_);
}
