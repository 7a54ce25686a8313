#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The system's file choosers as every screen asks for them. Each completes with what was
// chosen, or none (no files) when the operator cancels.

// A folder; `confirm` labels the confirm button ("Open" when empty).
std::optional<std::filesystem::path> pickFolder(QWidget* parent, const QString& confirm = {});
// Several image files of the types the library takes in.
std::vector<std::filesystem::path> pickImageFiles(QWidget* parent);

// While alive, the choosers answer from these functions instead of showing the system's
// dialogs, so that a test can be the operator. One at a time.
class ScopedFileChoosers {
public:
    using Folder = std::function<std::optional<std::filesystem::path>(const QString& confirm)>;
    using Files = std::function<std::vector<std::filesystem::path>()>;

    explicit ScopedFileChoosers(Folder folder, Files files = {});
    ~ScopedFileChoosers();
    ScopedFileChoosers(const ScopedFileChoosers&) = delete;
    ScopedFileChoosers& operator=(const ScopedFileChoosers&) = delete;
};
