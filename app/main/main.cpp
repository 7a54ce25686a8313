#include "app/main/main.h"

#include <QMainWindow>
#include <QPromise>
#include <exception>
#include <memory>

#include "app/channels/qt_task_poster.h"
#include "app/engine/engine_worker_pool.h"
#include "app/engine/model_store.h"
#include "app/engine/photo_metadata.h"
#include "app/kiosk/account_panel.h"
#include "app/kiosk/kiosk_actions.h"
#include "app/kiosk/kiosk_fonts.h"
#include "app/kiosk/kiosk_page.h"
#include "app/kiosk/kiosk_settings_dialog.h"
#include "app/main/orvela_app.h"
#include "app/services/app_controller.h"
#include "app/services/settings/analytics.h"
#include "app/services/settings/language.h"
#include "app/services/settings/prefs_guard.h"
#include "app/services/settings/trusted_roots.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/kiosk_theme_picker/kiosk_theme_picker.h"
#include "app/ui/kiosk_theme_picker/kiosk_theme_shot.h"
#include "app/ui/selfbooth_style_panel/selfbooth_style_panel.h"

namespace startup {

namespace {

// What starts in the background once the root is in place. Nothing is tried again: a
// failed start needs a new run of the program.
QCoro::Task<> _start(AppController& controller) {
    // 1.
    auto prepared = ModelStore::prepare();
    const std::optional<std::filesystem::path> models = co_await prepared;
    // 2. Without models when their files are not there.
    EngineWorkerPool::start(models ? std::optional(models->string()) : std::nullopt);
    // 3.
    auto initialised = controller.init();
    co_await initialised;
}

QCoro::Task<> runStart(AppController& controller, std::shared_ptr<QPromise<void>> started) {
    try {
        auto starting = _start(controller);
        co_await starting;
    } catch (...) {
        // The splash shows it.
        started->setException(std::current_exception());
    }
    started->finish();
}

// The start as a future that any number of screens can wait for.
QFuture<void> startInBackground(AppController& controller) {
    auto started = std::make_shared<QPromise<void>>();
    started->start();
    QFuture<void> future = started->future();
    runStart(controller, started);
    return future;
}

}  // namespace

channels::TaskPoster uiTaskPoster() { return qtTaskPoster(); }

QCoro::Task<> main(channels::BinaryMessenger& messenger, QMainWindow& window) {
    // 2.
    co_await PrefsGuard::repair();  // before anything reads a setting
    // 3.
    co_await Analytics::init();
    // 4.
    co_await TrustedRoots::install();

    // Before any export worker can start: the metadata library's start is not thread-safe.
    PhotoMetadata::initialize();
    // Before any guest screen asks for a skin's face.
    registerKioskFonts();

    // The studio's ways into the booth: the kiosk page, till the choice of booths exists.
    const auto kiosk = [](QWidget* context, AppController& app) { return openKiosk(context, app); };
    KioskCalls::openSelfbooth = kiosk;
    KioskCalls::openSelfboothDirectly = kiosk;
    KioskCalls::showKioskThemePicker = showKioskThemePicker;
    KioskCalls::kioskThemeShot = [](const KioskTheme& theme, const QString& screen, qreal radius, QWidget* parent) {
        return new KioskThemeShot(theme, screen, radius, parent);
    };
    KioskCalls::selfboothStylePanel = [](AppController& app, QWidget* parent) {
        return new SelfboothStylePanel(app, parent);
    };
    KioskCalls::showKioskSettingsDialog = showKioskSettingsDialog;
    KioskCalls::showAccountDialog = showAccountDialog;
    KioskCalls::kioskActions = [](AppController& app, bool withSettings, QWidget* parent) {
        return new KioskActions(app, withSettings, parent);
    };

    // 5. Lives with the window, as the rest of the interface does.
    auto controller = std::make_unique<AppController>(messenger);

    // 6.
    QCoro::Task<> appearanceLoaded = controller->appearance().load();
    QCoro::Task<> languageLoaded = Language::instance().load();
    co_await appearanceLoaded;
    co_await languageLoaded;

    // 7. and 8.
    QFuture<void> started = startInBackground(*controller);
    window.setCentralWidget(new OrvelaApp(std::move(controller), std::move(started)));
}

}  // namespace startup
