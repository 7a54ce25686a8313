#pragma once

#include <filesystem>

namespace testsupport {

// Gives this test process its own HOME and XDG folders, unsets LOCALAPPDATA and marks the
// process a test run (ORVELA_TEST_RUN: no usage counts are sent), so that
// parallel test processes never share files and nothing lands in the real home.
// Called by the test mains before anything reads the environment.
void isolateEnvironment();

// A fresh, empty folder under this process's temporary root.
std::filesystem::path makeTempDir(const char* prefix = "t");

}  // namespace testsupport
