#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The shape of a JSON text, found without decoding its values: how deep it nests, and where
// the members of its top object lie. For deciding what to decode before decoding it.
namespace json_structure {

// The most brackets ({ or [) open at one point outside strings; 0 for a scalar.
std::size_t nestingDepth(std::string_view text);

// One member of an object as raw JSON text: its key with the quotes, its value as written.
struct RawMember {
    std::string_view key;
    std::string_view value;
};

// The members of the object `text` holds, in their order, each to be decoded on its own.
// Absent when the text is not shaped as one object: brackets or quotes that do not close, a
// key that is no string, a missing ':' or ',', anything after the object. Only the shape is
// checked: a value may still fail to decode. A UTF-8 byte-order mark before it is skipped.
std::optional<std::vector<RawMember>> objectMembers(std::string_view text);

}  // namespace json_structure
