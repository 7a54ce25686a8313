#pragma once

#include <filesystem>
#include <memory>

// The platform's part of installing a downloaded package.
class AppInstaller {
public:
    virtual ~AppInstaller() = default;
    // The installer for the running system.
    static std::unique_ptr<AppInstaller> forPlatform();

    virtual bool canInstall() const = 0;
    // Hands the package at `path` over; throws with the reason when that cannot be done.
    virtual void install(const std::filesystem::path& path) = 0;
};
