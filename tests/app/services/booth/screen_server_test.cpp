// The customer screen's server on real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/services/booth/access_key.h"
#include "app/services/booth/screen_server.h"
#include "test_environment.h"
#include "tests/app/services/booth/http_probe.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/log_capture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using http_probe::ask;

namespace {

const std::string kKey = "ABCDEFGH2345";
const std::string kPage = "<!DOCTYPE html><title>screen</title>";
const std::string kState = R"({"live":false})";
const std::string kRendered = "RENDERED-JPEG";
const std::string kRawPhoto = "RAW-PHOTO-BYTES";
const std::string kQr = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

class ScreenServerTest : public ::testing::Test {
protected:
    ScreenServerTest() { testsupport::writeBytes(photoFile, kRawPhoto); }

    void open(ScreenServer::Options options = {.port = 0}) {
        options.clock = &clock;
        server = std::make_unique<ScreenServer>(kKey, options, [this](ScreenServer::ShownPhoto photo,
                                                                      ScreenServer::RenderPromise promise) {
            ++renders;
            render(std::move(photo), std::move(promise));
        });
        server->publish(snapshot);
    }

    std::string under(const std::string& path) const { return "/" + kKey + path; }
    int port() const { return server->port(); }

    const fs::path folder = testsupport::makeTempDir("screen");
    const fs::path photoFile = folder / "shot.jpg";
    SystemClock clock;
    ScreenServer::Snapshot snapshot{.page = kPage, .state = kState, .liveState = kState,
                                    .photo = ScreenServer::ShownPhoto{"1a2b", photoFile, Adjustments()},
                                    .qrSvg = kQr};
    std::function<void(ScreenServer::ShownPhoto, ScreenServer::RenderPromise)> render =
        [](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
            promise->set_value(std::make_shared<const std::string>(kRendered));
        };
    std::atomic<int> renders{0};
    std::unique_ptr<ScreenServer> server;
};

void expectCommonHeaders(const http_probe::Reply& reply, const std::string& what) {
    EXPECT_EQ(reply.header("cache-control"), "no-store") << what;
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << what;
    EXPECT_EQ(reply.header("referrer-policy"), "no-referrer") << what;
    EXPECT_FALSE(reply.header("content-type").empty()) << what;
}

TEST_F(ScreenServerTest, EachPathUnderTheKeyAnswersWithItsTypeAndLength) {
    open();
    struct Row {
        std::string method, target;
        int status;
        std::string type, body;
    };
    const std::vector<Row> rows = {
        {"GET", under("/"), 200, "text/html; charset=utf-8", kPage},
        {"GET", under(""), 200, "text/html; charset=utf-8", kPage},
        {"GET", under("/?lang=vi"), 200, "text/html; charset=utf-8", kPage},
        {"GET", under("/state.json"), 200, "application/json; charset=utf-8", kState},
        {"GET", under("/latest.jpg"), 200, "image/jpeg", kRendered},
        {"GET", under("/latest.jpg?v=abc"), 200, "image/jpeg", kRendered},
        {"GET", under("/qr.svg?v=x"), 200, "image/svg+xml", kQr},
        {"GET", under("/live.mjpg"), 404, "text/plain; charset=utf-8", "No live view"},
        {"GET", under("/nothing"), 404, "text/plain; charset=utf-8", "Not found"},
        {"HEAD", under("/latest.jpg"), 200, "image/jpeg", ""},
        {"HEAD", under("/"), 200, "text/html; charset=utf-8", ""},
        {"PUT", under("/state.json"), 405, "text/plain; charset=utf-8", "Method not allowed"},
        {"DELETE", under("/"), 405, "text/plain; charset=utf-8", "Method not allowed"},
    };
    for (const Row& row : rows) {
        const std::string what = row.method + " " + row.target;
        const auto reply = ask(port(), row.method, row.target);
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(reply->status, row.status) << what;
        EXPECT_EQ(reply->header("content-type"), row.type) << what;
        EXPECT_EQ(reply->body, row.body) << what;
        expectCommonHeaders(*reply, what);
        if (row.method == "HEAD") {
            const std::string& full = row.type == "image/jpeg" ? kRendered : kPage;
            EXPECT_EQ(reply->header("content-length"), std::to_string(full.size())) << what;
        }
    }
    const auto page = ask(port(), "GET", under("/"));
    EXPECT_EQ(page->header("content-security-policy"),
              "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src 'self'; "
              "connect-src 'self'; frame-ancestors 'none'");
    EXPECT_EQ(renders, 1) << "one render for the one photo id";
}

TEST_F(ScreenServerTest, WithoutPhotoLinkOrLiveViewTheirPathsSayWhy) {
    snapshot.photo.reset();
    snapshot.qrSvg.reset();
    open();
    EXPECT_EQ(ask(port(), "GET", under("/latest.jpg"))->body, "No photo yet");
    EXPECT_EQ(ask(port(), "GET", under("/qr.svg"))->body, "No link yet");
    EXPECT_EQ(ask(port(), "GET", under("/live.mjpg"))->body, "No live view");
}

TEST_F(ScreenServerTest, ABodyIsNeverReadAndItsConnectionEndsAfterTheRefusal) {
    open();
    http_probe::Connection connection(port());
    // Announces a gigabyte and sends a few bytes of it: the answer comes without the rest.
    connection.send("POST " + under("/state.json") +
                    " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\nGET " + under("/latest.jpg"));
    const auto reply = connection.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 405);
    EXPECT_EQ(reply->body, "Method not allowed");
    EXPECT_TRUE(connection.closedByServer()) << "the unread body must not be read as the next request";
}

TEST_F(ScreenServerTest, ARangeIsRefusedWithoutAnyOfThePhoto) {
    open();
    for (const std::string range : {"bytes=0-3", "bytes=0-1,2-3,4-5", "bytes=-1", "pages=1"}) {
        const auto reply = ask(port(), "GET", under("/latest.jpg"), "Range: " + range + "\r\n");
        ASSERT_TRUE(reply) << range;
        EXPECT_EQ(reply->status, 416) << range;
        EXPECT_EQ(reply->body, "Range not satisfiable") << range;
        EXPECT_EQ(reply->header("content-range"), "") << range;
        expectCommonHeaders(*reply, range);
    }
}

TEST_F(ScreenServerTest, NoOtherSpellingOfAPathReachesThePhoto) {
    open();
    std::string oneLetterOff = kKey;
    oneLetterOff[5] = 'G';
    std::string lowerCase = kKey;
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::string> targets = {
        "/", "/latest.jpg", "/state.json", "/ABCDEFGH234/latest.jpg",  // no key, and the key's first 11 letters
        "/" + oneLetterOff + "/latest.jpg", "/" + lowerCase + "/latest.jpg", "/" + kKey + "5/latest.jpg",
        under("/../latest.jpg"), under("/x/../latest.jpg"), under("//latest.jpg"), under("/./latest.jpg"),
        under("/%2e%2e/latest.jpg"), "/%2e%2e/" + kKey + "/latest.jpg", under("/latest%2ejpg"),
        "/%41BCDEFGH2345/latest.jpg", under("\\latest.jpg"), under("/latest.jpg/"), under("/latest.jpg%00"),
        under("/LATEST.JPG"), under("/latest.jpg;x"), "//" + kKey + "/latest.jpg", "*", "http://x" + under("/latest.jpg")};
    for (const std::string& target : targets) {
        const auto reply = ask(port(), "GET", target);
        ASSERT_TRUE(reply) << target;
        // A target the library cannot even parse is a 400; it must never be a photo.
        EXPECT_TRUE(reply->status == 404 || reply->status == 400) << target << " gave " << reply->status;
        if (reply->status == 404) EXPECT_EQ(reply->body, "Not found") << target;
        EXPECT_EQ(reply->body.find(kRendered), std::string::npos) << target;
        EXPECT_EQ(reply->body.find(kRawPhoto), std::string::npos) << target;
    }
    EXPECT_EQ(renders, 0);
}

TEST_F(ScreenServerTest, TenThousandRandomKeysFindNothing) {
    open();
    int found = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string key = access_key::make();
        if (key == kKey) continue;
        http_probe::Connection connection(port());
        connection.send("GET /" + key + "/latest.jpg HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const auto reply = connection.reply();
        if (!reply || reply->status != 404) ++found;
    }
    EXPECT_EQ(found, 0);
    EXPECT_EQ(renders, 0);
}

TEST_F(ScreenServerTest, AHeadLargerThanAConnectionMayHoldIsRefused) {
    open();
    const auto longTarget = ask(port(), "GET", under("/latest.jpg?") + std::string(32 * 1024, 'a'));
    ASSERT_TRUE(longTarget);
    EXPECT_EQ(longTarget->status, 414);
    const auto longHeader = ask(port(), "GET", under("/latest.jpg"), "X-Long: " + std::string(32 * 1024, 'b') + "\r\n");
    ASSERT_TRUE(longHeader);
    EXPECT_EQ(longHeader->status, 431);
    std::string manyHeaders;
    for (int i = 0; i < 1000; ++i) manyHeaders += "X-" + std::to_string(i) + ": b\r\n";
    const auto many = ask(port(), "GET", under("/latest.jpg"), manyHeaders);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->status, 431);
    EXPECT_EQ(renders, 0);
    // A head of an ordinary browser's size is served.
    EXPECT_EQ(ask(port(), "GET", under("/latest.jpg"), "X-Long: " + std::string(2 * 1024, 'b') + "\r\n")->status, 200);
}

TEST_F(ScreenServerTest, AFailedRenderServesTheFileItselfWithTheTypeOfItsName) {
    render = [](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
        promise->set_exception(std::make_exception_ptr(std::runtime_error("Unsupported or unreadable image")));
    };
    const std::vector<std::pair<std::string, std::string>> types = {
        {"a.png", "image/png"},   {"a.WEBP", "image/webp"}, {"a.bmp", "image/bmp"},  {"a.tif", "image/tiff"},
        {"a.TIFF", "image/tiff"}, {"a.jpg", "image/jpeg"},  {"a.JPEG", "image/jpeg"}, {"a.heic", "image/jpeg"}};
    open();
    testsupport::LogCapture log;
    int id = 0;
    for (const auto& [name, type] : types) {
        testsupport::writeBytes(folder / name, kRawPhoto + name);
        snapshot.photo = ScreenServer::ShownPhoto{std::to_string(++id), folder / name, Adjustments()};
        server->publish(snapshot);
        const auto reply = ask(port(), "GET", under("/latest.jpg"));
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->status, 200) << name;
        EXPECT_EQ(reply->header("content-type"), type) << name;
        EXPECT_EQ(reply->body, kRawPhoto + name) << name;
    }
    EXPECT_TRUE(log.contains("[booth screen] render failed: Unsupported or unreadable image"));
}

TEST_F(ScreenServerTest, AFailedRenderIsRememberedUntilThePhotoOrItsRecipeChanges) {
    render = [](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
        promise->set_exception(std::make_exception_ptr(std::runtime_error("Unsupported or unreadable image")));
    };
    open();
    for (int poll = 0; poll < 3; ++poll) {
        const auto reply = ask(port(), "GET", under("/latest.jpg"));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, kRawPhoto) << poll;
    }
    EXPECT_EQ(renders, 1) << "the polls after the failure serve the file without a render";
    // The same photo with another recipe has another id.
    snapshot.photo = ScreenServer::ShownPhoto{"1a2c", photoFile, Adjustments().copyWith({.exposure = 0.5})};
    server->publish(snapshot);
    EXPECT_EQ(ask(port(), "GET", under("/latest.jpg"))->body, kRawPhoto);
    EXPECT_EQ(renders, 2);
    render = [](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
        promise->set_value(std::make_shared<const std::string>(kRendered));
    };
    snapshot.photo = ScreenServer::ShownPhoto{"1a2d", photoFile, Adjustments()};
    server->publish(snapshot);
    EXPECT_EQ(ask(port(), "GET", under("/latest.jpg"))->body, kRendered);
    EXPECT_EQ(renders, 3);
}

TEST_F(ScreenServerTest, ARenderAnsweredLaterReachesEveryRequestThatWaitedForIt) {
    std::promise<ScreenServer::RenderPromise> asked;
    render = [&](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) { asked.set_value(std::move(promise)); };
    open();
    std::vector<std::future<std::optional<http_probe::Reply>>> replies;
    for (int i = 0; i < 5; ++i)
        replies.push_back(std::async(std::launch::async, [&] { return ask(port(), "GET", under("/latest.jpg")); }));
    ScreenServer::RenderPromise promise = asked.get_future().get();
    // Meanwhile the server answers others.
    EXPECT_EQ(ask(port(), "GET", under("/state.json"))->body, kState);
    promise->set_value(std::make_shared<const std::string>(kRendered));
    for (auto& reply : replies) {
        const auto answer = reply.get();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, kRendered);
    }
    EXPECT_EQ(renders, 1);
}

TEST_F(ScreenServerTest, ARenderThatNeverComesIsAnsweredPhotoNotReady) {
    std::vector<ScreenServer::RenderPromise> kept;
    std::mutex keptMutex;
    render = [&](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
        const std::lock_guard lock(keptMutex);
        kept.push_back(std::move(promise));
    };
    open({.port = 0, .renderWait = 300ms});
    const auto reply = ask(port(), "GET", under("/latest.jpg"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->body, "Photo not ready");
    EXPECT_EQ(reply->body.find(kRawPhoto), std::string::npos);
}

TEST_F(ScreenServerTest, ManyClientsAreAnsweredWhileStreamsRunAndOneStalls) {
    snapshot.liveView = true;
    // Asked once, answered a little later, as the UI thread would.
    render = [](ScreenServer::ShownPhoto, ScreenServer::RenderPromise promise) {
        std::thread([promise] {
            std::this_thread::sleep_for(200ms);
            promise->set_value(std::make_shared<const std::string>(kRendered));
        }).detach();
    };
    open();
    const std::string request = "GET " + under("/live.mjpg") + " HTTP/1.1\r\nHost: x\r\n\r\n";
    // One stream that never reads, seven that do.
    http_probe::Connection stalled(port());
    stalled.send(request);
    std::vector<std::unique_ptr<http_probe::Connection>> streams;
    for (int i = 0; i < 7; ++i) {
        streams.push_back(std::make_unique<http_probe::Connection>(port()));
        streams.back()->send(request);
    }
    std::this_thread::sleep_for(200ms);
    const auto ninth = ask(port(), "GET", under("/live.mjpg"));
    ASSERT_TRUE(ninth);
    EXPECT_EQ(ninth->status, 503);
    EXPECT_EQ(ninth->body, "Too many live views");

    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const std::string frame(256 * 1024, 'F');
        while (feeding) {
            server->publishFrame(frame);
            std::this_thread::sleep_for(20ms);
        }
    });
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    // Each browser a device of its own, as on the booth's network.
    for (int i = 0; i < 50; ++i)
        clients.emplace_back([&, from = "127.0.1." + std::to_string(i + 1)] {
            bool good = true;
            for (int poll = 0; poll < 3; ++poll) {
                const auto state = ask(port(), "GET", under("/state.json"), "", from);
                good = good && state && state->status == 200 && state->body == kState;
            }
            const auto photo = ask(port(), "GET", under("/latest.jpg"), "", from);
            good = good && photo && photo->status == 200 && photo->body == kRendered;
            if (good) ++answered;
        });
    // Each reading stream keeps receiving frames meanwhile.
    std::vector<std::size_t> received(streams.size(), 0);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until)
        for (std::size_t i = 0; i < streams.size(); ++i) received[i] += streams[i]->receive().size();
    for (std::thread& client : clients) client.join();
    feeding = false;
    feeder.join();
    EXPECT_EQ(answered, 50);
    for (std::size_t i = 0; i < streams.size(); ++i) EXPECT_GT(received[i], 2u * 256 * 1024) << "stream " << i;
    EXPECT_EQ(renders, 1);
}

TEST_F(ScreenServerTest, AStreamSendsTheNewestFrameAsAPartAndEndsWithLiveView) {
    snapshot.liveView = true;
    open();
    http_probe::Connection stream(port());
    stream.send("GET " + under("/live.mjpg") + " HTTP/1.1\r\nHost: x\r\n\r\n");
    std::this_thread::sleep_for(100ms);
    server->publishFrame("first");
    server->publishFrame("JPEG");
    std::string received;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (received.find("JPEG\r\n") == std::string::npos && std::chrono::steady_clock::now() < until)
        received += stream.receive();
    EXPECT_NE(received.find("200 OK"), std::string::npos);
    EXPECT_NE(received.find("Content-Type: multipart/x-mixed-replace; boundary=frame"), std::string::npos);
    EXPECT_NE(received.find("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 4\r\n\r\nJPEG\r\n"),
              std::string::npos)
        << received;
    snapshot.liveView = false;
    server->publish(snapshot);
    EXPECT_TRUE(stream.closedByServer());
}

}  // namespace
