#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

// A booth print layout: a canvas of panels side by side, each a copy of the same strip of
// photo cells with a footer band under them, and for one layout a caption band at the right.
// Coordinates are layout pixels, 300 per inch of the printed sheet; the composed sheet has
// twice as many in each direction. Every layout keeps an outer margin of 24 and gaps of 18.
// The members are stored by name (an event's setup keeps them), so the names are a format.
class StripLayout {
public:
    static const StripLayout strip2x6x3;
    static const StripLayout strip2x6x4;
    static const StripLayout double2x6x4;
    static const StripLayout grid4x6;
    static const StripLayout single4x6;
    static const StripLayout pair4x6;
    static const StripLayout stack4x6x3;
    static const StripLayout landscape6x4;

    struct Geometry {
        int width, height;
        int topBand;         // free height above the cells
        int rightBandWidth;  // caption band at the right edge; 0 for none
        int sideInset;       // extra margin left and right of each panel's cells and footer
        int panels;          // identical strips side by side
        int rows, columns;   // cells per panel
        int footerHeight;
    };

    constexpr StripLayout(int index, std::string_view name, const char* label, Geometry geometry)
        : index_(index), name_(name), label_(label), geometry_(geometry) {}

    // The position in the fixed order of the members.
    int index() const { return index_; }
    std::string_view name() const { return name_; }
    // The layout's name in menus, in the interface language.
    QString label() const;
    const Geometry& geometry() const { return geometry_; }

    QSizeF pixelSize() const { return {double(geometry_.width), double(geometry_.height)}; }
    QRectF panelRect(int panel) const;
    // Panel by panel, within a panel row by row from the top, within a row from the left.
    std::vector<QRectF> cells() const;
    int cellsPerPanel() const { return geometry_.rows * geometry_.columns; }
    std::optional<QRectF> rightBand() const;
    // One per panel, in panel order, right under the last row of cells.
    std::vector<QRectF> footers() const;

    // The member of that name; none for any other text.
    static std::optional<StripLayout> named(std::string_view name);

    friend bool operator==(const StripLayout& a, const StripLayout& b) { return a.index_ == b.index_; }

private:
    QRectF _cell(int panel, int row, int column) const;

    int index_;
    std::string_view name_;
    const char* label_;
    Geometry geometry_;
};

inline constexpr StripLayout StripLayout::strip2x6x3{0, "strip2x6x3", "Strip 2×6 · 3 photos",
                                                     {600, 1800, 0, 0, 0, 1, 3, 1, 240}};
inline constexpr StripLayout StripLayout::strip2x6x4{1, "strip2x6x4", "Strip 2×6 · 4 photos",
                                                     {600, 1800, 0, 0, 0, 1, 4, 1, 200}};
inline constexpr StripLayout StripLayout::double2x6x4{2, "double2x6x4", "Two strips on 4×6 · 4 photos",
                                                      {1200, 1800, 0, 0, 0, 2, 4, 1, 200}};
inline constexpr StripLayout StripLayout::grid4x6{3, "grid4x6", "4×6 · 2×2 grid",
                                                  {1200, 1800, 0, 0, 0, 1, 2, 2, 240}};
inline constexpr StripLayout StripLayout::single4x6{4, "single4x6", "4×6 · 1 photo",
                                                    {1200, 1800, 0, 0, 0, 1, 1, 1, 200}};
inline constexpr StripLayout StripLayout::pair4x6{5, "pair4x6", "4×6 · 2 photos",
                                                  {1200, 1800, 0, 0, 0, 1, 2, 1, 240}};
inline constexpr StripLayout StripLayout::stack4x6x3{6, "stack4x6x3", "4×6 · 3 wide photos",
                                                     {1200, 1800, 230, 0, 60, 1, 3, 1, 120}};
inline constexpr StripLayout StripLayout::landscape6x4{7, "landscape6x4", "6×4 landscape · 2×2 grid",
                                                       {1800, 1200, 0, 220, 0, 1, 2, 2, 130}};

inline constexpr std::array<StripLayout, 8> kStripLayouts = {
    StripLayout::strip2x6x3, StripLayout::strip2x6x4, StripLayout::double2x6x4, StripLayout::grid4x6,
    StripLayout::single4x6,  StripLayout::pair4x6,    StripLayout::stack4x6x3,  StripLayout::landscape6x4};

// Which part of a photo fills a cell: by default the largest centred part with the cell's
// proportions. Offsets move that part by a fraction of the room left on each side.
struct CellFraming {
    double offsetX = 0;
    double offsetY = 0;
    double zoom = 1;

    // The source rectangle of an image of `imageWidth` x `imageHeight` for a cell of `cell`.
    QRectF crop(int imageWidth, int imageHeight, QSizeF cell) const;

    friend bool operator==(const CellFraming&, const CellFraming&) = default;
};

// The caption of a frame with photo slots, in a band above or below them.
struct FrameText {
    QString text;      // blank after trimming: no caption
    bool top = false;  // the band is at the top (else at the bottom)
    quint32 color = 0xFF000000;  // 0xAARRGGBB
    double size = 1;   // factor on the band's base font size

    // Where the caption of a W x H frame goes: the room between the slots and that edge,
    // at least 9 % of the height, within 5 % of the width from either side.
    static QRectF band(const std::vector<QRectF>& slotRects, double width, double height, bool top);
    // Draws the caption; `painter` works in frame pixels.
    void paint(QPainter& painter, const std::vector<QRectF>& slotRects, double width, double height) const;

    friend bool operator==(const FrameText&, const FrameText&) = default;
};

std::size_t qHash(const FrameText& text, std::size_t seed = 0);
