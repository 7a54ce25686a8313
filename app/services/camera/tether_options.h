#pragma once

#include <QString>
#include <array>
#include <string_view>

// The choices of the tether settings, stored by member name.

// The file format the photographer expects from the camera.
enum class TetherFormat { jpeg, rawAndJpeg };
// Whether the viewer moves to each new shot.
enum class TetherPreview { locateLatest, stay };
// The edit a new shot receives.
enum class TetherNextEffect { none, syncPrevious, look };
// How a new shot's file is renamed.
enum class TetherNaming { original, customAndFile, customSequence };

inline constexpr std::array<TetherFormat, 2> kTetherFormats = {TetherFormat::jpeg, TetherFormat::rawAndJpeg};
inline constexpr std::array<TetherPreview, 2> kTetherPreviews = {TetherPreview::locateLatest, TetherPreview::stay};
inline constexpr std::array<TetherNextEffect, 3> kTetherNextEffects = {
    TetherNextEffect::none, TetherNextEffect::syncPrevious, TetherNextEffect::look};
inline constexpr std::array<TetherNaming, 3> kTetherNamings = {
    TetherNaming::original, TetherNaming::customAndFile, TetherNaming::customSequence};

std::string_view name(TetherFormat format);
std::string_view name(TetherPreview preview);
std::string_view name(TetherNextEffect effect);
std::string_view name(TetherNaming naming);

// Display labels in the interface language.
QString label(TetherFormat format);
QString label(TetherPreview preview);
QString label(TetherNextEffect effect);
QString label(TetherNaming naming);
