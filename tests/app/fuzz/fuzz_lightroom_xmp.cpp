/*
 * Runs the shared preset check on the input under an .xmp name.
 */
#include "fuzz_lightroom_preset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkPreset(data, size, QStringLiteral("fuzz.xmp"));
    return 0;
}
