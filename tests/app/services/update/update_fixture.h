#pragma once

#include <QCryptographicHash>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/services/settings/settings_store.h"
#include "app/services/update/app_installer.h"
#include "app/services/update/update_check.h"
#include "fake_maker.h"
#include "qt_task.h"
#include "test_environment.h"

// An installer that records what it was given and answers as told.
class FakeInstaller : public AppInstaller {
public:
    struct Record {
        std::vector<std::filesystem::path> installs;
        bool refuse = false;
    };
    explicit FakeInstaller(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    bool canInstall() const override { return true; }
    void install(const std::filesystem::path& path) override {
        record_->installs.push_back(path);
        if (record_->refuse) throw std::runtime_error("could not open the installer");
    }

private:
    std::shared_ptr<Record> record_;
};

// An update check against the fake maker, on its own updates folder, with short limits.
class UpdateTest : public testing::Test {
protected:
    static constexpr const char* packagePath = "/pkg/orvela_0.2.0_amd64.deb";

    UpdateTest() {
        SettingsStore::instance().setString(UpdateCheck::hostKey, QString::fromStdString(maker.origin()));
    }

    // By default over the recording installer.
    std::unique_ptr<UpdateCheck> makeCheck(QString currentVersion = QStringLiteral("0.1.0"),
                                           std::unique_ptr<AppInstaller> platform = nullptr) {
        UpdateCheck::Setup setup;
        setup.currentVersion = std::move(currentVersion);
        setup.updatesFolder = folder;
        setup.installer = platform ? std::move(platform) : std::make_unique<FakeInstaller>(installer);
        setup.limits = limits;
        setup.client = client;
        return std::make_unique<UpdateCheck>(std::move(setup));
    }

    static std::string sha256(const std::string& bytes) {
        return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
    }

    // A package of `size` bytes and the manifest that offers it as 0.2.0.
    std::string offer(std::size_t size = 100 * 1024, fakemaker::Answer answer = {}, bool force = false,
                      std::string notes = "Faster export.\nNew frames; better prints.") {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 % 251);
        answer.body = bytes;
        answer.contentType = "application/vnd.debian.binary-package";
        maker.setFile(packagePath, answer);
        setManifest({{"version", "0.2.0"},
                     {"notes", notes},
                     {"force", force},
                     {"linux", {{"url", maker.origin() + packagePath}, {"sha256", sha256(bytes)}}}});
        return bytes;
    }

    void setManifest(const nlohmann::json& manifest) { maker.setManifest({.body = manifest.dump()}); }

    void run(UpdateCheck& check) { testsupport::waitForTask(check.check()); }

    std::filesystem::path target() const { return folder / "orvela_0.2.0_amd64.deb"; }

    fakemaker::FakeMaker maker;
    std::filesystem::path folder = testsupport::makeTempDir("updates") / "updates";
    std::shared_ptr<FakeInstaller::Record> installer = std::make_shared<FakeInstaller::Record>();
    UpdateCheck::Limits limits{.manifest = std::chrono::milliseconds(2000),
                               .downloadStart = std::chrono::milliseconds(300),
                               .downloadGap = std::chrono::milliseconds(300)};
    QNetworkAccessManager* client = nullptr;
};
