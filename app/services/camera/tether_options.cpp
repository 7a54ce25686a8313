#include "app/services/camera/tether_options.h"

#include "app/l10n/tr.h"
#include "app/models/enum_names.h"

namespace {

constexpr std::array<std::string_view, 2> kFormatNames = {"jpeg", "rawAndJpeg"};
constexpr std::array<std::string_view, 2> kPreviewNames = {"locateLatest", "stay"};
constexpr std::array<std::string_view, 3> kNextEffectNames = {"none", "syncPrevious", "look"};
constexpr std::array<std::string_view, 3> kNamingNames = {"original", "customAndFile", "customSequence"};

}  // namespace

std::string_view name(TetherFormat format) { return models::memberName(kFormatNames, format); }
std::string_view name(TetherPreview preview) { return models::memberName(kPreviewNames, preview); }
std::string_view name(TetherNextEffect effect) { return models::memberName(kNextEffectNames, effect); }
std::string_view name(TetherNaming naming) { return models::memberName(kNamingNames, naming); }

QString label(TetherFormat format) {
    switch (format) {
    // The format's own name reads the same in every language.
    case TetherFormat::jpeg: return QStringLiteral("JPEG");
    case TetherFormat::rawAndJpeg: return l10n::tr(QStringLiteral("RAW and JPEG"));
    }
    return {};
}

QString label(TetherPreview preview) {
    switch (preview) {
    case TetherPreview::locateLatest: return l10n::tr(QStringLiteral("Locate latest"));
    case TetherPreview::stay: return l10n::tr(QStringLiteral("Stay on current photo"));
    }
    return {};
}

QString label(TetherNextEffect effect) {
    switch (effect) {
    case TetherNextEffect::none: return l10n::tr(QStringLiteral("None"));
    case TetherNextEffect::syncPrevious: return l10n::tr(QStringLiteral("Sync previous"));
    case TetherNextEffect::look: return l10n::tr(QStringLiteral("Auto look"));
    }
    return {};
}

QString label(TetherNaming naming) {
    switch (naming) {
    case TetherNaming::original: return l10n::tr(QStringLiteral("Camera file name"));
    case TetherNaming::customAndFile: return l10n::tr(QStringLiteral("Custom name - file name"));
    case TetherNaming::customSequence: return l10n::tr(QStringLiteral("Custom name + number"));
    }
    return {};
}
