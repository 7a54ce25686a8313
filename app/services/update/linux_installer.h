#pragma once

#include <QUrl>
#include <functional>

#include "app/services/update/app_installer.h"

// Installs a Debian package through the desktop's package installer, which shows it and
// asks for the rights it needs: the program itself runs nothing as root and does not quit.
class LinuxInstaller : public AppInstaller {
public:
    // Opens a local file or folder with the desktop's application for it; false when refused.
    using Opener = std::function<bool(const QUrl&)>;

    // By default QDesktopServices.
    explicit LinuxInstaller(Opener opener = {});

    bool canInstall() const override { return true; }
    // Opens the package; when that is refused, its folder, so the operator can open it by
    // hand. Throws "No installer at {path}" for no file, "Not a Debian package: {path}" for a
    // name not ending in ".deb" (the desktop would open it with that type's handler), "could
    // not open the installer" when both are refused.
    void install(const std::filesystem::path& path) override;

private:
    Opener opener_;
};
