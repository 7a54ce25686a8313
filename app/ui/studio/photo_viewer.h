#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

#include "app/engine/liquify_field.h"
#include "app/models/adjustments.h"

class Spinner;
class ZoomTransform;

namespace viewer {

// The rectangle an image of `imageSize` takes when fitted whole into `boxSize` and centred.
QRectF fitImage(QSizeF imageSize, QSizeF boxSize);

}  // namespace viewer

// The layer of the brush tool in use, laid over the whole view above the fitted photo.
// `build` makes it for the preview's pixel size; it is made anew when that size or `tool`
// (the layer's model, telling one tool from another) changes.
struct ViewerOverlay {
    const QObject* tool = nullptr;
    std::function<QWidget*(QSize imageSize, QWidget* parent)> build;
};

// What the studio window hands the viewer at each change.
struct ViewerInputs {
    std::filesystem::path path{};
    Adjustments adjustments{};
    bool compare = false;
    // The photo's source version: raised each time its pixels are replaced.
    int sourceVersion = 0;
    // The open liquify tool's field and change counter; none and 0 without the tool.
    const LiquifyField* liquify = nullptr;
    int liquifyRevision = 0;
    // Absent: the picture is shown still.
    ZoomTransform* zoom = nullptr;
    // Given while a brush tool is active: the photo is shown fitted, unzoomed and unsplit.
    std::optional<ViewerOverlay> overlay{};
    // The long edge asked of the renderer.
    int previewSize = 1800;
};

// One photo of the working folder rendered in the background with an edit, fitted into the
// view: zoomed and panned through the window's transform, or split before/after with a
// draggable divider. It keeps its pictures between changes and renders again only when what
// it shows would change; at most one render runs and one waits, and a render overtaken by a
// newer one or by another photo is dropped. While a new edit renders, the picture before it
// stays with a progress mark in the top right corner.
class PhotoViewer : public QWidget {
    Q_OBJECT

public:
    using Jpeg = std::vector<std::uint8_t>;
    using Renderer = std::function<QCoro::Task<Jpeg>(std::string path, Adjustments adjustments, int size,
                                                     std::optional<LiquifyField> liquify)>;

    // The engine's preview in the worker pool, rendered once for the same picture asked twice
    // at a time.
    static Renderer engineRenderer();

    explicit PhotoViewer(ViewerInputs inputs, Renderer renderer = engineRenderer(), QWidget* parent = nullptr);
    ~PhotoViewer() override;

    void setInputs(ViewerInputs inputs);
    const ViewerInputs& inputs() const { return inputs_; }
    // Called with the bytes of each preview applied.
    void setOnRendered(std::function<void(const QByteArray&)> onRendered) { onRendered_ = std::move(onRendered); }
    const std::function<void(const QByteArray&)>& onRendered() const { return onRendered_; }
    // Called with the picture of each preview applied.
    void setOnPicture(std::function<void(const QImage&)> onPicture) { onPicture_ = std::move(onPicture); }
    // The rendered picture shown; null before the first.
    const QImage& picture() const { return after_; }
    // A picture painted in the rendered one's place, of the same photo; a null one gives the
    // place back to the rendered picture.
    void showInstead(QImage picture);

    // The divider's place as a share of the width.
    double split() const { return split_; }
    // The pixel size of the shown preview; empty before the first.
    QSize imageSize() const { return imageSize_; }
    const std::optional<QString>& errorText() const { return error_; }
    bool hasBeforeImage() const { return !before_.isNull(); }
    // The mark is up: a render is under way or due over the picture shown.
    bool showsProgress() const;
    // The brush tool's layer while one is given and the preview's size is known, else none.
    QWidget* overlay() const { return overlay_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Rendered {
        QImage after;
        QSize size;
        std::optional<QImage> before;
    };

    // Repaints on every change of the transform.
    void _followZoom(ZoomTransform* zoom);
    void _render(bool immediate = false);
    QCoro::Task<> _renderNow();
    bool _zoomable() const;
    bool _splitting() const;
    void _paintSplit(QPainter& painter);
    void _paintSpinner(QPainter& painter);
    void _showProgress();
    // Makes, keeps or removes the tool's layer as the inputs and the preview's size ask.
    void _placeOverlay();

    Renderer renderer_;
    ViewerInputs inputs_;
    std::function<void(const QByteArray&)> onRendered_;
    std::function<void(const QImage&)> onPicture_;
    QImage instead_;

    QImage after_;
    QImage before_;
    Adjustments beforeGeometry_;
    QSize imageSize_;
    std::optional<QString> error_;
    double split_ = 0.5;
    QTimer renderTimer_;
    std::uint64_t generation_ = 0;
    bool busy_ = false;
    bool pending_ = false;
    // Where the last drag event was, while one goes on.
    std::optional<QPointF> dragFrom_;
    QTimer spinnerTick_;
    int spinnerAngle_ = 0;
    Spinner* progress_;
    QWidget* overlay_ = nullptr;
    const QObject* overlayTool_ = nullptr;
    QSize overlayImageSize_;
};
