#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

#include "app/camera/wakeup.h"
#include "app/camera/wifi_ptp.h"
#include "app/services/camera/wifi_discovery.h"

namespace wifi {
class HelloListener;
class DatagramSocket;
}  // namespace wifi

enum class WifiTetherStatus { off, searching, connecting, ready, failed };

// Tethers a Fujifilm camera over Wi-Fi without the camera plug-in: finds it on the local
// network, opens a PTP session with it (the Fujifilm handshake or standard PTP/IP, the two
// tried in turn), downloads every new shot into the destination folder and announces it on
// `shots`, as the camera service does for USB shots. UI thread only.
class WifiTether final : public QObject {
    Q_OBJECT

public:
    // The network's numbers and every wait. Tests bind to 127.0.0.1 on free ports and
    // announce to the test camera's own address, so nothing leaves the machine.
    struct Options {
        std::uint16_t discoveryPort = 51562;  // UDP, on the camera
        std::uint16_t helloPort = 51560;      // TCP, on this computer
        std::string bindAddress = "0.0.0.0";
        std::string broadcastAddress = "255.255.255.255";
        std::function<std::vector<std::string>()> localAddresses;  // default: network::localIPv4
        std::chrono::milliseconds helloWait = std::chrono::seconds(5);
        std::chrono::milliseconds helloLinger = std::chrono::milliseconds(50);
        std::chrono::milliseconds announcePause = std::chrono::milliseconds(1500);
        std::chrono::milliseconds burstPause = std::chrono::milliseconds(8);
        std::chrono::milliseconds connectPause = std::chrono::seconds(1);
        std::chrono::milliseconds pollInterval = std::chrono::seconds(1);
        std::chrono::milliseconds retryPause = std::chrono::seconds(2);
        // Before a shot whose download came short is asked for again.
        std::chrono::milliseconds saveRetryPause = std::chrono::seconds(5);
        ptpip::PtpTimeouts ptp;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };
    using Destination = std::function<std::optional<QString>()>;

    static constexpr std::size_t kLogLines = 300;

    WifiTether();
    explicit WifiTether(Options options);
    ~WifiTether() override;

    WifiTetherStatus status() const { return status_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& camera() const { return camera_; }
    const std::optional<QString>& address() const { return address_; }
    const QStringList& log() const { return log_; }
    // Switched on: from `start` until `stop`.
    bool enabled() const { return running_; }

    // Keeps the destination and, unless it runs already, searches and runs sessions until
    // `stop`. Never fails.
    QCoro::Task<> start(Destination destination);
    QCoro::Task<> stop();

signals:
    void changed();
    void shots(const QString& path);

private:
    struct SavedShot {
        std::string fileName;
        std::uint32_t size;
        std::string path;
        bool keepOnCamera;  // its size differed from the camera's
    };

    // A download that ended without a saved shot for a reason that may pass is tried again.
    enum class Download { done, retryLater };

    bool owns(int generation) const { return running_ && generation_ == generation; }
    void _set(WifiTetherStatus status, std::optional<QString> error = std::nullopt);
    void note(const QString& line);
    QString userText(const std::exception& failure) const;
    // Both end every wait on their connections at once.
    void closeDiscovery();
    void closeSession();

    QCoro::Task<wifi::CameraAddress> _discover(int generation);
    QCoro::Task<std::string> readHello(std::shared_ptr<ptpip::Conn> hello);
    QCoro::Task<> announce(std::shared_ptr<wifi::DatagramSocket> discovery, std::vector<std::string> locals,
                           std::vector<std::string> targets);
    QCoro::Task<> _session(wifi::CameraAddress camera, int generation);
    // `triedBefore`: it came short before, and was said so.
    QCoro::Task<Download> _download(std::shared_ptr<ptpip::Ptp> session, std::uint32_t handle, int generation,
                                    bool triedBefore);
    // Ends early only when the tether goes away.
    QCoro::Task<> pause(std::chrono::milliseconds duration);

    Options options_;
    WifiTetherStatus status_ = WifiTetherStatus::off;
    std::optional<QString> error_;
    std::optional<QString> camera_;
    std::optional<QString> address_;
    QStringList log_;
    Destination destination_;
    bool running_ = false;
    int generation_ = 0;
    std::shared_ptr<wifi::HelloListener> helloListener_;
    std::shared_ptr<wifi::DatagramSocket> discovery_;
    std::shared_ptr<ptpip::Conn> hello_;  // while the camera's hello is read
    std::shared_ptr<ptpip::Ptp> session_;
    ptpip::Wakeup pauses_;
    bool useStandard_ = false;
    // Shots saved whose deletion on the camera did not complete (or that stay there), for
    // this run: the same bytes listed again are no new shot.
    std::vector<SavedShot> undeleted_;
};
