#include "app/ui/studio/home_page.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/file_choosers.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "app/ui/studio/studio_status_bar.h"
#include "app/ui/studio/tether_panel.h"
#include "app/ui/studio/top_bar/compact_top_bar.h"
#include "app/ui/studio/top_bar/studio_top_bar.h"
#include "app/ui/studio/zoom_transform.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"
#include "app/ui/update/update_banner.h"

namespace {

constexpr int kPanelWidth = 340;

// A region that lands with its own screen: an empty widget holding its place and key.
QWidget* slot(const char* key, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(key);
    return widget;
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
    : QWidget(parent), app_(app), zoom_(new ZoomTransform(this)) {
    setObjectName("home-page");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    selectedPath_ = app.library().selectedPath();
    // Only the first call of a run checks.
    app.updates().check();
    _buildLayout();
    connect(&app.library(), &Library::changed, this, &HomePage::_onLibraryChanged);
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
    connect(canvas_, &StudioCanvas::resized, this, &HomePage::_setCanvasSize);
    _applyLayout();
}

HomePage::~HomePage() = default;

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
    projectsGrid_ = slot("projects-grid", workArea_);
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
    workArea_->addWidget(projectsGrid_);
    workArea_->addWidget(retouch);
    work->addWidget(workArea_, 1);
    panelSheet_ = slot("panel-sheet", this);
    railStrip_ = slot("rail-strip", this);
    work->addWidget(panelSheet_);
    work->addWidget(railStrip_);

    panelLine_ = new VerticalLine(this);
    panelArea_ = _panelArea();
    railLine_ = new VerticalLine(this);
    rail_ = slot("rail", this);
    for (QWidget* widget : {panelLine_, panelArea_, railLine_, rail_}) row->addWidget(widget);
}

// Until the rail comes, the tethered-capture panel is the one panel the area shows.
QWidget* HomePage::_panelArea() {
    auto* area = new QWidget(this);
    area->setObjectName("panel-area");
    area->setFixedWidth(kPanelWidth);
    // On the page's background whatever the window under it paints.
    area->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ThemedLabel(&TextTheme::titleLarge, area);
    header->setObjectName("panel-header");
    header->setContentsMargins(16, 16, 16, 12);
    header->setText(l10n::tr("Tethered Capture"));
    column->addWidget(header);
    column->addWidget(new TetherPanel(app_, area), 1);
    return area;
}

void HomePage::_applyLayout() {
    narrow_ = width() < kNarrowBelow;
    topBar_->setVisible(!narrow_);
    compactTopBar_->setVisible(narrow_);
    updateBanner_->setVisible(!narrow_);
    for (QWidget* widget : {panelLine_, panelArea_, railLine_, rail_}) widget->setVisible(!narrow_);
    const bool retouch = mode_ == StudioMode::retouch;
    workArea_->setCurrentIndex(retouch ? 1 : 0);
    // The panel sheet stays closed until the panels come.
    panelSheet_->setVisible(false);
    railStrip_->setVisible(narrow_ && retouch);
    _refresh();
}

void HomePage::_refresh() {
    _refreshTopBars();
    canvas_->refresh();
    filmstrip_->setVisible(filmstripSize_ != FilmstripSize::hidden);
    if (filmstripSize_ != FilmstripSize::hidden) filmstrip_->refresh(filmstripSize_, narrow_);
    statusBar_->refresh(narrow_);
}

void HomePage::_refreshTopBars() {
    topBar_->refresh();
    compactTopBar_->refresh();
}

void HomePage::_onLibraryChanged() {
    const std::optional<std::filesystem::path>& selected = app_.library().selectedPath();
    if (selected != selectedPath_) {
        selectedPath_ = selected;
        // Quietly: the refresh below shows the fitted photo.
        const QSignalBlocker quiet(zoom_);
        zoom_->reset();
    }
    _refresh();
}

void HomePage::_onShutterChanged() {
    const Shutter& shutter = app_.shutter();
    if (shutterBusy_ && !shutter.busy() && shutter.lastError())
        showSnackBar(this, shootErrorMessage(*shutter.lastError()));
    shutterBusy_ = shutter.busy();
}

QCoro::Task<> HomePage::_rendered(QByteArray bytes) {
    // One count at a time: a preview that comes meanwhile is skipped, not queued.
    if (!showHistogram_ || histogramBusy_) co_return;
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
    histogramBusy_ = false;
    if (counted) _setHistogram(std::move(*counted));
}

void HomePage::_setHistogram(Histogram histogram) {
    histogram_ = std::move(histogram);
    canvas_->refresh();
}

void HomePage::setMode(StudioMode mode) {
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
    return navigator != nullptr && navigator->indexOf(const_cast<HomePage*>(this)) > 0;
}

bool HomePage::readyToShoot() const {
    const CameraService& camera = app_.camera();
    return camera.status() == CameraStatus::ready && camera.canCapture().value_or(true);
}

void HomePage::shoot() {
    Shutter& shutter = app_.shutter();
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

QSize HomePage::viewerAreaSize() const {
    const int inset = 2 * StudioCanvas::kInset;
    return {std::max(0, canvasSize_.width() - inset), std::max(0, canvasSize_.height() - inset)};
}

void HomePage::setZoom(double scale) { zoom_->setValue(ZoomTransform::centred(scale, viewerAreaSize())); }

double HomePage::zoomScale() const { return zoom_->scale(); }

void HomePage::pickFiles() {
    std::vector<std::filesystem::path> paths = pickImageFiles(this);
    if (!paths.empty()) _import(std::move(paths));
}

void HomePage::_import(std::vector<std::filesystem::path> paths) {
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
    const std::vector<PhotoPtr> visible = library.visible();
    if (visible.empty()) return;
    const auto selected = std::find_if(visible.begin(), visible.end(),
                                       [&](const PhotoPtr& photo) { return photo->path() == library.selectedPath(); });
    const auto i = selected == visible.end() ? -1 : selected - visible.begin();
    const auto j = std::clamp<std::ptrdiff_t>(i + d, 0, std::ssize(visible) - 1);
    library.select(visible[static_cast<std::size_t>(j)]->path());
}

void HomePage::_withPhoto(const std::function<void(const PhotoPtr& photo)>& action) {
    if (const PhotoPtr photo = app_.library().selected()) action(photo);
}

void HomePage::_setCanvasSize(QSize size) {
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
    if ((width() < kNarrowBelow) != narrow_) _applyLayout();
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed over another screen since the last refresh: Back may show now.
    _refreshTopBars();
    setFocus(Qt::OtherFocusReason);
}

void HomePage::keyPressEvent(QKeyEvent* event) {
    if (const studio_keys::Binding* binding = studio_keys::bindingFor(*event)) {
        binding->action(*this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomePage::dragEnterEvent(QDragEnterEvent* event) {
    if (localFiles(*event->mimeData()).empty()) return;
    event->acceptProposedAction();
    setDragging(true);
}

void HomePage::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void HomePage::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void HomePage::dropEvent(QDropEvent* event) {
    setDragging(false);
    std::vector<std::filesystem::path> paths = localFiles(*event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    _import(std::move(paths));
}
