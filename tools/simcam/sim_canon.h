#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim_camera.h"

namespace tethra::simcam {

// A Canon EOS body: GetEvent hands over the queued records once, closed by the type-0
// record: new objects on the card, property values and their allowed values (changed by
// SetDevicePropValueEx), the camera status, and extended-status records laid out by the
// row its 0xD199 property names. The shutter is pressed by RemoteRelease or by
// RemoteReleaseOn/Off; the viewfinder is sent in a type-1 record.
class SimCanonBody final : public SimBody {
public:
    enum class Focus { Focused, Fails, Silent };

    // An EOS body with every operation the body knows; tests remove what a variant lacks.
    static SimPersonality Personality(std::u16string model = u"Canon EOS R6");

    // Property values the camera starts with; each is reported by the first GetEvent, and
    // again whenever it changes.
    void setPropertyValue(std::uint32_t code, std::uint32_t value);
    void setAllowedValues(std::uint32_t code, std::vector<std::uint32_t> values);
    void reportStatus(std::uint32_t status);
    void shootOnCamera(SimCamera& camera);
    void setFocus(Focus focus);
    // The button states an EOS M full press reports, in order.
    void setButtonStates(std::vector<std::uint16_t> states);
    // RemoteRelease's response parameter; none when unset.
    void setReleaseParameter(std::optional<std::uint32_t> parameter);
    void sendFramesWithoutJpeg(int count);
    // The next GetEvent answers these bytes as they are.
    void setRawEventBlock(std::vector<std::uint8_t> block);
    std::optional<std::uint32_t> propertyValue(std::uint32_t code) const;

    std::optional<SimReply> answer(const SimRequest& request, SimStore& store) override;
    bool hostSendsData(std::uint16_t code) const override;

private:
    void queuePropertyRecord(std::uint32_t code);
    void queueFieldRecord(std::uint16_t mask, const Bytes& fields);
    void storeShot(SimStore& store);
    SimReply events();
    SimReply viewFinder();

    mutable std::mutex mutex_;
    std::vector<Bytes> records_;
    std::optional<Bytes> rawEvents_;
    std::map<std::uint32_t, std::uint32_t> values_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> allowed_;
    bool reported_ = false;
    Focus focus_ = Focus::Focused;
    std::vector<std::uint16_t> buttonStates_{2, 4};
    std::optional<std::uint32_t> releaseParameter_;
    int framesWithoutJpeg_ = 0;
    int frames_ = 0;
    int shotNumber_ = 0;
};

}  // namespace tethra::simcam
