// The controller's services and its start.
#include "app/services/app_controller.h"

#include <QByteArrayView>
#include <QDebug>
#include <QFuture>
#include <QStandardPaths>
#include <exception>
#include <optional>
#include <stdexcept>
#include <qcoro/qcorofuture.h>
#include <system_error>
#include <utility>

#include "app/l10n/tr.h"
#include "app/services/booth/booth.h"
#include "app/services/booth/booth_screen.h"
#include "app/services/settings/settings_store.h"
#include "app/support/await_all.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

const QString kWorkingFolderKey = QStringLiteral("workingFolder");
const QString kWifiEnabledKey = QStringLiteral("wifiTether.enabled");

// The folder as the camera's channels carry it, UTF-8 text: none for a name that is not,
// whose text would name another folder (and the paths of its shots would come back altered).
std::optional<QString> tetherText(const fs::path& folder) {
    const std::string& bytes = folder.native();
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    if (!view.isValidUtf8()) return std::nullopt;
    return QString::fromUtf8(view);
}

QString untetherableText() { return l10n::tr("This folder's name cannot be used for tethered shots"); }

// The start's refresh runs unwatched: a failure other than the server's is logged.
QCoro::Task<> refreshAccount(KioskAccount& account) {
    try {
        auto refreshed = account.refresh();
        co_await refreshed;
    } catch (const std::exception& failure) {
        qInfo().noquote() << QStringLiteral("[account] refresh: ") + QString::fromUtf8(failure.what());
    }
}

}  // namespace

AppController::AppController(channels::BinaryMessenger& messenger, TimerFactory makeTimer)
    : AppController(messenger, Options{.makeTimer = std::move(makeTimer)}) {}

AppController::AppController(channels::BinaryMessenger& messenger, Options options)
    : messenger_(messenger),
      makeTimer_(std::move(options.makeTimer)),
      clock_(options.clock ? *options.clock : systemClock()),
      onlineOptions_(std::move(options.online)),
      accountOptions_(std::move(options.account)),
      camera_(messenger, makeTimer_()),
      library_(),
      presets_(),
      updates_(),
      exportService_(),
      colorRefs_(),
      tetherSettings_(),
      wifiTether_(std::move(options.wifi)),
      qualityFilter_(),
      appearance_(),
      kiosk_(),
      print_(messenger),
      slotFrames_(),
      drive_(std::move(options.drive)),
      sampleLimit_(makeTimer_()) {}

// The booth's screen listens to the booth: it goes first.
AppController::~AppController() {
    boothScreen_.reset();
    booth_.reset();
}

std::unique_ptr<SingleShotScheduler> AppController::qtTimer() { return std::make_unique<TimerScheduler>(); }

const Clock& AppController::systemClock() {
    static const SystemClock clock;
    return clock;
}

Shutter& AppController::shutter() {
    if (!shutter_) shutter_ = std::make_unique<Shutter>(camera_, tetherSettings_, makeTimer_());
    return *shutter_;
}

Booth& AppController::booth() {
    if (!booth_) booth_ = std::make_unique<Booth>(*this, drive_);
    return *booth_;
}

BoothScreen& AppController::boothScreen() {
    if (!boothScreen_) boothScreen_ = std::make_unique<BoothScreen>(*this);
    return *boothScreen_;
}

OnlineOrders& AppController::online() {
    if (!online_) {
        machineId_ = std::make_unique<MachineId>(messenger_);
        online_ = std::make_unique<OnlineOrders>(kiosk_, *machineId_, onlineOptions_);
    }
    return *online_;
}

KioskAccount& AppController::account() {
    if (!account_) account_ = std::make_unique<KioskAccount>(kiosk_, online(), accountOptions_);
    return *account_;
}

UploadReport& AppController::uploads() {
    if (!uploads_) {
        OnlineOrders& client = online();
        uploads_ = std::make_unique<UploadReport>(
            drive_, [&client](QString orderId, UploadCounts counts) { return client.reportUploads(orderId, counts); },
            UploadReport::Options{.settings = nullptr, .makeTimer = makeTimer_});
    }
    return *uploads_;
}

QCoro::Task<> AppController::init() {
    // 1. The kiosk's uploads borrow the studio's Drive through the studio server.
    drive_.setAccount(QStringLiteral("kiosk"), online().driveAccount());

    // 2. The stores and the kiosk settings load together; a failure of any fails the start.
    std::vector<QCoro::Task<>> loads;
    loads.push_back(presets_.load());
    loads.push_back(exportService_.load());
    loads.push_back(colorRefs_.load());
    loads.push_back(tetherSettings_.load());
    loads.push_back(drive_.load());
    loads.push_back(qualityFilter_.load());
    loads.push_back(kiosk_.load());
    auto loaded = awaitAll(std::move(loads));
    co_await loaded;

    // 3. The capture-card choice follows the tether settings from now on.
    camera_.setHdmiInput(tetherSettings_.hdmiInput());
    QObject::connect(&tetherSettings_, &TetherSettings::changed, &camera_,
                     [this] { camera_.setHdmiInput(tetherSettings_.hdmiInput()); });

    // 4. Awaited: step 6 decides on the sign-in it reads back.
    auto accountLoaded = account().load();
    co_await accountLoaded;
    // 5. Before shots can come: the counts of the orders still open go on from where they stood.
    auto uploadsLoaded = uploads().load();
    co_await uploadsLoaded;
    // 6. Not awaited: the saved account shows until the server's replaces it.
    if (account_->signedIn()) refreshAccount(*account_);

    // 7. Before any shot comes: a booth strip may be printed as soon as one is composed.
    auto printLoaded = print_.load();
    co_await printLoaded;

    // 8. An edited copy goes to Drive unless the quality filter holds its photo back, under
    // the key of the recipe it was rendered from (the photo may have been edited since).
    exportService_.setOnExported([this](const PhotoPtr& photo, const QString& copy, bool replace, bool force) {
        if (qualityFilter_.holds(*photo)) return;
        drive_.editedSaved(copy.toStdString(), editedKey(*photo, *photo->exportedRecipe()), photo->path(), replace,
                           force);
    });

    // 9. The folder of the last run, so the studio goes on where it left off.
    const std::optional<QString> stored = SettingsStore::instance().getString(kWorkingFolderKey);
    const fs::path wanted = stored ? fs::path(stored->toStdString()) : defaultFolder();

    // 10. A folder the file system refuses (a drive gone, no access) gives way, for this run
    // only, to the documents folder's; the setting keeps it for the next start.
    fs::path folder;
    bool refused = false;
    try {
        auto opened = _openRoot(wanted);
        folder = co_await opened;
    } catch (const std::system_error&) {
        refused = true;
    }
    if (refused) {
        const fs::path documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        auto opened = _openRoot(documents / "Orvela");
        folder = co_await opened;
    }

    // 11. Only now that a folder is open: every shot from here on has a library to enter.
    QObject::connect(&camera_, &CameraService::shots, &camera_, [this](const QString& path) { _onShot(path); });
    QObject::connect(&wifiTether_, &WifiTether::shots, &wifiTether_, [this](const QString& path) { _onShot(path); });

    // 12. Without a folder it can be given, the camera saves where the plug-in would.
    const std::optional<QString> destination = tetherText(folder);
    if (!destination) camera_.note(untetherableText());
    auto started = camera_.start(destination.value_or(QString()));
    co_await started;

    // 13. After the camera: the booth's current session is the open folder's, known by now.
    auto boothLoaded = booth().load();
    co_await boothLoaded;

    // 14. It reports its own failure to start.
    boothScreen().load();

    // 15. Last, so its shots find the camera service and the booth ready like the camera's.
    if (SettingsStore::instance().getBool(kWifiEnabledKey) == true) _startWifi();
}

QCoro::Task<> AppController::setWifiTether(bool on) {
    SettingsStore::instance().setBool(kWifiEnabledKey, on);
    if (on) {
        _startWifi();
        co_return;
    }
    auto stopping = wifiTether_.stop();
    co_await stopping;
}

void AppController::_startWifi() {
    wifiTether_.start([this]() -> std::optional<QString> {
        const std::optional<fs::path> open = library_.folder();
        return tetherText(open.value_or(defaultFolder()));
    });
}

QCoro::Task<> AppController::openFolder(fs::path path) {
    // Refused before anything changes: opened, it would show while the shots went on into
    // the previous folder, unlisted, and the setting could not name it either.
    const std::optional<QString> text = tetherText(path);
    if (!text) {
        camera_.note(untetherableText());
        throw std::runtime_error(untetherableText().toStdString());
    }
    auto opened = _openRoot(path);
    co_await opened;
    SettingsStore::instance().setString(kWorkingFolderKey, *text);
    auto destination = camera_.setDestination(*text);
    co_await destination;
}

QCoro::Task<fs::path> AppController::_openRoot(fs::path path) {
    if (foldersOpening_++ == 0) {
        foldersSettled_ = std::make_shared<QPromise<void>>();
        foldersSettled_->start();
    }
    std::exception_ptr failure;
    try {
        auto opening = library_.openFolder(path);
        co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    if (--foldersOpening_ == 0) foldersSettled_->finish();
    if (failure) std::rethrow_exception(failure);
    co_return path;
}

QCoro::Task<> AppController::_foldersSettled() {
    while (foldersOpening_ > 0) {
        // Held here as well: a controller destroyed meanwhile leaves it unfinished and this
        // wait suspended, instead of resuming into a controller that is gone.
        const std::shared_ptr<QPromise<void>> settled = foldersSettled_;
        QFuture<void> done = settled->future();
        co_await done;
    }
}

fs::path AppController::defaultFolder() {
    const fs::path pictures = _homeDir() / "Pictures";
    const fs::path first = pictures / "Orvela";
    const fs::path second = pictures / "Caprivo";
    std::error_code notThere;
    if (fs::is_directory(first, notThere)) return first;
    if (fs::is_directory(second, notThere)) return second;
    return first;
}

fs::path AppController::_homeDir() { return platform::HomeFolder(); }
