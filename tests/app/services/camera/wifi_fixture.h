#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <memory>
#include <random>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/l10n/tr.h"
#include "app/services/camera/wifi_tether.h"
#include "ptp_ip_camera.h"
#include "qt_task.h"

namespace testsupport {

// A TCP port free on 127.0.0.1, below the system's ephemeral range, so that no socket the
// camera or the tether opens meanwhile is given it.
inline std::uint16_t freeTcpPort() {
    static std::mt19937 pick(static_cast<unsigned>(::getpid()));
    while (true) {
        const auto port = static_cast<std::uint16_t>(20000 + pick() % 12000);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return port;
    }
}

// The tether on loopback with short waits, and our PTP/IP camera it finds there.
class WifiRig {
public:
    explicit WifiRig(ipcam::Config config = {}) {
        l10n::setVietnamese(false);
        config.helloPort = helloPort;
        if (config.objects.empty()) config.objects = {{"DSCF0001.JPG", bytesOf(300000, 1), 0x3801, {}}};
        camera = std::make_unique<ipcam::PtpIpCamera>(std::move(config));
        options.discoveryPort = camera->discoveryPort();
        tether = std::make_unique<WifiTether>(options);
        QObject::connect(tether.get(), &WifiTether::changed, tether.get(), [this] {
            if (tether->error() && (errors.isEmpty() || errors.back() != *tether->error())) errors << *tether->error();
        });
        QObject::connect(tether.get(), &WifiTether::shots, tether.get(), [this](const QString& path) { shots << path; });
    }
    ~WifiRig() {
        // The tether may still note a line as it goes; the lambdas would read it through `tether`.
        if (tether) QObject::disconnect(tether.get(), nullptr, nullptr, nullptr);
        tether.reset();
        // The waits the tether ended hand their timers to deleteLater, which no loop runs after
        // the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        camera.reset();
    }

    static ipcam::Bytes bytesOf(std::size_t size, std::uint8_t seed) {
        ipcam::Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
        return bytes;
    }

    void start() {
        const QString destination = folder.path() + "/shots";
        tether->start([destination] { return std::optional<QString>(destination); });
    }
    void stop() { waitForTask(tether->stop()); }
    bool waitUntil(const std::function<bool()>& done, int ms = 15000) { return QTest::qWaitFor(done, ms); }
    bool logHas(const QString& part) const {
        return std::any_of(tether->log().begin(), tether->log().end(), [&](const QString& line) { return line.contains(part); });
    }
    std::string shotsFolder() const { return (folder.path() + "/shots").toStdString(); }

    QTemporaryDir folder;
    std::uint16_t helloPort = freeTcpPort();
    WifiTether::Options options = [this] {
        WifiTether::Options o;
        o.helloPort = helloPort;
        o.bindAddress = "127.0.0.1";
        o.broadcastAddress = "127.0.0.1";
        o.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        o.helloWait = std::chrono::milliseconds(1000);
        o.announcePause = std::chrono::milliseconds(200);
        o.burstPause = std::chrono::milliseconds(0);
        o.connectPause = std::chrono::milliseconds(10);
        o.pollInterval = std::chrono::milliseconds(50);
        o.retryPause = std::chrono::milliseconds(100);
        o.saveRetryPause = std::chrono::milliseconds(100);
        o.ptp.fujiInitRetry = std::chrono::milliseconds(20);
        o.ptp.transaction = std::chrono::milliseconds(2000);
        o.ptp.initReply = std::chrono::milliseconds(2000);
        o.ptp.eventReply = std::chrono::milliseconds(2000);
        o.now = [] { return QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)); };
        return o;
    }();
    std::unique_ptr<ipcam::PtpIpCamera> camera;
    std::unique_ptr<WifiTether> tether;
    QStringList errors;
    QStringList shots;
};

}  // namespace testsupport
