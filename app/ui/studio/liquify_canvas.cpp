/*
 * Feeds the viewer's pictures to the warp preview as its base, and hands each warped result back
 * to the viewer to show.
 */
#include "app/ui/studio/liquify_canvas.h"

#include <opencv2/imgproc.hpp>

#include "app/ui/panels/liquify_controller.h"
#include "app/ui/studio/photo_viewer.h"

LiquifyCanvas::LiquifyCanvas(LiquifyController& controller, PhotoViewer& viewer, QObject* parent)
    : QObject(parent), controller_(controller), viewer_(&viewer) {
    connect(&controller_, &LiquifyController::changed, this, &LiquifyCanvas::_warp);
    connect(&preview_, &LiquifyPreview::changed, this, [this] {
        if (viewer_) viewer_->showInstead(preview_.image());
    });
    viewer.setOnPicture([this](const QImage& picture) { _setBase(picture); });
    // A picture rendered before the callback was set would not be announced again, so it is taken
    // here.
    if (!viewer.picture().isNull()) _setBase(viewer.picture());
}

LiquifyCanvas::~LiquifyCanvas() {
    // The viewer may be destroyed first; the QPointer is then null.
    if (!viewer_) return;
    viewer_->setOnPicture({});
    viewer_->showInstead(QImage());
}

void LiquifyCanvas::_setBase(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    // Wraps the QImage's memory without copying, so `pixels` must outlive it; cvtColor only reads
    // it and writes into a Mat of its own.
    const cv::Mat bgra(pixels.height(), pixels.width(), CV_8UC4, const_cast<uchar*>(pixels.constBits()),
                       std::size_t(pixels.bytesPerLine()));
    cv::Mat base;
    cv::cvtColor(bgra, base, cv::COLOR_BGRA2BGR);
    preview_.setBase(std::move(base));
    _warp();
}

void LiquifyCanvas::_warp() { preview_.show(controller_.revision(), controller_.field()); }
