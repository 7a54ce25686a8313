#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tethra {

// One step of live view: a picture, none this time (the camera had nothing new, which is
// not an error), or a failure with its text.
struct LiveViewFrame {
    enum class Kind { Picture = 0, NoPicture = 1, Failure = 2 };

    Kind kind = Kind::NoPicture;
    std::vector<std::uint8_t> jpeg;
    std::string error;

    static LiveViewFrame Picture(std::vector<std::uint8_t> jpeg) { return {Kind::Picture, std::move(jpeg), {}}; }
    static LiveViewFrame NoPicture() { return {}; }
    static LiveViewFrame Failure(std::string error) { return {Kind::Failure, {}, std::move(error)}; }
};

// A maker's way of streaming the viewfinder. Used on the camera thread only, one call at
// a time; logs nothing itself.
class LiveViewSource {
public:
    virtual ~LiveViewSource() = default;
    // Nothing once the stream runs, else why it does not.
    virtual std::optional<std::string> Start() = 0;
    virtual LiveViewFrame GrabFrame() = 0;
    // Never fails: what the camera answers is ignored.
    virtual void Stop() = 0;
};

}  // namespace tethra
