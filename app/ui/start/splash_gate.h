#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "app/ui/reduced_motion.h"

class QGraphicsOpacityEffect;
class QLabel;
class SplashView;

// The app's home: the brand intro plays while the program starts; once both the 1.5 s intro
// and the start have finished, it cross-fades in 450 ms to the screen `builder` makes and
// never comes back. A failed start shows its error on the splash page instead, for good.
// Without animations (as the desktop asks) the intro shows its last frame at once.
class SplashGate : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    static constexpr int introMs = 1500;
    static constexpr int fadeMs = 450;

    SplashGate(QFuture<void> startTask, Builder builder, const ReducedMotionQuery& reducedMotion = askReducedMotion,
               QWidget* parent = nullptr);

    SplashView* splash() const { return splash_; }
    // The builder's screen, once made.
    QWidget* app() const { return app_; }
    // The cross-fade to the app runs.
    bool fading() const { return fade_.state() == QAbstractAnimation::Running; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void endIntro();
    void proceed();
    void showApp();
    void fadeTo(qreal progress);

    QFutureWatcher<void> start_;
    Builder builder_;
    QVariantAnimation intro_;
    QVariantAnimation fade_;
    bool introDone_ = false;
    bool started_ = false;
    SplashView* splash_;
    QWidget* app_ = nullptr;
    // During the cross-fade: the splash's last picture going out under the incoming app.
    QLabel* outgoing_ = nullptr;
    QGraphicsOpacityEffect* outgoingOpacity_ = nullptr;
    QGraphicsOpacityEffect* incomingOpacity_ = nullptr;
};
