/*
 * Keeps a row of checkable buttons whose look is drawn from the stored selection, not from the
 * last click. setSegments makes the buttons once and afterwards only renews texts, icons and
 * selection. A click goes out through the callback, during which the owner may call setSegments
 * with a new selection, and _show then redraws from whatever is stored. Palette and style changes
 * lead to _show as well.
 */
#include "app/ui/studio/segment_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kSegmentHeight = 36;
constexpr qreal kIconSize = 18;

// For a count of 4, indexes 0 to 3 give first, middle, middle, last. A lone segment is tested for
// before the rest because it is also index 0.
const char* positionOf(std::size_t index, std::size_t count) {
    if (count == 1) return "only";
    if (index == 0) return "first";
    return index + 1 == count ? "last" : "middle";
}

}  // namespace

SegmentRow::SegmentRow(const QString& key, Mark mark, std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent), mark_(mark), choose_(std::move(choose)) {
    setObjectName(key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
}

void SegmentRow::setSegments(const std::vector<Segment>& segments, std::optional<int> selected) {
    // The first non-empty list fixes the number of buttons, their names and their positions. The
    // filling loop below stops at the shorter of the two, so later lists should keep the same
    // length and order.
    if (buttons_.empty()) {
        for (std::size_t index = 0; index < segments.size(); ++index) {
            auto* button = new QToolButton(this);
            button->setObjectName(objectName() + QLatin1Char('-') + QString::number(index));
            button->setCheckable(true);
            button->setFocusPolicy(Qt::StrongFocus);
            button->setCursor(Qt::PointingHandCursor);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The row's width is shared out evenly beyond what each label needs.
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            button->setFixedHeight(kSegmentHeight);
            button->setIconSize(QSize(int(kIconSize), int(kIconSize)));
            button->setProperty("segment", QString::fromLatin1(positionOf(index, segments.size())));
            StudioTheme::setVariant(button, "segment");
            // A checkable button has already flipped its own state when clicked arrives, so the
            // closing _show is what puts a refused choice back.
            connect(button, &QToolButton::clicked, this, [this, index] {
                if (choose_) choose_(int(index));
                // The owner has shown its answer by now; a tap alone changes nothing.
                _show();
            });
            static_cast<QHBoxLayout*>(layout())->addWidget(button, 1);
            buttons_.push_back(button);
        }
    }
    icons_.clear();
    for (std::size_t index = 0; index < buttons_.size() && index < segments.size(); ++index) {
        buttons_[index]->setText(segments[index].label);
        buttons_[index]->setAccessibleName(segments[index].label);
        icons_.push_back(segments[index].icon);
    }
    selected_ = selected;
    _show();
}

// Gives null for an index out of range, and for any index before the first setSegments.
QToolButton* SegmentRow::segment(int index) const {
    return index >= 0 && std::size_t(index) < buttons_.size() ? buttons_[std::size_t(index)] : nullptr;
}

// The icons are made in a fixed theme colour, so a new palette or style needs them made again.
void SegmentRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) _show();
    QWidget::changeEvent(event);
}

void SegmentRow::_show() {
    const StudioColors& colors = StudioTheme::colors(this);
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        QToolButton* button = buttons_[index];
        // An empty selection equals no index, so every button ends up unchecked.
        const bool chosen = selected_ == int(index);
        button->setChecked(chosen);
        std::optional<Icon> icon = index < icons_.size() ? icons_[index] : std::nullopt;
        // The check mark takes the place of the segment's own icon while it is chosen; icons_
        // keeps the original for later.
        if (mark_ == Mark::check && chosen) icon = Icon::check;
        button->setIcon(icon ? glyphIcon(*icon, kIconSize, chosen ? colors.onInverse : colors.text) : QIcon());
    }
}
