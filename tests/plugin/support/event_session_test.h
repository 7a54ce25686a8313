#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "session_test.h"

namespace tethra::testing {

// Sessions of the cameras whose tether polls an event queue and lists the card.
class EventSessionTest : public SessionTest {
protected:
    // Plugs the camera in; until it is ready and its card has been listed once.
    void plugAndAwaitListed(const std::shared_ptr<simcam::SimCamera>& body) {
        camera();
        cameraId = rig.plug(body);
        awaitStatus("ready");
        eventually([&] { return countOf(*body, 0x1007) > 0; }, "listed the card");
    }

    static std::vector<simcam::SimRequest> requestsOf(const simcam::SimCamera& body, std::uint16_t code) {
        std::vector<simcam::SimRequest> found;
        for (const simcam::SimRequest& request : body.requestsReceived())
            if (request.code == code) found.push_back(request);
        return found;
    }
    static std::size_t countOf(const simcam::SimCamera& body, std::uint16_t code) {
        return requestsOf(body, code).size();
    }
    // Counted from after the block was set, two more polls mean the camera served the block
    // and the tether handled it: polls come so fast that a count taken before could be passed
    // already.
    void awaitTwoMorePolls(const simcam::SimCamera& body, std::uint16_t poll) {
        const std::size_t polls = countOf(body, poll);
        eventually([&] { return countOf(body, poll) >= polls + 2; }, "polled");
    }
    static std::uint32_t addShotTo(simcam::SimCamera& body, const std::string& name, std::size_t size) {
        simcam::SimObject shot;
        shot.filename.assign(name.begin(), name.end());
        shot.bytes = std::make_shared<const simcam::Bytes>(shotBytes(size));
        return body.addObject(shot);
    }
    Events awaitShots(std::size_t n) {
        return awaitEvents([n](const Events& all) { return ofType(all, "shot").size() >= n; });
    }
    static bool hasLine(const Events& events, const std::string& line) {
        const auto lines = logLines(events);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::size_t linesEndingWith(const Events& events, const std::string& end) {
        const auto lines = logLines(events);
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(end); }));
    }

    std::string cameraId;
};

}  // namespace tethra::testing
