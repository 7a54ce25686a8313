#include "app/models/frame_style.h"

#include "app/l10n/tr.h"
#include "app/models/enum_names.h"

namespace {

constexpr std::array<std::string_view, 4> kNames = {"id3x4", "id4x6", "yearbook", "yearbookSquare"};

struct Framing {
    int aspectWidth;
    int aspectHeight;
    CropRatio cropRatio;
    double headShare;
    double topMargin;
};

constexpr std::array<Framing, 4> kFramings = {{
    {3, 4, CropRatio::r3x4, 0.62, 0.1},
    {4, 6, CropRatio::r2x3, 0.52, 0.11},
    {2, 3, CropRatio::r2x3, 0.4, 0.12},
    {1, 1, CropRatio::r1x1, 0.45, 0.12},
}};

const Framing& framing(FrameStyle style) { return kFramings[std::size_t(style)]; }

}  // namespace

std::string_view name(FrameStyle style) { return models::memberName(kNames, style); }

std::optional<FrameStyle> frameStyleNamed(std::string_view name) {
    return models::memberNamed<FrameStyle>(kNames, name);
}

QString label(FrameStyle style) {
    switch (style) {
    case FrameStyle::id3x4: return l10n::tr(QStringLiteral("ID photo 3×4"));
    case FrameStyle::id4x6: return l10n::tr(QStringLiteral("ID photo 4×6"));
    case FrameStyle::yearbook: return l10n::tr(QStringLiteral("Yearbook"));
    case FrameStyle::yearbookSquare: return l10n::tr(QStringLiteral("Yearbook square"));
    }
    return {};
}

int aspectWidth(FrameStyle style) { return framing(style).aspectWidth; }
int aspectHeight(FrameStyle style) { return framing(style).aspectHeight; }
CropRatio cropRatio(FrameStyle style) { return framing(style).cropRatio; }
double headShare(FrameStyle style) { return framing(style).headShare; }
double topMargin(FrameStyle style) { return framing(style).topMargin; }
