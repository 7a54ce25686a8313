/*
 * The studio's main screen: it builds the bars, projects grid, canvas, filmstrip and tool panels,
 * and holds the view state they share. Services report changes through signals; most of these end
 * in _refresh, which pushes the current state into the regions, while camera and zoom changes take
 * a shorter path. Choosing a panel runs through _select, and a change of mode or width through
 * _applyLayout, which ends in _refresh too. Work that waits, such as opening liquify or counting a
 * histogram, checks on return that the page still exists before touching it.
 */
#include "app/ui/studio/home_page.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/kiosk/kiosk_page.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/support/off_thread.h"
#include "app/ui/file_choosers.h"
#include "app/ui/navigator.h"
#include "app/ui/panels/adjust_tool_panel.h"
#include "app/ui/panels/clothing_panel.h"
#include "app/ui/panels/color_match_panel.h"
#include "app/ui/panels/crop_tool_panel.h"
#include "app/ui/panels/eraser_panel.h"
#include "app/ui/panels/history_panel.h"
#include "app/ui/panels/id_photo_controller.h"
#include "app/ui/panels/id_photo_panel.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/liquify_panel.h"
#include "app/ui/panels/looks_panel.h"
#include "app/ui/panels/portrait_panel.h"
#include "app/ui/panels/smart_tools_panel.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/snack_bar.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/eraser_controller.h"
#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/panel_area.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/projects_grid.h"
#include "app/ui/studio/settings_dialog.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/studio/studio_dialogs.h"
#include "app/ui/studio/studio_status_bar.h"
#include "app/ui/studio/tether_panel.h"
#include "app/ui/studio/top_bar/compact_top_bar.h"
#include "app/ui/studio/top_bar/studio_top_bar.h"
#include "app/ui/studio/zoom_transform.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/update/update_banner.h"

namespace {

constexpr int kPanelWidth = 340;

// The panels whose bodies exist, in rail order: the rail and the strip offer only these, and
// HomePage::_panelBody makes each of them.
const std::vector<StudioPanel> kOfferedPanels = {
    StudioPanel::looks,   StudioPanel::adjust,  StudioPanel::colorMatch, StudioPanel::portrait,
    StudioPanel::eraser,  StudioPanel::clothing, StudioPanel::smart,     StudioPanel::idPhoto,
    StudioPanel::liquify, StudioPanel::crop,    StudioPanel::history,    StudioPanel::camera};

// The width the photo's aspect is measured at: enough for the ratio, little to decode.
constexpr int kAspectDecodeWidth = 64;
constexpr int kOpeningSpinner = 32;

// Width / height of the photo upright, from a decode scaled to kAspectDecodeWidth wide.
double aspectOf(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(true);
    // The size as stored, before the orientation is applied, so it has to be swapped for a quarter
    // turn to match the picture as seen.
    QSize size = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (turned) size.transpose();
    if (size.isValid() && size.width() > 0) {
        // For a photo stored 6000 x 4000 with a quarter turn, the upright size is 4000 x 6000 and
        // the height 6000 * 64 / 4000 = 96. The reader is then asked for 96 x 64, turns it to 64 x
        // 96, and the result is about 0.67. The 64-bit product cannot overflow, and max keeps a
        // very wide picture at least one row high.
        const int height = std::max(1, int(qint64(size.height()) * kAspectDecodeWidth / size.width()));
        const QSize scaled(kAspectDecodeWidth, height);
        // The reader scales before it turns.
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    const QImage decoded = reader.read();
    // _openLiquify catches this after its wait and logs the reader's message.
    if (decoded.isNull()) throw std::runtime_error(reader.errorString().toStdString());
    return double(decoded.width()) / decoded.height();
}

// The liquify panel's place while its tool opens.
QWidget* openingSpinner(QWidget* parent) {
    auto* holder = new QWidget(parent);
    holder->setObjectName("liquify-opening");
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(new Spinner(kOpeningSpinner, 3, holder), 0, Qt::AlignCenter);
    return holder;
}

// The local files a drag carries, in its order; other addresses (http) are left out.
std::vector<std::filesystem::path> localFiles(const QMimeData& dragged) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : dragged.urls())
        if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
    return paths;
}

// A 1-pixel line in the theme's line colour, whichever theme is installed when it paints.
class VerticalLine : public QWidget {
public:
    explicit VerticalLine(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), StudioTheme::colors(this).line); }
};

}  // namespace

HomePage::HomePage(AppController& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      zoom_(new ZoomTransform(this)),
      liveHoldTimer_(app.makeTimer()),
      eraser_(new EraserController(this)) {
    setObjectName("home-page");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Remembered so that _onLibraryChanged can tell a new selection from other library changes.
    selectedPath_ = app.library().selectedPath();
    // Only the first call of a run checks.
    app.updates().check();
    // The connections below use canvas_, so the widgets have to exist first.
    _buildLayout();
    connect(&app.library(), &Library::changed, this, &HomePage::_onLibraryChanged);
    // Connected before _refresh is to the same signal; Qt calls slots in the order of connection,
    // so the error check runs first.
    connect(&app.shutter(), &Shutter::changed, this, &HomePage::_onShutterChanged);
    // Only the canvas and the top bars show the camera's state and the zoom: the filmstrip
    // and the status bar are left alone while the photo is dragged or the live view runs.
    const auto showCameraAndZoom = [this] {
        canvas_->refresh();
        _refreshTopBars();
    };
    connect(&app.camera(), &CameraService::changed, this, showCameraAndZoom);
    connect(zoom_, &ZoomTransform::changed, this, showCameraAndZoom);
    connect(&app.shutter(), &Shutter::changed, this, &HomePage::_refresh);
    connect(&app.exportService(), &ExportService::changed, this, &HomePage::_refresh);
    connect(&app.drive(), &DriveUploader::changed, this, &HomePage::_refresh);
    connect(&app.qualityFilter(), &QualityFilter::changed, this, &HomePage::_refresh);
    connect(&app.account(), &KioskAccount::changed, this, &HomePage::_refresh);
    connect(&app.kiosk(), &KioskSettings::changed, this, &HomePage::_refresh);
    // The live view's mirror follows the tether setting until it is switched on the canvas.
    connect(&app.tetherSettings(), &TetherSettings::changed, canvas_, &StudioCanvas::refresh);
    // The canvas size feeds viewerAreaSize, which the zoom is centred in.
    connect(canvas_, &StudioCanvas::resized, this, &HomePage::_setCanvasSize);
    _applyLayout();
}

HomePage::~HomePage() = default;

// Makes both layouts' widgets at once, wide and narrow; _applyLayout later just shows and hides
// them. The column holds the bars and then a row, with the work area on the left and the panel
// column and rail on the right.
void HomePage::_buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new StudioTopBar(*this, this);
    compactTopBar_ = new CompactTopBar(*this, this);
    updateBanner_ = new UpdateBanner(app_.updates(), {}, this);
    column->addWidget(topBar_);
    column->addWidget(compactTopBar_);
    column->addWidget(updateBanner_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);

    auto* work = new QVBoxLayout;
    work->setSpacing(0);
    row->addLayout(work, 1);
    workArea_ = new QStackedWidget(this);
    projectsGrid_ = new ProjectsGrid(
        app_,
        [this](const std::filesystem::path& path) {
            // The photo is selected before the mode changes, so the canvas comes up on the photo
            // that was tapped.
            app_.library().select(path);
            setMode(StudioMode::retouch);
        },
        workArea_);
    auto* retouch = new QWidget(workArea_);
    auto* retouchColumn = new QVBoxLayout(retouch);
    retouchColumn->setContentsMargins(0, 0, 0, 0);
    retouchColumn->setSpacing(0);
    canvas_ = new StudioCanvas(*this, [this](const QByteArray& bytes) { _rendered(bytes); }, retouch);
    filmstrip_ = new Filmstrip(app_, [this] { pickFiles(); }, retouch);
    statusBar_ = new StudioStatusBar(*this, retouch);
    retouchColumn->addWidget(canvas_, 1);
    retouchColumn->addWidget(filmstrip_);
    retouchColumn->addWidget(statusBar_);
    // The order fixes the stack's indexes: 0 is the projects grid and 1 the retouch view, as
    // _applyLayout expects.
    workArea_->addWidget(projectsGrid_);
    workArea_->addWidget(retouch);
    work->addWidget(workArea_, 1);
    panelSheet_ = new PanelSheet(this);
    // The two rails share the shortcuts, help and settings actions and differ in what opening a
    // panel does: the strip also opens and closes the sheet.
    const auto dialogs = [this](std::function<void(StudioPanel)> open) {
        return StudioRail::Actions{std::move(open), [this] { showShortcutsDialog(this); },
                                   [this] { showHelpDialog(this); },
                                   [this] { showSettingsDialog(this, app_); }};
    };
    railStrip_ = new StudioRail(Qt::Horizontal, kOfferedPanels,
                                dialogs([this](StudioPanel panel) { _tapStrip(panel); }), this);
    work->addWidget(panelSheet_);
    work->addWidget(railStrip_);

    panelLine_ = new VerticalLine(this);
    panelColumn_ = new QWidget(this);
    panelColumn_->setObjectName("panel-column");
    panelColumn_->setFixedWidth(kPanelWidth);
    // On the page's background whatever the window under it paints.
    panelColumn_->setAutoFillBackground(true);
    auto* panelColumn = new QVBoxLayout(panelColumn_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    // The area asks _panelBody for its contents. Its reset action looks up the selected photo when
    // it is called, so it acts on the current one and does nothing without a selection.
    panelArea_ = new PanelArea(
        app_, [this](StudioPanel panel, PhotoPtr photo, QWidget* parent) { return _panelBody(panel, photo, parent); },
        [this] { _withPhoto([this](const PhotoPtr& photo) { _resetPanel(photo); }); }, panelColumn_);
    panelColumn->addWidget(panelArea_);
    railLine_ = new VerticalLine(this);
    rail_ = new StudioRail(Qt::Vertical, kOfferedPanels, dialogs([this](StudioPanel panel) { _select(panel); }), this);
    for (QWidget* widget : {panelLine_, panelColumn_, railLine_, static_cast<QWidget*>(rail_)}) row->addWidget(widget);
}

// Made on first use and then kept, so a later ID photo panel gets the same controller as the one
// before.
IdPhotoController& HomePage::idPhoto() {
    // A child made after the regions, so it is ended after the panel and preview over it.
    if (!idPhoto_) idPhoto_ = new IdPhotoController(app_, this);
    return *idPhoto_;
}

// Returns a new body together with the function that hands it another photo. An empty function
// marks a body that cannot be given one.
PanelBody HomePage::_panelBody(StudioPanel panel, PhotoPtr photo, QWidget* parent) {
    switch (panel) {
        case StudioPanel::adjust: {
            auto* body = new AdjustToolPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::crop: {
            auto* body = new CropToolPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::colorMatch: {
            auto* body = new ColorMatchPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        // The tether panel is made without a photo, so there is nothing to hand on when the
        // selection changes.
        case StudioPanel::camera: return {new TetherPanel(app_, parent), {}};
        case StudioPanel::looks: {
            auto* body = new LooksPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::portrait: {
            auto* body = new PortraitPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::smart: {
            auto* body = new SmartToolsPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::idPhoto: {
            auto* body = new IdPhotoPanel(app_, idPhoto(), std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::eraser: {
            auto* body = new EraserPanel(app_, std::move(photo), *eraser_, parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::clothing: {
            auto* body = new ClothingPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        case StudioPanel::history: {
            auto* body = new HistoryPanel(app_, std::move(photo), parent);
            return {body, [body](PhotoPtr next) { body->setPhoto(std::move(next)); }};
        }
        // Bound to its photo: another one closes the tool, so it takes none.
        case StudioPanel::liquify:
            // The controller is missing while _openLiquify still measures the photo. The spinner
            // stands in until that coroutine sets liquify_ and has the body made again.
            if (!liquify_) return {openingSpinner(parent), {}};
            return {new LiquifyPanel(app_, *liquify_,
                                     [this] {
                                         // Closing first moves panel_ back to looks, so the layout
                                         // pass then shows that panel and not the spinner.
                                         _closeLiquify();
                                         _applyLayout();
                                     },
                                     parent),
                    {}};
        default: break;
    }
    // Not offered: the rail and the strip have no button for it.
    return {new QWidget(parent), {}};
}

// Brings the whole page in line with its width, mode and sheet state. Callers set mode_, panel_ or
// panelSheetOpen_ first and call this once.
void HomePage::_applyLayout() {
    narrow_ = width() < kNarrowBelow;
    topBar_->setVisible(!narrow_);
    compactTopBar_->setVisible(narrow_);
    updateBanner_->setVisible(!narrow_);
    for (QWidget* widget : {panelLine_, panelColumn_, railLine_, static_cast<QWidget*>(rail_)})
        widget->setVisible(!narrow_);
    // Needs narrow_ to be up to date, since that picks the host.
    _placePanelArea();
    const bool retouch = mode_ == StudioMode::retouch;
    workArea_->setCurrentIndex(retouch ? 1 : 0);
    // The held-only filter lasts while the grid is shown.
    if (retouch) projectsGrid_->setHeldOnly(false);
    panelSheet_->setFixedHeight(PanelSheet::heightFor(height()));
    // The sheet needs three things: the narrow layout, the retouch mode and its own open flag. The
    // flag is kept when the window widens, so narrowing it again brings the sheet back.
    panelSheet_->setVisible(narrow_ && retouch && panelSheetOpen_);
    railStrip_->setVisible(narrow_ && retouch);
    _refresh();
}

// The same panel area, so its body keeps what the operator set: beside the canvas in the wide
// layout, in the sheet under it in the narrow one. Both hosts are the page's own from the
// start, so the area never outlives the theme installed on the page.
void HomePage::_placePanelArea() {
    QWidget* host = narrow_ ? static_cast<QWidget*>(panelSheet_) : panelColumn_;
    // Most passes do not change the layout kind, and the area then stays where it is.
    if (panelArea_->parentWidget() == host) return;
    panelArea_->parentWidget()->layout()->removeWidget(panelArea_);
    host->layout()->addWidget(panelArea_);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    panelArea_->show();
}

// Opens a panel in retouch mode. It sets mode_ directly and not through setMode, so the layout is
// applied once, after the panel and tools are settled.
void HomePage::_select(StudioPanel panel) {
    mode_ = StudioMode::retouch;
    // Has to come before panel_ is set, because _closeLiquify puts looks there when liquify was
    // the panel.
    if (panel_ == StudioPanel::liquify && panel != StudioPanel::liquify) _closeLiquify();
    panel_ = panel;
    // Passing the result of the comparison also switches the eraser off when another panel is
    // chosen.
    eraser_->setActive(panel == StudioPanel::eraser, app_.library().selectedPath());
    // The brush tools work on the fitted photo.
    if (panel == StudioPanel::eraser || panel == StudioPanel::liquify) {
        // The layout pass below redraws the canvas anyway, so the zoom's own signal is held back.
        const QSignalBlocker quiet(zoom_);
        zoom_->reset();
    }
    _applyLayout();
    // Once its panel is shown, which an opening done at once makes anew.
    if (panel == StudioPanel::liquify) _openLiquify();
}

// Loads the stored field and measures the photo away from the interface thread, then swaps the
// spinner for the real panel. The wait lets other taps through, so the result is used just when it
// still belongs to the latest opening.
QCoro::Task<> HomePage::_openLiquify() {
    const PhotoPtr photo = app_.library().selected();
    if (!photo) co_return;
    // Two quick openings take numbers 1 and 2; when the first one returns it finds 2 in the
    // counter and stops. _closeLiquify raises the counter as well, so a closed tool does not come
    // back.
    const int opening = ++liquifyOpenings_;
    // Set before the wait, so that selecting another photo meanwhile makes _onLibraryChanged close
    // this opening.
    liquifyPhoto_ = photo->path();
    const QPointer<HomePage> self(this);
    std::optional<LiquifyField> stored;
    double aspect = 1;
    try {
        stored = app_.loadLiquify(*photo);
        // The path is copied into the work, which therefore does not depend on the page or the
        // photo object while it runs.
        auto measuring = offThread([path = photo->path()] { return aspectOf(path); });
        aspect = co_await measuring;
    } catch (const std::exception& error) {
        // The panel stays on its spinner; choosing Liquify again retries.
        qWarning("[studio] liquify: %s", error.what());
        co_return;
    }
    // The page has to be tested first: the other two conditions read its members.
    if (!self || opening != liquifyOpenings_ || panel_ != StudioPanel::liquify) co_return;
    // Opened again over an open tool: the new controller replaces it.
    if (liquify_) liquify_->deleteLater();
    liquify_ = new LiquifyController(photo, std::move(stored), aspect, this);
    // The body shown so far was made without this controller, and a plain refresh does not ask for
    // a new one here.
    panelArea_->remakeBody();
    _refresh();
}

// Ends the tool, or an opening still under way, without redrawing. Callers follow it with
// _applyLayout or _refresh.
void HomePage::_closeLiquify() {
    ++liquifyOpenings_;
    liquifyPhoto_.reset();
    // Later: the panel's own Done or Cancel may be what closes it.
    if (liquify_) liquify_->deleteLater();
    liquify_ = nullptr;
    // The panel would otherwise stay on liquify with no controller and show its spinner; looks is
    // the fallback.
    if (panel_ == StudioPanel::liquify) panel_ = StudioPanel::looks;
}

void HomePage::_openSheet(StudioPanel panel) {
    panelSheetOpen_ = true;
    _select(panel);
}

void HomePage::_tapStrip(StudioPanel panel) {
    // A second tap on an open panel's button closes the sheet, except for the brush tools. Those
    // go through _select again, which resets the zoom and, for liquify, starts a new opening.
    const bool brush = panel == StudioPanel::eraser || panel == StudioPanel::liquify;
    if (panelSheetOpen_ && panel == panel_ && !brush) {
        panelSheetOpen_ = false;
        _applyLayout();
        return;
    }
    _openSheet(panel);
}

void HomePage::_resetPanel(const PhotoPtr& photo) {
    // A panel with nothing to reset gives no value, and the adjustments are then left as they are.
    if (std::optional<PanelReset> reset = panelReset(panel_, photo->adjustments()))
        app_.library().setAdjustments(*photo, std::move(reset->adjustments), reset->label);
}

// Pushes the present state into the page's regions. It changes none of the state itself, so it can
// be called after any change; setters that touch several things should call it last.
void HomePage::_refresh() {
    _refreshTopBars();
    canvas_->refresh();
    // The grid is skipped while hidden; setMode refreshes it on the way back, through
    // _applyLayout.
    if (mode_ == StudioMode::projects) projectsGrid_->refresh();
    filmstrip_->setVisible(filmstripSize_ != FilmstripSize::hidden);
    // A hidden filmstrip is not refreshed, which saves reading the library for it. It catches up
    // here when setFilmstripSize shows it.
    if (filmstripSize_ != FilmstripSize::hidden) filmstrip_->refresh(filmstripSize_, narrow_);
    statusBar_->refresh(narrow_);
    // The compact status bar gives the open sheet its room.
    statusBar_->setVisible(!narrow_ || !panelSheetOpen_);
    const PhotoPtr photo = app_.library().selected();
    panelArea_->refresh(panel_, photo);
    rail_->refresh(panel_, photo.get());
    railStrip_->refresh(panel_, photo.get(), panelSheetOpen_);
}

// Kept apart from _refresh so that camera and zoom changes, which can come many times a second,
// leave the panels and filmstrip alone.
void HomePage::_refreshTopBars() {
    topBar_->refresh();
    compactTopBar_->refresh();
}

// Settles what depends on the photos and the selection, then refreshes once. The tools are closed
// before the refresh, so the canvas and panel are not drawn with a brush tool of the previous
// photo.
void HomePage::_onLibraryChanged() {
    _noteNewestPhoto();
    const std::optional<std::filesystem::path>& selected = app_.library().selectedPath();
    // The signal also comes for changes that leave the selection alone, and those must keep the
    // zoom.
    if (selected != selectedPath_) {
        selectedPath_ = selected;
        // Quietly: the refresh below shows the fitted photo.
        const QSignalBlocker quiet(zoom_);
        zoom_->reset();
    }
    if (eraser_->active() && eraser_->photoPath() != selected) eraser_->setActive(false);
    // Compares with the photo noted at the start of the opening, so this also cancels one that has
    // no controller yet.
    if (liquifyPhoto_ && liquifyPhoto_ != selected) _closeLiquify();
    _refresh();
}

// While liquify is still opening there is no controller, so the answer is none and the canvas has
// no brush to offer.
BrushTool HomePage::brushTool() const {
    if (eraser_->active()) return BrushTool::eraser;
    return liquify_ ? BrushTool::liquify : BrushTool::none;
}

// Finds the photo with the latest modification time and, when it differs from the last one, holds
// the live view back so the shot can be seen.
void HomePage::_noteNewestPhoto() {
    std::optional<std::filesystem::path> newest;
    QDateTime newestTime;
    // Of equal times the earlier in the library's order wins.
    for (const PhotoPtr& photo : app_.library().photos())
        if (!newest || photo->modified() > newestTime) {
            newest = photo->path();
            newestTime = photo->modified();
        }
    if (newest == newestPhotoPath_) return;
    // The first photo found just sets the starting point: opening a library with 200 photos is not
    // a new shot. The same holds for the first photo after the library was empty.
    const bool seenBefore = newestPhotoPath_.has_value();
    newestPhotoPath_ = std::move(newest);
    if (!seenBefore || !app_.camera().liveViewOn()) return;
    // _onLibraryChanged refreshes right after this and shows the photo; the callback redraws the
    // canvas when the hold ends, and live view returns. The hold shows in showingLive as a pending
    // timer.
    liveHoldTimer_->start(kLiveHold, [this] { canvas_->refresh(); });
}

// Live view can be on at the camera and still not be shown, namely while a new shot is held on the
// canvas.
bool HomePage::showingLive() const {
    return app_.camera().liveViewOn() && !liveHoldTimer_->isPending();
}

bool HomePage::liveMirror() const {
    // Empty until setLiveMirror is called. With the setting on and no switch made this is true;
    // after setLiveMirror(false) it stays false whatever the setting does.
    return liveMirror_.value_or(app_.tetherSettings().mirror());
}

void HomePage::setLiveMirror(bool on) {
    liveMirror_ = on;
    canvas_->refresh();
}

void HomePage::setLiveGrid(bool on) {
    liveGrid_ = on;
    canvas_->refresh();
}

// The stop branch touches nothing of the page after its wait. The start branch does, to show an
// error, and so needs the guard.
QCoro::Task<> HomePage::_toggleLive() {
    CameraService& camera = app_.camera();
    if (camera.liveViewOn()) {
        co_await camera.stopLiveView();
        co_return;
    }
    const QPointer<HomePage> self(this);
    auto starting = camera.startLiveView();
    const std::optional<QString> error = co_await starting;
    if (self && error) showSnackBar(this, l10n::tr("Live view: {error}", {{"error", *error}}));
}

// Reports a failed shot once, at the moment the shutter goes from busy to idle. Other changes with
// the same error still set do not repeat the message.
void HomePage::_onShutterChanged() {
    const Shutter& shutter = app_.shutter();
    if (shutterBusy_ && !shutter.busy() && shutter.lastError())
        showSnackBar(this, shootErrorMessage(*shutter.lastError()));
    // Kept for the next signal, and so updated last, after the comparison with the old value.
    shutterBusy_ = shutter.busy();
}

QCoro::Task<> HomePage::_rendered(QByteArray bytes) {
    // One count at a time: a preview that comes meanwhile is skipped, not queued.
    if (!showHistogram_ || histogramBusy_) co_return;
    // Set before the first wait, so that a preview arriving during the count sees it.
    histogramBusy_ = true;
    const QPointer<HomePage> self(this);
    std::optional<Histogram> counted;
    try {
        auto counting = Histogram::of(std::move(bytes));
        counted = co_await counting;
    } catch (const std::exception& failure) {
        // The card keeps the histogram it shows.
        qDebug("[studio] histogram: %s", failure.what());
    }
    // A window closed meanwhile has nothing left to change.
    if (!self) co_return;
    // Reached after a failed count as well, since the catch falls through; otherwise one bad
    // preview would stop the histogram for good.
    histogramBusy_ = false;
    if (counted) _setHistogram(std::move(*counted));
}

void HomePage::_setHistogram(Histogram histogram) {
    histogram_ = std::move(histogram);
    canvas_->refresh();
}

void HomePage::setMode(StudioMode mode) {
    // Leaves early when nothing changes, sparing a full layout pass.
    if (mode == mode_) return;
    mode_ = mode;
    _applyLayout();
}

void HomePage::setShowOriginal(bool on) {
    showOriginal_ = on;
    _refresh();
}

void HomePage::setPeek(bool on) {
    peek_ = on;
    _refresh();
}

void HomePage::setShowHistogram(bool on) {
    showHistogram_ = on;
    _refresh();
}

void HomePage::setDragging(bool on) {
    if (on == dragging_) return;
    dragging_ = on;
    _refresh();
}

bool HomePage::canGoBack() const {
    const Navigator* navigator = Navigator::of(this);
    // Index 0 is the bottom screen with nothing under it to go back to. A page outside a navigator
    // cannot go back either.
    return navigator != nullptr && navigator->indexOf(const_cast<HomePage*>(this)) > 0;
}

bool HomePage::readyToShoot() const {
    const CameraService& camera = app_.camera();
    // A camera that has not said whether it can capture counts as able; a plain no makes this
    // false.
    return camera.status() == CameraStatus::ready && camera.canCapture().value_or(true);
}

void HomePage::shoot() {
    Shutter& shutter = app_.shutter();
    // During a countdown the press is passed on even if the camera is no longer ready, and the
    // shutter decides what it means.
    if (!readyToShoot() && !shutter.countdown()) return;
    shutter.shoot();
}

void HomePage::setFilmstripSize(FilmstripSize size) {
    filmstripSize_ = size;
    _refresh();
}

void HomePage::setCompare(bool on) {
    compare_ = on;
    _refresh();
}

// The canvas less its inset on both sides. It is held at zero or more, because a canvas smaller
// than the insets would give a negative size.
QSize HomePage::viewerAreaSize() const {
    const int inset = 2 * StudioCanvas::kInset;
    return {std::max(0, canvasSize_.width() - inset), std::max(0, canvasSize_.height() - inset)};
}

void HomePage::setZoom(double scale) { zoom_->setValue(ZoomTransform::centred(scale, viewerAreaSize())); }

double HomePage::zoomScale() const { return zoom_->scale(); }

void HomePage::pickFiles() {
    std::vector<std::filesystem::path> paths = pickImageFiles(this);
    // An empty list means there is nothing to import, as when the chooser is cancelled.
    if (!paths.empty()) _import(std::move(paths));
}

void HomePage::_import(std::vector<std::filesystem::path> paths) {
    // The coroutine captures nothing and takes what it needs as parameters: those are kept in its
    // frame, while captures would go with the temporary lambda at its first wait. It does not use
    // the page, so closing the page does not disturb an import; the library must outlast it.
    [](Library& library, std::vector<std::filesystem::path> paths) -> QCoro::Task<> {
        try {
            auto importing = library.importFiles(std::move(paths));
            co_await importing;
        } catch (const std::exception& error) {
            qWarning("[studio] import: %s", error.what());
        }
    }(app_.library(), std::move(paths));
}

void HomePage::_step(int d) {
    Library& library = app_.library();
    // Steps through the photos the filter leaves, so hidden ones are passed over.
    const std::vector<PhotoPtr> visible = library.visible();
    if (visible.empty()) return;
    const auto selected = std::find_if(visible.begin(), visible.end(),
                                       [&](const PhotoPtr& photo) { return photo->path() == library.selectedPath(); });
    // With 5 visible photos and the last selected, i is 4, and a step of 1 gives 5, clamped back
    // to 4. When the selected photo is filtered out, i is -1, so a step of 1 or of -1 lands on the
    // first visible photo.
    const auto i = selected == visible.end() ? -1 : selected - visible.begin();
    const auto j = std::clamp<std::ptrdiff_t>(i + d, 0, std::ssize(visible) - 1);
    library.select(visible[static_cast<std::size_t>(j)]->path());
}

void HomePage::_withPhoto(const std::function<void(const PhotoPtr& photo)>& action) {
    if (const PhotoPtr photo = app_.library().selected()) action(photo);
}

void HomePage::_setCanvasSize(QSize size) {
    // The refresh below also reaches the canvas, so reports of the same size have to end here.
    if (size == canvasSize_) return;
    canvasSize_ = size;
    _refresh();
}

void HomePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A light/dark switch installs another palette: the bars take its colours.
    if (event->type() == QEvent::PaletteChange) _refresh();
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A full layout pass is needed just when the width crosses the limit. Otherwise the sheet's
    // height alone has to follow the window.
    if ((width() < kNarrowBelow) != narrow_)
        _applyLayout();
    else
        panelSheet_->setFixedHeight(PanelSheet::heightFor(height()));
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed over another screen since the last refresh: Back may show now.
    _refreshTopBars();
    // The key bindings are handled in keyPressEvent, which needs the focus on the page.
    setFocus(Qt::OtherFocusReason);
    // A process started for the booth opens it once, right after this page's first frame.
    if (!kioskLaunchDone_ && KioskPage::testLaunch()) {
        // Set before the call is queued, so that being shown again does not open the booth twice.
        kioskLaunchDone_ = true;
        // The page is the timer's context, so Qt drops the call if the page is gone by then.
        QTimer::singleShot(0, this, [this] {
            auto opened = openKiosk(this, app_);
            (void)opened;
        });
    }
}

void HomePage::keyPressEvent(QKeyEvent* event) {
    // A bound key is used up here; the others go on to QWidget, which lets the parent have them.
    if (const studio_keys::Binding* binding = studio_keys::bindingFor(*event)) {
        binding->action(*this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomePage::dragEnterEvent(QDragEnterEvent* event) {
    // Left unaccepted, the drag gets no move or drop events on the page, so the later handlers
    // deal with drags that carried a local file.
    if (localFiles(*event->mimeData()).empty()) return;
    event->acceptProposedAction();
    setDragging(true);
}

void HomePage::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void HomePage::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void HomePage::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the drag state is cleared here, before the check
    // that may return early.
    setDragging(false);
    std::vector<std::filesystem::path> paths = localFiles(*event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    _import(std::move(paths));
}
