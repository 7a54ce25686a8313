/*
 * Maps a filmstrip size to its translated menu label and its thumbnail width; the returns after
 * the switches cover values outside the enum.
 */
#include "app/ui/studio/studio_state.h"

#include "app/l10n/tr.h"

QString label(FilmstripSize size) {
    switch (size) {
    case FilmstripSize::large: return l10n::tr("Large thumbnails");
    case FilmstripSize::small: return l10n::tr("Small thumbnails");
    case FilmstripSize::hidden: return l10n::tr("Hide filmstrip");
    }
    return {};
}

int thumbnailWidth(FilmstripSize size, bool compact) {
    switch (size) {
    case FilmstripSize::large: return compact ? 64 : 104;
    case FilmstripSize::small: return compact ? 48 : 64;
    case FilmstripSize::hidden: return 0;
    }
    return 0;
}
