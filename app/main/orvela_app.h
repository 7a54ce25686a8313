#pragma once

#include <QFuture>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "app/services/app_controller.h"
#include "app/ui/analytics_route_observer.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/tap_tracker.h"

class Navigator;

// The root of the window: it holds the program's one controller and the start that goes on
// in the background, which the first screen waits for (and any screen may wait for again).
// Its home is the splash leading to the start gate, under the theme of the appearance mode.
class OrvelaApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int themeChangeMs = 200;

    OrvelaApp(std::unique_ptr<AppController> controller, QFuture<void> startTask,
              const ReducedMotionQuery& reducedMotion = askReducedMotion);

    AppController& controller() const { return *controller_; }
    // Finishes when the start has; a failed start holds its exception.
    const QFuture<void>& startTask() const { return startTask_; }
    Navigator& navigator() const { return *navigator_; }

private:
    void installTheme();

    const std::unique_ptr<AppController> controller_;
    const QFuture<void> startTask_;
    // Every navigation and every tap of the window's screens is counted.
    AnalyticsRouteObserver routeObserver_;
    TapTracker tapTracker_;
    Navigator* navigator_;
    bool dark_;
    // A change of theme runs this long; the theme, which has no in-between, switches halfway.
    QVariantAnimation themeChange_;
};
