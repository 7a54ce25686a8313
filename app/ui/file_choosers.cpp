#include "app/ui/file_choosers.h"

#include <QFileDialog>
#include <QPointer>

#include "app/l10n/tr.h"

namespace {

// An empty function means that the real dialog is shown, so each kind of chooser can be replaced
// independently of the others.
ScopedFileChoosers::Folder folderStandIn;
ScopedFileChoosers::Files filesStandIn;
ScopedFileChoosers::Save saveStandIn;
ScopedFileChoosers::Open openStandIn;

std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

// "JPEG (*.jpg *.jpeg)", one filter a group.
QStringList nameFilters(const std::vector<FileTypeGroup>& groups) {
    QStringList filters;
    for (const FileTypeGroup& group : groups) {
        QStringList patterns;
        for (const QString& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
        filters << group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// The types the library takes in.
QString imagesFilter() {
    // One group goes in, so exactly one filter comes out and front() has an element to return.
    return nameFilters({{l10n::tr("Images"), {"jpg", "jpeg", "png", "tif", "tiff", "webp"}}}).front();
}

}  // namespace

std::optional<std::filesystem::path> pickFolder(QWidget* parent, const QString& confirm) {
    const QString label = confirm.isEmpty() ? l10n::tr("Open") : confirm;
    if (folderStandIn) return folderStandIn(label);
    // The dialog runs its own loop: the parent may be gone when it returns.
    QPointer<QWidget> guard(parent);
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, label);
    if (dialog.exec() != QDialog::Accepted || !guard || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(dialog.selectedFiles().front());
}

std::vector<std::filesystem::path> pickImageFiles(QWidget* parent) {
    if (filesStandIn) return filesStandIn();
    QPointer<QWidget> guard(parent);
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, QString(), QString(), imagesFilter());
    std::vector<std::filesystem::path> paths;
    // The guard is null when the parent was destroyed during the dialog, but also when a null
    // parent was passed in. Either way the choice is dropped, so callers need to pass a live
    // widget.
    if (!guard) return paths;
    for (const QString& file : chosen) paths.push_back(pathOf(file));
    return paths;
}

std::optional<std::filesystem::path> pickImageFile(QWidget* parent, const QString& confirm) {
    if (filesStandIn) {
        const std::vector<std::filesystem::path> chosen = filesStandIn();
        if (chosen.empty()) return std::nullopt;
        return chosen.front();
    }
    QPointer<QWidget> guard(parent);
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(imagesFilter());
    dialog.setLabelText(QFileDialog::Accept, confirm);
    if (dialog.exec() != QDialog::Accepted || !guard || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(dialog.selectedFiles().front());
}

std::optional<std::filesystem::path> pickFile(QWidget* parent, const std::vector<FileTypeGroup>& groups) {
    if (openStandIn) {
        const std::vector<std::filesystem::path> chosen = openStandIn(groups);
        if (chosen.empty()) return std::nullopt;
        return chosen.front();
    }
    QPointer<QWidget> guard(parent);
    const QString chosen =
        QFileDialog::getOpenFileName(parent, QString(), QString(), nameFilters(groups).join(QStringLiteral(";;")));
    if (!guard || chosen.isEmpty()) return std::nullopt;
    return pathOf(chosen);
}

std::vector<std::filesystem::path> pickFiles(QWidget* parent, const std::vector<FileTypeGroup>& groups) {
    if (openStandIn) return openStandIn(groups);
    QPointer<QWidget> guard(parent);
    const QStringList chosen =
        QFileDialog::getOpenFileNames(parent, QString(), QString(), nameFilters(groups).join(QStringLiteral(";;")));
    std::vector<std::filesystem::path> paths;
    if (!guard) return paths;
    for (const QString& file : chosen) paths.push_back(pathOf(file));
    return paths;
}

std::optional<std::filesystem::path> pickSaveLocation(QWidget* parent, const QString& suggestedName,
                                                      const std::vector<FileTypeGroup>& groups) {
    if (saveStandIn) return saveStandIn(suggestedName, groups);
    QPointer<QWidget> guard(parent);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggestedName);
    // Without groups the dialog gets neither a type filter nor a default suffix, and a typed name
    // stays as it is.
    if (!groups.empty()) {
        dialog.setNameFilters(nameFilters(groups));
        // The suffix comes from the first group: with extensions jpg and jpeg leading, a typed
        // "photo" becomes "photo.jpg".
        if (!groups.front().extensions.isEmpty()) dialog.setDefaultSuffix(groups.front().extensions.front());
    }
    if (dialog.exec() != QDialog::Accepted || !guard || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(dialog.selectedFiles().front());
}

ScopedFileChoosers::ScopedFileChoosers(Folder folder, Files files, Save save, Open open) {
    openStandIn = std::move(open);
    folderStandIn = std::move(folder);
    filesStandIn = std::move(files);
    saveStandIn = std::move(save);
}

// The slots are emptied rather than set back to earlier values; a nested instance would therefore
// end the outer one's effect as well.
ScopedFileChoosers::~ScopedFileChoosers() {
    folderStandIn = nullptr;
    filesStandIn = nullptr;
    saveStandIn = nullptr;
    openStandIn = nullptr;
}
