#pragma once

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <optional>

// Copies the AI model files that come with the program out of its assets into the folder
// "models" of the application-support folder, where each background worker reads them. No
// state: one operation, run once per start before the worker pool starts.
class ModelStore {
public:
    ModelStore() = delete;

    // The program's assets: the folder "assets" beside the executable, whose "models"
    // subfolder holds the files.
    static std::filesystem::path programAssets();
    // The per-user folder of the application's own files; empty when the platform has none.
    static std::filesystem::path applicationSupportFolder();

    // Off the calling thread: makes `supportFolder`/"models" and copies each model file of
    // `assets`/"models" into it unless a file of the same length is already there (the
    // content is not compared). Answers that folder when all files are in place; absent when
    // anything failed (no support folder, a folder or file that cannot be made, a missing
    // asset); files already copied stay. Nothing is shown or logged.
    static QCoro::Task<std::optional<std::filesystem::path>> prepare(
        std::filesystem::path assets = programAssets(),
        std::filesystem::path supportFolder = applicationSupportFolder());

private:
    static std::optional<std::filesystem::path> _copyModels(const std::filesystem::path& assets,
                                                            const std::filesystem::path& target);
};
