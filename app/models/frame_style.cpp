#include "app/models/frame_style.h"

#include "app/l10n/tr.h"
#include "app/models/enum_names.h"

namespace {

constexpr std::array<std::string_view, 4> kNames = {"id3x4", "id4x6", "yearbook", "yearbookSquare"};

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
