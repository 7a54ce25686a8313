#include "platform/log_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "test_environment.h"

namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AppendLogLine, AppendsTheLocalTimeAndTheTextToWhatTheFileHolds) {
    const auto localAppData = testsupport::makeTempDir("local");
    setenv("LOCALAPPDATA", localAppData.c_str(), 1);
    const auto file = localAppData / "Orvela/Orvela.log";

    platform::AppendLogLine("first, into a folder that is made");
    std::ofstream(file, std::ios::app) << "2024-05-01 10:00:00 written by the plug-in\n";
    platform::AppendLogLine("Đã lưu DSCF0001.JPG");

    const std::regex expected(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d first, into a folder that is made\n"
        "2024-05-01 10:00:00 written by the plug-in\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Đã lưu DSCF0001.JPG\n");
    EXPECT_TRUE(std::regex_match(contentsOf(file), expected)) << contentsOf(file);
}

TEST(AppendLogLine, AFolderThatCannotBeMadeIsNoFailure) {
    const auto folder = testsupport::makeTempDir("blocked");
    const auto blocker = folder / "a file";
    std::ofstream(blocker) << "x";
    setenv("LOCALAPPDATA", blocker.c_str(), 1);
    platform::AppendLogLine("lost");
    EXPECT_EQ(contentsOf(blocker), "x");
}

}  // namespace
