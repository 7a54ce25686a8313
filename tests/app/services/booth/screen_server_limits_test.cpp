// The customer screen's server against clients that try to exhaust it, on real sockets: the
// guest is on 127.0.0.1, the others bind 127.0.0.2 to 127.0.0.9 (all of 127/8 is loopback).
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/services/booth/screen_server.h"
#include "tests/app/services/booth/http_probe.h"

using namespace std::chrono_literals;
using http_probe::ask;
using http_probe::Connection;

namespace {

const std::string kKey = "ABCDEFGH2345";
const std::string kState = R"({"live":false})";

std::string otherAddress(int i) { return "127.0.0." + std::to_string(2 + i % 8); }

// The resident memory of this process, from the kernel's own count.
std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

class ScreenServerLimitsTest : public ::testing::Test {
protected:
    void open(ScreenServer::Options options = {.port = 0}) {
        options.clock = &clock;
        server = std::make_unique<ScreenServer>(kKey, options, [](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
            promise->set_value(std::make_shared<const std::string>("JPEG"));
        });
        ScreenServer::Snapshot snapshot;
        snapshot.state = snapshot.liveState = kState;
        snapshot.liveView = true;
        server->publish(snapshot);
    }
    std::string under(const std::string& path) const { return "/" + kKey + path; }
    int port() const { return server->port(); }

    // Whether every one of a few polls of the guest is answered with the state.
    bool guestPollsAnswered() {
        for (int poll = 0; poll < 6; ++poll) {
            const auto reply = ask(port(), "GET", under("/state.json"));
            if (!reply || reply->status != 200 || reply->body != kState) return false;
            std::this_thread::sleep_for(250ms);
        }
        return true;
    }

    SystemClock clock;
    std::unique_ptr<ScreenServer> server;
};

TEST_F(ScreenServerLimitsTest, AHeadOfTwentyMegabytesIsCutOffWithinItsMemory) {
    open();
    ASSERT_EQ(ask(port(), "GET", under("/state.json"))->status, 200);
    const std::size_t before = residentBytes();
    Connection attacker(port(), 10s, otherAddress(0));
    attacker.send("GET " + under("/state.json") + " HTTP/1.1\r\nHost: x\r\n");
    std::string lines;
    while (lines.size() < 64 * 1024) lines += "X-Pad: " + std::string(90, 'p') + "\r\n";
    constexpr std::size_t kTotal = 20 << 20;
    std::size_t sent = 0;
    while (sent < kTotal && attacker.send(lines)) sent += lines.size();
    EXPECT_LT(sent, kTotal) << "the connection was never cut off";
    EXPECT_LE(residentBytes(), before + (16 << 20));
    EXPECT_TRUE(guestPollsAnswered());
}

TEST_F(ScreenServerLimitsTest, ConnectionsThatHoldOnLeaveTheGuestsPollsAnswered) {
    struct Row {
        const char* what;
        int idle, slowHeads;
    };
    for (const Row& row : {Row{"100 idle and 40 slow heads", 100, 40}, Row{"500 silent", 500, 0}}) {
        open();
        std::vector<std::unique_ptr<Connection>> idle, slow;
        for (int i = 0; i < row.idle; ++i) idle.push_back(std::make_unique<Connection>(port(), 10s, otherAddress(i)));
        for (int i = 0; i < row.slowHeads; ++i) {
            slow.push_back(std::make_unique<Connection>(port(), 10s, otherAddress(i)));
            slow.back()->send("GET " + under("/state.json") + " HTTP/1.1\r\nX-Slow: ");
        }
        // A byte now and then: never idle for the library, never a whole head.
        std::atomic<bool> dripping{true};
        std::thread dripper([&] {
            while (dripping) {
                for (auto& connection : slow) connection->send("s");
                std::this_thread::sleep_for(200ms);
            }
        });
        EXPECT_TRUE(guestPollsAnswered()) << row.what;
        dripping = false;
        dripper.join();
        server.reset();
    }
}

TEST_F(ScreenServerLimitsTest, OneAddressOverItsLimitIsRefusedAtOnce) {
    open({.port = 0, .perAddress = 4});
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<Connection>(port(), 2s, "127.0.0.2"));
    // Accepted in order: the last one held is the server's once a request on it is answered.
    held.back()->send("GET " + under("/state.json") + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(held.back()->reply());
    Connection over(port(), 10s, "127.0.0.2");
    EXPECT_TRUE(over.closedByServer());
    EXPECT_FALSE(held.front()->closedByServer()) << "one within the limit stays open";
    // A kept-alive connection counts as long as it is open.
    held.back()->send("GET " + under("/state.json") + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(held.back()->reply());
    Connection elsewhere(port(), 10s, "127.0.0.3");
    elsewhere.send("GET " + under("/state.json") + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto reply = elsewhere.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

TEST_F(ScreenServerLimitsTest, AHeadThatDripsInIsCutOffAtItsDeadline) {
    open({.port = 0, .timeout = 30s, .headDeadline = 1s});
    Connection slow(port(), 10s, "127.0.0.2");
    slow.send("GET " + under("/state.json") + " HTTP/1.1\r\nX-Slow: ");
    bool cut = false;
    for (int i = 0; i < 300 && !cut; ++i) {
        std::this_thread::sleep_for(100ms);
        char byte;
        cut = !slow.send("s") || ::recv(slow.fd(), &byte, 1, MSG_DONTWAIT) == 0;
    }
    EXPECT_TRUE(cut);
    EXPECT_EQ(ask(port(), "GET", under("/state.json"))->status, 200);
}

TEST_F(ScreenServerLimitsTest, AStreamThatNeverReadsIsDroppedAndANewOneServed) {
    open({.port = 0, .timeout = 1s});
    const std::string request = "GET " + under("/live.mjpg") + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::unique_ptr<Connection>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<Connection>(port(), 10s, otherAddress(i)));
        stalled.back()->send(request);
    }
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const std::string frame(512 * 1024, 'F');
        while (feeding) {
            server->publishFrame(frame);
            std::this_thread::sleep_for(20ms);
        }
    });
    // Each stream is the server's once it has sent its first bytes.
    for (auto& stream : stalled) ASSERT_FALSE(stream->receive(1).empty());
    const auto ninth = ask(port(), "GET", under("/live.mjpg"));
    ASSERT_TRUE(ninth);
    EXPECT_EQ(ninth->status, 503);
    std::optional<std::string> served;
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        auto fresh = std::make_unique<Connection>(port());
        fresh->send(request);
        const std::string start = fresh->receive(64);
        if (start.starts_with("HTTP/1.1 200")) {
            std::string more = start;
            while (more.find("--frame") == std::string::npos && !start.empty()) {
                const std::string chunk = fresh->receive();
                if (chunk.empty()) break;
                more += chunk;
            }
            served = more;
        } else {
            std::this_thread::sleep_for(200ms);
        }
    }
    feeding = false;
    feeder.join();
    ASSERT_TRUE(served) << "no stream was served after the stalled ones";
    EXPECT_NE(served->find("--frame\r\nContent-Type: image/jpeg"), std::string::npos);
    for (auto& stream : stalled) EXPECT_TRUE(stream->closedByServer());
}

}  // namespace
