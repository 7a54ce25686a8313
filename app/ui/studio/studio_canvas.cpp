/*
 * Shows one main content at a time, in this order of precedence: live view, ID photo preview, the
 * photo viewer, the empty state. Countdown, tag, zoom bar, histogram and drop hint are laid over
 * it. refresh reads the state from the page and the services and brings the widgets in line with
 * it, so the canvas keeps no copy of that state. The viewer, the live widgets and the ID photo
 * area are made when first needed, while the overlays exist from construction on. Overlays sit
 * outside the layout and are placed by hand after a refresh or a resize.
 */
#include "app/ui/studio/studio_canvas.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/mobile/histogram.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/id_photo_preview.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/liquify_overlay.h"
#include "app/ui/studio/canvas_overlays.h"
#include "app/ui/studio/empty_state.h"
#include "app/ui/studio/eraser_controller.h"
#include "app/ui/studio/eraser_overlay.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/liquify_canvas.h"
#include "app/ui/studio/live_view_controls.h"
#include "app/ui/studio/live_view_image.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_zoom.h"
#include "app/ui/studio/zoom_bar.h"
#include "app/ui/studio/zoom_transform.h"

namespace {

constexpr int kZoomBarMargin = 12;
// Between the canvas's top corners and the "ORIGINAL" tag and the histogram card.
constexpr int kCornerMargin = 24;
// Between the canvas's edges and the ID photo preview.
constexpr int kIdPhotoMargin = 32;

// The photo's own pixel grid, where brush positions land: uncropped, unturned, unflipped.
// Liquify warps the picture itself, so its stored field stays out of it.
Adjustments brushView(const Adjustments& adjustments, BrushTool brush) {
    // Only the geometry is reset; the rest of the edit still shows under the brush.
    Adjustments view = adjustments.copyWith(
        {.crop = CropRatio::original, .rotation = 0, .flipHorizontal = false, .flipVertical = false, .angle = 0.0});
    return brush == BrushTool::liquify ? view.copyWith({.liquify = false}) : view;
}

}  // namespace

// The page is held by reference, here and in the callbacks, so it must outlive the canvas. refresh
// touches all the overlays and therefore comes last.
StudioCanvas::StudioCanvas(HomePage& page, std::function<void(const QByteArray&)> onRendered, QWidget* parent)
    : QWidget(parent), page_(page), onRendered_(std::move(onRendered)) {
    setObjectName("studio-canvas");
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    empty_ = new EmptyState([&page] { page.pickFiles(); }, this);
    viewerArea_ = new QWidget(this);
    viewerArea_->setObjectName("viewer-area");
    auto* inset = new QVBoxLayout(viewerArea_);
    inset->setContentsMargins(kInset, kInset, kInset, kInset);
    layers->addWidget(empty_);
    layers->addWidget(viewerArea_);
    // Made in their stacking order, each over the one before.
    countdown_ = new CountdownOverlay(this);
    originalTag_ = new OriginalTag(this);
    zoomBar_ = new ZoomBar([&page](double scale) { page.setZoom(scale); }, this);
    histogramCard_ = new HistogramCard(this);
    dropHint_ = new DropHint(this);
    refresh();
}

// Can be called again at any time, since it builds only what is absent. The main content is
// settled first, then the overlays that depend on it, and placement comes last because it uses the
// sizes their new contents give them.
void StudioCanvas::refresh() {
    AppController& app = page_.app();
    const PhotoPtr photo = app.library().selected();
    const bool brush = page_.brushTool() != BrushTool::none;
    // A brush tool paints on the edited photo, never on the unedited one.
    const bool unedited = photo && page_.showsUnedited() && !brush;
    // More than a query: this call also makes or removes the live widgets, so it has to run on
    // each refresh. During live view _showContent is skipped, and an existing viewer stays hidden
    // with its last inputs.
    const bool live = _showLive();
    const bool idPhoto = !live && photo && page_.panel() == StudioPanel::idPhoto;
    if (!live) {
        // The ID photo preview takes the viewer's place: the viewer goes as it does without a
        // photo, and the empty state stays hidden.
        _showContent(idPhoto ? nullptr : photo, unedited);
        if (idPhoto) empty_->hide();
    }
    _showIdPhoto(idPhoto);

    const std::optional<int>& countdown = app.shutter().countdown();
    countdown_->setVisible(countdown.has_value());
    if (countdown) countdown_->showSeconds(*countdown);
    originalTag_->setVisible(unedited);
    zoomBar_->setVisible(photo && !idPhoto && !brush);
    zoomBar_->showScale(page_.zoomScale());
    zoomBar_->adjustSize();
    const std::optional<Histogram>& histogram = page_.histogram();
    // The card needs a photo outside the ID photo panel, the setting turned on and a histogram
    // already at hand; until one is, the card stays hidden.
    const bool histogramShown = photo && !idPhoto && page_.showHistogram() && histogram;
    if (histogramShown) histogramCard_->setHistogram(*histogram);
    histogramCard_->setVisible(histogramShown);
    dropHint_->setVisible(page_.dragging());
    _placeOverlays();
}

// Returns whether live view holds the canvas. The widgets are made on the first call of a live
// session and reused until it ends.
bool StudioCanvas::_showLive() {
    if (!page_.showingLive()) {
        // Later: Stop's own tap may be what ended the live view.
        for (QWidget* gone : std::initializer_list<QWidget*>{live_, liveControls_})
            if (gone) {
                // Hiding takes effect at once, although deletion waits for the event loop; the
                // pointers are cleared below so that the next live view starts with new widgets.
                gone->hide();
                gone->deleteLater();
            }
        live_ = nullptr;
        liveControls_ = nullptr;
        return false;
    }
    empty_->hide();
    viewerArea_->hide();
    if (!live_) {
        live_ = new LiveViewImage(page_.app().camera(), page_.app().makeTimer(), {.badge = true}, this);
        layout()->addWidget(live_);
        // Lets the lambdas capture the page itself instead of this canvas.
        HomePage& page = page_;
        liveControls_ = new LiveViewControls([&page] { page.setLiveMirror(!page.liveMirror()); },
                                             [&page] { page.setLiveGrid(!page.liveGrid()); },
                                             [&page] { page.app().camera().stopLiveView(); }, this);
        // Under the countdown and the other overlays.
        live_->stackUnder(countdown_);
        // Placed second, the controls land directly under the countdown and so above the live
        // image.
        liveControls_->stackUnder(countdown_);
        live_->show();
        // The controls are not in the layout, and a child made while its parent is already visible
        // stays hidden until shown.
        liveControls_->show();
    }
    live_->setMirror(page_.liveMirror());
    live_->setGrid(page_.liveGrid());
    liveControls_->setState(page_.liveMirror(), page_.liveGrid());
    return true;
}

// Without a photo the viewer is deleted and the empty state shown; with one, the viewer is made or
// given new inputs.
void StudioCanvas::_showContent(const PhotoPtr& photo, bool unedited) {
    empty_->setVisible(!photo);
    viewerArea_->setVisible(bool(photo));
    if (!photo) {
        empty_->setCameraStatus(page_.app().camera().status());
        // The liquify canvas was built on a reference to the viewer, so it has to go before the
        // viewer does.
        delete liquify_;
        liquify_ = nullptr;
        delete viewer_;
        viewer_ = nullptr;
        return;
    }
    const BrushTool brush = page_.brushTool();
    const bool brushing = brush != BrushTool::none;
    // A brush takes precedence over the unedited view: with both asked for, brushView supplies the
    // adjustments. Comparing is off in either case, and the page's zoom is withheld only while
    // brushing.
    ViewerInputs inputs{
        .path = photo->path(),
        // The unedited photo is the neutral edit, with nothing to compare it with.
        .adjustments = brushing   ? brushView(photo->adjustments(), brush)
                       : unedited ? Adjustments()
                                  : photo->adjustments(),
        .compare = page_.compare() && !unedited && !brushing,
        .sourceVersion = photo->revision(),
        .zoom = brushing ? nullptr : &page_.zoom(),
        .overlay = _overlayFor(brush),
        .previewSize = studio_zoom::previewSize(page_.viewerAreaSize(), devicePixelRatioF(), page_.zoomScale()),
    };
    // The same viewer is kept from photo to photo and edit to edit; only its inputs change.
    if (viewer_) {
        viewer_->setInputs(std::move(inputs));
    } else {
        viewer_ = new PhotoViewer(std::move(inputs), PhotoViewer::engineRenderer(), viewerArea_);
        viewer_->setOnRendered(onRendered_);
        viewerArea_->layout()->addWidget(viewer_);
    }
    // Must come after the viewer is made, because a new liquify canvas dereferences it.
    _followLiquify();
}

// Keeps the liquify canvas matched to the page's current controller. The same controller leaves it
// untouched, another one replaces it, and leaving the liquify tool removes it.
void StudioCanvas::_followLiquify() {
    LiquifyController* controller = page_.brushTool() == BrushTool::liquify ? page_.liquify() : nullptr;
    if (liquify_ && &liquify_->controller() == controller) return;
    delete liquify_;
    liquify_ = controller ? new LiquifyCanvas(*controller, *viewer_, this) : nullptr;
}

// Pairs the brush's controller with a factory for its overlay, because the overlay needs the image
// size, which is passed in only when the factory is called. The controllers are captured by
// reference and must outlive the viewer's use of the factory.
std::optional<ViewerOverlay> StudioCanvas::_overlayFor(BrushTool brush) const {
    switch (brush) {
        case BrushTool::eraser: {
            EraserController& eraser = page_.eraser();
            return ViewerOverlay{&eraser, [&eraser](QSize imageSize, QWidget* parent) -> QWidget* {
                                     return new EraserOverlay(eraser, imageSize, parent);
                                 }};
        }
        case BrushTool::liquify: {
            // Relies on the page having a liquify controller whenever that brush is active.
            LiquifyController& liquify = *page_.liquify();
            return ViewerOverlay{&liquify, [&liquify](QSize imageSize, QWidget* parent) -> QWidget* {
                                     return new LiquifyOverlay(liquify, imageSize, parent);
                                 }};
        }
        case BrushTool::none: break;
    }
    return std::nullopt;
}

// The area is made the first time it is asked for and afterwards only shown or hidden, so the
// preview keeps its state between visits to the panel.
void StudioCanvas::_showIdPhoto(bool shown) {
    if (shown && !idPhotoArea_) {
        idPhotoArea_ = new QWidget(this);
        idPhotoArea_->setObjectName("id-photo-area");
        auto* margin = new QVBoxLayout(idPhotoArea_);
        margin->setContentsMargins(kIdPhotoMargin, kIdPhotoMargin, kIdPhotoMargin, kIdPhotoMargin);
        margin->addWidget(new IdPhotoPreview(page_.idPhoto(), idPhotoArea_));
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, idPhotoArea_);
        // Under the overlays, which were made before it.
        idPhotoArea_->lower();
    }
    if (idPhotoArea_) idPhotoArea_->setVisible(shown);
}

void StudioCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeOverlays();
    // Sent after the overlays are placed, so listeners find them in their new positions.
    emit resized(event->size());
}

// The countdown and the drop hint cover the whole canvas; the others keep a margin from their
// corners.
void StudioCanvas::_placeOverlays() {
    countdown_->setGeometry(rect());
    dropHint_->setGeometry(rect());
    originalTag_->move(kCornerMargin, kCornerMargin);
    // On a canvas 1000 px wide, a card of 240 px starts at 736, leaving 24 px to its right.
    histogramCard_->move(width() - histogramCard_->width() - kCornerMargin, kCornerMargin);
    // The size hint follows the bar's present contents, so its right and bottom edges stay put
    // when the scale text changes width.
    const QSize bar = zoomBar_->sizeHint();
    zoomBar_->setGeometry(width() - bar.width() - kZoomBarMargin, height() - bar.height() - kZoomBarMargin,
                          bar.width(), bar.height());
    // The controls exist only during live view, hence the check.
    if (liveControls_) liveControls_->move(width() - liveControls_->width() - kZoomBarMargin, kZoomBarMargin);
}
