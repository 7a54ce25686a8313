#include "app/ui/file_choosers.h"

#include <QFileDialog>
#include <QPointer>

#include "app/l10n/tr.h"

namespace {

ScopedFileChoosers::Folder folderStandIn;
ScopedFileChoosers::Files filesStandIn;

std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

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
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, QString(), QString(), l10n::tr("Images") + " (*.jpg *.jpeg *.png *.tif *.tiff *.webp)");
    std::vector<std::filesystem::path> paths;
    if (!guard) return paths;
    for (const QString& file : chosen) paths.push_back(pathOf(file));
    return paths;
}

ScopedFileChoosers::ScopedFileChoosers(Folder folder, Files files) {
    folderStandIn = std::move(folder);
    filesStandIn = std::move(files);
}

ScopedFileChoosers::~ScopedFileChoosers() {
    folderStandIn = nullptr;
    filesStandIn = nullptr;
}
