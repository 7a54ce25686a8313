#include <cstddef>
#include <cstdint>

#include "ptp/jpeg_finder.h"

// The first two bytes choose the range, the rest is the block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const ptp::ByteView block(data + 2, size - 2);
    const std::size_t from = data[0];
    const std::size_t to = block.size() - data[1] % (block.size() + 1);
    const auto jpeg = tethra::FindJpeg(block, from, to);
    if (jpeg && (jpeg->size() < 4 || (*jpeg)[0] != 0xFF || (*jpeg)[1] != 0xD8 || jpeg->back() != 0xD9))
        __builtin_trap();
    return 0;
}
