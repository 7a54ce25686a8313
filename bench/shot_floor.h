#pragma once

#include <memory>
#include <string>

#include "sim_camera.h"

// The floor of a tethered shot: what any download of it must do.
namespace shotfloor {

// A 4000 x 3000 photo-like picture, encoded as a camera would (quality 92).
tethra::simcam::Bytes twelveMegapixelJpeg();

// Seconds to read `bytes` from a simulated camera straight into a file at `path`, through
// a session of its own, without a flush (as a shot's event is sent before its flush); the
// file stays.
double secondsOfReadInto(const std::shared_ptr<const tethra::simcam::Bytes>& bytes, const std::string& path);

// The same read, with the file removed afterwards.
double secondsOfBareRead(const std::shared_ptr<const tethra::simcam::Bytes>& bytes, const std::string& path);

}  // namespace shotfloor
