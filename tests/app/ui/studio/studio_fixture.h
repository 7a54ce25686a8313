#pragma once

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "app/engine/engine_worker_pool.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/theme/studio_theme.h"
#include "tests/app/services/controller_fixture.h"

// The studio window over the real controller, library, worker pool and camera plug-in (a
// simulated camera), on a folder of JPEGs written for the test.
class StudioTest : public ControllerTest {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;

    StudioTest() { EngineWorkerPool::start(std::nullopt); }
    ~StudioTest() override { page.reset(); }

    // A photo in four flat quadrants: red top left, green top right, blue bottom left,
    // yellow bottom right (BGR below).
    static cv::Mat quadrants(int width = kWidth, int height = kHeight) {
        cv::Mat image(height, width, CV_8UC3);
        const int w = width / 2;
        const int h = height / 2;
        image(cv::Rect(0, 0, w, h)).setTo(cv::Scalar(0, 0, 255));
        image(cv::Rect(w, 0, width - w, h)).setTo(cv::Scalar(0, 255, 0));
        image(cv::Rect(0, h, w, height - h)).setTo(cv::Scalar(255, 0, 0));
        image(cv::Rect(w, h, width - w, height - h)).setTo(cv::Scalar(0, 255, 255));
        return image;
    }

    // Writes the JPEG into the folder, modified `age` seconds ago.
    std::filesystem::path writePhoto(const std::string& name, const cv::Mat& image, int age) {
        const std::filesystem::path path = folder / name;
        EXPECT_TRUE(cv::imwrite(path.string(), image, {cv::IMWRITE_JPEG_QUALITY, 95}));
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
        return path;
    }

    // The first `keep` bytes of a good JPEG: its header does not decode.
    std::filesystem::path writeTruncated(const std::string& name, int age, std::size_t keep = 200) {
        const std::filesystem::path path = writePhoto(name, quadrants(), age);
        std::filesystem::resize_file(path, keep);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
        return path;
    }

    // Three photos, a.jpg oldest, c.jpg newest.
    void writeThree() {
        writePhoto("a.jpg", quadrants(), 300);
        writePhoto("b.jpg", quadrants(400, 600), 200);
        writePhoto("c.jpg", quadrants(), 100);
    }

    void openFolder() { testsupport::waitForTask(controller->openFolder(folder)); }

    // The window shown at `size` in the light (or dark) studio theme.
    void showPage(QSize size = {1440, 900}, Brightness brightness = Brightness::light) {
        page = std::make_unique<HomePage>(*controller);
        StudioTheme::install(page.get(), buildTheme(brightness, false));
        page->resize(size);
        page->show();
        QApplication::processEvents();
    }

    static bool eventually(const std::function<bool()>& ready) {
        return QTest::qWaitFor(ready, 10000);
    }

    template <typename T>
    T* find(const char* key) const {
        return page->findChild<T*>(key);
    }

    std::unique_ptr<HomePage> page;
};
