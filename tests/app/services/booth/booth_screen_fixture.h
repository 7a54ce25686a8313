#pragma once

#include <QTest>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/booth/booth.h"
#include "app/services/booth/booth_screen.h"
#include "tests/app/services/booth/http_probe.h"
#include "tests/app/services/controller_fixture.h"
#include "tests/app/support/file_helpers.h"

// A wall clock that a test sets; safe to read on the server's threads.
class SetClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms_); }
    void set(const QDateTime& time) { ms_ = time.toMSecsSinceEpoch(); }

private:
    std::atomic<qint64> ms_{QDateTime::currentMSecsSinceEpoch()};
};

// The controller started on an empty working folder, and a customer screen on it that
// renders through a counting stand-in and offers 192.168.1.5 as its address.
class BoothScreenTest : public ControllerTest {
protected:
    static inline const std::string kRendered = "RENDERED";

    void SetUp() override {
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        testsupport::waitForTask(controller->init());
    }
    void TearDown() override { screen.reset(); }

    BoothScreen::Options options(int port = 0) {
        return {.port = port,
                .render = [this](std::string path, Adjustments, int size) -> QCoro::Task<std::vector<std::uint8_t>> {
                    ++renders;
                    renderedSizes.push_back(size);
                    if (failRenders) throw std::runtime_error("cannot decode " + path);
                    co_return std::vector<std::uint8_t>(renderedBytes.begin(), renderedBytes.end());
                },
                .addresses = [] { return std::vector<std::string>{"100.64.0.9", "10.0.0.7", "192.168.1.5"}; },
                .clock = &clock,
                .seen = [this](const std::string& target) {
                    const std::lock_guard lock(seenMutex);
                    seen.push_back(target);
                }};
    }

    BoothScreen& openScreen(int port = 0) {
        screen = std::make_unique<BoothScreen>(*controller, options(port));
        testsupport::waitForTask(screen->load());
        screen->start();
        return *screen;
    }

    // The key part of the url, "/<key>".
    std::string base() const {
        const std::string url = screen->url()->toStdString();
        const std::size_t keyStart = url.find('/', std::string("http://").size());
        return url.substr(keyStart, url.size() - keyStart - 1);
    }

    int port() const {
        const QString url = *screen->url();
        return url.section(':', 2).section('/', 0, 0).toInt();
    }

    // A request on another thread while this one runs the Qt loop, which renders photos.
    std::optional<http_probe::Reply> get(const std::string& path, const std::string& method = "GET") {
        auto answer = std::async(std::launch::async, [=, this] { return http_probe::ask(port(), method, base() + path); });
        eventually([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return answer.get();
    }

    std::string state() {
        const auto reply = get("/state.json");
        return reply ? reply->body : std::string();
    }

    // A photo file in the working folder, in the library.
    PhotoPtr addPhoto(const std::string& name) {
        const std::vector<std::uint8_t> jpeg = smallJpeg();
        testsupport::writeBytes(folder / name, std::string(jpeg.begin(), jpeg.end()));
        return library().add(folder / name);
    }

    SetClock clock;
    std::string renderedBytes = kRendered;
    std::atomic<int> renders{0};
    std::vector<int> renderedSizes;
    bool failRenders = false;
    std::mutex seenMutex;
    std::vector<std::string> seen;
    std::unique_ptr<BoothScreen> screen;
};
