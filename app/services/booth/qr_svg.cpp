#include "app/services/booth/qr_svg.h"

#include <memory>
#include <qrencode.h>
#include <stdexcept>

std::optional<QrModules> qrModules(const std::string& text) {
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code) return std::nullopt;
    QrModules modules{.width = code->width, .dark = {}};
    modules.dark.reserve(std::size_t(code->width) * code->width);
    // The lowest bit of each module tells dark from light.
    for (int index = 0; index < code->width * code->width; ++index) modules.dark.push_back(code->data[index] & 1);
    return modules;
}

std::string qrSvg(const QrModules& modules, int quietZone) {
    const std::string side = std::to_string(modules.width + 2 * quietZone);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
                      "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    for (int row = 0; row < modules.width; ++row)
        for (int column = 0; column < modules.width; ++column)
            if (modules.isDark(row, column))
                svg += "M" + std::to_string(column + quietZone) + " " + std::to_string(row + quietZone) + "h1v1h-1z";
    svg += "\"/></svg>";
    return svg;
}

std::string qrSvg(const std::string& text) {
    const std::optional<QrModules> modules = qrModules(text);
    if (!modules) throw std::runtime_error("The link is too long for a QR code");
    return qrSvg(*modules, 4);
}
