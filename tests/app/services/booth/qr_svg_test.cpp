// The QR codes as SVG documents: with the quiet zone of the customer screen's page, and bare
// for the kiosk's screens, which set the code in a white box of their own.
#include "app/services/booth/qr_svg.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <memory>
#include <qrencode.h>

#include "qr_reader.h"

namespace {

// `svg` drawn `side` pixels square, `margin` pixels inside a picture of `background`.
QImage rendered(const std::string& svg, int side, int margin, QColor background) {
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    EXPECT_TRUE(renderer.isValid());
    QImage picture(side + 2 * margin, side + 2 * margin, QImage::Format_RGB32);
    picture.fill(background);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(margin, margin, side, side));
    return picture;
}

qsizetype occurrences(const std::string& text, const std::string& part) {
    qsizetype count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(QrSvg, ReadsBackAsTheLinkFromARaster) {
    const std::vector<std::string> links = {"https://drive.google.com/drive/folders/1AbC-dEf_GhI",
                                            "http://192.168.1.5:8080/ABCDEFGH2345/",
                                            "https://example.com/" + std::string(300, 'x')};
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        const std::string svg = qrSvg(link);
        EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 "));
        EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
        // Its own quiet zone parts it from any background.
        EXPECT_EQ(testsupport::readQrCode(rendered(svg, 600, 0, Qt::gray)), QString::fromStdString(link));
    }
}

TEST(QrSvg, EveryDarkModuleIsAUnitSquareInsideTheQuietZone) {
    const std::string svg = qrSvg("A");
    // Version 1: 21 modules and a quiet zone of 4 on each side; its first finder square
    // begins at the top left module.
    EXPECT_NE(svg.find("viewBox=\"0 0 29 29\""), std::string::npos);
    EXPECT_NE(svg.find("<rect width=\"29\" height=\"29\" fill=\"#fff\"/><path fill=\"#000\" d=\"M4 4h1v1h-1zM5 4h1v1h-1z"),
              std::string::npos);
}

TEST(QrSvg, WithoutQuietZoneTheModulesAreLibqrencodesAndFillTheViewBox) {
    const std::string address = "https://studio.example/o/HX-1024";
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(address.size()), reinterpret_cast<const unsigned char*>(address.data()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    ASSERT_TRUE(code);
    const std::optional<QrModules> modules = qrModules(address);
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules->width, code->width);
    qsizetype dark = 0;
    for (int index = 0; index < code->width * code->width; ++index) {
        EXPECT_EQ(modules->dark[std::size_t(index)], bool(code->data[index] & 1)) << "module " << index;
        dark += code->data[index] & 1;
    }

    const std::string svg = qrSvg(*modules, 0);
    const std::string side = std::to_string(code->width);
    EXPECT_NE(svg.find("viewBox=\"0 0 " + side + " " + side + "\""), std::string::npos);
    EXPECT_NE(svg.find("<rect width=\"" + side + "\" height=\"" + side + "\" fill=\"#fff\"/>"), std::string::npos);
    // The top left finder square begins at the very corner.
    EXPECT_NE(svg.find("d=\"M0 0h1v1h-1z"), std::string::npos);
    EXPECT_EQ(occurrences(svg, "h1v1h-1z"), dark);
    // A white margin of four modules is all a reader needs around it.
    const int moduleSide = 8;
    EXPECT_EQ(testsupport::readQrCode(rendered(svg, code->width * moduleSide, 4 * moduleSide, Qt::white)),
              QString::fromStdString(address));
}

TEST(QrSvg, TheLongestTextOfACodeHasOneAndOneByteMoreHasNone) {
    // Version 40 at error correction M holds 2331 bytes.
    const std::optional<QrModules> longest = qrModules(std::string(2331, 'x'));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->width, 177);
    EXPECT_FALSE(qrModules(std::string(2332, 'x')));
    EXPECT_THROW(qrSvg(std::string(2332, 'x')), std::runtime_error);
}

}  // namespace
