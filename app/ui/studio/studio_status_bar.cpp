/*
 * Builds the bar once and afterwards rewrites its widgets from the library and the window. Clicks
 * and menu choices go straight to the Library or HomePage, and the bar shows the outcome when
 * refresh next runs. The same constant lists supply the menu entries and turn a chosen index back
 * into an enum value, so the two directions stay in step. In compact form the row keeps its width
 * and scrolls sideways instead of spreading out.
 */
#include "app/ui/studio/studio_status_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/tool_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kNameWidth = 260;

// `label` is picked by overload for each enum, so a new enum here needs its own label function.
template <typename Enum>
QStringList labelsOf(std::initializer_list<Enum> members) {
    QStringList labels;
    for (Enum member : members) labels << label(member);
    return labels;
}

// Each list must hold its enum's members in numeric order from 0: refresh passes int(value) as the
// current entry, while memberAt reads a choice by its position. FilmstripSize::small, for example,
// is 1 in both.
const auto kFormats = {PhotoFormat::all, PhotoFormat::jpeg, PhotoFormat::other};
const auto kSorts = {PhotoSort::newest, PhotoSort::oldest, PhotoSort::name};
const auto kFilters = {PhotoFilter::all, PhotoFilter::rated, PhotoFilter::marked, PhotoFilter::edited,
                       PhotoFilter::unedited};
const auto kSizes = {FilmstripSize::large, FilmstripSize::small, FilmstripSize::hidden};

// `index` is not checked; it has to come from a menu filled from the same list.
template <typename Enum>
Enum memberAt(std::initializer_list<Enum> members, int index) {
    return *(members.begin() + index);
}

}  // namespace

StudioStatusBar::StudioStatusBar(HomePage& page, QWidget* parent) : QFrame(parent), page_(page) {
    setObjectName("status-bar");
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(40);
    auto* outer = new QHBoxLayout(this);
    // The top pixel is left free for the border line drawn by the style sheet in refresh.
    outer->setContentsMargins(0, 1, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the bar's own background show through the scroll area and its content.
    scroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    outer->addWidget(scroll_);
    auto* content = new QWidget;
    row_ = new QHBoxLayout(content);
    row_->setContentsMargins(12, 0, 8, 0);
    row_->setSpacing(0);
    scroll_->setWidget(content);

    Library& library = page.app().library();
    position_ = new QLabel(content);
    position_->setObjectName("status-position");
    name_ = new QLabel(content);
    name_->setObjectName("status-name");
    name_->setMaximumWidth(kNameWidth);
    row_->addWidget(position_);
    row_->addSpacing(12);
    row_->addWidget(name_);
    row_->addSpacing(8);
    for (int k = 1; k <= 5; ++k) {
        auto* star = new IconButton(Icon::star, 18, content);
        star->setObjectName(QString("status-star-%1").arg(k));
        // The selection is read at the click, so a star acts on the photo selected then and does
        // nothing without one.
        connect(star, &QAbstractButton::clicked, this, [&library, k] {
            if (const PhotoPtr photo = library.selected()) library.setRating(*photo, k);
        });
        stars_[std::size_t(k - 1)] = star;
        row_->addWidget(star);
    }
    divider_ = new QFrame(content);
    divider_->setFixedSize(1, 18);
    row_->addSpacing(6);
    row_->addWidget(divider_);
    row_->addSpacing(6);
    mark_ = new StudioToolButton(Icon::flag, content);
    mark_->setObjectName("status-mark");
    connect(mark_, &QAbstractButton::clicked, this, [&library] {
        if (const PhotoPtr photo = library.selected()) library.toggleMark(*photo);
    });
    row_->addWidget(mark_);
    // A widget instead of a layout stretch, so that refresh can switch it between a fixed gap and
    // an expanding one.
    stretch_ = new QWidget(content);
    row_->addWidget(stretch_, 1);
    format_ = new MenuButton(std::nullopt, [&library](int i) { library.setView({.format = memberAt(kFormats, i)}); }, content);
    format_->setObjectName("status-format");
    sort_ = new MenuButton(Icon::swapVert, [&library](int i) { library.setView({.sort = memberAt(kSorts, i)}); }, content);
    sort_->setObjectName("status-sort");
    filter_ = new MenuButton(Icon::filterAlt, [&library](int i) { library.setView({.filter = memberAt(kFilters, i)}); }, content);
    filter_->setObjectName("status-filter");
    view_ = new MenuButton(Icon::viewCarousel, [&page](int i) { page.setFilmstripSize(memberAt(kSizes, i)); }, content);
    view_->setObjectName("status-view");
    compare_ = new StudioToolButton(Icon::compare, content);
    compare_->setObjectName("status-compare");
    connect(compare_, &QAbstractButton::clicked, this, [&page] { page.setCompare(!page.compare()); });
    for (QWidget* control : std::initializer_list<QWidget*>{format_, sort_, filter_, view_, compare_})
        row_->addWidget(control);
    // Comes last because it dereferences the widgets created above.
    refresh(false);
}

void StudioStatusBar::refresh(bool compact) {
    // Kept so that changeEvent can repeat the refresh in the same form.
    compact_ = compact;
    const StudioColors& colors = StudioTheme::colors(this);
    // A new sheet restyles the whole bar: only when the theme changed.
    const QString sheet = QString("#status-bar { background: %1; border-top: 1px solid %2; }")
                              .arg(colors.surface.name(), colors.line.name());
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
        divider_->setStyleSheet(QString("background: %1;").arg(colors.line.name()));
    }
    scroll_->setHorizontalScrollBarPolicy(compact ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->widget()->setMinimumWidth(compact ? scroll_->widget()->sizeHint().width() : 0);
    if (compact) {
        stretch_->setFixedWidth(12);
    } else {
        // setFixedWidth sets both limits to 12, so leaving the compact form has to lift the
        // maximum as well, or the gap would stay 12 pixels wide.
        stretch_->setMinimumWidth(12);
        stretch_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    stretch_->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);

    Library& library = page_.app().library();
    const std::vector<PhotoPtr> visible = library.visible();
    const PhotoPtr photo = library.selected();
    // Stays 0 when nothing is selected or the selected photo is not in the visible list, giving "0
    // / 12"; the third of twelve photos gives "3 / 12".
    int position = 0;
    for (std::size_t i = 0; photo && i < visible.size(); ++i)
        if (visible[i]->path() == photo->path()) position = int(i) + 1;
    position_->setText(QString("%1 / %2").arg(position).arg(visible.size()));

    name_->setVisible(photo && !compact);
    for (IconButton* star : stars_) star->setVisible(bool(photo));
    divider_->setVisible(bool(photo));
    mark_->setVisible(bool(photo));
    // Without a photo these widgets are hidden and keep their former texts.
    if (photo) {
        const QFontMetrics metrics(name_->font());
        name_->setText(metrics.elidedText(photo->displayName(), Qt::ElideRight, kNameWidth));
        name_->setToolTip(photo->displayName());
        for (int k = 1; k <= 5; ++k) {
            IconButton* star = stars_[std::size_t(k - 1)];
            // A rating of 3 lights stars 1 to 3.
            const bool lit = photo->rating() >= k;
            star->setFilled(lit);
            star->setColor(lit ? colors.warning : colors.textMuted);
            star->setToolTip(k == 1 ? l10n::tr("1 star (1)") : l10n::tr("{n} stars ({n})", {{"n", k}}));
        }
        mark_->setText(photo->marked() ? l10n::tr("Marked") : l10n::tr("Mark"));
        mark_->setActive(photo->marked());
        // "Marked" and "Mark" differ in width, so the layout has to ask for the button's size
        // again.
        mark_->updateGeometry();
    }

    format_->setText(l10n::tr("Format"));
    format_->setChip(label(library.format()));
    format_->setEntries(labelsOf(kFormats), int(library.format()));
    sort_->setText(l10n::tr("Sort"));
    sort_->setEntries(labelsOf(kSorts), int(library.sort()));
    filter_->setText(l10n::tr("Filter"));
    filter_->setEntries(labelsOf(kFilters), int(library.filter()));
    view_->setText(l10n::tr("View"));
    view_->setEntries(labelsOf(kSizes), int(page_.filmstripSize()));
    compare_->setText(l10n::tr("Compare"));
    compare_->setActive(page_.compare());
    for (QWidget* control : std::initializer_list<QWidget*>{format_, sort_, filter_, view_, compare_})
        control->updateGeometry();
}

void StudioStatusBar::changeEvent(QEvent* event) {
    // Running refresh again fetches the texts in the new language.
    if (event->type() == QEvent::LanguageChange) refresh(compact_);
    QFrame::changeEvent(event);
}
