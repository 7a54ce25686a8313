#pragma once

#include <QObject>
#include <QPointF>
#include <QTransform>
#include <optional>

#include "app/engine/liquify_field.h"
#include "app/models/photo.h"

// What `LiquifyController::set` changes; absent fields keep their value.
struct LiquifyChange {
    std::optional<LiquifyTool> tool{};
    std::optional<double> size{};
    std::optional<double> density{};
    std::optional<double> pressure{};
    std::optional<double> rate{};
    std::optional<bool> showMask{};
};

// The open liquify tool: the photo it works on, a working copy of its field that the brush
// changes in place (the stored field stays as it is until the panel's Done), the brush
// settings, the running stroke and the view transform of two-finger gestures. Every change
// of the field raises `revision`, which is what the canvas follows. Points are the uncropped
// photo's coordinates, 0..1 from its left and top edges. UI thread only.
class LiquifyController : public QObject {
    Q_OBJECT

public:
    // `stored`: the photo's field, or none for a fresh one of `aspect` (width / height).
    LiquifyController(PhotoPtr photo, std::optional<LiquifyField> stored, double aspect, QObject* parent = nullptr);

    // The brush outline's radius for a `size`, as a share of the longer side.
    static double brushRadius(double size) { return size * 0.19 + 0.01; }
    // Whether a press alone already dabs with `tool`; the others act only through movement.
    static bool stampsOnPress(LiquifyTool tool);

    const PhotoPtr& photo() const { return photo_; }
    const LiquifyField& field() const { return field_; }
    LiquifyTool tool() const { return tool_; }
    double size() const { return size_; }
    double density() const { return density_; }
    double pressure() const { return pressure_; }
    double rate() const { return rate_; }
    bool showMask() const { return showMask_; }
    int revision() const { return revision_; }
    // The field changed since the tool opened.
    bool hasChanges() const { return hasChanges_; }
    const std::optional<QPointF>& lastPoint() const { return lastPoint_; }
    const QTransform& view() const { return view_; }

    void set(const LiquifyChange& change);
    // Begins a stroke at `point`; a stamping tool dabs there at once.
    void start(QPointF point);
    // One dab at `point` with the movement from the stroke's last point.
    void move(QPointF point);
    void endStroke() { lastPoint_.reset(); }
    // Clears the displacement and the freeze mask alike.
    void resetAll();
    void setView(const QTransform& view);

signals:
    void changed();

private:
    void _dab(QPointF point, QPointF movement);
    void _fieldChanged();

    PhotoPtr photo_;
    LiquifyField field_;
    LiquifyTool tool_ = LiquifyTool::warp;
    double size_ = 0.3;
    double density_ = 0.4;
    double pressure_ = 0.2;
    double rate_ = 0.1;
    bool showMask_ = true;
    int revision_ = 0;
    bool hasChanges_ = false;
    std::optional<QPointF> lastPoint_;
    QTransform view_;
};
