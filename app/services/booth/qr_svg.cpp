#include "app/services/booth/qr_svg.h"

#include <memory>
#include <qrencode.h>
#include <stdexcept>

std::string qrSvg(const std::string& text) {
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code) throw std::runtime_error("The link is too long for a QR code");
    const int width = code->width;
    const std::string side = std::to_string(width + 8);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
                      "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    for (int row = 0; row < width; ++row)
        for (int column = 0; column < width; ++column)
            // The lowest bit of each module tells dark from light.
            if (code->data[row * width + column] & 1)
                svg += "M" + std::to_string(column + 4) + " " + std::to_string(row + 4) + "h1v1h-1z";
    svg += "\"/></svg>";
    return svg;
}
