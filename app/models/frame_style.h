#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "app/models/crop_ratio.h"

// The framing presets of portrait series, which crop every new shot alike.
enum class FrameStyle { id3x4, id4x6, yearbook, yearbookSquare };

inline constexpr std::array<FrameStyle, 4> kFrameStyles = {FrameStyle::id3x4, FrameStyle::id4x6,
                                                           FrameStyle::yearbook, FrameStyle::yearbookSquare};

// The member name, as stored; a stored name that is no member reads as nothing.
std::string_view name(FrameStyle style);
std::optional<FrameStyle> frameStyleNamed(std::string_view name);
// "ID photo 3×4" ... in the interface language.
QString label(FrameStyle style);

// The frame's proportion, aspectWidth : aspectHeight, and the crop ratio the photo gets.
int aspectWidth(FrameStyle style);
int aspectHeight(FrameStyle style);
CropRatio cropRatio(FrameStyle style);
// The head (crown to chin) as a share of the frame's height, and the frame's top edge to the
// crown, as a share of the frame's height.
double headShare(FrameStyle style);
double topMargin(FrameStyle style);
