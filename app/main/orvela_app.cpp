#include "app/main/orvela_app.h"

#include <QVBoxLayout>

#include "app/ui/navigator.h"
#include "app/ui/start/splash_gate.h"
#include "app/ui/start/start_gate.h"
#include "app/ui/theme/studio_theme.h"

OrvelaApp::OrvelaApp(std::unique_ptr<AppController> controller, QFuture<void> startTask,
                     const ReducedMotionQuery& reducedMotion)
    : controller_(std::move(controller)), startTask_(std::move(startTask)), dark_(controller_->appearance().isDark()) {
    installTheme();
    AppController& app = *controller_;
    auto* home = new SplashGate(
        startTask_, [&app] { return new StartGate(app); }, reducedMotion);
    navigator_ = new Navigator(QStringLiteral("/"), home);
    navigator_->setObserver(&routeObserver_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);

    themeChange_.setStartValue(0.0);
    themeChange_.setEndValue(1.0);
    themeChange_.setDuration(themeChangeMs);
    connect(&themeChange_, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        if (t.toReal() >= 0.5) installTheme();
    });
    connect(&themeChange_, &QVariantAnimation::finished, this, &OrvelaApp::installTheme);
    connect(&controller_->appearance(), &Appearance::changed, this, [this] {
        if (themeChange_.state() == QAbstractAnimation::Running) themeChange_.stop();
        themeChange_.start();
    });
}

void OrvelaApp::installTheme() {
    const bool dark = controller_->appearance().isDark();
    if (StudioTheme::find(this) && dark == dark_) return;
    dark_ = dark;
    StudioTheme::install(this, buildTheme(dark ? Brightness::dark : Brightness::light, false));
}
