#include "app/services/settings/machine_id.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/channels/qt_task_poster.h"
#include "channels/method_channel.h"
#include "tests/app/support/log_capture.h"
#include "qt_task.h"

using namespace testsupport;
using Answer = std::optional<QString>;

namespace {

class MachineIdTest : public testing::Test {
protected:
    // The host's window channel, answering each call with `answer`.
    void hostAnswers(std::function<void(channels::MethodResult&)> answer) {
        channels::MethodChannel(hub.nativeEnd(), "orvela/window")
            .setMethodCallHandler([this, answer](const channels::MethodCall& call,
                                                 std::unique_ptr<channels::MethodResult> result) {
                ++calls;
                EXPECT_EQ(call.method, "machineId");
                EXPECT_TRUE(call.arguments.isNull());
                answer(*result);
            });
    }

    void hostAnswersText(const std::string& text) {
        hostAnswers([text](channels::MethodResult& result) { result.success(text); });
    }

    channels::MessageHub hub{qtTaskPoster()};
    MachineId machineId{hub.appEnd()};
    int calls = 0;
};

TEST_F(MachineIdTest, CallsBeforeTheHostAnswersShareOneCall) {
    std::unique_ptr<channels::MethodResult> pending;
    channels::MethodChannel(hub.nativeEnd(), "orvela/window")
        .setMethodCallHandler([&](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
            ++calls;
            pending = std::move(result);
        });

    auto first = machineId.get();
    auto second = machineId.get();
    while (!pending) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pending->success("3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13");

    EXPECT_EQ(waitForTask(std::move(first)), "3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13");
    EXPECT_EQ(waitForTask(std::move(second)), "3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13");
    EXPECT_EQ(waitForTask(machineId.get()), "3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13");
    EXPECT_EQ(calls, 1);
}

TEST_F(MachineIdTest, TheAnswerIsTrimmed) {
    hostAnswersText("  3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13\r\n");
    EXPECT_EQ(waitForTask(machineId.get()), "3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13");
}

TEST_F(MachineIdTest, BlankAnswersAreAbsent) {
    for (const std::string blank : {"", "   ", "\n\t "}) {
        hostAnswersText(blank);
        MachineId fresh(hub.appEnd());
        EXPECT_EQ(waitForTask(fresh.get()), std::nullopt) << '"' << blank << '"';
    }
}

TEST_F(MachineIdTest, AHostWithoutAnIdentifierAnswersNull) {
    hostAnswers([](channels::MethodResult& result) { result.success(); });
    EXPECT_EQ(waitForTask(machineId.get()), std::nullopt);
}

TEST_F(MachineIdTest, AnErrorOfTheHostIsLoggedAndGivesAbsent) {
    hostAnswers([](channels::MethodResult& result) { result.error("unavailable", "no machine id file"); });
    LogCapture log;
    EXPECT_EQ(waitForTask(machineId.get()), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList{"Machine id: no machine id file"});
}

TEST_F(MachineIdTest, AHostWithoutTheChannelOrTheMethodGivesAbsent) {
    EXPECT_EQ(waitForTask(machineId.get()), std::nullopt);

    MachineId asksAgain(hub.appEnd());
    hostAnswers([](channels::MethodResult& result) { result.notImplemented(); });
    EXPECT_EQ(waitForTask(asksAgain.get()), std::nullopt);
}

TEST_F(MachineIdTest, AnyOtherFailureReachesEveryCallerAndIsKept) {
    hub.nativeEnd().setMessageHandler("orvela/window", [this](const channels::Bytes&, channels::BinaryReply reply) {
        ++calls;
        reply({0xff});
    });
    auto first = machineId.get();
    auto second = machineId.get();
    EXPECT_THROW(waitForTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(waitForTask(std::move(second)), std::runtime_error);
    EXPECT_THROW(waitForTask(machineId.get()), std::runtime_error);
    EXPECT_EQ(calls, 1);
}

}  // namespace
