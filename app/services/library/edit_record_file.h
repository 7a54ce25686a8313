#pragma once

#include <atomic>
#include <filesystem>
#include <string>

// One folder's edit record on disk. Each write replaces the whole file atomically. A record
// that was read damaged is first copied aside, once, as ".caprivo.json.bak" (or the first
// free ".caprivo.json-N.bak"), so that what could not be read is never overwritten.
// Writes to one record must not run at the same time; the library runs them one by one.
class EditRecordFile {
public:
    EditRecordFile(const std::filesystem::path& folder, bool keepDamagedCopy);

    const std::filesystem::path& path() const { return file_; }

    // Throws with the reason when the record could not be replaced; the file on disk is then
    // as it was. The first failure after a success is logged; the failures after it are not.
    void write(const std::string& text);
    // The last write failed: the file does not hold what was last written to it.
    bool isFailing() const { return failing_; }

private:
    void keepDamagedCopyOnce();

    std::filesystem::path file_;
    // Still to be copied aside before the first write; stays set until the copy succeeded.
    std::atomic<bool> keepDamagedCopy_;
    std::atomic<bool> failing_ = false;
};
