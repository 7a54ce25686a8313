#pragma once

#include <cstdint>
#include <string>

#include "platform/file_moves.h"
#include "ptp/ptp_datasets.h"

namespace tethra {

// The outcome of saving one shot.
struct SaveResult {
    // GetObject's response; 0xFFFF when the camera said OK but sent no bytes; 0x2001 also
    // when the file could not be made or moved into place; 0 when the camera was gone or
    // the transfer failed without a response.
    std::uint16_t code = 0;
    bool saved = false;  // the file is in the folder under its final name
    std::string path;    // the full path of the saved file, when saved
    // The saved file, held open before anyone hears of it, so that flushing and measuring it
    // later do not depend on the name the application gives it meanwhile.
    platform::HeldFile file;
    // Not saved for a reason of this machine (the file could not be made, written or
    // moved): asking the camera again mends nothing until the disk does.
    bool localFailure = false;
};

// "FUJI_0000002A.JPG": for an object whose ptp::ObjectInfo names no file.
std::string FallbackShotName(const std::string& prefix, std::uint32_t handle);
// The file name a shot is saved under: the camera's, made safe, or the fallback.
std::string ShotName(const ptp::ObjectInfo& info, const std::string& fallbackPrefix, std::uint32_t handle);
// The last part of a saved shot's path, as the log names it.
std::string FileNameOf(const std::string& path);
// Whole KiB: "1464 KB" for 1,500,000 bytes.
std::string SizeText(std::uint32_t bytes);

}  // namespace tethra
