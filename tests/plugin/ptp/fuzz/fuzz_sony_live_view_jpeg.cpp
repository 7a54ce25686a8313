/*
 * Runs the live-view picture lookup on raw input and traps if a returned picture outgrows the
 * input or lacks its JPEG markers.
 */
#include <cstddef>
#include <cstdint>

#include "ptp/jpeg_finder.h"

// The whole input is the live-view object.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ptp::ByteView object(data, size);
    const auto jpeg = tethra::SonyLiveViewJpeg(object);
    if (jpeg && (jpeg->size() < 4 || jpeg->size() > size || (*jpeg)[0] != 0xFF || (*jpeg)[1] != 0xD8 ||
                 jpeg->back() != 0xD9))
        __builtin_trap();
    return 0;
}
