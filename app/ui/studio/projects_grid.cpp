#include "app/ui/studio/projects_grid.h"

#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/held_sheet.h"
#include "app/services/app_controller.h"
#include "app/services/library/library.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/project_card.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "app/ui/studio/top_bar/top_bar_parts.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kMargin = 20;
constexpr int kGap = ProjectCardDelegate::kGap;
// The header's row: its controls and texts centred on the height of its button.
constexpr int kHeaderRowHeight = 36;

// `widget` centred in a box as high as the header's row.
QWidget* inHeaderRow(QWidget* widget, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(widget, 0, Qt::AlignVCenter);
    box->setFixedHeight(kHeaderRowHeight);
    return box;
}

// The card list: as many columns as cards of at most the delegate's widest fit, the cards
// sharing the width with the gaps between them.
class CardList : public QListView {
public:
    CardList(ProjectCardDelegate& delegate, QWidget* parent) : QListView(parent), delegate_(delegate) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Each cell holds half a gap on either side of its card, so the cards stand a whole
        // gap apart. The view wraps a row whose cells reach its last pixel, short of a scroll
        // bar's width whether or not the bar shows, so the cards fit the same width either way.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
        const int width = maximumViewportSize().width() - bar - 1;
        const int columns = std::max(1, int(std::ceil(double(width - kGap) / (ProjectCardDelegate::kMaxWidth + kGap))));
        const int card = std::max(1, width / columns - kGap);
        if (card != delegate_.cardWidth()) {
            delegate_.setCardWidth(card);
            scheduleDelayedItemsLayout();
        }
        QListView::resizeEvent(event);
    }

private:
    ProjectCardDelegate& delegate_;
};

}  // namespace

ProjectsGrid::ProjectsGrid(AppController& app, std::function<void(const std::filesystem::path&)> openPhoto,
                           QWidget* parent)
    : QWidget(parent), app_(app) {
    setObjectName("projects-grid");
    setAttribute(Qt::WA_StyledBackground);
    // A few screens of cards: their pictures are four times a thumbnail's.
    decodes_ = new ThumbnailDecodes(ThumbnailDecodes::kCardWidth, 120, this);
    model_ = new FilmstripModel(this);
    delegate_ = new ProjectCardDelegate(
        app, *decodes_, [this](PhotoPtr photo) { showHeldSheet(this, app_, std::move(photo)); }, this);

    auto* column = new QVBoxLayout(this);
    // The grid's cells carry half a gap round each card: the header and the hint line are
    // set in by as much, so that all three line up.
    column->setContentsMargins(kMargin - kGap / 2, kMargin, kMargin - kGap / 2, kMargin);
    column->setSpacing(kGap);

    auto* header = new QWidget(this);
    auto* row = new FlowLayout(kGap, header);
    row->setContentsMargins(kGap / 2, 0, kGap / 2, 0);
    folderName_ = new ThemedLabel(&TextTheme::titleMedium, header);
    folderName_->pixelSize(18);
    folderName_->setObjectName("projects-folder");
    counts_ = new ThemedLabel(&TextTheme::bodySmall, header);
    counts_->color(&StudioColors::textMuted);
    counts_->setObjectName("projects-counts");
    heldChip_ = makeChip({}, true, header);
    heldChip_->setObjectName("projects-held-chip");
    heldChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    heldChip_->setIconSize({16, 16});
    connect(heldChip_, &QToolButton::clicked, this, [this] { setHeldOnly(!heldOnly_); });
    openFolder_ = new QPushButton(header);
    openFolder_->setObjectName("projects-open-folder");
    connect(openFolder_, &QPushButton::clicked, this, [this] { top_bar::chooseWorkingFolder(this, app_); });
    for (QWidget* widget : std::initializer_list<QWidget*>{folderName_, counts_, heldChip_, openFolder_})
        row->addWidget(inHeaderRow(widget, header));

    list_ = new CardList(*delegate_, this);
    list_->setObjectName("projects-list");
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setViewMode(QListView::IconMode);
    list_->setMovement(QListView::Static);
    list_->setDragEnabled(false);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setSpacing(0);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet("QListView { background: transparent; }");
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    // Held by value: opening changes the library, which rebuilds the list.
    connect(list_, &QListView::doubleClicked, this, [this, open = std::move(openPhoto)](const QModelIndex& index) {
        const std::filesystem::path path = model_->photo(index.row())->path();
        open(path);
    });
    connect(decodes_, &ThumbnailDecodes::decoded, list_->viewport(), qOverload<>(&QWidget::update));

    hint_ = new ThemedLabel(&TextTheme::bodySmall, this);
    hint_->color(&StudioColors::textMuted);
    hint_->setObjectName("projects-hint");
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setContentsMargins(kGap / 2, 0, kGap / 2, 0);

    column->addWidget(header);
    column->addWidget(list_, 1);
    column->addWidget(hint_);
    _retranslate();
}

void ProjectsGrid::setHeldOnly(bool on) {
    if (on == heldOnly_) return;
    heldOnly_ = on;
    refresh();
}

std::vector<PhotoPtr> ProjectsGrid::_shown() const {
    std::vector<PhotoPtr> photos = app_.library().visible();
    if (heldOnly_)
        std::erase_if(photos, [this](const PhotoPtr& photo) { return !app_.qualityFilter().holds(*photo); });
    return photos;
}

void ProjectsGrid::refresh() {
    const std::vector<PhotoPtr> held = app_.heldBack();
    // The chip goes with the last held-back photo: the filter cannot stay on over nothing.
    if (held.empty()) heldOnly_ = false;
    const std::vector<PhotoPtr> shown = _shown();

    const StudioColors& colors = StudioTheme::colors(this);
    const QString sheet = QString("#projects-grid { background: %1; }").arg(colors.background.name());
    if (styleSheet() != sheet) setStyleSheet(sheet);

    const Library& library = app_.library();
    folderName_->setText(top_bar::folderName(library).value_or(l10n::tr("No folder")));
    const auto edited = std::count_if(shown.begin(), shown.end(), [](const PhotoPtr& p) { return p->isEdited(); });
    const auto marked = std::count_if(shown.begin(), shown.end(), [](const PhotoPtr& p) { return p->marked(); });
    counts_->setText(l10n::tr("{n} photos · {edited} edited · {marked} marked",
                              {{"n", qlonglong(shown.size())}, {"edited", qlonglong(edited)}, {"marked", qlonglong(marked)}}));
    // With the box that centres it in the header's row.
    heldChip_->parentWidget()->setVisible(!held.empty());
    setChipLabel(heldChip_, l10n::tr("Held back · {n}", {{"n", qlonglong(held.size())}}));
    heldChip_->setChecked(heldOnly_);

    model_->setPhotos(shown);
    list_->viewport()->update();
}

void ProjectsGrid::_retranslate() {
    const StudioColors& colors = StudioTheme::colors(this);
    heldChip_->setIcon(glyphIcon(Icon::error, 16, colors.warning));
    heldChip_->setToolTip(l10n::tr("Shots kept off Drive by Skip bad shots"));
    openFolder_->setIcon(glyphIcon(Icon::folderOpen, 18, colors.text));
    openFolder_->setText(l10n::tr("Open another folder…"));
    hint_->setText(l10n::tr("Double-click a photo to retouch it."));
    refresh();
}

void ProjectsGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) _retranslate();
    QWidget::changeEvent(event);
}
