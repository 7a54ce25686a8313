/*
 * Tells a click from a long press: a click calls toggle_, while a press held for the platform's
 * interval calls hold_(true) and its end hold_(false). holding_ marks a running peek, so that
 * release, disabling or hiding ends it just once. The look does not follow presses by itself; it
 * changes through setShowing.
 */
#include "app/ui/studio/top_bar/eye_button.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"

EyeButton::EyeButton(std::function<void()> toggle, std::function<void(bool)> hold, QWidget* parent)
    : IconButton(Icon::visibility, 20, parent), toggle_(std::move(toggle)), hold_(std::move(hold)) {
    holdTimer_.setSingleShot(true);
    connect(&holdTimer_, &QTimer::timeout, this, [this] {
        holding_ = true;
        hold_(true);
    });
    connect(this, &QAbstractButton::clicked, this, [this] { toggle_(); });
    setShowing(false);
}

void EyeButton::setShowing(bool showing) {
    setFilled(showing);
    setColor(showing ? std::optional(StudioTheme::colors(this).accent) : std::nullopt);
    setToolTip(showing ? l10n::tr("Showing the original: click for the edit (\\)")
                       : l10n::tr("Show the original (\\, hold to peek)"));
}

void EyeButton::mousePressEvent(QMouseEvent* event) {
    IconButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown())
        holdTimer_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void EyeButton::mouseReleaseEvent(QMouseEvent* event) {
    // Stopped first, so a short press cannot turn into a peek after its release.
    holdTimer_.stop();
    if (!holding_) {
        IconButton::mouseReleaseEvent(event);
        return;
    }
    // The end of a peek is not a click.
    setDown(false);
    _endHold();
    event->accept();
}

void EyeButton::changeEvent(QEvent* event) {
    // A disabled button gets no mouse release, so the peek has to end here or the original would
    // stay shown.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        holdTimer_.stop();
        _endHold();
    }
    IconButton::changeEvent(event);
}

void EyeButton::hideEvent(QHideEvent* event) {
    holdTimer_.stop();
    _endHold();
    IconButton::hideEvent(event);
}

void EyeButton::_endHold() {
    if (!holding_) return;
    // Cleared before the callback: if that disables or hides the button, the nested call returns
    // at once.
    holding_ = false;
    hold_(false);
}
