#pragma once

#include <QString>
#include <array>

#include "app/models/photo.h"
#include "app/ui/theme/icons.h"

// The editing panels of the studio window, in their order on the rail.
enum class StudioPanel {
    looks,
    adjust,
    colorMatch,
    portrait,
    eraser,
    clothing,
    smart,
    idPhoto,
    liquify,
    crop,
    history,
    camera,
    booth,
};

inline constexpr std::array<StudioPanel, 13> kStudioPanels = {
    StudioPanel::looks,   StudioPanel::adjust,  StudioPanel::colorMatch, StudioPanel::portrait, StudioPanel::eraser,
    StudioPanel::clothing, StudioPanel::smart,  StudioPanel::idPhoto,    StudioPanel::liquify,  StudioPanel::crop,
    StudioPanel::history, StudioPanel::camera,  StudioPanel::booth,
};

// The panel's name on the rail and in its header, in the interface language.
QString label(StudioPanel panel);
// The shorter name under the icon of the narrow window's strip, in the interface language.
QString shortLabel(StudioPanel panel);
Icon iconOf(StudioPanel panel);
// The vertical rail draws a divider after the panel's button, closing a group.
bool dividerAfter(StudioPanel panel);
// Whether the photo holds an edit that the panel makes. A value that is not a number counts
// as changed but never as above 0.
bool isActiveOn(StudioPanel panel, const Photo& photo);
