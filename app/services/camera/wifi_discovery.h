#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the Wi-Fi tether finds a camera: the announcement it sends, the addresses it sends
// it to, and the camera's hello that answers it. Plain functions over text (the hello's
// bytes as Latin-1, one character each), so the fuzz build takes them alone.
namespace wifi {

inline constexpr std::uint16_t kDefaultCameraPort = 55740;
// "wifi.cameraIps" keeps at most this many addresses, newest first.
inline constexpr std::size_t kRememberedCameras = 4;

// A camera found by a search.
struct CameraAddress {
    std::string ip;
    std::optional<std::string> name;
    std::uint16_t port = kDefaultCameraPort;
};

// Whether the hello read so far is whole: it holds CR LF CR LF or the text "DSCPORT".
bool helloComplete(std::string_view text);
// Its header lines: split at each LF (a CR before it dropped), lines without ":" skipped,
// names trimmed and upper-cased, values trimmed; a later line replaces an earlier one.
std::map<std::string, std::string> helloHeaders(std::string_view text);
// The camera of a hello: "DSC" or else the connection's remote address, "DSCPORT" when it
// is a port number (else the default), "CAMERANAME" when present.
CameraAddress cameraOfHello(std::string_view text, const std::string& remoteAddress);

// The announcement naming one local address as HOST (no empty line at its end).
std::string announcement(std::string_view localAddress);
// Two addresses are on one subnet when their texts agree up to the last "." (a /24).
bool sameSubnet(std::string_view a, std::string_view b);
// The saved cameras on a local subnet (in their order), the broadcast address, then for
// each local address the 255 addresses of its /24.
std::vector<std::string> announceTargets(const std::vector<std::string>& saved, const std::vector<std::string>& locals,
                                         const std::string& broadcastAddress);
// Whether a target goes through the broadcast socket: its text ends with ".255".
bool isBroadcastTarget(std::string_view target);
// `ip` first, then the earlier addresses other than it, at most kRememberedCameras.
std::vector<std::string> rememberCamera(const std::string& ip, const std::vector<std::string>& previous);

// A saved shot's name: the camera's name of letters and digits only ("FUJI" without one),
// "_", the stamp (yyyyMMdd_HHmmss) and the camera file's extension in lower case.
std::string shotName(const std::optional<std::string>& camera, std::string_view stamp, std::string_view fileName);

}  // namespace wifi
