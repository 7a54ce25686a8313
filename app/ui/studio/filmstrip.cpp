/*
 * Shows the library's visible photos as a horizontal strip of square tiles. Filmstrip::refresh()
 * sets the sizes and hands the photos to the model; the delegate then paints each tile and turns a
 * click into a check, a held sheet or a selection. The model holds only the photos: selection,
 * check marks and badges are asked of their services at paint time, so a change there needs a
 * repaint, not new rows. Thumbnails come from ThumbnailDecodes, which signals the list when one is
 * decoded.
 */
#include "app/ui/studio/filmstrip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_sync_state.h"
#include "app/mobile/photo_drive/held_sheet.h"
#include "app/services/library/library.h"
#include "app/services/app_controller.h"
#include "app/ui/tap_tracker.h"
#include "app/ui/studio/held_badge.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

const QColor kTagFill(0, 0, 0, 153);
// Between the badges of the top-right row, and from the tile's edges.
constexpr qreal kBadgeGap = 3;

// A white filled icon on translucent black; answers its width.
qreal paintBadge(QPainter& painter, Icon icon, QPointF topRight) {
    // The point given is the badge's top right corner, so the box grows to the left; the caller
    // uses the width returned to place the next badge.
    const QRectF box(topRight.x() - 15, topRight.y(), 15, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTagFill);
    painter.drawRoundedRect(box, 2, 2);
    painter.setPen(Qt::white);
    painter.setFont(iconFont(11, true));
    painter.drawText(box, Qt::AlignCenter, iconText(icon));
    return box.width();
}

}  // namespace

void FilmstripModel::setPhotos(std::vector<PhotoPtr> photos) {
    // An equal list keeps its rows and only reports changed data, which spares the view a reset.
    // An empty one reports nothing, as it has no first or last row.
    if (photos == photos_) {
        if (!photos_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    photos_ = std::move(photos);
    endResetModel();
}

int FilmstripModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index, and a photo has no children.
    return parent.isValid() ? 0 : int(photos_.size());
}

QVariant FilmstripModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return photo(index.row())->displayName();
    // The path names the photo itself, whereas its row can change with the filter.
    if (role == TapTracker::keyRole) return QString::fromStdString(photo(index.row())->path().string());
    return {};
}

ThumbnailDelegate::ThumbnailDelegate(AppController& app, ThumbnailDecodes& decodes,
                                     std::function<void(PhotoPtr)> openHeld, QObject* parent)
    : QStyledItemDelegate(parent),
      app_(app),
      library_(app.library()),
      decodes_(decodes),
      openHeld_(std::move(openHeld)) {}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The gap belongs to the item, to the right of its square tile. Painting and clicks both cut
    // the tile out of the item again.
    return {width_ + kGap, width_};
}

QRectF ThumbnailDelegate::checkBoxRect(const QRect& tile) const {
    // Gives 13.5 pixels when compact and 16.2 otherwise.
    const double side = 18 * (compact() ? 0.75 : 0.9);
    return {tile.left() + 3.0, tile.top() + 3.0, side, side};
}

QRectF ThumbnailDelegate::heldBadgeRect(const QRect& tile) {
    // QRect::right() is the last pixel inside, hence the + 1: a tile 100 wide at x 0 has right()
    // 99 and its edge at 100, so the badge ends at 97.
    return {tile.right() + 1 - kBadgeGap - held_badge::kSide, tile.top() + kBadgeGap, held_badge::kSide,
            held_badge::kSide};
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked, so the view must use a FilmstripModel directly, with no proxy model
    // between.
    const auto* model = static_cast<const FilmstripModel*>(index.model());
    const Photo& photo = *model->photo(index.row());
    const StudioColors& colors = StudioTheme::colors(option.widget);
    const QRect tile(option.rect.topLeft(), QSize(width_, width_));
    // The view shares this painter among its items, so the clip, pens and fonts set below must be
    // undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(tile);

    const QRectF picture = QRectF(tile).adjusted(2, 2, -2, -2);
    painter->fillRect(picture, colors.panel);
    // Until there is a picture to draw, the panel colour painted above stays as the placeholder.
    if (const auto image = decodes_.picture(photo); image && !image->isNull())
        painter->drawImage(picture, *image, cropToFill(image->size(), picture.size()));

    // Selection is the library's, not the view's, whose own selection mode is switched off.
    const bool selected = library_.selectedPath() == photo.path();
    if (selected) {
        painter->setPen(QPen(colors.accent, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 2, 2);
    }

    // The number, bottom left.
    QFont small = option.font;
    small.setPixelSize(10);
    painter->setFont(small);
    const QString number = QString::number(index.row() + 1);
    const QFontMetricsF metrics(small);
    const QRectF numberBox(picture.left(), picture.bottom() - metrics.height() - 2,
                           metrics.horizontalAdvance(number) + 8, metrics.height() + 2);
    painter->fillRect(numberBox, kTagFill);
    painter->setPen(Qt::white);
    painter->drawText(numberBox, Qt::AlignCenter, number);

    // Badges, top right, from the right.
    QPointF badge(tile.right() + 1 - kBadgeGap, tile.top() + kBadgeGap);
    // `badge` is the top right corner for the next badge and moves left after each one. On a tile
    // 100 wide at x 0 it starts at 97; a flag fills 82 to 97 and the next badge ends at 79. Badges
    // that do not apply leave no hole.
    if (app_.qualityFilter().holds(photo)) {
        const QRectF held = heldBadgeRect(tile);
        held_badge::paint(*painter, held, colors);
        badge.rx() = held.left() - kBadgeGap;
    }
    // Compact tiles leave out the Drive badge here and the stars below.
    if (!compact())
        if (const std::optional<Icon> drive = driveStateIcon(app_.drive().stateOf(photo.path())))
            badge.rx() -= paintBadge(*painter, *drive, badge) + kBadgeGap;
    if (photo.marked()) badge.rx() -= paintBadge(*painter, Icon::flag, badge) + kBadgeGap;
    if (photo.isEdited() || photo.revision() > 0) paintBadge(*painter, Icon::edit, badge);

    // Stars, bottom right.
    if (photo.rating() > 0 && !compact()) {
        QFont stars = option.font;
        stars.setPixelSize(9);
        painter->setFont(stars);
        // Repeats the star once per rating point, so a rating of 3 gives three stars and the box
        // below grows with the text.
        const QString text(photo.rating(), QChar(0x2605));
        const QFontMetricsF starMetrics(stars);
        const QSizeF size(starMetrics.horizontalAdvance(text) + 8, starMetrics.height() + 2);
        const QRectF box(QPointF(tile.right() + 1 - 3 - size.width(), tile.bottom() + 1 - 3 - size.height()), size);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kTagFill);
        painter->drawRoundedRect(box, 3, 3);
        painter->setPen(colors.warning);
        painter->drawText(box, Qt::AlignCenter, text);
    }

    // The batch check box, top left.
    const QRectF box = checkBoxRect(tile);
    const bool checked = std::find(library_.checked().begin(), library_.checked().end(), photo.path()) !=
                         library_.checked().end();
    painter->setPen(QPen(Qt::white, 1.5));
    painter->setBrush(checked ? colors.accent : QColor(0, 0, 0, 60));
    painter->drawRoundedRect(box, 2, 2);
    if (checked) {
        painter->setPen(QPen(colors.onAccent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick's points are shares of the box, so it scales with both box sizes.
        const QPointF tick[] = {box.topLeft() + QPointF(box.width() * 0.22, box.height() * 0.52),
                                box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.72),
                                box.topLeft() + QPointF(box.width() * 0.78, box.height() * 0.3)};
        painter->drawPolyline(tick, 3);
    }
    painter->restore();
}

bool ThumbnailDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Only a left release inside the tile acts. Other events, and clicks in the gap, return false
    // and stay with the view.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QRect tile(option.rect.topLeft(), QSize(width_, width_));
    if (!tile.contains(mouse->position().toPoint())) return false;
    // Held by value: the library's change rebuilds the list under this call.
    const PhotoPtr photo = static_cast<FilmstripModel*>(model)->photo(index.row());
    const qreal m = held_badge::kTapMargin;
    // The order decides who gets the click: first the check box, then the held badge, with a
    // margin around it and only when the filter holds the photo, and last the rest of the tile,
    // which selects.
    if (checkBoxRect(tile).contains(mouse->position()))
        library_.toggleChecked(photo->path());
    else if (app_.qualityFilter().holds(*photo) && heldBadgeRect(tile).adjusted(-m, -m, m, m).contains(mouse->position()))
        openHeld_(photo);
    else
        library_.select(photo->path());
    return true;
}

Filmstrip::Filmstrip(AppController& app, std::function<void()> importAction, QWidget* parent)
    : QFrame(parent), library_(app.library()) {
    setObjectName("filmstrip");
    setAttribute(Qt::WA_StyledBackground);
    // Must exist before the delegate, which keeps a reference to it.
    decodes_ = new ThumbnailDecodes(ThumbnailDecodes::kThumbnailWidth, 400, this);
    model_ = new FilmstripModel(this);
    // The callback captures `app` by reference, so the controller has to outlive the strip.
    delegate_ = new ThumbnailDelegate(
        app, *decodes_, [this, &app](PhotoPtr photo) { showHeldSheet(this, app, std::move(photo)); }, this);
    auto* row = new QHBoxLayout(this);
    importTile_ = new IconButton(Icon::add, 28, this);
    importTile_->setObjectName("filmstrip-import");
    importTile_->setAttribute(Qt::WA_StyledBackground);
    connect(importTile_, &QAbstractButton::clicked, this, [action = std::move(importAction)] { action(); });
    list_ = new QListView(this);
    list_->setObjectName("filmstrip-list");
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(false);
    // Lets the view take one size for all items, which holds because sizeHint() ignores the index.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet("QListView { background: transparent; }");
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    noMatch_ = new QLabel(this);
    noMatch_->setObjectName("filmstrip-no-match");
    row->addWidget(importTile_);
    row->addWidget(list_, 1);
    row->addWidget(noMatch_, 1);
    // The tiles are painted on the viewport, so that is the widget to update, not the list around
    // it.
    connect(decodes_, &ThumbnailDecodes::decoded, list_->viewport(), qOverload<>(&QWidget::update));
    // The held and Drive badges follow their services between the library's changes.
    connect(&app.drive(), &DriveUploader::changed, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&app.qualityFilter(), &QualityFilter::changed, list_->viewport(), qOverload<>(&QWidget::update));
    _retranslate();
}

// Brings the strip in line with the library, the theme and the wanted size. The tile width reaches
// the delegate before the photos and the layout, because sizeHint() reads it.
void Filmstrip::refresh(FilmstripSize size, bool compact) {
    const int t = thumbnailWidth(size, compact);
    const int g = compact ? 8 : 12;
    const StudioColors& colors = StudioTheme::colors(this);
    // A new sheet restyles the whole strip: only when the theme changed.
    const QString sheet = QString("#filmstrip { background: %1; border-top: 1px solid %2; }")
                              .arg(colors.surface.name(), colors.line.name());
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
        importTile_->setStyleSheet(QString("background: %1;").arg(colors.panel.name()));
    }
    // Tile, a gap above and below, and one pixel for the top border: a 100-pixel tile in compact
    // form gives 100 + 16 + 1 = 117. The top margin below has the same extra pixel.
    setFixedHeight(t + 2 * g + 1);
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(g, g + 1, g, g);
    row->setSpacing(g);
    importTile_->setFixedSize(t, t);
    delegate_->setWidth(t);
    // Read before setPhotos(), which may reset the model, and put back after it.
    const int scroll = list_->horizontalScrollBar()->value();
    model_->setPhotos(library_.visible());
    list_->horizontalScrollBar()->setValue(scroll);
    const bool any = model_->rowCount() > 0;
    // Either the list or the message shows, never both; they have the same stretch, so the one
    // shown fills the row.
    list_->setVisible(any);
    noMatch_->setVisible(!any);
    // The delegate's new width does not announce itself to the view, so the items are laid out
    // again here. The repaint that follows picks up new check marks and selection even when the
    // rows stayed the same.
    list_->doItemsLayout();
    list_->viewport()->update();
}

void Filmstrip::_retranslate() {
    importTile_->setToolTip(l10n::tr("Import photos"));
    noMatch_->setText(l10n::tr("No photos match the current filter"));
    noMatch_->setFont(StudioTheme::text(this).bodySmall.font);
}

void Filmstrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QFrame::changeEvent(event);
}
