/*
 * Shows colour references as two columns of square cards, each with a preview, a name and a mark
 * when the photo is matched to it. setReferences fills the model and then redoes buttons, layout,
 * previews and selection; setPhoto and refresh redo what depends on the photo. The delegate keeps
 * no state and asks the grid for the preview and the mark while painting. A click or key press
 * ends in the apply_ callback, a delete button in remove_, and the owner feeds the outcome back.
 */
#include "app/ui/panels/color_ref_grid.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/l10n/tr.h"
#include "app/ui/panels/card_grid.h"
#include "app/ui/panels/color_match_edits.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kGap = 12;
// With the gap the view keeps around every card: the grid's padding.
constexpr int kEdge = 16 - kGap;
constexpr qreal kRadius = 4;
constexpr int kNameSize = 12;
constexpr int kNamePadding = 8;
constexpr qreal kCheckSize = 20;
constexpr int kCheckInset = 6;
constexpr qreal kDeleteSize = 16;
constexpr int kDeleteInset = 2;

// The delete button of an own reference's card, pressed by Space or Enter from the keyboard.
IconButton* deleteButton(QWidget* parent) {
    auto* button = new IconButton(Icon::close, kDeleteSize, parent);
    button->setObjectName("color-ref-delete");
    button->setColor(Qt::white);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    clickOnEnter(button);
    followLanguage(button, "Delete reference", [button](const QString& text) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    });
    return button;
}

class CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(ColorRefGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {grid_.cardSide(), grid_.cardSide()};
    }

    // The view places index widgets through this call, as it does editors. The button keeps its
    // own size in the top left corner, clear of the check mark at the top right.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(QRect(option.rect.topLeft() + QPoint(kDeleteInset, kDeleteInset), editor->sizeHint()));
    }

    // Paints from back to front: panel colour, preview, shade, name, border, check mark. Without a
    // preview the card still shows its name on the plain colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const StudioColors& colors = StudioTheme::colors(&grid_);
        const int row = index.row();
        const bool marked = grid_.isMarked(row);
        // Half a pixel in, so that a line one pixel wide, centred on the edge, fills whole pixels.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(card, kRadius, kRadius);
        painter->setClipPath(shape);
        painter->fillRect(card, colors.panel);
        const QImage preview = grid_.preview(row);
        if (!preview.isNull()) {
            // Cropped to cover the square.
            const QSizeF scaled = QSizeF(preview.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
            // A 300 by 200 preview on a card 150 wide is scaled to 225 by 150 and centred; the
            // clip cuts 37.5 from the left and the right.
            const QRectF target(card.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
            painter->drawImage(target, preview);
        }
        // Black at 80% (204 of 255) on the bottom edge fades to nothing at half height, which
        // keeps the white name readable on a bright preview. The upper half stays clear, as a
        // gradient goes on with its last colour.
        QLinearGradient shade(card.bottomLeft(), QPointF(card.left(), card.top() + card.height() * 0.5));
        shade.setColorAt(0, QColor(0, 0, 0, 204));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        painter->fillRect(card, shade);
        QFont font = grid_.font();
        font.setPixelSize(kNameSize);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(Qt::white);
        const QRectF nameBox = card.adjusted(kNamePadding, 0, -kNamePadding, -kNamePadding);
        const QString name = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                              int(nameBox.width()));
        painter->drawText(nameBox, Qt::AlignHCenter | Qt::AlignBottom, name);
        // The clip follows the card's edge and would cut off the outer half of the border.
        painter->setClipping(false);
        const bool focused = (option.state & QStyle::State_HasFocus) && grid_.hasFocus();
        const qreal border = marked || focused ? 2 : 1;
        painter->setPen(QPen(marked || focused ? colors.accent : colors.line, border));
        painter->setBrush(Qt::NoBrush);
        // The border grows inwards: at width 1 the rectangle is unchanged, at width 2 it moves in
        // by 0.5, so the outer side of the line stays where it was.
        painter->drawRoundedRect(card.adjusted(border / 2 - 0.5, border / 2 - 0.5, 0.5 - border / 2, 0.5 - border / 2),
                                 kRadius, kRadius);
        if (marked) {
            const QRectF check(card.right() - kCheckInset - kCheckSize, card.top() + kCheckInset, kCheckSize, kCheckSize);
            glyphIcon(Icon::checkCircle, kCheckSize, colors.accent, true).paint(painter, check.toAlignedRect());
        }
        painter->restore();
    }

private:
    ColorRefGrid& grid_;
};

}  // namespace

class ColorRefModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset makes the view drop its selection and its index widgets, so the buttons and marks
    // have to be made again after it.
    void setReferences(std::vector<ColorRef> references) {
        beginResetModel();
        references_ = std::move(references);
        endResetModel();
    }
    const std::vector<ColorRef>& references() const { return references_; }

    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: a valid parent is a card, and a card has no children.
        return parent.isValid() ? 0 : int(references_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        // The tooltip gives the full name where the card shows it shortened.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return references_[std::size_t(index.row())].name();
        return {};
    }
    // Shows the new names of built-in references after a change of language.
    void renamed() {
        // With no rows there is no first or last index to report.
        if (!references_.empty()) emit dataChanged(index(0), index(rowCount({}) - 1));
    }

private:
    std::vector<ColorRef> references_;
};

ColorRefGrid::ColorRefGrid(ThumbnailCache& previews, Apply apply, Remove remove, QWidget* parent)
    : QListView(parent), previews_(new CardPreviews(previews, "colour reference preview", this)),
      apply_(std::move(apply)), remove_(std::move(remove)), model_(new ColorRefModel(this)) {
    setObjectName("color-ref-grid");
    setModel(model_);
    setItemDelegate(new CardDelegate(*this));
    setUpCardGrid(*this, kGap);
    setViewportMargins(kEdge, kEdge, kEdge, kEdge);
    connect(previews_, &CardPreviews::landed, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { apply_(reference(index.row())); });
    followLanguage(this, [this] { model_->renamed(); });
}

// The order matters: the new rows must exist before buttons can be set on them, and the reset
// clears the selection, so marking comes after it.
void ColorRefGrid::setReferences(std::vector<ColorRef> references, bool own) {
    own_ = own;
    model_->setReferences(std::move(references));
    _placeDeleteButtons();
    _layOut();
    _requestPreviews();
    _markSelection();
}

void ColorRefGrid::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    // Must come before refresh, so that the requests are filed under the new photo's path.
    previews_->setPhoto(photo_);
    refresh();
}

// Meant to be called after any edit of the photo. The repaint is needed because the delegate works
// out the mark from the photo and not from the selection.
void ColorRefGrid::refresh() {
    _requestPreviews();
    _markSelection();
    viewport()->update();
}

// Does not check the row. The result points into the model and lasts until the next setReferences.
const ColorRef& ColorRefGrid::reference(int row) const { return model_->references()[std::size_t(row)]; }

bool ColorRefGrid::isMarked(int row) const { return photo_ && isMatchedTo(photo_->adjustments(), reference(row)); }

QImage ColorRefGrid::preview(int row) const {
    if (!photo_) return {};
    const CardPreviews::Decoded* decoded = previews_->find(referencePreviewKey(reference(row), *photo_));
    return decoded ? decoded->image : QImage();
}

// Can be called often: CardPreviews skips a key that is decoded or under way and asks again for
// one that failed.
void ColorRefGrid::_requestPreviews() {
    if (!photo_) return;
    for (const ColorRef& ref : model_->references())
        previews_->request(referencePreviewKey(ref, *photo_), referencePreviewRecipe(photo_->adjustments(), ref));
}

void ColorRefGrid::_placeDeleteButtons() {
    if (!own_) return;
    for (int row = 0; row < model_->rowCount({}); ++row) {
        IconButton* button = deleteButton(this);
        // The slot holds the id and not the row, since it runs later, when the row may belong to
        // another reference.
        const QString id = reference(row).id();
        // After the press: the removal rebuilds the cards, this button with them.
        connect(button, &QAbstractButton::clicked, this, [this, id] { remove_(id); }, Qt::QueuedConnection);
        setIndexWidget(model_->index(row), button);
    }
}

void ColorRefGrid::_markSelection() {
    // The marked card is the selected item, as the accessibility tree reports it.
    clearSelection();
    // Goes through all rows because two references with the same statistics are both marked.
    for (int row = 0; row < model_->rowCount({}); ++row)
        if (isMarked(row)) selectionModel()->select(model_->index(row), QItemSelectionModel::Select);
}

void ColorRefGrid::_layOut() {
    // A viewport 340 wide gives (340 - 36 - 1) / 2 = 151. An unchanged side needs no new layout.
    const int side = twoColumnCardWidth(*this, kGap);
    if (side == side_) return;
    side_ = side;
    doItemsLayout();
}

void ColorRefGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    _layOut();
}

void ColorRefGrid::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Space and Enter apply the current card and stop here, as the list would take Space for
    // selecting. Other keys, such as the arrows, go on to the list.
    if (press && currentIndex().isValid()) {
        apply_(reference(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}
