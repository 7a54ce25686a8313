#include "app/services/camera/wifi_discovery.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace wifi {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string_view beforeLastDot(std::string_view address) {
    const std::size_t dot = address.rfind('.');
    return dot == std::string_view::npos ? address : address.substr(0, dot);
}

std::optional<std::uint16_t> portNumber(const std::string& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

bool helloComplete(std::string_view text) {
    return text.find("\r\n\r\n") != std::string_view::npos || text.find("DSCPORT") != std::string_view::npos;
}

std::map<std::string, std::string> helloHeaders(std::string_view text) {
    std::map<std::string, std::string> headers;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name = trimmed(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        headers[name] = trimmed(line.substr(colon + 1));
    }
    return headers;
}

CameraAddress cameraOfHello(std::string_view text, const std::string& remoteAddress) {
    const std::map<std::string, std::string> headers = helloHeaders(text);
    CameraAddress camera;
    const auto dsc = headers.find("DSC");
    camera.ip = dsc != headers.end() ? dsc->second : remoteAddress;
    if (const auto port = headers.find("DSCPORT"); port != headers.end())
        camera.port = portNumber(port->second).value_or(kDefaultCameraPort);
    if (const auto name = headers.find("CAMERANAME"); name != headers.end()) camera.name = name->second;
    return camera;
}

std::string announcement(std::string_view localAddress) {
    return "DISCOVERY * HTTP/1.1\r\nHOST: " + std::string(localAddress) + "\r\nMX: 5\r\nSERVICE: PCSS/1.0\r\n";
}

bool sameSubnet(std::string_view a, std::string_view b) { return beforeLastDot(a) == beforeLastDot(b); }

std::vector<std::string> announceTargets(const std::vector<std::string>& saved, const std::vector<std::string>& locals,
                                         const std::string& broadcastAddress) {
    std::vector<std::string> targets;
    for (const std::string& ip : saved)
        if (std::ranges::any_of(locals, [&ip](const std::string& local) { return sameSubnet(ip, local); }))
            targets.push_back(ip);
    targets.push_back(broadcastAddress);
    for (const std::string& local : locals) {
        const std::size_t dot = local.rfind('.');
        const std::string prefix = local.substr(0, dot == std::string::npos ? 0 : dot + 1);
        for (int host = 1; host <= 255; ++host) targets.push_back(prefix + std::to_string(host));
    }
    return targets;
}

bool isBroadcastTarget(std::string_view target) { return target.ends_with(".255"); }

std::vector<std::string> rememberCamera(const std::string& ip, const std::vector<std::string>& previous) {
    std::vector<std::string> remembered{ip};
    for (const std::string& address : previous) {
        if (remembered.size() == kRememberedCameras) break;
        if (address != ip) remembered.push_back(address);
    }
    return remembered;
}

std::string shotName(const std::optional<std::string>& camera, std::string_view stamp, std::string_view fileName) {
    std::string prefix;
    for (char c : camera.value_or("FUJI"))
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) prefix += c;
    std::string extension;
    if (const std::size_t dot = fileName.rfind('.'); dot != std::string_view::npos) {
        extension = fileName.substr(dot);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    }
    return prefix + "_" + std::string(stamp) + extension;
}

}  // namespace wifi
