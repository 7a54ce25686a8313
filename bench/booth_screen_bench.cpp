// The customer screen's photo to many browsers at once, against a plain server that reads
// the request head and sendfile()s the same bytes, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/services/booth/screen_server.h"
#include "bench_ratios.h"
#include "tests/app/services/booth/http_probe.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPhotoBytes = 5 << 20;
constexpr int kClients = 20;
constexpr int kRequestsEach = 4;  // within one kept-alive connection
const std::string kKey = "ABCDEFGH2345";

std::string photoBytes() {
    std::mt19937 random(7);
    std::string bytes(kPhotoBytes, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

const fs::path& photoFile() {
    static const fs::path file = [] {
        const fs::path path = fs::temp_directory_path() / ("booth-screen-bench-" + std::to_string(getpid()) + ".jpg");
        std::ofstream(path, std::ios::binary) << photoBytes();
        return path;
    }();
    return file;
}

// The floor: accepts, reads each request head, answers it with one write of the head and a
// sendfile() of the photo.
class FloorServer {
public:
    FloorServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0)
            throw std::runtime_error("floor: cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0) return;
                std::thread([client] { serve(client); }).detach();
            }
        });
    }
    ~FloorServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
    }
    int port() const { return port_; }

private:
    static void serve(int client) {
        const int file = ::open(photoFile().c_str(), O_RDONLY);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                 std::to_string(kPhotoBytes) + "\r\n\r\n";
        std::string received;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, std::size_t(n));
            std::size_t end;
            while ((end = received.find("\r\n\r\n")) != std::string::npos) {
                received.erase(0, end + 4);
                if (::send(client, head.data(), head.size(), MSG_NOSIGNAL) < 0) break;
                off_t offset = 0;
                while (offset < off_t(kPhotoBytes))
                    if (::sendfile(client, file, &offset, kPhotoBytes - std::size_t(offset)) <= 0) break;
            }
        }
        ::close(file);
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
};

// A lean client: the head is parsed, the body received into one buffer kept for every
// answer, so that the clients cost the same against both servers and little.
class Client {
public:
    explicit Client(int port) : connection_(port), body_(kPhotoBytes) {}

    // Whether a whole photo came.
    bool fetch(const std::string& target) {
        if (!connection_.send("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n")) return false;
        std::string head;
        std::size_t end;
        while ((end = head.find("\r\n\r\n")) == std::string::npos) {
            const std::string more = connection_.receive(4096);
            if (more.empty()) return false;
            head += more;
        }
        const std::size_t length = std::stoul(head.substr(head.find("Content-Length: ") + 16));
        std::size_t got = head.size() - end - 4;
        while (got < length) {
            const ssize_t n = ::recv(connection_.fd(), body_.data(), std::min(body_.size(), length - got), 0);
            if (n <= 0) return false;
            got += std::size_t(n);
        }
        return length == kPhotoBytes;
    }

private:
    http_probe::Connection connection_;
    std::vector<char> body_;
};

// Every client fetches the photo `kRequestsEach` times on its own connection; all at once.
void fetchAll(benchmark::State& state, int port, const std::string& target) {
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&] {
            Client client(port);
            for (int request = 0; request < kRequestsEach; ++request)
                if (!client.fetch(target)) ++failures;
        });
    for (std::thread& client : clients) client.join();
    if (failures) state.SkipWithError("a client was not answered in full");
    state.SetBytesProcessed(state.bytes_processed() + std::int64_t(kClients) * kRequestsEach * std::int64_t(kPhotoBytes));
}

struct Screen {
    explicit Screen(bool renderFails) {
        const auto rendered = std::make_shared<const std::string>(photoBytes());
        server = std::make_unique<ScreenServer>(
            kKey, ScreenServer::Options{.port = 0, .clock = &clock},
            [rendered, renderFails](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
                if (renderFails)
                    promise->set_exception(std::make_exception_ptr(std::runtime_error("cannot decode")));
                else
                    promise->set_value(rendered);
            });
        server->publish({.page = "", .state = "{}", .liveState = "{}",
                         .photo = ScreenServer::ShownPhoto{"1", photoFile(), Adjustments()}});
    }
    SystemClock clock;
    std::unique_ptr<ScreenServer> server;
};

void Floor(benchmark::State& state) {
    const FloorServer floor;
    for (auto _ : state) fetchAll(state, floor.port(), "/latest.jpg");
}
BENCHMARK(Floor)->Apply(benchratios::timed);

// The render is cached after the first request: this is the path of every browser.
void LatestRendered(benchmark::State& state) {
    const Screen screen(false);
    http_probe::ask(screen.server->port(), "GET", "/" + kKey + "/latest.jpg");
    for (auto _ : state) fetchAll(state, screen.server->port(), "/" + kKey + "/latest.jpg");
}
BENCHMARK(LatestRendered)->Apply(benchratios::timed);

// After a failed render every request is answered from the photo file itself.
void LatestRawFile(benchmark::State& state) {
    const Screen screen(true);
    for (auto _ : state) fetchAll(state, screen.server->port(), "/" + kKey + "/latest.jpg");
}
BENCHMARK(LatestRawFile)->Apply(benchratios::timed);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchratios::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    // Throughput is the inverse of time for the same bytes: floor time over screen time.
    benchratios::printRatio(recorder, "5 MB photo to 20 clients: screen / floor throughput", "Floor/real_time",
                            "LatestRendered/real_time", "at least 0.9x");
    benchratios::printRatio(recorder, "the same from the raw file: screen / floor throughput", "Floor/real_time",
                            "LatestRawFile/real_time", "printed, no bound");
    benchmark::Shutdown();
    fs::remove(photoFile());
    return 0;
}
