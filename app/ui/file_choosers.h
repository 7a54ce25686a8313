#pragma once

#include <QString>
#include <QStringList>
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
// One image file of those types; `confirm` labels the confirm button.
std::optional<std::filesystem::path> pickImageFile(QWidget* parent, const QString& confirm);

// A named group of file extensions (without the dot) the save chooser offers as one type.
struct FileTypeGroup {
    QString label;
    QStringList extensions;
};

// One existing file / several existing files of the types of `groups`.
std::optional<std::filesystem::path> pickFile(QWidget* parent, const std::vector<FileTypeGroup>& groups);
std::vector<std::filesystem::path> pickFiles(QWidget* parent, const std::vector<FileTypeGroup>& groups);

// A file to write, proposed as `suggestedName`; the chooser offers `groups` as its types, and
// a name typed without an extension takes the first one's first extension.
std::optional<std::filesystem::path> pickSaveLocation(QWidget* parent, const QString& suggestedName,
                                                      const std::vector<FileTypeGroup>& groups = {});

// While alive, the choosers answer from these functions instead of showing the system's
// dialogs, so that a test can be the operator. One at a time.
class ScopedFileChoosers {
public:
    using Folder = std::function<std::optional<std::filesystem::path>(const QString& confirm)>;
    // Answers both image choosers; the one-file chooser takes the first.
    using Files = std::function<std::vector<std::filesystem::path>()>;
    using Save = std::function<std::optional<std::filesystem::path>(const QString& suggestedName,
                                                                    const std::vector<FileTypeGroup>& groups)>;
    // Answers both choosers of typed files; the one-file chooser takes the first.
    using Open = std::function<std::vector<std::filesystem::path>(const std::vector<FileTypeGroup>& groups)>;

    explicit ScopedFileChoosers(Folder folder, Files files = {}, Save save = {}, Open open = {});
    ~ScopedFileChoosers();
    ScopedFileChoosers(const ScopedFileChoosers&) = delete;
    ScopedFileChoosers& operator=(const ScopedFileChoosers&) = delete;
};
