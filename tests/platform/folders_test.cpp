#include "platform/folders.h"

#include <cstdlib>

#include "platform/file_names.h"

#include <gtest/gtest.h>

namespace {

// Each test case runs in a process of its own, so the environment it sets is its own.
void set(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

struct Environment {
    const char* userProfile;
    const char* home;
    const char* expected;
};

TEST(DefaultDestination, IsPicturesCaprivoInTheHomeFolder) {
    for (const auto& [userProfile, home, expected] :
         {Environment{"/profiles/ana", "/home/ana", "/profiles/ana/Pictures/Caprivo"},
          Environment{nullptr, "/home/ana", "/home/ana/Pictures/Caprivo"},
          Environment{"", "/home/ana/", "/home/ana/Pictures/Caprivo"},
          Environment{nullptr, nullptr, "./Pictures/Caprivo"}, Environment{"", "", "./Pictures/Caprivo"}}) {
        set("USERPROFILE", userProfile);
        set("HOME", home);
        EXPECT_EQ(platform::DefaultDestination(), expected)
            << (userProfile ? userProfile : "-") << " " << (home ? home : "-");
        EXPECT_EQ(platform::JoinPath(platform::HomeFolder(), "Pictures/Caprivo"), expected);
    }
}

struct LogEnvironment {
    const char* localAppData;
    const char* xdgDataHome;
    const char* home;
    const char* expected;
};

TEST(LogFilePath, FollowsLocalAppDataThenTheXdgDataFolder) {
    for (const auto& [localAppData, xdgDataHome, home, expected] : {
             LogEnvironment{"/data/local", "/data/xdg", "/home/ana", "/data/local/Orvela/Orvela.log"},
             LogEnvironment{"", "/data/xdg", "/home/ana", "/data/xdg/Orvela/Orvela.log"},
             LogEnvironment{nullptr, nullptr, "/home/ana", "/home/ana/.local/share/Orvela/Orvela.log"},
             LogEnvironment{nullptr, "relative/xdg", "/home/ana", "/home/ana/.local/share/Orvela/Orvela.log"},
             LogEnvironment{nullptr, nullptr, nullptr, ""},
             LogEnvironment{nullptr, "", "", ""},
             LogEnvironment{"/data/local", nullptr, nullptr, "/data/local/Orvela/Orvela.log"},
         }) {
        set("LOCALAPPDATA", localAppData);
        set("XDG_DATA_HOME", xdgDataHome);
        set("HOME", home);
        EXPECT_EQ(platform::LogFilePath(), expected) << (localAppData ? localAppData : "-") << " "
                                                     << (xdgDataHome ? xdgDataHome : "-") << " " << (home ? home : "-");
    }
}

}  // namespace
