#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/services/settings/settings_store.h"
#include "app/support/secret_store.h"
#include "fake_drive.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/manual_time.h"
#include "tests/app/support/memory_secrets.h"
#include "tests/app/support/print_qstring.h"

namespace drive_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::MemorySecrets;

inline QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Runs the event loop until `done` holds; false after `timeout`.
template <class Done>
bool waitUntil(Done done, std::chrono::milliseconds timeout = 20s) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Bytes that differ from file to file.
inline std::string bytesOf(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

// The uploader against the fake Drive, on a settings file of the test's own that a restart
// reads again, with a clock and retry timer that move only when the test says.
class DriveFixture : public testing::Test {
public:
    // The texts the tests compare are the English ones.
    DriveFixture() { l10n::setVietnamese(false); }

    DriveUploader::Options options() {
        DriveUploader::Options options;
        const QString base = qtext(fake.base());
        options.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                           QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        options.limits.signIn = 2s;
        options.clientId = qtext(fake.client().id);
        options.clientSecret = qtext(fake.client().secret);
        options.settings = settings.get();
        options.secrets = secrets;
        options.clock = &time;
        options.makeTimer = [this] { return time.makeScheduler(); };
        return options;
    }

    // The own account as a finished sign-in leaves it.
    void signedIn() {
        memorySecrets.secrets[QStringLiteral("drive.desktop.refreshToken")] = qtext(fake.issueRefreshToken());
        settings->setString(QStringLiteral("drive.desktop.email"), QStringLiteral("studio@example.com"));
    }

    void start() {
        uploader = std::make_unique<DriveUploader>(options());
        testsupport::waitForTask(uploader->load());
    }

    // A quit (the uploader gone, whatever it was doing) and a new start on the same files.
    void restart() {
        uploader.reset();
        // The run before ends first, its last changes on disk.
        settings.reset();
        settings = std::make_unique<SettingsStore>(settingsFile);
        start();
    }

    fs::path shot(const std::string& name, std::size_t size = 1000, const fs::path& in = {}) {
        const fs::path file = (in.empty() ? folder : in) / name;
        testsupport::writeBytes(file, bytesOf(size, unsigned(std::hash<std::string>()(file.string()))));
        return file;
    }

    void queue(const fs::path& file) { testsupport::waitForTask(uploader->enqueue(file)); }

    // Until the queue is empty.
    bool drained(std::chrono::milliseconds timeout = 20s) {
        return waitUntil([this] { return uploader->queue().isEmpty() && !uploader->current(); }, timeout);
    }

    DriveAccount kioskAccount() {
        const std::string token = fake.issueAccessToken();
        return DriveAccount{[token]() -> QCoro::Task<std::optional<QString>> { co_return qtext(token); },
                            [this] { ++kioskForgets; }, {}};
    }

    fake_drive::FakeDrive fake;
    ManualTime time;
    const fs::path folder = testsupport::makeTempDir("shots");
    const fs::path settingsFile = testsupport::makeTempDir("settings") / "settings.json";
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(settingsFile);
    MemorySecrets memorySecrets;
    SecretStore* secrets = &memorySecrets;
    std::unique_ptr<DriveUploader> uploader;
    int kioskForgets = 0;
};

}  // namespace drive_test
