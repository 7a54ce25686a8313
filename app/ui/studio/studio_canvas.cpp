#include "app/ui/studio/studio_canvas.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/services/app_controller.h"
#include "app/ui/studio/empty_state.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_zoom.h"
#include "app/ui/studio/zoom_bar.h"
#include "app/ui/studio/zoom_transform.h"

namespace {

constexpr int kZoomBarMargin = 12;

}  // namespace

StudioCanvas::StudioCanvas(HomePage& page, QWidget* parent) : QWidget(parent), page_(page) {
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
    zoomBar_ = new ZoomBar([&page](double scale) { page.setZoom(scale); }, this);
    refresh();
}

void StudioCanvas::refresh() {
    AppController& app = page_.app();
    const PhotoPtr photo = app.library().selected();
    empty_->setVisible(!photo);
    viewerArea_->setVisible(bool(photo));
    zoomBar_->setVisible(bool(photo));
    if (!photo) {
        empty_->setCameraStatus(app.camera().status());
        delete viewer_;
        viewer_ = nullptr;
        return;
    }
    ViewerInputs inputs{
        .path = photo->path(),
        .adjustments = photo->adjustments(),
        .compare = page_.compare(),
        .sourceVersion = photo->revision(),
        .zoom = &page_.zoom(),
        .previewSize = studio_zoom::previewSize(page_.viewerAreaSize(), devicePixelRatioF(), page_.zoomScale()),
    };
    if (viewer_) {
        viewer_->setInputs(std::move(inputs));
    } else {
        viewer_ = new PhotoViewer(std::move(inputs), PhotoViewer::engineRenderer(), viewerArea_);
        viewerArea_->layout()->addWidget(viewer_);
    }
    zoomBar_->showScale(page_.zoomScale());
    zoomBar_->adjustSize();
    _placeZoomBar();
    zoomBar_->raise();
}

void StudioCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeZoomBar();
    emit resized(event->size());
}

void StudioCanvas::_placeZoomBar() {
    const QSize bar = zoomBar_->sizeHint();
    zoomBar_->setGeometry(width() - bar.width() - kZoomBarMargin, height() - bar.height() - kZoomBarMargin,
                          bar.width(), bar.height());
}
