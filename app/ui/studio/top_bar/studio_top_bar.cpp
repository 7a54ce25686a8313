/*
 * Builds the wide bar's controls once and wires them to the page, the library and the services.
 * Clicks act on those objects and do not update the bar's widgets themselves; refresh() then
 * copies the resulting state back into the controls. It has to be called after a change that the
 * bar should show, and it runs by itself at the end of construction and on a language change.
 */
#include "app/ui/studio/top_bar/studio_top_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_sync_button.h"
#include "app/services/app_controller.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/studio_zoom.h"
#include "app/ui/studio/top_bar/account_button.h"
#include "app/ui/studio/top_bar/camera_pill.h"
#include "app/ui/studio/top_bar/drive_button.h"
#include "app/ui/studio/top_bar/label_button.h"
#include "app/ui/studio/top_bar/eye_button.h"
#include "app/ui/studio/top_bar/export_buttons.h"
#include "app/ui/studio/top_bar/progress_button.h"
#include "app/ui/studio/top_bar/segmented.h"
#include "app/ui/studio/top_bar/shoot_button.h"
#include "app/ui/studio/top_bar/top_bar_parts.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kMargin = 8;
constexpr int kGroupGap = 8;
// Scales, where 1 is the fit: the menu shows 1.5 as "150%" and 6 as "600%".
constexpr double kZoomSteps[] = {1.5, 2, 3, 4, 6};

}  // namespace

// The handlers hold the page, the app and its library by reference, so these must outlive the bar.
StudioTopBar::StudioTopBar(HomePage& page, QWidget* parent) : QFrame(parent), page_(page) {
    setObjectName("top-bar");
    setFixedHeight(kHeight);
    // Its controls never hold the window wide: below the wide layout's width the compact bar
    // takes over.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the controls off the dividing line that paintEvent draws there.
    row->setContentsMargins(kMargin, 0, kMargin, 1);
    row->setSpacing(0);
    AppController& app = page.app();
    Library& library = app.library();

    // Index 0 is the projects mode and 1 the retouch mode; refresh() lists the labels and picks
    // the selected index in the same order.
    mode_ = new Segmented([&page](int index) { page.setMode(index == 0 ? StudioMode::projects : StudioMode::retouch); },
                          this);
    mode_->setObjectName("top-bar-mode");
    row->addWidget(mode_);
    row->addSpacing(kGroupGap);

    zoom_ = new LabelButton(std::nullopt, true, this);
    zoom_->setObjectName("top-bar-zoom");
    zoomMenu_ = new QMenu(zoom_);
    zoomMenu_->setObjectName("top-bar-zoom-menu");
    // Made without a text, which refresh() fills in through actions().front(). This entry must
    // therefore stay the first in the menu.
    zoomMenu_->addAction(QString(), this, [&page] { page.setZoom(1); });
    for (double step : kZoomSteps)
        zoomMenu_->addAction(QString::number(step * 100) + "%", this, [&page, step] { page.setZoom(step); });
    connect(zoom_, &QAbstractButton::clicked, this,
            [this] { zoomMenu_->popup(zoom_->mapToGlobal(zoom_->rect().bottomLeft())); });
    fit_ = top_bar::iconButton(Icon::fitScreen, "top-bar-fit", this);
    connect(fit_, &QAbstractButton::clicked, this, [&page] { page.setZoom(1); });
    row->addWidget(zoom_);
    row->addWidget(fit_);
    row->addSpacing(kGroupGap);

    undo_ = top_bar::iconButton(Icon::undo, "top-bar-undo", this);
    // The selection is looked up at the click, not when the bar is built, so the step applies to
    // the photo selected by then. Without one the click does nothing.
    connect(undo_, &QAbstractButton::clicked, this, [&library] {
        if (const PhotoPtr photo = library.selected()) library.undo(*photo);
    });
    redo_ = top_bar::iconButton(Icon::redo, "top-bar-redo", this);
    connect(redo_, &QAbstractButton::clicked, this, [&library] {
        if (const PhotoPtr photo = library.selected()) library.redo(*photo);
    });
    // The click flips the lasting setting, while the hold sets only the peek. refresh() lights the
    // eye from showsUnedited() rather than from either callback.
    eye_ = new EyeButton([&page] { page.setShowOriginal(!page.showOriginal()); },
                         [&page](bool on) { page.setPeek(on); }, this);
    eye_->setObjectName("top-bar-eye");
    mirror_ = top_bar::iconButton(Icon::flip, "top-bar-mirror", this);
    connect(mirror_, &QAbstractButton::clicked, this, [&app] {
        if (const PhotoPtr photo = app.library().selected()) app.mirror({photo});
    });
    histogram_ = top_bar::iconButton(Icon::barChart, "top-bar-histogram", this);
    connect(histogram_, &QAbstractButton::clicked, this, [&page] { page.setShowHistogram(!page.showHistogram()); });
    for (QWidget* control : std::initializer_list<QWidget*>{undo_, redo_, eye_, mirror_, histogram_})
        row->addWidget(control);

    folder_ = new LabelButton(Icon::folderOpen, false, this);
    folder_->setObjectName("top-bar-folder");
    // Cut to the room the other controls leave, up to its own width.
    folder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(folder_, &QAbstractButton::clicked, this, [this, &app] { top_bar::chooseWorkingFolder(this, app); });
    // Equal stretches on both sides centre the folder button in the room left between the two
    // groups.
    row->addStretch(1);
    row->addWidget(folder_);
    row->addStretch(1);

    shoot_ = new ShootButton(this);
    shoot_->setObjectName("top-bar-shoot");
    pill_ = new CameraPill(false, this);
    pill_->setObjectName("camera-pill");
    connect(pill_, &CameraPill::tapped, this, [this] { page_._select(StudioPanel::camera); });
    live_ = top_bar::iconButton(Icon::videocam, "top-bar-live", this);
    connect(live_, &QAbstractButton::clicked, this, [this] { page_._toggleLive(); });
    row->addWidget(shoot_);
    row->addWidget(live_);
    row->addSpacing(8);
    row->addWidget(pill_);
    row->addSpacing(kGroupGap);

    // Shares its icon with the kiosk button below; refresh() shows at most one of the two.
    back_ = top_bar::iconButton(Icon::storefront, "top-bar-back", this);
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(&page_)) navigator->pop();
    });
    kiosk_ = top_bar::iconButton(Icon::storefront, "top-bar-kiosk", this);
    connect(kiosk_, &QAbstractButton::clicked, this, [this, &app] {
        if (KioskCalls::openSelfbooth) KioskCalls::openSelfbooth(&page_, app);
    });
    account_ = new AccountButton(app, this);
    reset_ = top_bar::iconButton(Icon::restartAlt, "top-bar-reset", this);
    connect(reset_, &QAbstractButton::clicked, this, [&library] {
        if (const PhotoPtr photo = library.selected()) top_bar::resetAll(library, *photo);
    });
    // Like the account and Drive buttons, it is given the app and is not touched by refresh().
    progress_ = new ProgressButton(app, this);
    driveSync_ = new DriveSyncButton(app, this);
    drive_ = new DriveButton(app, this);
    for (QWidget* control :
         std::initializer_list<QWidget*>{back_, kiosk_, account_, reset_, progress_, driveSync_, drive_})
        row->addWidget(control);
    // No pointer is kept since refresh() has nothing to set on it; the bar owns it as its parent.
    row->addWidget(new ExportButton(app, &page_, this));
    // Has to come last, because it uses the controls made above.
    refresh();
}

// Reads everything anew and sets texts, tooltips and states together, so it can be called at any
// time after construction and also serves to translate the bar again.
void StudioTopBar::refresh() {
    AppController& app = page_.app();
    Library& library = app.library();
    const PhotoPtr photo = library.selected();
    mode_->setSegments({l10n::tr("All Projects"), l10n::tr("Retouch")}, page_.mode() == StudioMode::projects ? 0 : 1);
    zoom_->setText(studio_zoom::readout(page_.zoomScale()));
    zoom_->setToolTip(l10n::tr("Zoom"));
    zoom_->updateGeometry();
    zoomMenu_->actions().front()->setText(l10n::tr("Fit to screen"));
    fit_->setToolTip(l10n::tr("Fit to screen (F)"));

    undo_->setToolTip(l10n::tr("Undo (⌘Z)"));
    // The photo is tested first because it is null when nothing is selected; the same guard stands
    // before each use of it below.
    undo_->setEnabled(photo && library.canUndo(*photo));
    redo_->setToolTip(l10n::tr("Redo (⇧⌘Z)"));
    redo_->setEnabled(photo && library.canRedo(*photo));
    eye_->setEnabled(bool(photo));
    eye_->setShowing(page_.showsUnedited());
    mirror_->setToolTip(l10n::tr("Mirror (X)"));
    mirror_->setEnabled(bool(photo));
    top_bar::showSelected(mirror_, photo && photo->adjustments().fields().flipH);
    histogram_->setToolTip(l10n::tr("Histogram (H)"));
    top_bar::showSelected(histogram_, page_.showHistogram());

    folder_->setText(top_bar::folderLabel(library));
    folder_->setToolTip(top_bar::folderPath(library));
    folder_->updateGeometry();

    const Shutter& shutter = app.shutter();
    // A countdown keeps the button pressable even if the camera is not ready, so it can still be
    // cancelled. Both cases call page_.shoot(); in neither case an empty action is passed, which
    // disables the button.
    const bool pressable = page_.readyToShoot() || shutter.countdown();
    shoot_->showShutter(shutter.countdown(), shutter.busy(),
                        pressable ? std::function<void()>([this] { page_.shoot(); }) : nullptr);
    live_->setToolTip(l10n::tr("Live view"));
    // Stays enabled while live view is on, whatever the camera's status, so that it can be
    // switched off.
    live_->setEnabled(app.camera().status() == CameraStatus::ready || app.camera().liveViewOn());
    top_bar::showSelected(live_, app.camera().liveViewOn());
    pill_->showCamera(app.camera());

    const bool canGoBack = page_.canGoBack();
    back_->setVisible(canGoBack);
    back_->setToolTip(l10n::tr("Back to the selfbooth start screen"));
    // With a page to go back to, only the back button shows. Otherwise the kiosk button shows,
    // provided the openSelfbooth hook is set; without the hook both are hidden.
    kiosk_->setVisible(!canGoBack && bool(KioskCalls::openSelfbooth));
    kiosk_->setToolTip(l10n::tr("Customer kiosk"));
    reset_->setToolTip(l10n::tr("Reset all edits on this photo"));
    reset_->setEnabled(photo && photo->isEdited());
    driveSync_->setVisible(bool(photo));
    // A null photo is passed on too, so the hidden button is told that the selection is gone.
    driveSync_->setPhoto(photo);
}

void StudioTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const StudioColors& colors = StudioTheme::colors(this);
    painter.fillRect(rect(), colors.surface);
    // The bottom pixel row, y = 55 at the bar's height of 56.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.line);
}

void StudioTopBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QFrame::changeEvent(event);
}
