/*
 * Turns pointer strokes into dabs on the working field. `move`, and `start` for a stamping tool,
 * go through `_dab`, which scales the settings to the field's arguments; dabs and `resetAll` both
 * end in `_fieldChanged`. Changes of settings or view emit `changed` too but leave `revision`
 * alone.
 */
#include "app/ui/panels/liquify_controller.h"

#include <utility>

LiquifyController::LiquifyController(PhotoPtr photo, std::optional<LiquifyField> stored, double aspect,
                                     QObject* parent)
    : QObject(parent),
      photo_(std::move(photo)),
      field_(stored ? std::move(*stored) : LiquifyField::forAspect(aspect)) {}

bool LiquifyController::stampsOnPress(LiquifyTool tool) {
    switch (tool) {
        case LiquifyTool::warp:
        case LiquifyTool::pushLeft:
        case LiquifyTool::pushRight:
            return false;
        case LiquifyTool::smooth:
        case LiquifyTool::twirl:
        case LiquifyTool::pinch:
        case LiquifyTool::bloat:
        case LiquifyTool::restore:
        case LiquifyTool::freeze:
        case LiquifyTool::thaw:
            return true;
    }
    return false;
}

void LiquifyController::set(const LiquifyChange& change) {
    if (change.tool) tool_ = *change.tool;
    if (change.size) size_ = *change.size;
    if (change.density) density_ = *change.density;
    if (change.pressure) pressure_ = *change.pressure;
    if (change.rate) rate_ = *change.rate;
    if (change.showMask) showMask_ = *change.showMask;
    emit changed();
}

void LiquifyController::start(QPointF point) {
    lastPoint_ = point;
    if (stampsOnPress(tool_)) _dab(point, {});
}

void LiquifyController::move(QPointF point) {
    // Without a last point, as after `endStroke`, the dab has no movement.
    const QPointF movement = lastPoint_ ? point - *lastPoint_ : QPointF();
    // Set first: a listener that reads the stroke sees where it is now.
    lastPoint_ = point;
    _dab(point, movement);
}

void LiquifyController::resetAll() {
    field_.clear();
    _fieldChanged();
}

void LiquifyController::setView(const QTransform& view) {
    view_ = view;
    emit changed();
}

void LiquifyController::_dab(QPointF point, QPointF movement) {
    // With the initial settings, pressure 0.2 becomes 0.32, size 0.3 a radius of 0.067 and rate
    // 0.1 becomes 1.9. At 0 the pressure still gives 0.15 and the rate 1.
    field_.dab(tool_, point.x(), point.y(), density_, movement.x(), movement.y(), pressure_ * 0.85 + 0.15,
               brushRadius(size_), rate_ * 9 + 1);
    _fieldChanged();
}

void LiquifyController::_fieldChanged() {
    // Both are set before the signal, so its listeners already read the new state.
    hasChanges_ = true;
    ++revision_;
    emit changed();
}
