/*
 * Holds one child screen and swaps it when the start mode changes. The constructor connects
 * follow() to the settings signal and calls it once for the first screen; later changes run
 * through it again. follow() maps the mode to a screen, builds the matching page and reports its
 * name for usage statistics.
 */
#include "app/ui/start/start_gate.h"

#include <QVBoxLayout>

#include "app/services/app_controller.h"
#include "app/services/settings/analytics.h"
#include "app/ui/navigator.h"
#include "app/ui/start/mode_picker_page.h"
#include "app/ui/start/selfbooth_start_page.h"
#include "app/ui/studio/home_page.h"

namespace {

StartGate::Screen screenFor(const QString& startMode) {
    if (startMode == KioskSettings::selfbooth) return StartGate::Screen::selfbooth;
    if (startMode == KioskSettings::editor) return StartGate::Screen::editor;
    // An empty or unknown mode ends here as well.
    return StartGate::Screen::modePicker;
}

// The name usage reports give the screen.
QString usageName(StartGate::Screen screen) {
    switch (screen) {
    case StartGate::Screen::selfbooth: return QStringLiteral("selfbooth_start");
    case StartGate::Screen::editor: return QStringLiteral("library");
    case StartGate::Screen::modePicker: return QStringLiteral("mode_picker");
    }
    return {};
}

QWidget* make(StartGate::Screen screen, AppController& controller) {
    switch (screen) {
    case StartGate::Screen::selfbooth: return new SelfboothStartPage(controller);
    case StartGate::Screen::editor: return new HomePage(controller);
    case StartGate::Screen::modePicker: return new ModePickerPage(controller);
    }
    return nullptr;
}

}  // namespace

StartGate::StartGate(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&controller_.kiosk(), &KioskSettings::changed, this, &StartGate::follow);
    follow();
}

void StartGate::follow() {
    const Screen wanted = screenFor(controller_.kiosk().startMode());
    // follow() is not told which setting changed, and a needless rebuild would throw away the
    // page's state. current_ is tested first because screen_ starts as modePicker, which would
    // otherwise keep the picker from being built the first time.
    if (current_ && wanted == screen_) return;
    screen_ = wanted;
    // The screen replaced may be the one whose button made the change: it goes once that
    // button's click is over.
    if (current_) {
        // Hidden at once so the layout gives it no room beside the new screen until it is deleted.
        current_->hide();
        current_->deleteLater();
    }
    current_ = make(wanted, controller_);
    layout()->addWidget(current_);
    current_->setFocus();
    const QString name = usageName(wanted);
    Analytics::setHomeScreen(name);
    const Navigator* navigator = Navigator::of(this);
    // The home name is updated in any case, but a view is counted only without a navigator or with
    // a single route on it.
    if (!navigator || navigator->routes().size() == 1) Analytics::screenView(name);
}
