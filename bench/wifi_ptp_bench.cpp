// A 100 MB shot fetched with getObject over loopback into a file, through each handshake,
// against a raw TCP copy of the same bytes into a file in the same run (the floor).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/camera/wifi_ptp.h"
#include "bench_ratios.h"
#include "ptp_ip_camera.h"
#include "qt_task.h"

namespace {

using benchratios::Recorder;
using benchratios::timed;

constexpr std::size_t kShotBytes = 100 * 1000 * 1000;

const ipcam::Bytes& shot() {
    static const ipcam::Bytes bytes = [] {
        ipcam::Bytes data(kShotBytes);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
        return data;
    }();
    return bytes;
}

std::string targetFile() { return "/tmp/orvela-wifi-bench-" + std::to_string(::getpid()) + ".bin"; }

template <class Session>
void GetObject(benchmark::State& state) {
    ipcam::Config config;
    config.discoverable = false;
    config.objects = {{"DSCF0001.RAF", shot(), 0x3801, {}}};
    ipcam::PtpIpCamera camera(config);
    const auto session = std::make_shared<Session>(ptpip::PtpTimeouts{});
    testsupport::waitForTask(session->connect("127.0.0.1", camera.ptpPort()));
    testsupport::waitForTask(session->init([](const QString&) {}));
    testsupport::waitForTask(session->openSession());
    for (auto _ : state) {
        std::FILE* file = std::fopen(targetFile().c_str(), "wb");
        const std::uint16_t code = testsupport::waitForTask(session->getObject(
            1, [file](ptpip::ByteView bytes) { std::fwrite(bytes.data(), 1, bytes.size(), file); }));
        std::fclose(file);
        if (code != 0x2001) state.SkipWithError("GetObject failed");
    }
    session->close();
    std::remove(targetFile().c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kShotBytes));
}

void RawTcpFloor(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    ::listen(listener, 1);
    for (auto _ : state) {
        std::thread sender([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            const ipcam::Bytes& bytes = shot();
            for (std::size_t at = 0; at < bytes.size();) {
                const ssize_t sent = ::send(fd, bytes.data() + at, std::min<std::size_t>(1 << 20, bytes.size() - at), 0);
                if (sent <= 0) break;
                at += static_cast<std::size_t>(sent);
            }
            ::close(fd);
        });
        const int fd = ::accept(listener, nullptr, nullptr);
        std::FILE* file = std::fopen(targetFile().c_str(), "wb");
        std::vector<std::uint8_t> buffer(256 * 1024);
        for (ssize_t got; (got = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
            std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), file);
        std::fclose(file);
        ::close(fd);
        sender.join();
    }
    ::close(listener);
    std::remove(targetFile().c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kShotBytes));
}

}  // namespace

// Five runs each: the fastest one's ratio is printed, as the least disturbed on a shared machine.
void repeated(benchmark::internal::Benchmark* benchmark) { timed(benchmark->Repetitions(5)); }

BENCHMARK(GetObject<ptpip::FujiPtp>)->Name("GetObjectFuji")->Apply(repeated);
BENCHMARK(GetObject<ptpip::StandardPtp>)->Name("GetObjectPtpIp")->Apply(repeated);
BENCHMARK(RawTcpFloor)->Apply(repeated);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    shot();
    return benchratios::runAndReport(argc, argv, [](const Recorder& recorder) {
        // Throughput over the floor's: the floor's time over ours.
        benchratios::printRatio(recorder, "getObject, Fujifilm handshake / raw TCP floor (MB/s)",
                                "RawTcpFloor/repeats:5/real_time", "GetObjectFuji/repeats:5/real_time", "at least 0.8x");
        benchratios::printRatio(recorder, "getObject, PTP/IP / raw TCP floor (MB/s)", "RawTcpFloor/repeats:5/real_time",
                                "GetObjectPtpIp/repeats:5/real_time", "at least 0.8x");
    });
}
