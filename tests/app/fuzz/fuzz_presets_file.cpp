#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "app/services/looks/presets_file.h"

// A presets file that reads holds only tables that encode and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const presets_file::Content content = presets_file::read({reinterpret_cast<const char*>(data), size});
        for (const presets_file::LookFile& file : content.files)
            if (Lut3d::decode(file.table.encode()).data() != file.table.data()) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
