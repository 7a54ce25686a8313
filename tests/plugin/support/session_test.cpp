#include "session_test.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "patience.h"
#include "test_environment.h"

namespace tethra::testing {

PluginHarness& SessionTest::camera() {
    if (!harness_) {
        if (folder.empty()) folder = (testsupport::makeTempDir() / "shots").string();
        harness_ = std::make_unique<PluginHarness>(rig.make());
        harness_->listen();
        harness_->call("start", Map{{"destination", folder}});
    }
    return *harness_;
}

Events SessionTest::awaitEvents(const std::function<bool(const Events&)>& ready) {
    try {
        return camera().awaitEvents(ready);
    } catch (const std::runtime_error&) {
        for (const std::string& line : logLines(camera().events())) ADD_FAILURE() << "log: " << line;
        throw;
    }
}

Events SessionTest::awaitStatus(const std::string& status, std::size_t n) {
    return awaitEvents([&](const Events& events) {
        const auto statuses = statusesOf(events);
        return static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), status)) >= n;
    });
}

Events SessionTest::awaitLog(const std::string& line) {
    return awaitEvents([&](const Events& events) {
        const auto lines = logLines(events);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
}

void SessionTest::plugAndAwaitReady(const std::shared_ptr<simcam::SimCamera>& camera) {
    this->camera();
    fujiId = rig.plug(camera);
    // Ready, and past the first listing, which leaves what the card held.
    awaitEvents([](const Events& events) {
        const auto lines = logLines(events);
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("Camera lists "); });
    });
}

void SessionTest::eventually(const std::function<bool()>& done, const char* what) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) throw std::runtime_error(std::string("never ") + what);
        std::this_thread::yield();
    }
}

simcam::Bytes SessionTest::shotBytes(std::size_t size) {
    simcam::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 11));
    return bytes;
}

std::uint32_t SessionTest::addShot(const std::string& name, std::size_t size) {
    simcam::SimObject shot;
    shot.filename.assign(name.begin(), name.end());
    shot.bytes = std::make_shared<const simcam::Bytes>(shotBytes(size));
    return fuji->addObject(shot);
}

std::vector<std::string> SessionTest::filesIn(const std::string& path) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string SessionTest::readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> statusesOf(const Events& events) {
    std::vector<std::string> statuses;
    for (const auto& event : ofType(events, "status")) statuses.push_back(field(event, "status"));
    return statuses;
}

}  // namespace tethra::testing
