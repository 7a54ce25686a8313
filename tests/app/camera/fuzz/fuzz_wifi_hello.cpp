// A camera's hello: its header lines and the camera they name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/services/camera/wifi_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    wifi::helloComplete(text);
    wifi::helloHeaders(text);
    wifi::cameraOfHello(text, "192.168.0.2");
    return 0;
}
