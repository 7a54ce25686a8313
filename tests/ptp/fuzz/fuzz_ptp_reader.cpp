// Runs the reader's operations in an order the input chooses over the rest of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ptp/ptp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t steps = data[0] % 16 + 1;
    const std::size_t programSize = std::min(size - 1, steps);
    const ptp::ByteView program(data + 1, programSize);
    const ptp::ByteView block(data + 1 + programSize, size - 1 - programSize);
    ptp::PtpReader reader(block);
    for (std::uint8_t step : program) {
        switch (step % 7) {
            case 0: reader.ReadU8(); break;
            case 1: reader.ReadU16(); break;
            case 2: reader.ReadU32(); break;
            case 3: reader.ReadString(); break;
            case 4: reader.ReadU16Array(); break;
            case 5: reader.ReadU32Array(); break;
            default: reader.SkipValue(reader.ReadU16()); break;
        }
        if (reader.position() > block.size()) __builtin_trap();
    }
    return 0;
}
