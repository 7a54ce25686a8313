#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "app/engine/lut3d.h"

// A look file that reads writes the same table back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Lut3d table = Lut3d::decode({data, size});
        const std::vector<std::uint8_t> written = table.encode();
        if (Lut3d::decode(written).data() != table.data()) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
