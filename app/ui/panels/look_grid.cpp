/*
 * Shows the looks as a two-column list of cards, with "Original" in row 0 and the photo under each
 * look as the picture. The model holds just the list; the view holds the other state, and the
 * delegate asks it for name, mark, badge, preview and border. Painting also drives work: a missing
 * preview is requested, a changed border starts its fade, and one timer repaints until all fades
 * are over. Hover and borders are kept by look id rather than by row, so they follow a look
 * through a new list. Applying and removing go out through the owner's callbacks.
 */
#include "app/ui/panels/look_grid.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/ui/panels/card_grid.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/look_previews.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kGap = 12;
// With the gap the view keeps around every card: the grid's padding at the sides and bottom.
constexpr int kEdge = 16 - kGap;
// Width over height, with the name included: a card 162 wide is 162 / 1.08 = 150 high.
constexpr qreal kCardShape = 1.08;
constexpr int kNameSpace = 6;
constexpr qreal kOuterRadius = 4;
constexpr qreal kInnerRadius = 3;
constexpr qreal kCheckSize = 20;
constexpr int kBadgeInset = 6;
constexpr qreal kBadgeIcon = 12;
constexpr int kBadgeIconSpace = 3;
constexpr int kBadgePointSize = 10;
constexpr int kDeleteSide = 28;
constexpr qreal kDeleteIcon = 16;
constexpr int kDeleteInset = 4;
constexpr qint64 kFadeMs = 200;
constexpr qint64 kBorderMs = 150;

// The share of a change done after `elapsed` of `duration`, easing out.
qreal easedOut(qint64 elapsed, qint64 duration) {
    // Clamped, so a late frame stays at the end value. Halfway, at 75 of 150 ms, the share is
    // already 1 - 0.5 * 0.5 * 0.5 = 0.875.
    const qreal t = std::clamp(qreal(elapsed) / qreal(duration), 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

QColor mixed(const QColor& from, const QColor& to, qreal share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * share));
}

// The image area of a card at `card`, above its name.
QRect imageArea(const QRect& card, int nameHeight) {
    // With a name 16 high, a card of 162 by 150 leaves 162 by 128 for the image.
    return QRect(card.topLeft(), QSize(card.width(), card.height() - kNameSpace - nameHeight));
}

int nameHeight(const QWidget& grid) {
    return QFontMetrics(StudioTheme::text(&grid).labelMedium.font).height();
}

// The "Auto" badge: a camera and the word in white on a dark pill.
void paintAutoBadge(QPainter& painter, const QRect& image, const QFont& base) {
    QFont font = base;
    font.setPointSize(kBadgePointSize);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QString text = l10n::tr("Auto");
    const int contentHeight = std::max(int(kBadgeIcon), metrics.height());
    // Padding, glyph, space, word and padding make the width: a word 24 wide gives 6 + 12 + 3 + 24
    // + 6 = 51.
    const QRect badge(image.left() + kBadgeInset, image.top() + kBadgeInset,
                      6 + int(kBadgeIcon) + kBadgeIconSpace + metrics.horizontalAdvance(text) + 6, contentHeight + 4);
    // Pen, brush and font stay changed on return; the caller sets its own font and pen before it
    // draws the name.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawRoundedRect(badge, 2, 2);
    const QRect icon(badge.left() + 6, badge.center().y() - int(kBadgeIcon) / 2, int(kBadgeIcon), int(kBadgeIcon));
    glyphIcon(Icon::photoCamera, kBadgeIcon, Qt::white).paint(&painter, icon);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge.adjusted(6 + int(kBadgeIcon) + kBadgeIconSpace, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     text);
}

// The delete button of a hovered own look: its glyph on a round fill of the tonal colour.
class TonalIconButton : public IconButton {
public:
    using IconButton::IconButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The painter has to end with this block: a widget takes one active painter at a time,
            // and the base class paints next.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(StudioTheme::colors(this).accentSoft);
            painter.drawEllipse(QRectF(rect()));
        }
        IconButton::paintEvent(event);
    }
};

class LookCardDelegate : public QStyledItemDelegate {
public:
    explicit LookCardDelegate(LookGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return grid_.cardSize(); }

    // Const by its signature, yet not without effect: through grid_ it can start a border fade and
    // request a preview.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const StudioColors& colors = StudioTheme::colors(&grid_);
        const int row = index.row();
        const bool marked = grid_.isMarked(row);
        const QRect image = imageArea(option.rect, nameHeight(grid_));
        const QRectF frame = QRectF(image).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const bool focused = (option.state & QStyle::State_HasFocus) && grid_.hasFocus();
        const QColor edge = marked || focused ? colors.accent : grid_.isHovered(row) ? colors.textMuted : colors.line;
        // The wanted border goes in and the one to draw now comes out, somewhere between old and
        // new during a fade.
        const LookGrid::Border shown = grid_.border(row, {edge, marked ? 2.0 : 1.0});
        const qreal border = shown.width;
        QPainterPath inside;
        inside.addRoundedRect(QRectF(image).adjusted(border, border, -border, -border), kInnerRadius, kInnerRadius);
        painter->save();
        painter->setClipPath(inside);
        painter->fillRect(image, colors.panel);
        const QImage preview = grid_.preview(row);
        if (!preview.isNull()) {
            painter->setOpacity(grid_.previewOpacity(row));
            // Cut to cover the image area.
            const QSizeF scaled = QSizeF(preview.size()).scaled(QSizeF(image.size()), Qt::KeepAspectRatioByExpanding);
            // Scaled by the larger of the two ratios and centred, with the clip cutting the rest:
            // a 300 by 200 preview in an area of 162 by 128 becomes 192 by 128 and loses 15 at the
            // left and at the right.
            const QPointF centre = QRectF(image).center();
            painter->drawImage(QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), preview);
            painter->setOpacity(1);
        }
        // Drops the clip, which ends at the border's inner edge and would cut the border itself
        // away.
        painter->restore();
        painter->setPen(QPen(shown.color, border));
        painter->setBrush(Qt::NoBrush);
        // Together with the half pixel in `frame` the inset is half the border: 0.5 for a width of
        // 1, and 1 for a width of 2. The outer edge of the line so stays on the image's edge, and
        // a thicker border grows inwards.
        painter->drawRoundedRect(frame.adjusted(border / 2 - 0.5, border / 2 - 0.5, 0.5 - border / 2, 0.5 - border / 2),
                                 kOuterRadius, kOuterRadius);
        if (marked) {
            // QRect::right() is the last column inside the rectangle, hence the + 1 to reach its
            // edge.
            const QRectF check(image.right() + 1 - kBadgeInset - kCheckSize, image.top() + kBadgeInset, kCheckSize,
                               kCheckSize);
            glyphIcon(Icon::checkCircle, kCheckSize, colors.accent, true).paint(painter, check.toAlignedRect());
        }
        if (grid_.showsAutoBadge(row)) paintAutoBadge(*painter, image, grid_.font());
        QFont font = StudioTheme::text(&grid_).labelMedium.font;
        font.setWeight(marked ? QFont::DemiBold : QFont::Medium);
        painter->setFont(font);
        painter->setPen(marked ? colors.accent : colors.text);
        const QRect nameBox(option.rect.left(), image.bottom() + 1 + kNameSpace, option.rect.width(),
                            option.rect.bottom() - image.bottom() - kNameSpace);
        painter->drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop,
                          painter->fontMetrics().elidedText(grid_.cardName(row), Qt::ElideRight, nameBox.width()));
        painter->restore();
    }

private:
    LookGrid& grid_;
};

}  // namespace

class LookModel : public QAbstractListModel {
public:
    explicit LookModel(LookGrid& grid) : QAbstractListModel(&grid), grid_(grid) {}

    // A new list of the same looks in the same order only repaints.
    void setLooks(std::vector<Preset> looks) {
        // Compares length, order and ids, so a renamed look still counts as the same card. Such a
        // list skips the reset, which would drop the selection and the current item.
        const bool sameCards = std::equal(looks.begin(), looks.end(), looks_.begin(), looks_.end(),
                                          [](const Preset& a, const Preset& b) { return a.id() == b.id(); });
        if (sameCards) {
            looks_ = std::move(looks);
            changed();
            return;
        }
        beginResetModel();
        looks_ = std::move(looks);
        endResetModel();
    }
    // Row 0 is "Original" and has no look, so row n shows looks_[n - 1]; a negative row gives null
    // as well. `row` must be below the row count, and the pointer holds only until the next
    // `setLooks`.
    const Preset* look(int row) const { return row <= 0 ? nullptr : &looks_[std::size_t(row - 1)]; }

    // One more than the looks, for "Original", so the list has a card even without looks.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(looks_.size()) + 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return grid_.cardName(index.row());
        return {};
    }
    // Names after a change of language, marks and badges after a change of the store.
    void changed() { emit dataChanged(index(0), index(rowCount({}) - 1)); }

private:
    LookGrid& grid_;
    std::vector<Preset> looks_;
};

LookGrid::LookGrid(ThumbnailCache& previews, Apply apply, Remove remove, QWidget* parent)
    : QListView(parent), previews_(new CardPreviews(previews, "look preview", this)), apply_(std::move(apply)),
      remove_(std::move(remove)),
      model_(new LookModel(*this)), delete_(new TonalIconButton(Icon::close, kDeleteIcon, viewport())) {
    setObjectName("look-grid");
    setModel(model_);
    setItemDelegate(new LookCardDelegate(*this));
    setUpCardGrid(*this, kGap);
    setViewportMargins(kEdge, 0, kEdge, kEdge);
    // A landed preview fades in, which needs the timer's repaints.
    connect(previews_, &CardPreviews::landed, this, &LookGrid::_animate);

    delete_->setObjectName("look-delete");
    delete_->setFixedSize(kDeleteSide, kDeleteSide);
    delete_->setFocusPolicy(Qt::NoFocus);
    delete_->setCursor(Qt::PointingHandCursor);
    delete_->setProperty("tonal", true);
    followLanguage(delete_, "Delete look", [this](const QString& text) {
        delete_->setToolTip(text);
        delete_->setAccessibleName(text);
    });
    delete_->hide();
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        // A null id is the key of "Original", which cannot be removed.
        if (!hovered_ || hovered_->isNull()) return;
        // Copied, since the hover may have moved to another card by the time the queued call runs.
        const QString id = *hovered_;
        // After the press: the removal rebuilds the cards.
        QMetaObject::invokeMethod(this, [this, id] { remove_(id); }, Qt::QueuedConnection);
    });

    // About one frame a step.
    animating_.setInterval(16);
    connect(&animating_, &QTimer::timeout, this, &LookGrid::_stepAnimation);
    // Holding an own card brings up its delete button, or hides it if that card is already the
    // hovered one. heldDown_ then keeps the release from applying the look and mouse moves from
    // changing the hover.
    pressAndHold_.setSingleShot(true);
    connect(&pressAndHold_, &QTimer::timeout, this, [this] {
        if (pressedRow_ < 0 || !isOwn(pressedRow_)) return;
        heldDown_ = true;
        const CardKey key = _keyOf(pressedRow_);
        _setHovered(hovered_ == key ? CardKey() : key);
    });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (heldDown_) return;
        apply_(look(index.row()));
    });
    followLanguage(this, [this] { model_->changed(); });
}

void LookGrid::setLooks(std::vector<Preset> looks) {
    // Read before the model may reset, and set again once the cards are laid out, so that new
    // looks do not lose the user's place.
    const int scrolled = verticalScrollBar()->value();
    model_->setLooks(std::move(looks));
    _layOut();
    verticalScrollBar()->setValue(scrolled);
    // The last steps look up rows, so they need the new list in the model. A look that is gone
    // stops being hovered, its button goes, and the selection, which a reset clears, is made
    // again.
    if (_rowOf(hovered_) < 0) hovered_.reset();
    _placeDeleteButton();
    _markSelection();
}

void LookGrid::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    previews_->setPhoto(photo_);
    refresh();
}

void LookGrid::setAutoLook(std::optional<QString> id) {
    autoLook_ = std::move(id);
    viewport()->update();
}

void LookGrid::refresh() {
    _markSelection();
    viewport()->update();
}

const Preset* LookGrid::look(int row) const { return model_->look(row); }

QString LookGrid::cardName(int row) const {
    const Preset* shown = look(row);
    return shown ? shown->name() : l10n::tr("Original");
}

// A photo without a look marks "Original"; without a photo no card is marked.
bool LookGrid::isMarked(int row) const {
    if (!photo_) return false;
    const Preset* shown = look(row);
    return shown ? photo_->lookId() == shown->id() : !photo_->lookId();
}

bool LookGrid::isHovered(int row) const { return hovered_ && hovered_ == _keyOf(row); }

bool LookGrid::showsAutoBadge(int row) const {
    const Preset* shown = look(row);
    return shown && autoLook_ == shown->id();
}

bool LookGrid::isOwn(int row) const {
    const Preset* shown = look(row);
    return shown && shown->category() == PresetCategory::mine;
}

QImage LookGrid::preview(int row) {
    if (!photo_) return {};
    const Preset* shown = look(row);
    // The delegate asks while it paints, so a card's preview is requested when the card comes into
    // view. A null image means not ready yet: the repaint after `landed` asks again and finds it.
    const std::string key = lookPreviewKey(*photo_, shown);
    if (const CardPreviews::Decoded* decoded = previews_->find(key)) return decoded->image;
    previews_->request(key, lookPreviewRecipe(*photo_, shown));
    return {};
}

qreal LookGrid::previewOpacity(int row) const {
    if (!photo_) return 1;
    const CardPreviews::Decoded* decoded = previews_->find(lookPreviewKey(*photo_, look(row)));
    if (!decoded) return 1;
    // Linear, unlike the border: at 50 of 200 ms the preview is a quarter opaque.
    return std::clamp(qreal(decoded->shown.elapsed()) / kFadeMs, 0.0, 1.0);
}

LookGrid::Border LookGrid::border(int row, Border target) {
    // A card met for the first time gets its target as both ends and an invalid timer, so it
    // appears without a fade.
    auto [found, added] = borders_.try_emplace(_keyOf(row), BorderChange{target, target, {}});
    BorderChange& change = found->second;
    const auto now = [&change] {
        if (!change.started.isValid()) return change.to;
        const qreal share = easedOut(change.started.elapsed(), kBorderMs);
        return Border{mixed(change.from.color, change.to.color, share),
                      change.from.width + (change.to.width - change.from.width) * share};
    };
    if (!added && (target.color != change.to.color || target.width != change.to.width)) {
        // Has to come before `to` changes, because now() reads it. A change in mid-fade goes on
        // from what is on screen: turned back at a width of 1.875, the border shrinks from there
        // rather than jumping to 2 first.
        change.from = now();
        change.to = target;
        change.started.start();
        _animate();
    }
    return now();
}

void LookGrid::_animate() {
    viewport()->update();
    if (!animating_.isActive()) animating_.start();
}

void LookGrid::_stepAnimation() {
    // Asked for before the checks, so the step that stops the timer still draws the final state.
    viewport()->update();
    for (const auto& [key, decoded] : previews_->decoded())
        if (decoded.shown.elapsed() < kFadeMs) return;
    for (const auto& [key, change] : borders_)
        if (change.started.isValid() && change.started.elapsed() < kBorderMs) return;
    animating_.stop();
}

// "Original" gets a key that holds a null string. That is not the same as an empty key, which
// stands for no card at all.
LookGrid::CardKey LookGrid::_keyOf(int row) const {
    const Preset* shown = look(row);
    return shown ? CardKey(shown->id()) : CardKey(QString());
}

int LookGrid::_rowOf(const CardKey& key) const {
    if (!key) return -1;
    for (int row = 0; row < model_->rowCount({}); ++row)
        if (_keyOf(row) == key) return row;
    return -1;
}

void LookGrid::_setHovered(CardKey key) {
    if (key == hovered_) return;
    hovered_ = std::move(key);
    _placeDeleteButton();
    viewport()->update();
}

void LookGrid::_placeDeleteButton() {
    const int row = _rowOf(hovered_);
    if (row < 0 || !isOwn(row)) {
        delete_->hide();
        return;
    }
    // visualRect is in the viewport's coordinates, and so is the button as the viewport's child.
    // For an image of 162 by 128 at the origin the button goes to 130, 96.
    const QRect image = imageArea(visualRect(model_->index(row)), nameHeight(*this));
    delete_->move(image.right() + 1 - kDeleteInset - kDeleteSide, image.bottom() + 1 - kDeleteInset - kDeleteSide);
    delete_->show();
    delete_->raise();
}

void LookGrid::_markSelection() {
    // The marked card is the selected item, as the accessibility tree reports it.
    clearSelection();
    for (int row = 0; row < model_->rowCount({}); ++row)
        if (isMarked(row)) selectionModel()->select(model_->index(row), QItemSelectionModel::Select);
}

void LookGrid::_layOut() {
    const int width = twoColumnCardWidth(*this, kGap);
    const QSize card(width, int(std::lround(width / kCardShape)));
    // An unchanged card size ends here, which spares a layout at each resize event.
    if (card == card_) return;
    card_ = card;
    doItemsLayout();
}

void LookGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    _layOut();
    // After the layout, since the button's place follows from the card's new size.
    _placeDeleteButton();
}

void LookGrid::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // The button is no item of the list, so it has to be put back on its card after each scroll.
    _placeDeleteButton();
}

void LookGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const int key = event->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Passes null for "Original", so the callback has to take null as "no look". Returning
            // keeps the key from the list's own handling.
            apply_(look(current.row()));
            return;
        }
        // isOwn is false for "Original", so the look read in the next line is not null.
        if (key == Qt::Key_Delete && isOwn(current.row())) {
            remove_(look(current.row())->id());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void LookGrid::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const QModelIndex under = indexAt(event->position().toPoint());
    // After a long press the hover stays as the hold left it, until the button is released or
    // pressed anew.
    if (!heldDown_) _setHovered(under.isValid() ? _keyOf(under.row()) : CardKey());
}

void LookGrid::mousePressEvent(QMouseEvent* event) {
    heldDown_ = false;
    const QModelIndex under = indexAt(event->position().toPoint());
    pressedRow_ = under.isValid() ? under.row() : -1;
    pressAndHold_.start(QApplication::styleHints()->mousePressAndHoldInterval());
    QListView::mousePressEvent(event);
}

void LookGrid::mouseReleaseEvent(QMouseEvent* event) {
    pressAndHold_.stop();
    // The base class emits `clicked` in here, and the handler reads heldDown_. Clearing the flag
    // any earlier would make a long press apply the look as well.
    QListView::mouseReleaseEvent(event);
    pressedRow_ = -1;
    heldDown_ = false;
}

void LookGrid::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    // Leaving for the delete button keeps its card hovered.
    if (!delete_->underMouse()) _setHovered({});
}
