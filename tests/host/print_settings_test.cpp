/*
 * Checks printer settings kept as the bytes of a JSON object: one test writes settings and reads
 * them back, the other hands the parser altered text and expects no settings rather than partly
 * filled ones.
 */
#include <gtest/gtest.h>
#include <string>

#include "host/print_settings.h"

namespace host {
namespace {

DevMode bytesOf(const std::string& text) { return DevMode(text.begin(), text.end()); }

TEST(PrintSettings, DevModeComesBackAsItWasSent) {
    const PrintSettings settings{"PDF", "iso_a4_210x297mm", 21000, 29700, true, 600, "monochrome"};
    const DevMode bytes = DevModeBytes(settings);
    EXPECT_EQ(ParseDevMode(bytes), settings);
    // The text itself is pinned, key order included, because the round trip alone would still pass
    // if writer and reader changed together. The true flag becomes "landscape", and copies is
    // written as 1 although the settings above don't give it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              R"({"printer":"PDF","media":"iso_a4_210x297mm","width":21000,"height":29700,)"
              R"("orientation":"landscape","resolution":600,"colorMode":"monochrome","copies":1})");
}

TEST(PrintSettings, DevModeOfOtherFormsIsNone) {
    const std::string good =
        R"({"printer":"PDF","media":"iso_a4_210x297mm","width":21000,"height":29700,"orientation":"portrait",)"
        R"("resolution":300,"colorMode":"color","copies":1})";
    // The unaltered text has to parse first; otherwise the altered versions below could be refused
    // for a reason they share with it.
    ASSERT_TRUE(ParseDevMode(bytesOf(good)));
    // The width 99999999999 is a whole number but exceeds a 32-bit int's 2147483647.
    const std::string cases[] = {
        "",
        "not json",
        "[1, 2]",
        R"("PDF")",
        good.substr(0, good.size() - 1),
        R"({"printer":"PDF","media":"iso_a4_210x297mm","width":210.5,"height":29700,"orientation":"portrait","resolution":300,"colorMode":"color","copies":1})",
        R"({"printer":"PDF","media":"iso_a4_210x297mm","width":"21000","height":29700,"orientation":"portrait","resolution":300,"colorMode":"color","copies":1})",
        R"({"printer":7,"media":"iso_a4_210x297mm","width":21000,"height":29700,"orientation":"portrait","resolution":300,"colorMode":"color","copies":1})",
        R"({"printer":"PDF","media":"iso_a4_210x297mm","width":21000,"height":29700,"orientation":"sideways","resolution":300,"colorMode":"color","copies":1})",
        R"({"printer":"PDF","media":"iso_a4_210x297mm","width":99999999999,"height":29700,"orientation":"portrait","resolution":300,"colorMode":"color","copies":1})",
        R"({"printer":"PDF","media":"iso_a4_210x297mm","width":21000,"height":29700,"orientation":"portrait","resolution":300,"colorMode":"color"})",
        "{\"printer\":\"P\xff\"}",
    };
    for (const std::string& text : cases) EXPECT_FALSE(ParseDevMode(bytesOf(text))) << text;
}

}  // namespace
}  // namespace host
