#include "test_environment.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

std::filesystem::path& processRoot() {
    static std::filesystem::path root;
    return root;
}

void removeRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(processRoot(), ignored);
}

}  // namespace

std::filesystem::path makeTempDir(const char* prefix) {
    std::string pattern = (processRoot().empty() ? std::filesystem::temp_directory_path()
                                                 : processRoot()) /
                          (std::string(prefix) + "-XXXXXX");
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
}

void isolateEnvironment() {
    processRoot() = makeTempDir("orvela-test");
    std::atexit(removeRoot);
    const auto set = [](const char* name, const char* sub) {
        const auto dir = processRoot() / sub;
        std::filesystem::create_directories(dir);
        setenv(name, dir.c_str(), 1);
    };
    set("HOME", "home");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_CACHE_HOME", "home/.cache");
    set("XDG_RUNTIME_DIR", "runtime");
    std::filesystem::permissions(processRoot() / "runtime", std::filesystem::perms::owner_all);
    unsetenv("LOCALAPPDATA");
    unsetenv("USERPROFILE");
    // No test sends usage counts, whatever hosts it sets; the usage tests unset it.
    setenv("ORVELA_TEST_RUN", "1", 1);
}

}  // namespace testsupport
