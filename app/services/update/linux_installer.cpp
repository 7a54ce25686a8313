#include "app/services/update/linux_installer.h"

#include <QDesktopServices>
#include <stdexcept>
#include <system_error>

std::unique_ptr<AppInstaller> AppInstaller::forPlatform() { return std::make_unique<LinuxInstaller>(); }

LinuxInstaller::LinuxInstaller(Opener opener)
    : opener_(opener ? std::move(opener) : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {}

void LinuxInstaller::install(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw std::runtime_error("No installer at " + path.string());
    if (path.extension() != ".deb") throw std::runtime_error("Not a Debian package: " + path.string());
    const auto local = [](const std::filesystem::path& file) { return QUrl::fromLocalFile(QString::fromStdString(file.string())); };
    if (opener_(local(path))) return;
    if (opener_(local(path.parent_path()))) return;
    throw std::runtime_error("could not open the installer");
}
