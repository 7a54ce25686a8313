#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "app/ui/navigator.h"
#include "fake_drive.h"
#include "qt_task.h"
#include "studio_fixture.h"
#include "tests/app/support/memory_secrets.h"

// The studio window inside a navigator, over a controller whose Drive is the fake.
class DriveStudioTest : public StudioTest {
protected:
    DriveStudioTest() {
        controller.reset();
        testsupport::drainUiQueue();
        DriveUploader::Options drive;
        const QString base = QString::fromStdString(fake.base());
        drive.endpoints = DriveEndpoints{QUrl(base), QUrl(base + "/web"), QUrl(base + "/o/oauth2/auth"),
                                         QUrl(base + "/token"), QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        drive.clientId = QString::fromStdString(fake.client().id);
        drive.clientSecret = QString::fromStdString(fake.client().secret);
        drive.secrets = &keyring;
        controller = std::make_unique<AppController>(
            hub.appEnd(), AppController::Options{.makeTimer = [this] { return time.makeScheduler(); }, .drive = drive});
    }
    // The navigator owns the page; the controller goes before the fake Drive it may still be
    // talking to.
    ~DriveStudioTest() override {
        closeStudio();
        releaseController();
    }

    // The own account as a finished sign-in leaves it, or none; then the uploader starts.
    void startDrive(bool signedIn) {
        if (signedIn) {
            keyring.secrets[QStringLiteral("drive.desktop.refreshToken")] = QString::fromStdString(fake.issueRefreshToken());
            SettingsStore::instance().setString("drive.desktop.email", "studio@example.com");
        }
        testsupport::waitForTask(controller->drive().load());
    }

    void showStudio(QSize size = {1440, 900}, Brightness brightness = Brightness::light) {
        closeStudio();
        page = std::make_unique<HomePage>(*controller);
        navigator = std::make_unique<Navigator>("studio", page.get());
        StudioTheme::install(navigator.get(), buildTheme(brightness, false));
        navigator->resize(size);
        navigator->show();
        QApplication::processEvents();
    }

    void closeStudio() {
        page.release();
        navigator.reset();
    }

    PhotoPtr photoNamed(const std::string& name) {
        for (const PhotoPtr& photo : library().photos())
            if (photo->path().filename() == name) return photo;
        return nullptr;
    }

    // Until the uploader has nothing left to send.
    bool drained() {
        return eventually([&] { return controller->drive().queue().isEmpty() && !controller->drive().current(); });
    }

    bool onDrive(const std::string& name) const {
        for (const fake_drive::File& file : fake.uploads())
            if (file.name == name) return true;
        return false;
    }

    fake_drive::FakeDrive fake;
    testsupport::MemorySecrets keyring;
    std::unique_ptr<Navigator> navigator;
};
