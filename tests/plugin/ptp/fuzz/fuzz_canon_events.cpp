/*
 * Feeds one arbitrary block to the Canon block parsers and traps when a returned count, text
 * length or JPEG frame breaks a bound tied to the block.
 */
#include <cstddef>
#include <cstdint>

#include "ptp/canon_events.h"

// The first byte chooses the layout row, the rest is the block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input must stop here, since size - 1 would wrap to a huge length and data[0] would
    // not exist.
    if (size < 1) return 0;
    const ptp::ByteView block(data + 1, size - 1);
    tethra::CanonNewObjects(block);
    tethra::CanonPropertyValues(block);
    for (const auto& [code, values] : tethra::CanonAllowedValues(block))
        if (values.size() > block.size() / 4) __builtin_trap();
    tethra::CanonStatusRecord(block);
    tethra::CanonEventsPresent(block);
    const tethra::CanonFields fields = tethra::CanonFieldRecord(block, data[0]);
    for (const auto& text : fields.hexTexts)
        if (text.size() > 2 * block.size()) __builtin_trap();
    const auto jpeg = tethra::CanonViewFinderJpeg(block);
    if (jpeg && (jpeg->size() < 4 || (*jpeg)[0] != 0xFF || (*jpeg)[1] != 0xD8 || jpeg->back() != 0xD9))
        __builtin_trap();
    return 0;
}
