#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <qcoro/qcorotask.h>

// Sets a damaged settings file aside before any service reads it, so that a broken file
// never stops the program from starting: the store then starts empty and every service
// from its defaults.
class PrefsGuard {
public:
    // Checks the program's settings file. Never fails: problems are logged and start-up
    // goes on.
    static QCoro::Task<> repair();
    // The file's new name when it was damaged and has been moved aside, else absent
    // (missing, empty or sound: left alone). Throws when the file cannot be read or moved.
    static QCoro::Task<std::optional<std::filesystem::path>> repairFile(std::filesystem::path file);

    // Where a damaged `file` goes at `now`: beside it, "<name without .json>.broken-<local
    // time>.json", the time as 2025-03-07T14-05-09-123 with three more digits of
    // microseconds when those are not zero.
    static std::filesystem::path setAsideFile(const std::filesystem::path& file,
                                              std::chrono::system_clock::time_point now);
};
