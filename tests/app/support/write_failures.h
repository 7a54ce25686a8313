#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/support/atomic_writer.h"

namespace testsupport {

// A way the disk refuses to write a file, and how it is mended.
struct WriteFailure {
    const char* what;
    std::function<void(const std::filesystem::path& file)> start;
    std::function<void(const std::filesystem::path& file)> lift;
};

// The writer's rename step failing as on a full disk, and the file's folder replaced by a
// regular file (a real ENOTDIR, as when a card is pulled and something else takes its place).
inline std::vector<WriteFailure> writeFailures() {
    namespace fs = std::filesystem;
    auto step = std::make_shared<std::optional<atomic_writer::ScopedRenameStep>>();
    const auto away = [](const fs::path& file) { return fs::path(file.parent_path()).concat(".away"); };
    return {
        {"the rename fails",
         [step](const fs::path&) {
             step->emplace([](const fs::path&, const fs::path&) {
                 return std::make_error_code(std::errc::no_space_on_device);
             });
         },
         [step](const fs::path&) { step->reset(); }},
        {"the folder is a file",
         [away](const fs::path& file) {
             fs::rename(file.parent_path(), away(file));
             std::ofstream(file.parent_path()) << "a file where the folder was";
         },
         [away](const fs::path& file) {
             fs::remove(file.parent_path());
             fs::rename(away(file), file.parent_path());
         }},
    };
}

}  // namespace testsupport
