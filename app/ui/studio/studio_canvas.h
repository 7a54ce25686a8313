#pragma once

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/photo.h"
#include "app/ui/studio/studio_state.h"

class CountdownOverlay;
class DropHint;
class EmptyState;
class HistogramCard;
class HomePage;
class LiveViewControls;
class LiquifyCanvas;
class LiveViewImage;
class OriginalTag;
class PhotoViewer;
struct ViewerOverlay;
class ZoomBar;

// The large area of the studio window in Retouch mode: the camera's live picture while the
// window shows it, the empty state while no photo is selected, else the photo viewer inset from the edges. Over it, bottom to top: the shutter's
// countdown, the "ORIGINAL" tag, the zoom bar, the histogram card and the drop hint. It keeps
// no state: it reads the window's at each refresh.
class StudioCanvas : public QWidget {
    Q_OBJECT

public:
    // Between the canvas's edges and the viewer.
    static constexpr int kInset = 16;

    // `onRendered` takes the bytes of each preview the viewer applies.
    StudioCanvas(HomePage& page, std::function<void(const QByteArray&)> onRendered, QWidget* parent = nullptr);

    // Shows what the window's state and the services hold now.
    void refresh();
    // The viewer while a photo is selected, else none.
    PhotoViewer* viewer() const { return viewer_; }
    // The live picture while the live view is shown, else none.
    LiveViewImage* liveView() const { return live_; }
    // The liquify tool's warped picture over the viewer while the tool is open, else none.
    LiquifyCanvas* liquify() const { return liquify_; }

signals:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The empty state, or the viewer showing the photo with its edit or unedited.
    void _showContent(const PhotoPtr& photo, bool unedited);
    // The layer the brush tool paints on, over the viewer; none without a brush tool.
    std::optional<ViewerOverlay> _overlayFor(BrushTool brush) const;
    // The warped picture in the viewer while the liquify tool is open, else none.
    void _followLiquify();
    void _placeOverlays();
    // The ID photo tool's preview in place of the viewer, made the first time it is shown.
    void _showIdPhoto(bool shown);
    // The live picture with its buttons while the window shows the live view, else neither;
    // true when shown.
    bool _showLive();

    HomePage& page_;
    std::function<void(const QByteArray&)> onRendered_;
    EmptyState* empty_;
    QWidget* viewerArea_;
    PhotoViewer* viewer_ = nullptr;
    LiquifyCanvas* liquify_ = nullptr;
    LiveViewImage* live_ = nullptr;
    LiveViewControls* liveControls_ = nullptr;
    CountdownOverlay* countdown_;
    OriginalTag* originalTag_;
    ZoomBar* zoomBar_;
    HistogramCard* histogramCard_;
    DropHint* dropHint_;
    QWidget* idPhotoArea_ = nullptr;
};
