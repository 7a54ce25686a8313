#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/models/bounded_json.h"
#include "app/models/json_structure.h"

// A server's answer body read as the JSON object its clients expect, told apart from one
// nested too deeply to decode at all, which each client refuses in its own words.
namespace json_answer {

// The English text of an answer nested past bounded_json::kMaxNesting; shown translated.
inline constexpr const char* kUnreadable = "The server sent an answer the booth cannot read.";

template <class Json>
struct Read {
    // The body's JSON object; absent when the body is anything else.
    std::optional<Json> object;
    // Nested past the limit: nothing of it was decoded.
    bool tooDeep = false;
};

template <class Json = nlohmann::json>
Read<Json> read(std::string_view body) {
    std::optional<Json> value = bounded_json::decode<Json>(body);
    if (!value) return {std::nullopt, json_structure::nestingDepth(body) > bounded_json::kMaxNesting};
    if (!value->is_object()) return {};
    return {std::move(value), false};
}

}  // namespace json_answer
