/*
 * Holds a fixed table of photo recipes and hands it out by reference. On the first request one
 * function builds the whole list, passing each row through a small helper that turns literals into
 * a `Preset`. Later requests get the same list, so callers share one read-only copy and never
 * build their own.
 */
#include "app/services/looks/built_in_looks.h"

namespace {

// Takes `recipe` by value so that the braced fields of a table row can be written straight into
// the call and then moved into the `Adjustments`. The id is read as Latin-1 and the name as UTF-8,
// so an id should stay plain ASCII while a name may hold accented letters.
Preset look(const char* id, const char* name, PresetCategory category, AdjustmentFields recipe) {
    return Preset(QString::fromLatin1(id), QString::fromUtf8(name), category,
                  Adjustments(std::move(recipe)));
}

// The category comes from the third argument alone, not from the id's prefix: "booth-korean" is a
// portrait look, "booth-peach" a bright one and "booth-flash" a natural one. Rows of one category
// are not all adjacent either, so code that groups looks has to compare categories rather than
// expect unbroken runs.
std::vector<Preset> makeBuiltInLooks() {
    using C = PresetCategory;
    using B = HslBand;
    // Each row names only the fields it changes; the rest keep the defaults of `AdjustmentFields`.
    // "natural-clean" sets five, so its temperature, tint, saturation and `hsl` stay at their
    // defaults. Designated initialisers must follow the declaration order of the struct, so a
    // field added to a row out of order does not compile. The row order here is the order callers
    // see.
    return {
        look("natural-clean", "Clean", C::natural,
             {.exposure = 0.15, .contrast = 0.05, .highlights = -0.2, .shadows = 0.15,
              .vibrance = 0.1}),
        look("natural-crisp", "Crisp", C::natural,
             {.contrast = 0.25, .highlights = -0.15, .shadows = 0.1, .saturation = 0.05,
              .vibrance = 0.2}),
        look("portrait-warm", "Warm Skin", C::portrait,
             {.exposure = 0.25, .contrast = 0.05, .shadows = 0.2, .temperature = 0.2,
              .vibrance = 0.15,
              .hsl = {{B::orange, HslAdjust(0, -0.15, 0.15)}, {B::red, HslAdjust(0, -0.1, 0)}}}),
        look("portrait-soft", "Soft Glow", C::portrait,
             {.exposure = 0.35, .contrast = -0.2, .highlights = -0.3, .shadows = 0.35,
              .saturation = -0.1, .hsl = {{B::orange, HslAdjust(0, 0, 0.2)}}}),
        look("bright-airy", "Airy", C::bright,
             {.exposure = 0.6, .contrast = -0.15, .highlights = -0.4, .shadows = 0.4,
              .temperature = -0.05, .saturation = -0.1,
              .hsl = {{B::blue, HslAdjust(0, 0, 0.2)}, {B::green, HslAdjust(0, -0.3, 0)}}}),
        look("bright-pastel", "Pastel", C::bright,
             {.exposure = 0.45, .contrast = -0.25, .shadows = 0.3, .tint = 0.08,
              .saturation = -0.25, .vibrance = 0.2}),
        look("film-warm", "Kodak Warm", C::film,
             {.exposure = 0.1, .contrast = 0.15, .highlights = -0.25, .shadows = 0.25,
              .temperature = 0.3, .tint = 0.05, .saturation = -0.05,
              .hsl = {{B::yellow, HslAdjust(-8, 0.1, 0)},
                      {B::green, HslAdjust(12, -0.25, 0)},
                      {B::blue, HslAdjust(-6, -0.2, 0)}}}),
        look("film-classic-chrome", "Chrome", C::film,
             {.contrast = 0.2, .highlights = -0.2, .shadows = -0.1, .saturation = -0.3,
              .hsl = {{B::blue, HslAdjust(-5, 0.1, -0.2)}, {B::red, HslAdjust(0, 0.1, 0)}}}),
        look("moody-teal", "Teal & Orange", C::moody,
             {.exposure = -0.15, .contrast = 0.3, .highlights = -0.3, .shadows = -0.15,
              .hsl = {{B::orange, HslAdjust(0, 0.15, 0)},
                      {B::aqua, HslAdjust(10, 0.3, 0)},
                      {B::blue, HslAdjust(-15, 0.2, -0.2)},
                      {B::green, HslAdjust(25, -0.4, 0)}}}),
        look("moody-dark", "Low Key", C::moody,
             {.exposure = -0.35, .contrast = 0.35, .highlights = -0.2, .shadows = -0.3,
              .saturation = -0.2}),
        look("bw-classic", "Classic B&W", C::bw,
             {.contrast = 0.2, .highlights = -0.1, .shadows = 0.1, .saturation = -1.0}),
        look("bw-dramatic", "Dramatic B&W", C::bw,
             {.exposure = -0.2, .contrast = 0.45, .highlights = -0.3, .shadows = -0.2,
              .saturation = -1.0}),
        look("booth-korean", "Korean Clear", C::portrait,
             {.exposure = 0.4, .contrast = -0.1, .highlights = -0.25, .shadows = 0.25,
              .temperature = -0.08, .tint = 0.06, .vibrance = 0.1,
              .hsl = {{B::orange, HslAdjust(0, -0.1, 0.2)}, {B::red, HslAdjust(0, -0.05, 0)}}}),
        look("booth-peach", "Peach", C::bright,
             {.exposure = 0.3, .contrast = -0.05, .shadows = 0.15, .temperature = 0.12,
              .tint = 0.1, .saturation = -0.05,
              .hsl = {{B::orange, HslAdjust(0, 0, 0.15)}, {B::red, HslAdjust(0, -0.1, 0)}}}),
        look("booth-cool", "Cool Breeze", C::bright,
             {.exposure = 0.2, .contrast = 0.05, .shadows = 0.1, .temperature = -0.25,
              .tint = -0.03, .saturation = -0.1,
              .hsl = {{B::blue, HslAdjust(0, 0, 0.1)}, {B::orange, HslAdjust(0, -0.1, 0)}}}),
        look("film-vintage", "Vintage Fade", C::film,
             {.exposure = 0.05, .contrast = -0.2, .highlights = -0.2, .shadows = 0.3,
              .temperature = 0.15, .saturation = -0.35,
              .hsl = {{B::yellow, HslAdjust(-5, 0, 0)}, {B::green, HslAdjust(0, -0.3, 0)}}}),
        look("booth-flash", "Y2K Flash", C::natural,
             {.exposure = 0.15, .contrast = 0.35, .highlights = -0.1, .shadows = -0.1,
              .temperature = 0.05, .saturation = 0.15, .vibrance = 0.1}),
    };
}

}  // namespace

// The reference stays valid until the program's static objects are destroyed, so callers may keep
// pointers to single looks while it runs.
const std::vector<Preset>& builtInLooks() {
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive together. It also spares other static objects from depending on the
    // initialisation order between source files.
    static const std::vector<Preset> looks = makeBuiltInLooks();
    return looks;
}
