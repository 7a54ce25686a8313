/*
 * Builds the texts of the Wi-Fi PTP exceptions: what() gets the message filled in, while the
 * template and its parameters are kept beside it.
 */
#include "app/camera/ptp_ip_errors.h"

#include <cstdio>

namespace ptpip {
namespace {

std::string filledIn(std::string text, const SocketError::Params& params) {
    for (const auto& [name, value] : params) {
        const std::string placeholder = "{" + name + "}";
        // The search goes on behind the inserted value, so a value that contains its own
        // placeholder cannot make the loop endless.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

SocketError::SocketError(std::string text, Params params)
    : std::runtime_error(filledIn(text, params)), text_(std::move(text)), params_(std::move(params)) {}

InitRefused::InitRefused(std::uint32_t reason)
    : std::runtime_error("refused (reason 0x" + hexNumber(reason) + ")"), reason_(reason) {}

std::string hexNumber(std::uint32_t value) {
    // Eight digits at most, as for 0xFFFFFFFF, and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

}  // namespace ptpip
