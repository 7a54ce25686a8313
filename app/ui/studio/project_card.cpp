/*
 * Lays out, paints and hit-tests one photo card from its current state. The badges are read afresh
 * on each paint and each click, and one static layout routine turns the card rectangle and badges
 * into boxes. Painting and the held badge's tap target both go through that routine, so they agree
 * as long as the badges do. Everything starts from the card width set from outside, which gives
 * the cell size and the card's place in it.
 */
#include "app/ui/studio/project_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_sync_state.h"
#include "app/services/app_controller.h"
#include "app/services/library/library.h"
#include "app/ui/studio/held_badge.h"
#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kPadding = 8;
// Between the picture and the name row.
constexpr qreal kPictureSpace = 8;
constexpr qreal kRowHeight = 18;
constexpr qreal kRatingHeight = 16;
constexpr qreal kIconSize = 14;
// Left after each badge, the leftmost one included, so the name stops short of it.
constexpr qreal kBadgeGap = 4;

}  // namespace

CardBadges CardBadges::of(AppController& app, const Photo& photo) {
    // Filled by position: the order must match the members' declaration, and swapping the last two
    // would still compile since both are bool.
    return {app.qualityFilter().blocking(photo), driveStateIcon(app.drive().stateOf(photo.path())), photo.marked(),
            photo.isEdited()};
}

// Boxes in the coordinates of the card rectangle passed in; `held` is absent when no issue blocks
// the photo.
struct ProjectCardDelegate::Layout {
    QRectF picture;
    QRectF name;
    std::optional<QRectF> held;
    struct Glyph {
        QRectF box;
        Icon icon;
        // The Drive state is outlined in the muted colour, the marks filled in the accent.
        bool drive;
    };
    // After the held badge, in their order.
    std::vector<Glyph> icons;
    QRectF rating;
};

// The app, its library and the decodes are kept by reference, so they must outlive the delegate.
ProjectCardDelegate::ProjectCardDelegate(AppController& app, ThumbnailDecodes& decodes,
                                         std::function<void(PhotoPtr)> openHeld, QObject* parent)
    : QStyledItemDelegate(parent),
      app_(app),
      library_(app.library()),
      decodes_(decodes),
      openHeld_(std::move(openHeld)) {}

// The same for every index, as the list's uniform item sizes require. The height is truncated: a
// width of 180 gives a card 219 high and a cell of 192 by 231. A new card width needs the view
// laid out again.
QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {cardWidth_ + kGap, int(cardWidth_ / kAspect) + kGap};
}

QRect ProjectCardDelegate::cardRect(const QRect& cell) const {
    // The size must match the one in sizeHint(), or the gaps between cards become uneven.
    return {cell.left() + kGap / 2, cell.top() + kGap / 2, cardWidth_, int(cardWidth_ / kAspect)};
}

// Worked from the bottom up: the rating and name rows have fixed heights and the picture takes the
// rest. A 180 by 219 card at the origin has its name row at 177, its rating at 195 and a picture
// 161 high.
ProjectCardDelegate::Layout ProjectCardDelegate::_layout(const QRect& card, const CardBadges& badges) {
    Layout layout;
    const QRectF inner = QRectF(card).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const qreal rowTop = inner.bottom() - kRatingHeight - kRowHeight;
    // Clamped to zero, since a very narrow card is too low to hold both rows and a picture.
    layout.picture = QRectF(inner.left(), inner.top(), inner.width(), std::max(0.0, rowTop - kPictureSpace - inner.top()));
    layout.rating = QRectF(inner.left(), inner.bottom() - kRatingHeight, inner.width(), kRatingHeight);

    // The badges keep their places at the row's end; the name takes what is left.
    if (badges.drive) layout.icons.push_back({{}, *badges.drive, true});
    if (badges.marked) layout.icons.push_back({{}, Icon::flag, false});
    if (badges.edited) layout.icons.push_back({{}, Icon::edit, false});
    qreal x = inner.right();
    // Pushed left to right but placed from the right edge, hence the reverse walk. With an inner
    // right edge of 172, edited starts at 158 and a Drive icon before it at 140.
    for (auto glyph = layout.icons.rbegin(); glyph != layout.icons.rend(); ++glyph) {
        x -= kIconSize;
        glyph->box = QRectF(x, rowTop + (kRowHeight - kIconSize) / 2, kIconSize, kIconSize);
        x -= kBadgeGap;
    }
    if (!badges.held.empty()) {
        x -= held_badge::kSide;
        layout.held = QRectF(x, rowTop + (kRowHeight - held_badge::kSide) / 2, held_badge::kSide, held_badge::kSide);
        x -= kBadgeGap;
    }
    layout.name = QRectF(inner.left(), rowTop, std::max(0.0, x - inner.left()), kRowHeight);
    return layout;
}

QRectF ProjectCardDelegate::heldBadgeRect(const QRect& card, const CardBadges& badges) {
    return _layout(card, badges).held.value_or(QRectF());
}

void ProjectCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The cast is unchecked: the delegate works only on a FilmstripModel.
    const auto* model = static_cast<const FilmstripModel*>(index.model());
    const Photo& photo = *model->photo(index.row());
    const StudioColors& colors = StudioTheme::colors(option.widget);
    const TextTheme& text = StudioTheme::text(option.widget);
    const QRect card = cardRect(option.rect);
    const CardBadges badges = CardBadges::of(app_, photo);
    const QFont nameFont = text.bodySmall.font;
    const Layout layout = _layout(card, badges);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    // Asked of the library because the list's own selection is switched off.
    const bool selected = library_.selectedPath() == photo.path();
    const qreal border = selected ? 2 : 1;
    painter->setPen(QPen(selected ? colors.accent : colors.line, border));
    painter->setBrush(colors.surface);
    // A pen straddles its path, so the frame is inset by half its width to stay inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(border / 2, border / 2, -border / 2, -border / 2), 6, 6);

    QPainterPath corners;
    corners.addRoundedRect(layout.picture, 2, 2);
    painter->fillPath(corners, colors.panel);
    // Until a picture is available the panel colour shows in its place; the grid repaints the
    // viewport when one is decoded.
    if (const auto image = decodes_.picture(photo); image && !image->isNull() && !layout.picture.isEmpty()) {
        painter->save();
        painter->setClipPath(corners);
        painter->drawImage(layout.picture, *image, cropToFill(image->size(), layout.picture.size()));
        // Lifts the clip, which would otherwise cut off the name, badges and rating below.
        painter->restore();
    }

    // A file name is the file's own: shown as it is, cut to fit.
    painter->setFont(nameFont);
    painter->setPen(colors.text);
    const QString name = QFontMetricsF(nameFont).elidedText(photo.displayName(), Qt::ElideRight, layout.name.width());
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (layout.held) held_badge::paint(*painter, *layout.held, colors);
    for (const Layout::Glyph& glyph : layout.icons) {
        painter->setFont(iconFont(kIconSize, !glyph.drive));
        painter->setPen(glyph.drive ? colors.textMuted : colors.accent);
        painter->drawText(glyph.box, Qt::AlignCenter, iconText(glyph.icon));
    }

    // The badge loop may have left the icon font set.
    painter->setFont(nameFont);
    if (photo.rating() > 0) {
        painter->setPen(colors.warning);
        painter->drawText(layout.rating, Qt::AlignLeft | Qt::AlignVCenter, QString(photo.rating(), QChar(0x2605)));
    } else {
        painter->setPen(colors.textMuted);
        painter->drawText(layout.rating, Qt::AlignLeft | Qt::AlignVCenter, l10n::tr("Not rated"));
    }
    painter->restore();
}

bool ProjectCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // False leaves the event to the view; a release in the gap round the card does the same
    // further down.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // Held by value: the sheet's changes rebuild the list under this call.
    const PhotoPtr photo = static_cast<FilmstripModel*>(model)->photo(index.row());
    const QRect card = cardRect(option.rect);
    if (!card.contains(mouse->position().toPoint())) return false;
    const CardBadges badges = CardBadges::of(app_, *photo);
    const qreal m = held_badge::kTapMargin;
    // The emptiness test must come first: without a badge the rectangle is null, and widening it
    // by a positive margin would make a real target at the origin.
    if (!badges.held.empty() && heldBadgeRect(card, badges).adjusted(-m, -m, m, m).contains(mouse->position()))
        openHeld_(photo);
    else
        library_.select(photo->path());
    return true;
}
