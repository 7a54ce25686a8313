// The studio account's button over the kiosk's sign-in and the account the fake studio
// answers over a real socket.
#include <gtest/gtest.h>

#include "app/ui/kiosk_calls.h"
#include "fake_studio.h"
#include "top_bar_controls_fixture.h"

namespace {

using Json = nlohmann::json;

class AccountButtonTest : public TopBarControlsTest {
protected:
    AccountButtonTest() {
        SettingsStore::instance().setString("kiosk.settings",
                                            QString::fromStdString(Json{{"apiBase", studio.apiBase()}}.dump()));
        testsupport::waitForTask(controller->init());
        // The keyring outlives test processes: a kiosk key another one left there signed the
        // start in, and its refresh may still be on its way. The table starts signed out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->account().refreshing(); }, 10000));
        controller->account().keyRejected();
    }
    ~AccountButtonTest() override {
        KioskCalls::showAccountDialog = nullptr;
        releaseController();
    }

    // The studio's answer about the kiosk's account.
    void answer(const Json& account, bool driveReady) {
        const Json me{{"kiosk", {{"name", "Booth 1"}}},
                      {"account", account},
                      {"studio", {{"name", "Studio Hoa"}}},
                      {"drive", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", driveReady}}}};
        studio.setFault("GET /kiosk/me", {.status = 200, .body = me.dump()});
        // A refresh already under way asked before this answer was set.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->account().refreshing(); }, 10000));
        testsupport::waitForTask(controller->account().refresh());
    }

    fakestudio::FakeStudio studio;
};

struct AccountCase {
    const char* name;
    std::optional<Json> account;  // none: the kiosk is not signed in
    bool driveReady;
    QString initial, tooltip;
    bool warns;
};

TEST_F(AccountButtonTest, TheButtonFollowsTheAccount) {
    showControls();
    const AccountCase cases[] = {
        {"not signed in", std::nullopt, true, "", "Studio account: not signed in", true},
        {"a name", Json{{"email", "manager@studio.example"}, {"name", "lan"}}, true, "L", "Studio account: lan", false},
        {"an empty name", Json{{"email", "minh@studio.example"}, {"name", ""}}, true, "M",
         "Studio account: minh@studio.example", false},
        {"no name at all", Json{{"email", "minh@studio.example"}}, true, "M", "Studio account: minh@studio.example",
         false},
        // "é" as a letter and its combining mark: the initial keeps both.
        {"a letter with its mark", Json{{"email", "x@studio.example"}, {"name", "e\u0301lan"}}, true, "E\u0301",
         "Studio account: e\u0301lan", false},
        {"the studio's Drive not ready", Json{{"email", "manager@studio.example"}, {"name", "Lan"}}, false, "L",
         "Studio account: Lan", true},
    };
    for (const AccountCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.account) {
            controller->kiosk().update({.kioskKey = QString::fromStdString(studio.kioskKey())});
            answer(*c.account, c.driveReady);
        }
        EXPECT_EQ(account->initial(), c.initial);
        EXPECT_EQ(account->toolTip(), c.tooltip);
        EXPECT_EQ(account->warns(), c.warns);
    }
}

TEST_F(AccountButtonTest, APressOpensTheAccountDialogOnlyWhereTheProgramHasIt) {
    showControls();
    QTest::mouseClick(account, Qt::LeftButton);
    EXPECT_EQ(account->cursor().shape(), Qt::ArrowCursor) << "no press without the kiosk's dialog";

    std::vector<std::pair<QWidget*, AppController*>> calls;
    KioskCalls::showAccountDialog = [&](QWidget* context, AppController& app) -> QCoro::Task<> {
        calls.emplace_back(context, &app);
        co_return;
    };
    // The button reads the call again at its next change.
    controller->kiosk().update({});
    QApplication::processEvents();
    EXPECT_EQ(account->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(account, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first->window(), bar.get());
    EXPECT_EQ(calls[0].second, controller.get());
}

}  // namespace
