#pragma once

#include <cstdint>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Typed reads of one member of a decoded JSON object, shared by the stored forms. A member
// that is missing or null reads as the fallback; a present value of another type throws
// JsonTypeError, which fails the whole read.

class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace jsonread {

using Json = nlohmann::ordered_json;

// The member's value, or nullptr when it is missing or null.
const Json* present(const Json& object, std::string_view key);

// Any number, taken as a real.
double real(const Json& object, std::string_view key, double fallback);
// Any number; a real is truncated toward zero and clamped to the 64-bit range.
std::int64_t integer(const Json& object, std::string_view key, std::int64_t fallback);
// An array whose elements are all numbers, taken as reals.
std::vector<double> reals(const Json& object, std::string_view key);
std::string text(const Json& object, std::string_view key, std::string fallback = {});
// A text, or absent when the member is missing or null.
std::optional<std::string> optionalText(const Json& object, std::string_view key);
// A text that must be there.
std::string requiredText(const Json& object, std::string_view key);
// An array whose elements are all texts.
std::vector<std::string> texts(const Json& object, std::string_view key);
// A true or false; anything else present is a type error.
bool boolean(const Json& object, std::string_view key, bool fallback);
// True only for the JSON value true; never a type error.
bool flag(const Json& object, std::string_view key);
// The member, which must be an object; nullptr when missing or null.
const Json* object(const Json& object, std::string_view key);
// The member, which must be an object; an empty object when missing or null.
const Json& objectOrEmpty(const Json& object, std::string_view key);

}  // namespace jsonread
