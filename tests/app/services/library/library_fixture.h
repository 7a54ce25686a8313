#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "tests/app/support/print_qstring.h"
#include "app/services/library/edit_record.h"
#include "app/services/library/library.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/manual_time.h"
#include "qt_task.h"
#include "test_environment.h"


// A library over a temporary folder of small real images, its save timer and clock driven
// by the test.
class LibraryFixture : public ::testing::Test {
protected:
    ManualTime time;
    Library library{time.makeScheduler(), time};
    const std::filesystem::path folder = testsupport::makeTempDir("photos");

    // A small image named `name` (its format from the extension, in any case), last
    // modified `minutesOld` minutes before a fixed moment.
    static std::filesystem::path makeImage(const std::filesystem::path& dir, const std::string& name,
                                           int minutesOld = 0) {
        std::string extension = std::filesystem::path(name).extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<uchar> bytes;
        cv::imencode(extension, cv::Mat(6, 8, CV_8UC3, cv::Scalar(40, 120, 200)), bytes);
        const auto file = dir / name;
        testsupport::writeBytes(file, std::string(bytes.begin(), bytes.end()));
        const std::chrono::sys_seconds moment =
            std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) - std::chrono::minutes(minutesOld);
        std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(moment));
        return file;
    }

    void open(const std::filesystem::path& dir) { testsupport::waitForTask(library.openFolder(dir)); }

    PhotoPtr photo(const std::string& name) const {
        for (const PhotoPtr& p : library.photos())
            if (p->path().filename() == name) return p;
        ADD_FAILURE() << "no photo " << name;
        return nullptr;
    }

    // The names of `photos`, in their order.
    static std::vector<std::string> names(const std::vector<PhotoPtr>& photos) {
        std::vector<std::string> result;
        for (const PhotoPtr& p : photos) result.push_back(p->path().filename());
        return result;
    }

    static std::filesystem::path recordOf(const std::filesystem::path& dir) { return edit_record::fileIn(dir); }

    // Lets the save delay pass and waits for the write it starts.
    void passSaveDelay() {
        time.advance(std::chrono::milliseconds(500));
        library.saveNow();
    }
};
