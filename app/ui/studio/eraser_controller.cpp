/*
 * Keeps the eraser's state and emits changed() so that its users can redraw. A stroke runs through
 * begin(), extend() and endStroke(), and painting_ is true only while the last stroke in the list
 * is open.
 */
#include "app/ui/studio/eraser_controller.h"

EraserController::EraserController(QObject* parent) : QObject(parent) {}

void EraserController::setActive(bool active, std::optional<std::filesystem::path> photoPath) {
    // When already off, the path given is ignored.
    if (active == active_ && (!active || photoPath == photoPath_)) return;
    active_ = active;
    photoPath_ = std::move(photoPath);
    _dropStrokes();
    emit changed();
}

void EraserController::setRadius(double radius) {
    radius_ = radius;
    emit changed();
}

void EraserController::begin(QPointF point) {
    // The stroke keeps the radius it began with; a later setRadius() leaves it alone.
    strokes_.push_back({{{point.x(), point.y()}}, radius_});
    painting_ = true;
    emit changed();
}

void EraserController::extend(QPointF point) {
    if (painting_) strokes_.back().points.push_back({point.x(), point.y()});
    emit changed();
}

void EraserController::endStroke() { painting_ = false; }

void EraserController::undoStroke() {
    if (!strokes_.empty()) {
        strokes_.pop_back();
        // Undo may come in mid-drag: without this, extend() would add points to the stroke before.
        painting_ = false;
        ++removals_;
    }
    emit changed();
}

void EraserController::clear() {
    _dropStrokes();
    emit changed();
}

void EraserController::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

void EraserController::_dropStrokes() {
    strokes_.clear();
    painting_ = false;
    ++removals_;
}
