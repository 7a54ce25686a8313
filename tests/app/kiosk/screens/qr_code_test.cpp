/*
 * Checks the QR code widget and its painter by reading back the pixels they draw. A test grabs the
 * widget, or paints the modules straight into an image, then sets the picture in a light box and
 * hands it to a reader that must return the same address. An address that gets no code must leave
 * the widget at its full size without a dark pixel.
 */
#include "app/kiosk/screens/qr_code.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include "qr_reader.h"
#include "tests/app/support/log_capture.h"

namespace {

const QString orderAddress = QStringLiteral("https://studio.example/o/HX-1024");

// `code` set in a box of `light` with `margin` pixels around it, as a screen shows it.
QImage inBox(const QImage& code, int margin, QColor light = Qt::white) {
    // The drawn code has no margin of its own, so the reader gets one here: a 236 pixel code with
    // a margin of 24 becomes a box of 284.
    QImage box(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
    box.fill(light);
    QPainter painter(&box);
    painter.drawImage(margin, margin, code);
    return box;
}

bool isDark(QRgb pixel) { return qGray(pixel) < 128; }

TEST(QrCode, ReadsBackAsTheAddressAtEachSideFilledToItsEdges) {
    // More text needs more modules, so at the same side each module is smaller and harder to read
    // back.
    const QString longer = orderAddress + QStringLiteral("?frame=christmas-polaroid&lang=vi&from=kiosk-") +
                           QString(60, QLatin1Char('7'));
    for (const int side : {236, 270, 420, 640})
        for (const QString& address : {orderAddress, longer}) {
            SCOPED_TRACE(std::to_string(side) + " " + address.toStdString());
            QrCode code(address, side);
            ASSERT_TRUE(code.modules());
            const QImage picture = code.grab().toImage();
            ASSERT_EQ(picture.size(), QSize(side, side));
            // The three finder squares reach the corners: no margin of its own.
            EXPECT_TRUE(isDark(picture.pixel(0, 0)));
            EXPECT_TRUE(isDark(picture.pixel(side - 1, 0)));
            EXPECT_TRUE(isDark(picture.pixel(0, side - 1)));
            EXPECT_EQ(testsupport::readQrCode(inBox(picture, 24)), address);
        }
}

TEST(QrCode, AnAddressTooLongForACodeDrawsNothingAndIsLogged) {
    // Capturing starts before the widget is built, so a message logged by its constructor is
    // caught.
    testsupport::LogCapture log;
    QrCode code(QStringLiteral("https://studio.example/o/") + QString(2400, QLatin1Char('x')), 420);
    EXPECT_FALSE(code.modules());
    EXPECT_TRUE(log.contains(QStringLiteral("too long for a code")));
    EXPECT_EQ(code.size(), QSize(420, 420));
    const QImage picture = code.grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ASSERT_FALSE(isDark(picture.pixel(x, y))) << x << "," << y;
}

TEST(QrCode, ThePainterDrawsTheModulesInTheColoursGiven) {
    const std::optional<QrModules> modules = qrModules(orderAddress.toStdString());
    ASSERT_TRUE(modules);
    const QColor pine(0xFF0F3527), cream(0xFFFFF8EC);
    QImage picture(270, 270, QImage::Format_RGB32);
    // Red is neither of the colours given: a pixel left unpainted, or blended at a module's edge,
    // would turn up as a further colour in the set.
    picture.fill(Qt::red);
    QPainter painter(&picture);
    paintQrCode(painter, QRectF(0, 0, 270, 270), *modules, pine, cream);
    painter.end();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
    EXPECT_EQ(colours, (QSet<QRgb>{pine.rgb(), cream.rgb()}));
    EXPECT_EQ(testsupport::readQrCode(inBox(picture, 24, cream)), orderAddress);
}

}  // namespace
