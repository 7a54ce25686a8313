#pragma once

#include <QObject>
#include <QPointF>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/models/erase_stroke.h"

// The smart eraser's strokes on one photo, shared by the eraser panel and the layer the
// operator paints on. The studio window keeps one for its whole life; strokes live only in
// memory. Every change notifies, except the end of a drag.
class EraserController : public QObject {
    Q_OBJECT

public:
    static constexpr double kDefaultRadius = 0.025;

    explicit EraserController(QObject* parent = nullptr);

    bool active() const { return active_; }
    const std::optional<std::filesystem::path>& photoPath() const { return photoPath_; }
    // Switching on for another photo, or off, drops the strokes; the same state again does
    // nothing.
    void setActive(bool active, std::optional<std::filesystem::path> photoPath = std::nullopt);

    // For the strokes painted next, as a share of the photo's longer side.
    double radius() const { return radius_; }
    void setRadius(double radius);
    const std::vector<EraseStroke>& strokes() const { return strokes_; }
    bool hasStrokes() const { return !strokes_.empty(); }
    // The last stroke is still being painted.
    bool painting() const { return painting_; }
    // Counts the times strokes were taken away (undone, cleared, dropped for another photo):
    // with the number of finished strokes it tells whether the finished ones changed.
    int removals() const { return removals_; }

    // `point` is a share of the photo's width and height.
    void begin(QPointF point);
    // Grows the stroke being painted; without one it only notifies.
    void extend(QPointF point);
    void endStroke();
    void undoStroke();
    void clear();

    // An erase is under way: the layer takes no strokes.
    bool busy() const { return busy_; }
    void setBusy(bool busy);

signals:
    void changed();

private:
    void _dropStrokes();

    bool active_ = false;
    std::optional<std::filesystem::path> photoPath_;
    double radius_ = kDefaultRadius;
    std::vector<EraseStroke> strokes_;
    bool painting_ = false;
    int removals_ = 0;
    bool busy_ = false;
};
