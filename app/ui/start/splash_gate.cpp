/*
 * Holds the splash until both the intro and the start task are done, then builds the app and
 * cross-fades to it. The two finish in either order; each sets its flag and calls proceed(), which
 * goes on when both are set. A failed start ends on the splash's error. After a good start
 * showApp() replaces the live splash with a still picture, and fadeTo() drives both opacities and
 * cleans up at the end.
 */
#include "app/ui/start/splash_gate.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <exception>

#include "app/ui/start/cubic_curve.h"
#include "app/ui/start/splash_view.h"

namespace {

// The text of the start's failure.
QString failureOf(const QFuture<void>& task) {
    try {
        // Rethrows an exception stored in the future. proceed() calls this after the task has
        // finished, so it does not block.
        QFuture<void>(task).waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
    // Success is a null string. The caller tests isNull(), so a failure with an empty message
    // still counts as one.
    return QString();
}

}  // namespace

SplashGate::SplashGate(QFuture<void> startTask, Builder builder, const ReducedMotionQuery& reducedMotion,
                       QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), splash_(new SplashView(this)) {
    intro_.setStartValue(0.0);
    intro_.setEndValue(1.0);
    intro_.setDuration(introMs);
    // splash_ is the context object, so the connection ends when showApp() deletes it.
    connect(&intro_, &QVariantAnimation::valueChanged, splash_, [this](const QVariant& t) { splash_->setProgress(t.toReal()); });
    connect(&intro_, &QVariantAnimation::finished, this, &SplashGate::endIntro);

    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(fadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& p) { fadeTo(p.toReal()); });
    connect(&fade_, &QVariantAnimation::finished, this, [this] { fadeTo(1); });

    connect(&start_, &QFutureWatcher<void>::finished, this, [this] {
        started_ = true;
        proceed();
    });
    // Set after connecting, so that finished is not missed if the task is already done.
    start_.setFuture(startTask);

    intro_.start();
    // The answer may come at any time, or never; the intro does not wait for it.
    reducedMotion(this, [this] {
        if (introDone_) return;
        intro_.stop();
        splash_->setProgress(1);
        // Stopping an animation early does not emit finished, so the intro has to be ended by
        // hand.
        endIntro();
    });
}

void SplashGate::endIntro() {
    introDone_ = true;
    proceed();
}

void SplashGate::proceed() {
    // app_ is tested before splash_ is used, because splash_ is null once the app exists.
    if (!introDone_ || !started_ || app_ || splash_->showsError()) return;
    const QString error = failureOf(start_.future());
    if (!error.isNull()) {
        splash_->showError(error);
        return;
    }
    showApp();
}

void SplashGate::showApp() {
    outgoing_ = new QLabel(this);
    // The picture must be taken before the splash is deleted below.
    outgoing_->setPixmap(splash_->grab());
    outgoing_->setGeometry(rect());
    outgoingOpacity_ = new QGraphicsOpacityEffect(outgoing_);
    outgoing_->setGraphicsEffect(outgoingOpacity_);
    outgoing_->show();
    delete splash_;
    splash_ = nullptr;

    app_ = builder_();
    app_->setObjectName(QStringLiteral("app"));
    app_->setParent(this);
    app_->setGeometry(rect());
    incomingOpacity_ = new QGraphicsOpacityEffect(app_);
    app_->setGraphicsEffect(incomingOpacity_);
    // Makes the app transparent before it is shown, which avoids a flash at full opacity.
    fadeTo(0);
    app_->show();
    app_->setFocus();
    fade_.start();
}

void SplashGate::fadeTo(qreal progress) {
    // The value 1 can arrive twice, from valueChanged and from finished; the second call ends
    // here.
    if (!outgoing_) return;
    static const QEasingCurve easeOut = cubicCurve(0.25, 0.1, 0.25, 1.0);
    static const QEasingCurve easeIn = cubicCurve(0.42, 0.0, 1.0, 1.0);
    if (progress < 1) {
        incomingOpacity_->setOpacity(easeOut.valueForProgress(progress));
        outgoingOpacity_->setOpacity(easeIn.valueForProgress(1 - progress));
        return;
    }
    // Done: the app is drawn as it is from now on.
    app_->setGraphicsEffect(nullptr);
    // Removing the effect from the widget deleted it, so the pointer is cleared.
    incomingOpacity_ = nullptr;
    delete outgoing_;
    outgoing_ = nullptr;
    outgoingOpacity_ = nullptr;
}

void SplashGate::resizeEvent(QResizeEvent* event) {
    // No layout manages these children; whichever exist at the moment are resized by hand.
    for (QWidget* child : {static_cast<QWidget*>(splash_), app_, static_cast<QWidget*>(outgoing_)})
        if (child) child->setGeometry(rect());
    QWidget::resizeEvent(event);
}
