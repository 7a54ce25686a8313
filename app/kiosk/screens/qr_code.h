#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/services/booth/qr_svg.h"

class QPainter;

// Draws `modules` filling `box`, without quiet zone: the light modules in `light`, the dark
// ones in `dark`. The box should be square.
void paintQrCode(QPainter& painter, const QRectF& box, const QrModules& modules, const QColor& dark = Qt::black,
                 const QColor& light = Qt::white);

// The QR code of an address, as the guest screens show it: dark on white, `side` logical
// pixels square, with no margin of its own (the screen's white box around it gives the
// reader its quiet zone). An address too long for a code draws nothing and is logged.
class QrCode : public QWidget {
    Q_OBJECT
public:
    QrCode(const QString& address, int side, QWidget* parent = nullptr);

    // None when the address is too long for a code.
    const std::optional<QrModules>& modules() const { return modules_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QrModules> modules_;
    int side_;
};
