#pragma once

#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "app/channels/method_channel_client.h"
#include "app/channels/qt_task_poster.h"
#include "channels/binary_messenger.h"
#include "host/print_channel.h"
#include "print_server.h"
#include "qt_task.h"
#include "test_environment.h"

namespace host {

// Quarters told apart by colour (BGR): top left red, top right green, bottom left blue,
// bottom right yellow.
inline const cv::Vec3b kRed{0, 0, 255}, kGreen{0, 200, 0}, kBlue{255, 0, 0}, kYellow{0, 255, 255};

// A photo of width × height in those quarters, as a PNG (lossless, so the colours stay).
std::filesystem::path quarteredPhoto(int width, int height);

// The print channel of a window, reached from the application's side of the real channel
// link, printing on the test's CUPS server; jobs are followed every 20 ms.
class PrintChannelTest : public testing::Test {
protected:
    void SetUp() override { testsupport::expectPrintServer(); }

    // The answer to one "print" call; rethrows what the call threw.
    channels::EncodableValue print(const channels::EncodableMap& arguments) {
        return testsupport::waitForTask(client_.invoke("print", arguments), std::chrono::seconds(120));
    }
    std::shared_ptr<testsupport::TaskOutcome<channels::EncodableValue>> startPrint(const channels::EncodableMap& arguments) {
        return testsupport::startTask(client_.invoke("print", arguments));
    }

    // The arguments of a print on the PDF printer.
    static channels::EncodableMap printOf(const std::filesystem::path& photo, double paperWidth, double paperHeight,
                                          const std::string& engine = "gdi") {
        return {{"path", photo.string()}, {"printer", testsupport::kPdfPrinter}, {"paperWidth", paperWidth},
                {"paperHeight", paperHeight}, {"engine", engine}};
    }

    // What a print answered when it printed; the test fails when it did not.
    static channels::EncodableMap printed(const channels::EncodableValue& answer);
    static std::string infoOf(const channels::EncodableValue& answer);
    static PrintSettings settingsOf(const channels::EncodableValue& answer);

    // The error text of a print that did not print.
    std::string failureOf(const channels::EncodableMap& arguments, std::string* info = nullptr);

    // The PDF of the newest job on the PDF printer.
    static std::filesystem::path newestPdf() {
        return testsupport::pdfOfJob(testsupport::newestJobId(testsupport::kPdfPrinter));
    }

    channels::MessageHub hub_{qtTaskPoster()};
    QWidget window_;
    JobTiming timing_{std::chrono::milliseconds(20), std::chrono::minutes(5)};
    std::unique_ptr<PrintChannel> channel_ = std::make_unique<PrintChannel>(hub_.nativeEnd(), window_, timing_);
    MethodChannelClient client_{hub_.appEnd(), "orvela/print"};
};

}  // namespace host
