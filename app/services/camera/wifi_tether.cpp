#include "app/services/camera/wifi_tether.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>

#include "app/camera/ptp_ip_errors.h"
#include "app/l10n/tr.h"
#include "app/services/camera/wifi_sockets.h"
#include "app/services/settings/settings_store.h"
#include "app/support/local_ipv4.h"
#include "platform/file_moves.h"
#include "platform/file_names.h"
#include "platform/text.h"
#include "ptp/ptp_codes.h"

namespace {

const QString kCameraIpsKey = QStringLiteral("wifi.cameraIps");
constexpr const char* kNoNetwork = "Not connected to a Wi-Fi network or hotspot";
constexpr const char* kAllowHint = "If the camera asks, press OK to allow Orvela";
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr std::chrono::milliseconds kHelloAnswerFlush = std::chrono::seconds(1);

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

QStringList textsOf(const std::vector<std::string>& values) {
    QStringList texts;
    for (const std::string& value : values) texts << fromUtf8(value);
    return texts;
}

std::vector<std::string> valuesOf(const QStringList& texts) {
    std::vector<std::string> values;
    for (const QString& text : texts) values.push_back(text.toStdString());
    return values;
}

bool sameContent(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    std::vector<char> left(1 << 16), right(1 << 16);
    while (true) {
        first.read(left.data(), static_cast<std::streamsize>(left.size()));
        second.read(right.data(), static_cast<std::streamsize>(right.size()));
        if (first.gcount() != second.gcount()) return false;
        if (!std::equal(left.begin(), left.begin() + first.gcount(), right.begin())) return false;
        if (first.gcount() == 0) return true;
    }
}

// The part file a download writes into; removed unless it was moved into place.
class PartFile {
public:
    explicit PartFile(std::string path) : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
        if (file_ == nullptr) throw std::runtime_error("Cannot write " + path_);
    }
    ~PartFile() {
        close();
        if (!kept_) std::remove(path_.c_str());
    }
    void write(ptp::ByteView bytes) {
        received_ += bytes.size();
        if (!failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    }
    // False when a write or the close failed.
    bool close() {
        if (file_ != nullptr && std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }
    void keep() { kept_ = true; }
    const std::string& path() const { return path_; }
    std::uint64_t received() const { return received_; }

private:
    std::string path_;
    std::FILE* file_;
    std::uint64_t received_ = 0;
    bool failed_ = false;
    bool kept_ = false;
};

}  // namespace

WifiTether::WifiTether() : WifiTether(Options{}) {}

WifiTether::WifiTether(Options options) : options_(std::move(options)) {
    if (!options_.localAddresses) options_.localAddresses = [] { return network::localIPv4(); };
}

WifiTether::~WifiTether() {
    // Every wait on a connection ends here, while this object is still whole; the loops
    // then see that they no longer own the tether.
    running_ = false;
    ++generation_;
    closeDiscovery();
    closeSession();
    pauses_.wake();
}

void WifiTether::_set(WifiTetherStatus status, std::optional<QString> error) {
    status_ = status;
    error_ = std::move(error);
    emit changed();
}

void WifiTether::note(const QString& line) {
    log_.append(line);
    while (log_.size() > static_cast<qsizetype>(kLogLines)) log_.removeFirst();
    std::fprintf(stderr, "[wifi] %s\n", line.toUtf8().constData());
    emit changed();
}

QString WifiTether::userText(const std::exception& failure) const {
    if (const auto* socket = dynamic_cast<const ptpip::SocketError*>(&failure); socket && !socket->text().empty()) {
        l10n::Params params;
        for (const auto& [name, value] : socket->params()) params.emplace_back(fromUtf8(name), fromUtf8(value));
        return l10n::tr(fromUtf8(socket->text()), params);
    }
    if (dynamic_cast<const ptpip::ReadTimeout*>(&failure)) return l10n::tr("The camera stopped answering");
    return fromUtf8(failure.what());
}

QCoro::Task<> WifiTether::pause(std::chrono::milliseconds duration) {
    auto waiting = pauses_.wait(duration);
    co_await waiting;
}

QCoro::Task<> WifiTether::start(Destination destination) {
    destination_ = std::move(destination);
    if (running_) co_return;
    running_ = true;
    const int generation = ++generation_;
    while (owns(generation)) {
        std::optional<QString> failureText;
        std::string failureForm;
        try {
            auto discovering = _discover(generation);
            const wifi::CameraAddress camera = co_await discovering;
            if (owns(generation)) {
                auto session = _session(camera, generation);
                co_await session;
            }
        } catch (const std::exception& failure) {
            if (owns(generation)) {
                failureText = userText(failure);
                failureForm = failure.what();
            }
        }
        if (!owns(generation)) break;
        closeDiscovery();
        closeSession();
        if (failureText) {
            _set(WifiTetherStatus::failed, failureText);
            note("Connection ended: " + fromUtf8(failureForm));
            auto waiting = pause(options_.retryPause);
            co_await waiting;
        }
    }
}

QCoro::Task<> WifiTether::stop() {
    running_ = false;
    ++generation_;
    closeDiscovery();
    closeSession();
    _set(WifiTetherStatus::off);
    co_return;
}

void WifiTether::closeDiscovery() {
    discovery_.reset();
    if (const std::shared_ptr<ptpip::Conn> hello = std::exchange(hello_, nullptr)) hello->destroy();
    if (const std::shared_ptr<wifi::HelloListener> listener = std::exchange(helloListener_, nullptr)) listener->close();
}

void WifiTether::closeSession() {
    if (const std::shared_ptr<ptpip::Ptp> session = std::exchange(session_, nullptr)) session->close();
}

QCoro::Task<wifi::CameraAddress> WifiTether::_discover(int generation) {
    _set(WifiTetherStatus::searching);
    const std::vector<std::string> locals = options_.localAddresses();
    address_ = locals.empty() ? std::nullopt : std::optional<QString>(fromUtf8(locals.front()));
    emit changed();
    if (locals.empty()) throw ptpip::SocketError(kNoNetwork);
    note("Waiting for the camera on " + textsOf(locals).join(", "));

    const auto listener = std::make_shared<wifi::HelloListener>(options_.bindAddress, options_.helloPort);
    helloListener_ = listener;
    const auto discovery = std::make_shared<wifi::DatagramSocket>(options_.bindAddress, false);
    discovery_ = discovery;
    const std::vector<std::string> saved =
        valuesOf(SettingsStore::instance().getStringList(kCameraIpsKey).value_or(QStringList()));
    announce(discovery, locals, wifi::announceTargets(saved, locals, options_.broadcastAddress));

    auto accepting = listener->accept();
    const wifi::HelloListener::Accepted hello = co_await accepting;
    hello_ = hello.connection;
    auto reading = readHello(hello.connection);
    const std::string text = co_await reading;
    hello.connection->add(ptp::ByteView(reinterpret_cast<const std::uint8_t*>("HTTP/1.1 200 OK\r\n"), 17));
    auto flushing = hello.connection->flush(kHelloAnswerFlush);
    co_await flushing;
    hello.connection->destroy();
    hello_.reset();
    if (!owns(generation)) throw ptpip::SocketError(ptpip::kDisconnected);

    wifi::CameraAddress camera = wifi::cameraOfHello(text, hello.remoteAddress);
    if (camera.name) camera.name = QString::fromLatin1(camera.name->data(), static_cast<qsizetype>(camera.name->size())).toStdString();
    note("Camera " + fromUtf8(camera.name.value_or("")) + " at " + fromUtf8(camera.ip) + ":" +
         QString::number(camera.port));
    const std::vector<std::string> previous =
        valuesOf(SettingsStore::instance().getStringList(kCameraIpsKey).value_or(QStringList()));
    SettingsStore::instance().setStringList(kCameraIpsKey, textsOf(wifi::rememberCamera(camera.ip, previous)));
    co_return camera;
}

QCoro::Task<std::string> WifiTether::readHello(std::shared_ptr<ptpip::Conn> hello) {
    // Whatever came within the wait is the hello, possibly nothing; a short linger takes in
    // what was still on its way.
    std::string text;
    auto readFor = [&](std::chrono::milliseconds wait, bool untilWhole) -> QCoro::Task<> {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!(untilWhole && wifi::helloComplete(text))) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) co_return;
            try {
                auto some = hello->readSome(4096, left);
                const ptpip::Bytes bytes = co_await some;
                text.append(bytes.begin(), bytes.end());
            } catch (const std::exception&) {
                co_return;
            }
        }
    };
    auto whole = readFor(options_.helloWait, true);
    co_await whole;
    auto lingering = readFor(options_.helloLinger, false);
    co_await lingering;
    co_return text;
}

QCoro::Task<> WifiTether::announce(std::shared_ptr<wifi::DatagramSocket> discovery, std::vector<std::string> locals,
                                   std::vector<std::string> targets) {
    try {
        for (int pass = 0; discovery == discovery_; ++pass) {
            auto plain = std::make_unique<wifi::DatagramSocket>(options_.bindAddress, false);
            const auto broadcast = std::make_unique<wifi::DatagramSocket>(options_.bindAddress, true);
            int sent = 0;
            int failed = 0;
            std::optional<std::string> lastError;
            for (const std::string& local : locals) {
                const std::string message = wifi::announcement(local);
                for (std::size_t i = 0; i < targets.size() && discovery == discovery_; ++i) {
                    const bool toBroadcast = wifi::isBroadcastTarget(targets[i]);
                    bool delivered = false;
                    for (int attempt = 0; attempt < 2 && !delivered; ++attempt) {
                        wifi::DatagramSocket& socket = toBroadcast ? *broadcast : *plain;
                        try {
                            delivered = socket.sendTo(message, targets[i], options_.discoveryPort) > 0 && !socket.error();
                        } catch (const std::exception& failure) {
                            lastError = failure.what();
                        }
                        if (!delivered && !toBroadcast)
                            plain = std::make_unique<wifi::DatagramSocket>(options_.bindAddress, false);
                    }
                    ++(delivered ? sent : failed);
                    if (i % 4 == 3) {
                        auto bursting = pause(options_.burstPause);
                        co_await bursting;
                    }
                }
            }
            if (pass < 2 || (pass % 10 == 0 && failed > 0)) {
                QString line = "Announced to " + QString::number(sent) + " addresses";
                if (failed > 0) line += ", " + QString::number(failed) + " not sent";
                if (failed > 0 && lastError) line += " (" + fromUtf8(*lastError) + ")";
                note(line);
            }
            if (discovery != discovery_) co_return;
            auto waiting = pause(options_.announcePause);
            co_await waiting;
        }
    } catch (const std::exception& failure) {
        note("Announcing stopped: " + fromUtf8(failure.what()));
    }
}

QCoro::Task<> WifiTether::_session(wifi::CameraAddress camera, int generation) {
    _set(WifiTetherStatus::connecting);
    auto settling = pause(options_.connectPause);
    co_await settling;
    if (!owns(generation)) co_return;

    const bool standard = useStandard_;
    std::shared_ptr<ptpip::Ptp> session;
    if (standard) session = std::make_shared<ptpip::StandardPtp>(options_.ptp);
    else session = std::make_shared<ptpip::FujiPtp>(options_.ptp);
    session_ = session;
    std::optional<QString> handshakeName;
    std::exception_ptr handshakeFailure;
    try {
        auto connecting = session->connect(camera.ip, camera.port);
        co_await connecting;
        auto initialising = session->init([this](const QString& line) { note(line); });
        handshakeName = co_await initialising;
        // A camera of the other kind may take the init for its own and fail only at the
        // first operation: until the session is open, the handshake has not worked.
        auto opening = session->openSession();
        co_await opening;
    } catch (const std::exception& failure) {
        handshakeFailure = std::current_exception();
        if (owns(generation)) {
            note(QString(standard ? "PTP/IP" : "Fuji") + " handshake failed: " + fromUtf8(failure.what()));
            useStandard_ = !standard;
            _set(WifiTetherStatus::connecting, l10n::tr(kAllowHint));
        }
    }
    if (handshakeFailure) std::rethrow_exception(handshakeFailure);

    camera_ = camera.name ? std::optional<QString>(fromUtf8(*camera.name)) : handshakeName;
    if (!camera_) camera_ = QStringLiteral("Camera");
    _set(WifiTetherStatus::ready);
    note("Connected to " + *camera_ + " over Wi-Fi (" + (standard ? "PTP/IP" : "Fuji PTP") + ")");

    std::set<std::uint32_t> seen;
    // Shots to be asked for again, by when.
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> retryAt;
    while (owns(generation) && session_ == session) {
        auto listing = session->objectHandles();
        const std::vector<std::uint32_t> handles = co_await listing;
        for (std::uint32_t handle : handles) {
            if (seen.contains(handle)) continue;
            const auto retry = retryAt.find(handle);
            const bool triedBefore = retry != retryAt.end();
            if (triedBefore && retry->second > std::chrono::steady_clock::now()) continue;
            auto downloading = _download(session, handle, generation, triedBefore);
            if (co_await downloading == Download::retryLater) {
                retryAt[handle] = std::chrono::steady_clock::now() + options_.saveRetryPause;
                continue;
            }
            retryAt.erase(handle);
            seen.insert(handle);
        }
        auto waiting = pause(options_.pollInterval);
        co_await waiting;
    }
}

QCoro::Task<WifiTether::Download> WifiTether::_download(std::shared_ptr<ptpip::Ptp> session, std::uint32_t handle,
                                                         int generation, bool triedBefore) {
    auto asking = session->objectInfo(handle);
    const std::optional<ptpip::ObjectInfo> info = co_await asking;
    if (!info || info->isFolder) co_return Download::done;
    const std::optional<QString> destination = destination_ ? destination_() : std::nullopt;
    if (!destination) co_return Download::done;
    const std::string folder = destination->toStdString();
    platform::EnsureDirectory(folder);

    // The camera's name may hold anything; only a safe file name reaches the disk.
    const std::string fileName = platform::SanitizeFileName(platform::ToUtf8(info->fileName));
    const QString shown = fromUtf8(fileName);
    if (!triedBefore) note("New shot: " + shown + " (" + QString::number(info->size / 1024) + " KB)");
    PartFile part(platform::JoinPath(folder, "." + fileName + ".part"));
    auto cameShort = [&] { return info->size != kUnknownSize && part.received() < info->size; };
    auto noteShort = [&] {
        note("GetObject " + shown + " -> short (" + QString::number(part.received()) + " of " +
             QString::number(info->size) + " bytes)");
    };
    std::uint16_t code = 0;
    try {
        auto fetching = session->getObject(handle, [&part](ptp::ByteView bytes) { part.write(bytes); });
        code = co_await fetching;
    } catch (const std::exception&) {
        if (cameShort()) noteShort();
        throw;
    }
    const bool written = part.close();
    if (!owns(generation)) co_return Download::done;
    if (code == ptp::kResponseOk && cameShort()) {
        // Less than the camera announced is no shot, whatever its answer: the part file goes,
        // the camera keeps its copy and is asked again.
        if (!triedBefore) noteShort();
        co_return Download::retryLater;
    }
    if (code != ptp::kResponseOk || part.received() == 0) {
        note("GetObject " + shown + " -> 0x" + fromUtf8(ptpip::hexNumber(code)));
        co_return Download::done;
    }
    if (!written) throw std::runtime_error("Cannot write " + part.path());

    // A shot saved earlier whose deletion did not complete comes again: the same bytes are
    // not a new shot.
    const auto earlier = std::find_if(undeleted_.begin(), undeleted_.end(), [&](const SavedShot& shot) {
        return shot.fileName == fileName && shot.size == info->size;
    });
    if (earlier != undeleted_.end() && sameContent(part.path(), earlier->path)) {
        const bool keepOnCamera = earlier->keepOnCamera;
        undeleted_.erase(earlier);
        note("Already saved: " + shown);
        if (!keepOnCamera) {
            auto deleting = session->deleteObject(handle);
            co_await deleting;
        }
        co_return Download::done;
    }

    const std::string name = wifi::shotName(camera_ ? std::optional(camera_->toStdString()) : std::nullopt,
                                            options_.now().toString("yyyyMMdd_HHmmss").toStdString(), fileName);
    std::string target;
    if (const int error = platform::MoveToFreeName(part.path(), folder, name, target))
        throw std::runtime_error("Cannot save " + name + ": " + std::strerror(error));
    part.keep();
    const QString saved = fromUtf8(target);
    note("✓ Saved " + fromUtf8(std::filesystem::path(target).filename().string()));
    emit shots(saved);

    const bool whole = info->size == kUnknownSize || part.received() == info->size;
    undeleted_.push_back({fileName, info->size, target, !whole});
    if (!whole) {
        note("Size of " + shown + " differs from the camera's (" + QString::number(part.received()) + ", expected " +
             QString::number(info->size) + "): kept on the camera");
        co_return Download::done;
    }
    auto deleting = session->deleteObject(handle);
    const std::uint16_t deleted = co_await deleting;
    if (deleted == ptp::kResponseOk) std::erase_if(undeleted_, [&](const SavedShot& shot) { return shot.path == target; });
    co_return Download::done;
}
