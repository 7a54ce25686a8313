#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/engine/strip_layout.h"

// The groups frames are listed under in pickers.
enum class FrameGroup { parties, holidays, styles, other };

// "Parties and events", "Holidays", "Styles", "Other", in the interface language.
QString label(FrameGroup group);
// wedding, birthday: parties; tet, christmas, halloween: holidays; film_black, clean_white,
// vintage_film, high_teen, coquette: styles; any other text: other.
FrameGroup frameGroupOfCategory(std::string_view category);

// One of the designed frames that come with the program: transparent PNGs among its assets,
// one per strip layout, one for a single photo, and previews. The id is also the asset
// folder's name and the frame's category.
struct BoothFrameStyle {
    std::string_view id;
    const char* label;    // a key of the translation table
    std::uint32_t colour;  // ARGB: the mock-up's background in pickers

    FrameGroup group() const { return frameGroupOfCategory(id); }
    // "BoothFrameStyle(" + id + ")".
    QString toString() const;

    // Paths inside the asset bundle ("assets/frames/" + id + "/...").
    std::string previewAsset() const;
    std::string photoAsset() const;
    std::string photoPreviewAsset() const;
    // Two strips on one sheet carry the single strip's frame on each.
    std::string stripAsset(const StripLayout& layout) const;

    // The style with exactly that id; none otherwise (also for another case).
    static std::optional<BoothFrameStyle> byId(std::string_view id);

    friend bool operator==(const BoothFrameStyle& a, const BoothFrameStyle& b) { return a.id == b.id; }
};

// In the order of the pickers.
inline constexpr std::array<BoothFrameStyle, 10> kBoothFrameStyles = {{
    {"film_black", "Film Black", 0xFF121212},
    {"clean_white", "Clean White", 0xFFFFFFFF},
    {"vintage_film", "Vintage Film", 0xFF8E3F17},
    {"high_teen", "High Teen Y2K", 0xFFDCE9FA},
    {"coquette", "Coquette", 0xFFFBE4EA},
    {"tet", "Tết", 0xFFB0151C},
    {"wedding", "Wedding", 0xFFFBF7EF},
    {"birthday", "Birthday", 0xFFFFFDF8},
    {"halloween", "Halloween", 0xFF120A20},
    {"christmas", "Christmas", 0xFF0F4D32},
}};

// The layout whose frame a layout uses: its own, except two strips on one sheet.
StripLayout frameLayoutOf(const StripLayout& layout);

// Where the built-in frames become files the composers read: the folder that holds the
// asset bundle ("assets/..."), and the folder the files go to. The program's own are the
// program's folder and the application-support folder's "frames/builtin"; tests pass their own.
struct BoothFrameFiles {
    std::filesystem::path bundle;
    std::filesystem::path folder;

    static BoothFrameFiles program();
};

// The strip frame as a file named id + "-" + layout name + ".png", copied from the assets
// when no file of the asset's length is there yet. Throws regular_file::ReadError when the
// asset is missing and std::runtime_error when the copy cannot be written.
std::filesystem::path stripFramePath(const BoothFrameStyle& style, const StripLayout& layout,
                                     const BoothFrameFiles& files = BoothFrameFiles::program());
// The single-photo frame as a file named id + "-photo.png", likewise.
std::filesystem::path photoFramePath(const BoothFrameStyle& style,
                                     const BoothFrameFiles& files = BoothFrameFiles::program());

// The label of a frame category in the interface language; any other text as it is (a
// studio's own category name).
QString frameCategoryLabel(const QString& category);
