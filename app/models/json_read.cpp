#include "app/models/json_read.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jsonread {
namespace {

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw JsonTypeError("\"" + std::string(key) + "\" is not " + expected);
}

std::int64_t truncatedToInt64(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value)) return 0;
    if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (value < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace

const Json* present(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

double real(const Json& object, std::string_view key, double fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_number()) wrongType(key, "a number");
    return value->get<double>();
}

std::int64_t integer(const Json& object, std::string_view key, std::int64_t fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(std::min(unsignedValue, kMax));
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_float()) return truncatedToInt64(value->get<double>());
    wrongType(key, "a number");
}

std::vector<double> reals(const Json& object, std::string_view key) {
    const Json* value = present(object, key);
    if (!value) return {};
    if (!value->is_array()) wrongType(key, "an array");
    std::vector<double> result;
    result.reserve(value->size());
    for (const Json& element : *value) {
        if (!element.is_number()) wrongType(key, "an array of numbers");
        result.push_back(element.get<double>());
    }
    return result;
}

std::string text(const Json& object, std::string_view key, std::string fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_string()) wrongType(key, "a text");
    return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& object, std::string_view key) {
    if (!present(object, key)) return std::nullopt;
    return text(object, key);
}

std::string requiredText(const Json& object, std::string_view key) {
    if (!present(object, key)) throw JsonTypeError("\"" + std::string(key) + "\" is missing");
    return text(object, key);
}

std::vector<std::string> texts(const Json& object, std::string_view key) {
    const Json* value = present(object, key);
    if (!value) return {};
    if (!value->is_array()) wrongType(key, "an array");
    std::vector<std::string> result;
    result.reserve(value->size());
    for (const Json& element : *value) {
        if (!element.is_string()) wrongType(key, "an array of texts");
        result.push_back(element.get<std::string>());
    }
    return result;
}

bool boolean(const Json& object, std::string_view key, bool fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) wrongType(key, "true or false");
    return value->get<bool>();
}

bool flag(const Json& object, std::string_view key) {
    const Json* value = present(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

const Json* object(const Json& container, std::string_view key) {
    const Json* value = present(container, key);
    if (value && !value->is_object()) wrongType(key, "an object");
    return value;
}

const Json& objectOrEmpty(const Json& container, std::string_view key) {
    static const Json empty = Json::object();
    const Json* value = object(container, key);
    return value ? *value : empty;
}

}  // namespace jsonread
