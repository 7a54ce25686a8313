#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/models/json_structure.h"

// JSON from the network decoded only once its shape is known to be harmless: the decoder and
// every copy of a value recurse once a level, so a text nested a few hundred thousand deep
// (well within any body cap) would exhaust the stack before anything could refuse it.
namespace bounded_json {

inline constexpr std::size_t kMaxNesting = 100;

// `text` decoded when it is JSON nested no deeper than kMaxNesting; absent otherwise.
template <class Json = nlohmann::json>
std::optional<Json> decode(std::string_view text) {
    if (json_structure::nestingDepth(text) > kMaxNesting) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace bounded_json
