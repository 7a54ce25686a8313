#include "print_fixture.h"

#include <opencv2/imgcodecs.hpp>

#include "app/channels/channel_exceptions.h"

namespace host {

using channels::EncodableMap;
using channels::EncodableValue;

std::filesystem::path quarteredPhoto(int width, int height) {
    cv::Mat photo(height, width, CV_8UC3);
    const int midX = width / 2, midY = height / 2;
    photo(cv::Rect(0, 0, midX, midY)) = cv::Scalar(kRed);
    photo(cv::Rect(midX, 0, width - midX, midY)) = cv::Scalar(kGreen);
    photo(cv::Rect(0, midY, midX, height - midY)) = cv::Scalar(kBlue);
    photo(cv::Rect(midX, midY, width - midX, height - midY)) = cv::Scalar(kYellow);
    const auto path = testsupport::makeTempDir("photo") /
                      ("quarters " + std::to_string(width) + "x" + std::to_string(height) + ".png");
    cv::imwrite(path.string(), photo);
    return path;
}

EncodableMap PrintChannelTest::printed(const EncodableValue& answer) {
    const auto* map = answer.as<EncodableMap>();
    EXPECT_TRUE(map) << "no success map";
    return map ? *map : EncodableMap{};
}

std::string PrintChannelTest::infoOf(const EncodableValue& answer) {
    const EncodableValue* info = channels::findKey(answer, "info");
    return info && info->as<std::string>() ? *info->as<std::string>() : std::string();
}

PrintSettings PrintChannelTest::settingsOf(const EncodableValue& answer) {
    const EncodableValue* devmode = channels::findKey(answer, "devmode");
    const auto* bytes = devmode ? devmode->as<DevMode>() : nullptr;
    const auto settings = bytes ? ParseDevMode(*bytes) : std::nullopt;
    EXPECT_TRUE(settings) << "no settings in the answer";
    return settings.value_or(PrintSettings{});
}

std::string PrintChannelTest::failureOf(const EncodableMap& arguments, std::string* info) {
    try {
        print(arguments);
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), "print");
        if (info) *info = error.details().as<std::string>() ? *error.details().as<std::string>() : "(no details)";
        return error.message();
    }
    ADD_FAILURE() << "the print did not fail";
    return {};
}

}  // namespace host
