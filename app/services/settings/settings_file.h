#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>

// The deepest nesting of brackets a sound settings file has; the top object is one level.
inline constexpr std::size_t kMaxSettingsDepth = 100;

// The settings file's bytes as its settings, when they are sound: strict UTF-8 text that
// parses as JSON whose top value is an object, nested at most kMaxSettingsDepth deep.
// Empty bytes are not a settings object.
std::optional<nlohmann::json> parseSettingsObject(QByteArrayView bytes);
