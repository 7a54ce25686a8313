#pragma once

#include <QTcpServer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/channels/qt_task_poster.h"
#include "app/l10n/tr.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/booth/online_orders.h"
#include "app/services/settings/machine_id.h"
#include "app/services/settings/settings_store.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "fake_studio.h"
#include "qt_task.h"
#include "test_keyring.h"
#include "tests/app/support/file_helpers.h"
#include "tests/app/support/print_qstring.h"

// The studio server client, with the real kiosk settings, on the fake studio over real
// sockets; its time limits scaled down to `limit`.
class OnlineTest : public testing::Test {
public:
    using Json = nlohmann::json;

protected:
    static constexpr std::chrono::milliseconds limit{1500};

    // The kiosk key comes from the settings file and lasts the run: the shared test keyring
    // is left alone.
    OnlineTest() {
        testsupport::leaveKeyring();
        l10n::setVietnamese(false);
    }

    // The kiosk settings as an older file holds them; with no keyring the key lasts the run.
    void configure(const std::string& apiBase, const std::string& kioskKey) {
        // The run before ends first, its last changes on disk.
        store.reset();
        const std::filesystem::path file = SettingsStore::defaultFile();
        std::filesystem::create_directories(file.parent_path());
        const Json kioskSettings{{"apiBase", apiBase}, {"kioskKey", kioskKey}};
        testsupport::writeBytes(file, Json{{"kiosk.settings", kioskSettings.dump()}}.dump());
        store = std::make_unique<SettingsStore>(file);
        testsupport::waitForTask(kiosk.load(*store));
    }
    void configure() { configure(studio.apiBase(), studio.kioskKey()); }

    // The host answers the machine identifier with `id`; without this it offers none.
    void hostAnswersMachineId(const std::string& id) {
        channels::MethodChannel(hub.nativeEnd(), "orvela/window")
            .setMethodCallHandler([id](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
                result->success(id);
            });
    }

    OnlineOrders& online() {
        if (!client) client = std::make_unique<OnlineOrders>(kiosk, machine, options);
        return *client;
    }

    // How a call that must fail failed.
    template <class T>
    OnlineOrderException failureOf(QCoro::Task<T> task) {
        const auto outcome = testsupport::outcomeOf(std::move(task));
        const auto failure = outcome->template thrown<OnlineOrderException>();
        if (!failure) {
            ADD_FAILURE() << "the call did not fail with OnlineOrderException";
            return OnlineOrderException("", false);
        }
        return *failure;
    }

    // A port on which nothing listens.
    static int closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

    OnlineOrders::Options options{
        .callLimit = limit,
        .heldShutterLimit = limit * 2,
        .downloadLimit = limit,
        .finishWaits = {std::chrono::seconds(5), std::chrono::seconds(30), std::chrono::seconds(120),
                        std::chrono::seconds(300)},
        .sleep = nullptr,
    };
    fakestudio::FakeStudio studio;
    channels::MessageHub hub{qtTaskPoster()};
    MachineId machine{hub.appEnd()};
    std::unique_ptr<SettingsStore> store;
    KioskSettings kiosk;
    std::unique_ptr<OnlineOrders> client;
};

inline void PrintTo(const OnlineOrderException& failure, std::ostream* out) {
    *out << failure.message().toStdString() << " retry " << failure.retry() << " status "
         << (failure.status() ? std::to_string(*failure.status()) : "none");
}
