#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The failures of the Wi-Fi PTP layer. No Qt: the framing that raises them is fuzzed alone.
namespace ptpip {

// A failure of the connection or of what the camera sent. `text` is the English text with
// its "{name}" placeholders, as the translation table holds it; what() is that text filled in.
class SocketError : public std::runtime_error {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;

    explicit SocketError(std::string text, Params params = {});

    const std::string& text() const { return text_; }
    const Params& params() const { return params_; }

private:
    std::string text_;
    Params params_;
};

// A read that waited longer than its time-out ("PTP read").
class ReadTimeout : public std::runtime_error {
public:
    ReadTimeout() : std::runtime_error("PTP read") {}
};

// The camera answered the init with Init Fail.
class InitRefused : public std::runtime_error {
public:
    explicit InitRefused(std::uint32_t reason);
    std::uint32_t reason() const { return reason_; }

private:
    std::uint32_t reason_;
};

// The connection ended or was closed while a read waited or before it began.
inline constexpr const char* kDisconnected = "The camera disconnected";

// An address text that is no IPv4 address (a camera's hello or a saved address can say anything).
inline constexpr const char* kNotAnAddress = "Not an IPv4 address: {address}";

// Lower-case hexadecimal without leading zeros.
std::string hexNumber(std::uint32_t value);

}  // namespace ptpip
