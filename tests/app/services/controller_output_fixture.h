#pragma once

#include <QWidget>
#include <chrono>
#include <map>
#include <optional>

#include "controller_fixture.h"
#include "fake_drive.h"
#include "host/print_channel.h"
#include "print_server.h"
#include "qt_task.h"
#include "app/mobile/photo_drive/drive_entry.h"
#include "app/support/secret_store.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/memory_secrets.h"

// A clock that stays where the test puts it.
class StandingClock final : public Clock {
public:
    QDateTime now() const override { return at; }
    QDateTime at = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
};

using testsupport::MemorySecrets;

// The real controller with its real services: Drive is the fake on 127.0.0.1 with the studio
// signed in, printing goes through the host's print channel to the test's CUPS server, and
// the sheets are named by a standing clock.
class ControllerOutputTest : public ControllerTest {
protected:
    ControllerOutputTest() {
        remake();
        keyring.secrets[QStringLiteral("drive.desktop.refreshToken")] =
            QString::fromStdString(fake.issueRefreshToken());
        SettingsStore::instance().setString("drive.desktop.email", "studio@example.com");
    }
    // The controller goes before the fake Drive it may still be talking to.
    ~ControllerOutputTest() override { releaseController(); }

    DriveUploader::Options driveOptions() {
        DriveUploader::Options options;
        const QString base = QString::fromStdString(fake.base());
        options.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                           QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        options.clientId = QString::fromStdString(fake.client().id);
        options.clientSecret = QString::fromStdString(fake.client().secret);
        options.secrets = &keyring;
        return options;
    }

    // A new controller in place of the old one, which is gone first (it would take the
    // camera's event channel with it).
    void remake() {
        controller.reset();
        testsupport::drainUiQueue();
        controller = std::make_unique<AppController>(
            hub.appEnd(), AppController::Options{.makeTimer = [this] { return time.makeScheduler(); },
                                                 .drive = driveOptions(),
                                                 .clock = &clock});
    }

    // The controller started on the test's folder, without a camera.
    void startController() {
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        testsupport::waitForTask(controller->init());
    }

    // A photo of the open folder; `colour` in blue-green-red.
    PhotoPtr addPhoto(const std::string& name, cv::Scalar colour = cv::Scalar(40, 120, 200), int width = 640,
                      int height = 480) {
        cv::Mat picture(height, width, CV_8UC3, colour);
        cv::randu(picture(cv::Rect(0, 0, width / 4, height / 4)), 0, 256);
        cv::imwrite((folder / name).string(), picture);
        return library().add(folder / name, {.select = false});
    }

    // Until the uploader has nothing left to send.
    bool drained() {
        return passTimeUntil([&] { return controller->drive().queue().isEmpty() && !controller->drive().current(); });
    }
    // The files Drive holds under `name`.
    std::vector<fake_drive::File> onDrive(const std::string& name) const {
        std::vector<fake_drive::File> found;
        for (const fake_drive::File& file : fake.uploads())
            if (file.name == name) found.push_back(file);
        return found;
    }
    // Whether the queue holds an entry of `path`, or of `key` when given.
    bool queued(const std::filesystem::path& path, std::optional<QString> key = std::nullopt) const {
        for (const QString& text : controller->drive().queue()) {
            const std::optional<drive::Entry> entry = drive::Entry::parse(text);
            if (entry && entry->path == path && (!key || entry->key == key)) return true;
        }
        return false;
    }

    fake_drive::FakeDrive fake;
    MemorySecrets keyring;
    StandingClock clock;
};
