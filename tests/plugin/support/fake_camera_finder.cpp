#include "fake_camera_finder.h"

#include "patience.h"
#include "sim_bus.h"

namespace tethra::testing {

class FinderRecord::Finder final : public CameraFinder {
public:
    explicit Finder(FinderRecord& record) : record_(record) {}

    bool Init() override {
        const std::lock_guard lock(record_.mutex_);
        return !record_.initFails_;
    }

    bool FindCamera(CameraInfo&, const SkipTest&) override {
        const std::lock_guard lock(record_.mutex_);
        ++record_.searches_;
        record_.changed_.notify_all();
        return false;
    }

    const std::vector<std::string>& PresentDeviceIds() const override { return present_; }
    UsbBus& bus() const override { return bus_; }

private:
    FinderRecord& record_;
    mutable simcam::SimBus bus_;  // empty: no camera is ever found
    std::vector<std::string> present_;
};

CameraFinderFactory FinderRecord::factory() {
    return [this](LogFunction, std::function<void()> deviceChanged) {
        const std::lock_guard lock(mutex_);
        ++findersMade_;
        deviceChanged_ = std::move(deviceChanged);
        return std::make_unique<Finder>(*this);
    };
}

void FinderRecord::setInitFails(bool fails) {
    const std::lock_guard lock(mutex_);
    initFails_ = fails;
}

int FinderRecord::findersMade() {
    const std::lock_guard lock(mutex_);
    return findersMade_;
}

int FinderRecord::searches() {
    const std::lock_guard lock(mutex_);
    return searches_;
}

void FinderRecord::awaitSearches(int count) {
    std::unique_lock lock(mutex_);
    awaitOrThrow(
        changed_, lock, [&] { return searches_ >= count; }, "camera searches");
}

void FinderRecord::deviceChanged() {
    std::function<void()> wake;
    {
        const std::lock_guard lock(mutex_);
        wake = deviceChanged_;
    }
    wake();
}

}  // namespace tethra::testing
