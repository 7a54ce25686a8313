#pragma once

#include <QWidget>

class EmptyState;
class HomePage;
class PhotoViewer;
class ZoomBar;

// The large area of the studio window in Retouch mode: the empty state while no photo is
// selected, else the photo viewer inset from the edges, with the zoom bar over its
// bottom-right corner. It keeps no state: it reads the window's at each refresh.
class StudioCanvas : public QWidget {
    Q_OBJECT

public:
    // Between the canvas's edges and the viewer.
    static constexpr int kInset = 16;

    explicit StudioCanvas(HomePage& page, QWidget* parent = nullptr);

    // Shows what the window's state and the services hold now.
    void refresh();
    // The viewer while a photo is selected, else none.
    PhotoViewer* viewer() const { return viewer_; }

signals:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeZoomBar();

    HomePage& page_;
    EmptyState* empty_;
    QWidget* viewerArea_;
    PhotoViewer* viewer_ = nullptr;
    ZoomBar* zoomBar_;
};
