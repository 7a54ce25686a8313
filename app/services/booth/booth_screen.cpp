#include "app/services/booth/booth_screen.h"

#include <QDebug>
#include <QMetaObject>
#include <stdexcept>
#include <utility>

#include "app/engine/editor_engine.h"
#include "app/l10n/tr.h"
#include "app/models/json_text.h"
#include "app/services/app_controller.h"
#include "app/services/booth/access_key.h"
#include "app/services/booth/booth.h"
#include "app/services/booth/qr_svg.h"
#include "app/services/settings/language.h"
#include "app/services/settings/settings_store.h"
#include "app/support/name_hash.h"

namespace {

const QString kEnabledKey = QStringLiteral("boothScreen.enabled");
const QString kShowsKey = QStringLiteral("boothScreen.shows");
const QString kKeyKey = QStringLiteral("boothScreen.key");

constexpr std::pair<BoothScreenShows, const char*> kShowsNames[] = {
    {BoothScreenShows::latest, "latest"}, {BoothScreenShows::selected, "selected"}, {BoothScreenShows::live, "live"}};

const char* nameOf(BoothScreenShows shows) {
    for (const auto& [member, name] : kShowsNames)
        if (member == shows) return name;
    return "latest";
}

std::optional<BoothScreenShows> showsNamed(const QString& text) {
    for (const auto& [member, name] : kShowsNames)
        if (text == QLatin1String(name)) return member;
    return std::nullopt;
}

QString startFailure(const std::exception& error) {
    return l10n::tr("Could not start the customer screen: {error}", {{"error", QString::fromUtf8(error.what())}});
}

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace

QString labelOf(BoothScreenShows shows) {
    switch (shows) {
    case BoothScreenShows::latest: return l10n::tr("Latest shot");
    case BoothScreenShows::selected: return l10n::tr("Selected photo");
    case BoothScreenShows::live: return l10n::tr("Live view");
    }
    return {};
}

BoothScreen::BoothScreen(AppController& controller) : BoothScreen(controller, Options{}) {}

BoothScreen::BoothScreen(AppController& controller, Options options, QObject* parent)
    : QObject(parent), controller_(controller), options_(std::move(options)) {
    if (!options_.render)
        options_.render = [](std::string path, Adjustments adjustments, int size) {
            return EditorEngine::renderPreviewInBackground(std::move(path), std::move(adjustments), size);
        };
    const auto publish = [this] { _publish(); };
    connect(&controller_.library(), &Library::changed, this, publish);
    connect(&controller_.camera(), &CameraService::changed, this, publish);
    connect(&controller_.shutter(), &Shutter::changed, this, publish);
    connect(&controller_.tetherSettings(), &TetherSettings::changed, this, publish);
    connect(&controller_.booth(), &Booth::changed, this, publish);
    connect(&Language::instance(), &Language::changed, this, publish);
    connect(&controller_.camera(), &CameraService::liveView, this, [this](const QByteArray& jpeg) {
        if (server_) server_->publishFrame(jpeg.toStdString());
    });
}

BoothScreen::~BoothScreen() {
    // The server's thread reaches this object until it has ended.
    server_.reset();
}

const Clock& BoothScreen::_clock() const { return options_.clock ? *options_.clock : systemClock(); }

QCoro::Task<> BoothScreen::load() { return load(SettingsStore::instance()); }

QCoro::Task<> BoothScreen::load(SettingsStore& store) {
    store_ = &store;
    if (const std::optional<QString> name = store.getString(kShowsKey))
        shows_ = showsNamed(*name).value_or(BoothScreenShows::latest);
    if (store.getBool(kEnabledKey).value_or(false) && !server_) {
        // The setting stays on, so that the next start tries again.
        try {
            _open();
        } catch (const std::exception& error) {
            error_ = startFailure(error);
        }
    }
    emit changed();
    co_return;
}

void BoothScreen::start() {
    error_.reset();
    if (server_) return;
    try {
        _open();
    } catch (const std::exception& error) {
        error_ = startFailure(error);
        emit changed();
        throw std::runtime_error(error_->toStdString());
    }
    SettingsStore& store = store_ ? *store_ : SettingsStore::instance();
    store.setBool(kEnabledKey, true);
}

void BoothScreen::stop() {
    SettingsStore& store = store_ ? *store_ : SettingsStore::instance();
    store.setBool(kEnabledKey, false);
    // A screen left open elsewhere must not come back with the next start.
    store.remove(kKeyKey);
    if (!server_) return;
    server_.reset();
    url_.reset();
    emit changed();
}

void BoothScreen::setShows(BoothScreenShows shows) {
    shows_ = shows;
    SettingsStore& store = store_ ? *store_ : SettingsStore::instance();
    store.setString(kShowsKey, QString::fromLatin1(nameOf(shows)));
    _publish();
    emit changed();
}

void BoothScreen::_open() {
    SettingsStore& store = store_ ? *store_ : SettingsStore::instance();
    const std::string stored = store.getString(kKeyKey).value_or(QString()).toStdString();
    key_ = access_key::isWellFormed(stored) ? stored : access_key::make();
    if (key_ != stored) store.setString(kKeyKey, QString::fromStdString(key_));
    ScreenServer::Options serverOptions{.port = options_.port, .renderWait = options_.renderWait,
                                        .clock = &_clock(), .seen = options_.seen};
    // Called on the server's thread: the render is asked of this object's thread.
    const auto askRender = [this](ScreenServer::ShownPhoto photo, ScreenServer::RenderPromise promise) {
        QMetaObject::invokeMethod(
            this, [this, photo = std::move(photo), promise = std::move(promise)] { _render(photo, promise); },
            Qt::QueuedConnection);
    };
    server_ = std::make_unique<ScreenServer>(key_, std::move(serverOptions), askRender);
    const QString address = QString::fromStdString(screen_address::lanAddress(options_.addresses).value_or("127.0.0.1"));
    url_ = QStringLiteral("http://%1:%2/%3/").arg(address).arg(server_->port()).arg(QString::fromStdString(key_));
    _publish();
    emit changed();
}

QCoro::Task<> BoothScreen::_render(ScreenServer::ShownPhoto photo, ScreenServer::RenderPromise promise) {
    try {
        auto rendering = options_.render(photo.path.string(), photo.adjustments, kRenderSize);
        const std::vector<std::uint8_t> jpeg = co_await rendering;
        promise->set_value(std::make_shared<const std::string>(jpeg.begin(), jpeg.end()));
    } catch (...) {
        promise->set_exception(std::current_exception());
    }
}

void BoothScreen::_publish() {
    if (server_) server_->publish(_snapshot());
}

std::shared_ptr<Photo> BoothScreen::_shownPhoto() const {
    const Library& library = controller_.library();
    if (shows_ == BoothScreenShows::selected)
        if (PhotoPtr selected = library.selected()) return selected;
    PhotoPtr newest;
    for (const PhotoPtr& photo : library.photos())
        if (!newest || photo->modified() > newest->modified()) newest = photo;
    return newest;
}

std::optional<QDateTime> BoothScreen::_liveFrom() const {
    if (shows_ != BoothScreenShows::live || !controller_.camera().liveViewOn()) return std::nullopt;
    std::optional<QDateTime> newest;
    for (const PhotoPtr& photo : controller_.library().photos())
        if (!newest || photo->modified() > *newest) newest = photo->modified();
    // A fresh shot is shown instead of the live picture for a while.
    return newest ? newest->addMSecs(kFreshShot.count()) : QDateTime::fromMSecsSinceEpoch(0);
}

QString BoothScreen::photoId(const Photo& photo) {
    const QByteArray text = QByteArray::fromStdString(photo.path().string()) + '|' +
                            QByteArray::number(photo.revision()) + '|' +
                            QByteArray::fromStdString(photo.adjustments().jsonText());
    return QString::number(name_hash::fnv1a32(text), 16);
}

std::string BoothScreen::_state(bool live) const {
    const Booth& booth = controller_.booth();
    const BoothSession* session = booth.current();
    const std::optional<int>& countdown = controller_.shutter().countdown();
    const PhotoPtr shown = _shownPhoto();
    nlohmann::ordered_json state;
    state["countdown"] = countdown ? nlohmann::ordered_json(*countdown) : nullptr;
    state["live"] = live;
    state["mirror"] = controller_.tetherSettings().mirror();
    state["session"] = session ? nlohmann::ordered_json(session->name.toStdString()) : nullptr;
    state["shots"] = session ? session->shots : int(controller_.library().photos().size());
    state["latestId"] = shown ? nlohmann::ordered_json(photoId(*shown).toStdString()) : nullptr;
    const bool finished = session && session->finished;
    state["shareLink"] = finished && session->shareLink ? nlohmann::ordered_json(session->shareLink->toStdString())
                                                        : nullptr;
    state["finished"] = finished;
    return jsonText(state);
}

ScreenServer::Snapshot BoothScreen::_snapshot() const {
    ScreenServer::Snapshot snapshot;
    snapshot.page = page();
    snapshot.state = _state(false);
    snapshot.liveState = _state(true);
    snapshot.liveFrom = _liveFrom();
    if (const PhotoPtr shown = _shownPhoto())
        snapshot.photo = ScreenServer::ShownPhoto{photoId(*shown).toStdString(), shown->path(), shown->adjustments()};
    const BoothSession* session = controller_.booth().current();
    if (session && session->finished && session->shareLink) {
        try {
            if (!qr_ || qr_->first != *session->shareLink)
                qr_.emplace(*session->shareLink, qrSvg(session->shareLink->toStdString()));
            snapshot.qrSvg = qr_->second;
        } catch (const std::exception& error) {
            qDebug().noquote() << "[booth screen] no QR:" << error.what();
        }
    }
    snapshot.liveView = controller_.camera().liveViewOn();
    return snapshot;
}
