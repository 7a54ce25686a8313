#include "ptp/canon_events.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ptp/jpeg_finder.h"

namespace tethra {
namespace {

constexpr std::size_t kHeaderSize = 8;

struct Record {
    std::size_t offset;
    std::uint32_t size;
    std::uint32_t type;
};

enum class Until {
    TypeZero,           // the closing record ends the walk
    TypeZeroOrOverrun,  // ... and so does a record reaching past the block
    Overrun,            // only a record reaching past the block ends it
};

// Calls `visit` for each record while its header lies in the block. A size below the
// header's ends the walk, so no size can move the walk backwards or wrap the offset.
template <typename Visit>
void WalkRecords(ptp::ByteView block, Until until, Visit visit) {
    std::size_t offset = 0;
    while (block.size() - offset >= kHeaderSize) {
        const Record record{offset, ptp::U32At(block, offset), ptp::U32At(block, offset + 4)};
        if (record.size < kHeaderSize) return;
        if (record.type == 0 && until != Until::Overrun) return;
        const bool overruns = record.size > block.size() - offset;
        if (overruns && until != Until::TypeZero) return;
        visit(record);
        if (overruns) return;
        offset += record.size;
    }
}

// A record whose first `bytes` lie in the block, so that its fixed fields can be read.
bool Holds(ptp::ByteView block, const Record& record, std::size_t bytes) {
    return record.size >= bytes && block.size() - record.offset >= bytes;
}

constexpr std::size_t kFieldCount = 13;
using FieldSizes = std::array<std::uint8_t, kFieldCount>;

// The byte sizes of the fields of an extended-status record, by layout row.
FieldSizes FieldSizesOf(std::uint32_t row) {
    if (row < 7) return {};
    if (row == 7) return {2, 6, 5, 4, 4, 6, 7, 4, 6, 5, 5, 8, 1};
    if (row <= 10) return {2, 6, 5, 4, 4, 6, 7, 4, 6, 7, 7, 8, 1};
    if (row <= 14) return {2, 6, 5, 4, 4, 6, 8, 4, 6, 5, 5, 9, 1};
    if (row <= 16) return {2, 7, 6, 4, 4, 6, 8, 4, 6, 5, 5, 9, 1};
    if (row == 17) return {2, 7, 6, 6, 4, 6, 8, 4, 6, 5, 5, 9, 8};
    if (row == 18) return {2, 7, 9, 6, 4, 6, 8, 5, 7, 5, 5, 9, 8};
    if (row == 19) return {2, 7, 9, 7, 4, 6, 8, 5, 7, 5, 5, 9, 8};
    return {2, 9, 9, 7, 4, 6, 8, 5, 7, 5, 5, 9, 8};
}

constexpr std::size_t kButtonField = 0;
constexpr std::size_t kFocusField = 8;

std::string HexBytes(ptp::ByteView bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

}  // namespace

std::vector<std::uint32_t> CanonNewObjects(ptp::ByteView block) {
    std::vector<std::uint32_t> handles;
    WalkRecords(block, Until::TypeZero, [&](const Record& record) {
        if ((record.type == kCanonObjectAdded || record.type == kCanonObjectAddedEx) && Holds(block, record, 12))
            handles.push_back(ptp::U32At(block, record.offset + 8));
    });
    return handles;
}

std::map<std::uint32_t, std::uint32_t> CanonPropertyValues(ptp::ByteView block) {
    std::map<std::uint32_t, std::uint32_t> values;
    WalkRecords(block, Until::TypeZeroOrOverrun, [&](const Record& record) {
        if (record.type != kCanonPropertyValue || record.size < 14) return;
        const std::uint32_t code = ptp::U32At(block, record.offset + 8);
        values[code] = record.size < 16 ? ptp::U16At(block, record.offset + 12) : ptp::U32At(block, record.offset + 12);
    });
    return values;
}

std::map<std::uint32_t, std::vector<std::uint32_t>> CanonAllowedValues(ptp::ByteView block) {
    constexpr std::uint32_t kListForm = 3;
    std::map<std::uint32_t, std::vector<std::uint32_t>> allowed;
    WalkRecords(block, Until::TypeZeroOrOverrun, [&](const Record& record) {
        if (record.type != kCanonAllowedValues || record.size < 20) return;
        if (ptp::U32At(block, record.offset + 12) != kListForm) return;
        const std::size_t count = std::min<std::size_t>(ptp::U32At(block, record.offset + 16), (record.size - 20) / 4);
        std::vector<std::uint32_t> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) values.push_back(ptp::U32At(block, record.offset + 20 + 4 * i));
        allowed[ptp::U32At(block, record.offset + 8)] = std::move(values);
    });
    return allowed;
}

std::optional<std::uint32_t> CanonStatusRecord(ptp::ByteView block) {
    std::optional<std::uint32_t> status;
    WalkRecords(block, Until::TypeZero, [&](const Record& record) {
        if (record.type == kCanonCameraStatus && Holds(block, record, 12)) status = ptp::U32At(block, record.offset + 8);
    });
    return status;
}

CanonFields CanonFieldRecord(ptp::ByteView block, std::uint32_t row) {
    CanonFields fields;
    if (row == 0) return fields;
    const FieldSizes sizes = FieldSizesOf(std::min<std::uint32_t>(row, 20));
    WalkRecords(block, Until::TypeZeroOrOverrun, [&](const Record& record) {
        if (record.type != kCanonFieldRecord || record.size < 14) return;
        const std::uint16_t mask = ptp::U16At(block, record.offset + 12);
        std::size_t position = 16;
        for (std::size_t field = 0; field < kFieldCount && position <= record.size; ++field) {
            if ((mask & (1u << field)) == 0) continue;
            const std::size_t count = std::min<std::size_t>(sizes[field], record.size - position);
            const ptp::ByteView bytes = block.subspan(record.offset + position, count);
            if (field == kButtonField && count >= 2) fields.firstValues.push_back(ptp::U16At(bytes, 0));
            if (field == kFocusField) fields.hexTexts.push_back(HexBytes(bytes));
            position += sizes[field];
        }
    });
    return fields;
}

bool CanonEventsPresent(ptp::ByteView block) {
    return block.size() >= kHeaderSize && ptp::U32At(block, 0) >= kHeaderSize && ptp::U32At(block, 4) != 0;
}

std::optional<std::vector<std::uint8_t>> CanonViewFinderJpeg(ptp::ByteView block) {
    std::optional<std::vector<std::uint8_t>> jpeg;
    WalkRecords(block, Until::Overrun, [&](const Record& record) {
        if (jpeg || (record.type != 1 && record.type != 9 && record.type != 11)) return;
        jpeg = FindJpeg(block, record.offset + kHeaderSize, record.offset + record.size);
    });
    if (jpeg) return jpeg;
    return FindJpeg(block, 0, block.size());
}

}  // namespace tethra
