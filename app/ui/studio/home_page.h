#pragma once

#include <QSize>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "app/mobile/histogram.h"
#include "app/models/photo.h"
#include "app/ui/panels/studio_panel.h"
#include "app/ui/studio/studio_keys.h"
#include "app/ui/studio/studio_state.h"

class AppController;
class CompactTopBar;
class EraserController;
class QHBoxLayout;
class SingleShotScheduler;
class QStackedWidget;
class StudioCanvas;
class Filmstrip;
class IdPhotoController;
class LiquifyController;
class PanelArea;
struct PanelBody;
class PanelSheet;
class ProjectsGrid;
class StudioRail;
class StudioStatusBar;
class StudioTopBar;
class ZoomTransform;

// The studio window: the work area (the projects grid, or the canvas with the filmstrip and
// the status bar under it), the panel area and the rail, in a wide layout from 900 logical
// pixels on and a narrow one below. It owns the view state the regions share (mode, filmstrip
// size, compare, zoom, the last seen selection and canvas size); nothing of it is saved.
// Its regions update in place when the services announce a change. It takes the keys of
// studio_keys, and files dropped anywhere on it are imported into the working folder.
class HomePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNarrowBelow = 900;
    static constexpr std::chrono::milliseconds kLiveHold{2500};

    explicit HomePage(AppController& app, QWidget* parent = nullptr);
    ~HomePage() override;

    AppController& app() const { return app_; }
    StudioMode mode() const { return mode_; }
    void setMode(StudioMode mode);
    FilmstripSize filmstripSize() const { return filmstripSize_; }
    void setFilmstripSize(FilmstripSize size);
    bool compare() const { return compare_; }
    void setCompare(bool on);
    bool narrow() const { return narrow_; }
    // The tool panel shown in the panel area (and, narrow, in the sheet).
    StudioPanel panel() const { return panel_; }
    // Narrow layout only: the panel area is shown under the canvas.
    bool panelSheetOpen() const { return panelSheetOpen_; }
    // The canvas shows the unedited photo: shown for good (the eye's toggle, backslash), or
    // only while the eye button is held.
    bool showOriginal() const { return showOriginal_; }
    void setShowOriginal(bool on);
    bool peek() const { return peek_; }
    void setPeek(bool on);
    bool showsUnedited() const { return showOriginal_ || peek_; }
    bool showHistogram() const { return showHistogram_; }
    void setShowHistogram(bool on);
    // The last histogram computed from a preview; kept while the histogram is switched off.
    const std::optional<Histogram>& histogram() const { return histogram_; }
    // A histogram is being computed from a preview.
    bool histogramBusy() const { return histogramBusy_; }
    // Files are being dragged over the window.
    bool dragging() const { return dragging_; }
    void setDragging(bool on);
    // The window was opened over another screen, which Back returns to.
    bool canGoBack() const;
    ZoomTransform& zoom() const { return *zoom_; }
    // The canvas as last laid out; 800 x 600 before the first layout.
    QSize canvasSize() const { return canvasSize_; }
    // Where the zoom acts: the canvas less the viewer's insets.
    QSize viewerAreaSize() const;

    // Zooms by `scale` (clamped to 1..8) about the centre of the viewer area.
    void setZoom(double scale);
    double zoomScale() const;
    // Imports the images the operator picks in the system's chooser.
    void pickFiles();
    // The camera is ready to shoot: connected, and not known to be unable to capture.
    bool readyToShoot() const;
    // A press of the shutter: starts (or cancels) the countdown; nothing while the camera
    // is not ready and no countdown runs.
    void shoot();
    // The ID photo tool, made the first time its panel or preview is shown; it goes with the
    // window.
    IdPhotoController& idPhoto();
    // The smart eraser's strokes, one for the window's life; active only while its panel is
    // shown, for the photo selected when the panel was chosen.
    EraserController& eraser() const { return *eraser_; }
    // The open liquify tool, bound to the photo selected when it opened; none while it opens
    // and after it closed.
    LiquifyController* liquify() const { return liquify_; }
    // The brush tool painting on the canvas, if any.
    BrushTool brushTool() const;
    // The canvas shows the camera's live view: it runs, and no new shot is being held.
    bool showingLive() const;
    // The live view's mirror in effect: as switched on the canvas, else the tether setting.
    bool liveMirror() const;
    void setLiveMirror(bool on);
    bool liveGrid() const { return liveGrid_; }
    void setLiveGrid(bool on);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend std::span<const studio_keys::Binding> studio_keys::bindings();
    // Their camera pills choose the tethered-capture panel.
    friend class StudioTopBar;
    friend class CompactTopBar;

    // Chooses a panel: back to retouching, the panel's body made anew.
    void _select(StudioPanel panel);
    // Opens the narrow window's sheet on `panel`.
    void _openSheet(StudioPanel panel);
    // A tap on the strip: the current panel's button closes the open sheet (but for the brush
    // tools, which are chosen again); any other opens it on its panel.
    void _tapStrip(StudioPanel panel);
    // Loads the selected photo's stored field and measures its aspect, then makes the liquify
    // controller, if Liquify is still the panel and no closing came meanwhile. A failure
    // leaves the panel on its spinner.
    QCoro::Task<> _openLiquify();
    // The controller goes (after the current frame); a panel still on Liquify falls back to
    // Looks. An opening under way comes to nothing.
    void _closeLiquify();
    // "Reset this tool": the current panel's edits on the photo, one history step.
    void _resetPanel(const PhotoPtr& photo);
    // The body of each panel the window offers, for the selected photo or none.
    PanelBody _panelBody(StudioPanel panel, PhotoPtr photo, QWidget* parent);

    // Moves the selection `d` (-1 or +1) through the visible photos, without wrapping round;
    // a selection outside them moves to the first.
    void _step(int d);
    // Runs `action` on the selected photo; nothing without one.
    void _withPhoto(const std::function<void(const PhotoPtr& photo)>& action);
    // Hands `paths` to the library's import, not awaited; a failure is logged.
    void _import(std::vector<std::filesystem::path> paths);
    void _buildLayout();
    void _placePanelArea();
    void _applyLayout();
    void _onLibraryChanged();
    // A new newest photo while the live view runs holds it on the canvas for kLiveHold; the
    // first one the window sees never does.
    void _noteNewestPhoto();
    // Stops the running live view, or starts it; a start that fails says why.
    QCoro::Task<> _toggleLive();
    // Reports a failed shot once, when its capture ends.
    void _onShutterChanged();
    // The histogram feed, with each preview the viewer applies.
    QCoro::Task<> _rendered(QByteArray bytes);
    void _setHistogram(Histogram histogram);
    // Every region reads the services again.
    void _refresh();
    void _refreshTopBars();
    void _setCanvasSize(QSize size);

    AppController& app_;
    bool kioskLaunchDone_ = false;
    ZoomTransform* zoom_;

    StudioMode mode_ = StudioMode::retouch;
    FilmstripSize filmstripSize_ = FilmstripSize::large;
    bool compare_ = false;
    bool narrow_ = false;
    // The window opens on the Looks panel: the first offered one that needs no photo.
    StudioPanel panel_ = StudioPanel::looks;
    bool panelSheetOpen_ = false;
    bool showOriginal_ = false;
    bool peek_ = false;
    bool showHistogram_ = false;
    std::optional<Histogram> histogram_;
    bool histogramBusy_ = false;
    bool dragging_ = false;
    std::optional<std::filesystem::path> selectedPath_;
    QSize canvasSize_{800, 600};
    // The shutter's busy flag as last seen.
    bool shutterBusy_ = false;
    // None: the live view follows the tether setting's mirror.
    std::optional<bool> liveMirror_;
    bool liveGrid_ = true;
    std::optional<std::filesystem::path> newestPhotoPath_;
    // Pending exactly while a new shot is held over the live view; its end shows the live view
    // again.
    std::unique_ptr<SingleShotScheduler> liveHoldTimer_;

    IdPhotoController* idPhoto_ = nullptr;
    EraserController* eraser_;
    LiquifyController* liquify_ = nullptr;
    // The photo the liquify tool opens or is open on; none while it is closed.
    std::optional<std::filesystem::path> liquifyPhoto_;
    // Raised by each opening and closing: an opening that finds another value is stale.
    int liquifyOpenings_ = 0;

    // The regions; empty slots wait for their screens.
    StudioTopBar* topBar_ = nullptr;
    CompactTopBar* compactTopBar_ = nullptr;
    QWidget* updateBanner_ = nullptr;
    QStackedWidget* workArea_ = nullptr;
    ProjectsGrid* projectsGrid_ = nullptr;
    StudioCanvas* canvas_ = nullptr;
    Filmstrip* filmstrip_ = nullptr;
    StudioStatusBar* statusBar_ = nullptr;
    PanelSheet* panelSheet_ = nullptr;
    StudioRail* railStrip_ = nullptr;
    QWidget* panelLine_ = nullptr;
    // Holds the panel area in the wide row; the sheet holds it when narrow.
    QWidget* panelColumn_ = nullptr;
    PanelArea* panelArea_ = nullptr;
    QWidget* railLine_ = nullptr;
    StudioRail* rail_ = nullptr;
};
