/*
 * Builds the narrow bar's controls once and fills in their texts, icons and enabled states from
 * the page and the library. Handlers send commands to these two, while refresh reads the resulting
 * state back. It runs at the end of the constructor and on a language change; the bar connects to
 * no change signal of the page, library or camera, so other changes show once refresh is called.
 * The handlers hold references to the page, the library and the app, which must outlive the bar.
 */
#include "app/ui/studio/top_bar/compact_top_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/studio_dialogs.h"
#include "app/ui/studio/top_bar/camera_pill.h"
#include "app/ui/studio/top_bar/export_buttons.h"
#include "app/ui/studio/top_bar/label_button.h"
#include "app/ui/studio/top_bar/top_bar_parts.h"
#include "app/ui/theme/studio_theme.h"

CompactTopBar::CompactTopBar(HomePage& page, QWidget* parent) : QFrame(parent), page_(page) {
    setObjectName("compact-top-bar");
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the controls off the line that paintEvent draws: of 52 rows
    // they get at most 51, and the line takes y = 51.
    row->setContentsMargins(8, 0, 8, 1);
    row->setSpacing(4);
    AppController& app = page.app();
    Library& library = app.library();

    mode_ = top_bar::iconButton(Icon::gridView, "compact-mode", this);
    connect(mode_, &QAbstractButton::clicked, this, [&page] {
        page.setMode(page.mode() == StudioMode::projects ? StudioMode::retouch : StudioMode::projects);
    });
    folder_ = new LabelButton(std::nullopt, true, this);
    folder_->setObjectName("compact-folder");
    // The folder label takes the width the other controls leave over.
    folder_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(folder_, &QAbstractButton::clicked, this, [this, &app] { top_bar::chooseWorkingFolder(this, app); });
    pill_ = new CameraPill(true, this);
    pill_->setObjectName("compact-camera-pill");
    connect(pill_, &CameraPill::tapped, this, [&page] { page._openSheet(StudioPanel::camera); });
    undo_ = top_bar::iconButton(Icon::undo, "compact-undo", this);
    // The selection is looked up at the click, not captured, so Undo acts on the photo selected
    // then and does nothing without one.
    connect(undo_, &QAbstractButton::clicked, this, [&library] {
        if (const PhotoPtr photo = library.selected()) library.undo(*photo);
    });
    moreButton_ = top_bar::iconButton(Icon::moreVert, "compact-more", this);
    more_ = new QMenu(moreButton_);
    more_->setObjectName("compact-more-menu");
    connect(moreButton_, &QAbstractButton::clicked, this,
            [this] { more_->popup(moreButton_->mapToGlobal(moreButton_->rect().bottomLeft())); });
    redo_ = _entry("redo", [&library] {
        if (const PhotoPtr photo = library.selected()) library.redo(*photo);
    });
    fit_ = _entry("fit", [&page] { page.setZoom(1); });
    compare_ = _entry("compare", [&page] { page.setCompare(!page.compare()); });
    // A click flips the check mark by itself, but the handler goes by page.compare(). refresh then
    // sets the mark to the page's state; setChecked does not emit triggered, so this does not run
    // the handler again.
    compare_->setCheckable(true);
    import_ = _entry("import", [&page] { page.pickFiles(); });
    reset_ = _entry("reset", [&library] {
        if (const PhotoPtr photo = library.selected()) top_bar::resetAll(library, *photo);
    });
    help_ = _entry("help", [this] { showHelpDialog(this); });
    auto* exportButton = new CompactExportButton(app, &page_, this);
    for (QWidget* control : std::initializer_list<QWidget*>{mode_, folder_, pill_, undo_, exportButton, moreButton_})
        row->addWidget(control);
    // Must come last: refresh dereferences the buttons and menu entries made above.
    refresh();
}

// Needs more_ to exist. The key becomes the object name only; the visible text stays empty until
// refresh sets it, so that a language change can replace it.
QAction* CompactTopBar::_entry(const char* key, std::function<void()> act) {
    QAction* action = more_->addAction(QString());
    action->setObjectName(key);
    connect(action, &QAction::triggered, this, std::move(act));
    return action;
}

void CompactTopBar::refresh() {
    AppController& app = page_.app();
    Library& library = app.library();
    // Null without a selection; the checks below test it before they dereference it, which leaves
    // Undo, Redo and Reset disabled.
    const PhotoPtr photo = library.selected();

    const bool projects = page_.mode() == StudioMode::projects;
    mode_->setIcon(projects ? Icon::photo : Icon::gridView);
    mode_->setToolTip(projects ? l10n::tr("Retouch") : l10n::tr("All Projects"));
    folder_->setText(top_bar::folderLabel(library));
    folder_->setToolTip(top_bar::folderPath(library));
    folder_->updateGeometry();
    pill_->showCamera(app.camera());
    undo_->setToolTip(l10n::tr("Undo"));
    undo_->setEnabled(photo && library.canUndo(*photo));
    moreButton_->setToolTip(l10n::tr("More"));

    redo_->setText(l10n::tr("Redo"));
    redo_->setEnabled(photo && library.canRedo(*photo));
    fit_->setText(l10n::tr("Fit to screen"));
    compare_->setText(l10n::tr("Compare before / after"));
    compare_->setChecked(page_.compare());
    import_->setText(l10n::tr("Import photos…"));
    reset_->setText(l10n::tr("Reset all edits on this photo"));
    reset_->setEnabled(photo && photo->isEdited());
    help_->setText(l10n::tr("Help"));
}

void CompactTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const StudioColors& colors = StudioTheme::colors(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.line);
}

void CompactTopBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QFrame::changeEvent(event);
}
