#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/channels/channel_exceptions.h"
#include "app/channels/event_channel_client.h"
#include "app/channels/method_channel_client.h"
#include "app/channels/qt_task_poster.h"
#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "qt_task.h"
#include "tests/app/support/ui_queue.h"

namespace {

using channels::EncodableList;
using channels::EncodableMap;
using channels::EncodableValue;
using channels::MethodCall;
using channels::MethodResult;
using Log = std::vector<std::string>;

using testsupport::outcomeOf;
using testsupport::startTask;

using testsupport::drainUiQueue;

class ChannelClientsTest : public testing::Test {
protected:
    channels::MessageHub hub{qtTaskPoster()};
    channels::MethodChannel nativeChannel{hub.nativeEnd(), "caprivo/camera"};
    MethodChannelClient client{hub.appEnd(), "caprivo/camera"};
};

TEST_F(ChannelClientsTest, InvokeAnswersWithTheSuccessValueLaterFromTheUiQueue) {
    nativeChannel.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        result->success(EncodableMap{{"method", call.method}, {"args", call.arguments}});
    });
    auto outcome = startTask(client.invoke("videoInputs", int32_t{4}));
    EXPECT_FALSE(outcome->done) << "answered inside the call";
    ASSERT_TRUE(outcome->waitUntilDone());
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->value, EncodableValue(EncodableMap{{"method", "videoInputs"}, {"args", int32_t{4}}}));
}

TEST_F(ChannelClientsTest, AnErrorAnswerIsAPlatformException) {
    nativeChannel.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->error("busy", "The camera is busy taking a photo", EncodableList{int32_t{1}});
    });
    const auto exception = outcomeOf(client.invoke("capture"))->thrown<PlatformException>();
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->code(), "busy");
    EXPECT_EQ(exception->message(), "The camera is busy taking a photo");
    EXPECT_STREQ(exception->what(), "The camera is busy taking a photo");
    EXPECT_EQ(exception->details(), EncodableValue(EncodableList{int32_t{1}}));
}

TEST_F(ChannelClientsTest, NobodyImplementingTheCallIsAMissingPluginException) {
    nativeChannel.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->notImplemented();
    });
    const MethodChannelClient unregistered(hub.appEnd(), "orvela/print");
    const std::vector<std::pair<std::shared_ptr<testsupport::TaskOutcome<EncodableValue>>, std::string>> cases = {
        {outcomeOf(client.invoke("unknownMethod")), "No implementation found for method unknownMethod on channel caprivo/camera"},
        {outcomeOf(unregistered.invoke("print")), "No implementation found for method print on channel orvela/print"},
    };
    for (const auto& [outcome, message] : cases) {
        const auto exception = outcome->thrown<MissingPluginException>();
        ASSERT_TRUE(exception) << message;
        EXPECT_EQ(exception->what(), message);
    }
}

TEST_F(ChannelClientsTest, TheNativeSideGetsItsOwnCopyOfTheArguments) {
    EncodableValue received;
    nativeChannel.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        received = call.arguments;
        result->success();
    });
    EncodableMap arguments{{"destination", "/photos/session 1"}};
    auto task = client.invoke("setDestination", arguments);
    arguments["destination"] = "/photos/changed";
    EXPECT_FALSE(outcomeOf(std::move(task))->error);
    EXPECT_EQ(received, EncodableValue(EncodableMap{{"destination", "/photos/session 1"}}));
}

TEST_F(ChannelClientsTest, TheTaskDoesNotNeedTheClient) {
    nativeChannel.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->success("ready");
    });
    auto gone = std::make_unique<MethodChannelClient>(hub.appEnd(), "caprivo/camera");
    auto task = gone->invoke("start");
    gone.reset();
    EXPECT_EQ(outcomeOf(std::move(task))->value, EncodableValue("ready"));
}

class EventChannelClientTest : public ChannelClientsTest {
protected:
    // Plays the plug-in's stream handler; the sink is used on the UI thread only.
    class StreamHandler : public channels::StreamHandler {
    public:
        explicit StreamHandler(EventChannelClientTest& test) : test_(test) {}
        std::optional<channels::MethodError> onListen(const EncodableValue& arguments,
                                                      std::unique_ptr<channels::EventSink> sink) override {
            test_.log.push_back("native listen " + *arguments.as<std::string>());
            if (test_.refuseListen) return channels::MethodError{"no-camera", "No camera connected", {}};
            test_.sink = std::move(sink);
            test_.sink->success("replayed");
            return std::nullopt;
        }
        std::optional<channels::MethodError> onCancel(const EncodableValue& arguments) override {
            test_.log.push_back("native cancel " + *arguments.as<std::string>());
            test_.sink.reset();
            return std::nullopt;
        }

    private:
        EventChannelClientTest& test_;
    };

    void SetUp() override {
        channels::EventChannel(hub.nativeEnd(), "caprivo/camera/events").setStreamHandler(std::make_unique<StreamHandler>(*this));
        watch(events);
    }
    void watch(EventChannelClient& client) {
        QObject::connect(&client, &EventChannelClient::eventArrived, [this](const EncodableValue& event) {
            log.push_back("event " + *event.as<std::string>());
        });
        QObject::connect(&client, &EventChannelClient::errorArrived, [this](const PlatformException& error) {
            log.push_back("error " + error.code() + ": " + error.message());
        });
        QObject::connect(&client, &EventChannelClient::streamEnded, [this] { log.push_back("ended"); });
    }

    Log log;
    bool refuseListen = false;
    std::unique_ptr<channels::EventSink> sink;
    EventChannelClient events{hub.appEnd(), "caprivo/camera/events"};
};

TEST_F(EventChannelClientTest, EventsErrorsAndTheEndOfTheStreamArriveAsSignalsInOrder) {
    EXPECT_FALSE(outcomeOf(events.listen("args"))->error);
    ASSERT_TRUE(sink);
    sink->success("status");
    sink->error("bridge", "USB reset");
    sink->success("shot");
    sink->endOfStream();
    sink->success("after the end");
    drainUiQueue();
    EXPECT_EQ(log, (Log{"native listen args", "event replayed", "event status", "error bridge: USB reset", "event shot",
                        "ended"}));
}

TEST_F(EventChannelClientTest, RepliesAndEventsArriveInTheOrderTheyWereProduced) {
    std::vector<std::unique_ptr<MethodResult>> pending;
    nativeChannel.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        pending.push_back(std::move(result));
    });
    EXPECT_FALSE(outcomeOf(events.listen(""))->error);
    log.clear();
    auto first = startTask(client.invoke("capture"));
    auto second = startTask(client.invoke("startLiveView"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.size() == 2; }, 5000));
    const QObject scope;
    QObject::connect(&events, &EventChannelClient::eventArrived, &scope, [&] {
        log.push_back(std::string("first ") + (first->done ? "done" : "pending") + ", second " +
                      (second->done ? "done" : "pending"));
    });
    sink->success("e1");
    pending[1]->success();
    sink->success("e2");
    pending[0]->success();
    sink->success("e3");
    ASSERT_TRUE(first->waitUntilDone());
    drainUiQueue();
    EXPECT_EQ(log, (Log{"event e1", "first pending, second pending", "event e2", "first pending, second done",
                        "event e3", "first done, second done"}));
}

TEST_F(EventChannelClientTest, CancelStopsTheEventsAtOnce) {
    EXPECT_FALSE(outcomeOf(events.listen("a"))->error);
    sink->success("queued before the cancel");
    EXPECT_FALSE(outcomeOf(events.cancel())->error);
    EXPECT_FALSE(outcomeOf(events.cancel())->error) << "a second cancel does nothing";
    EXPECT_EQ(log, (Log{"native listen a", "event replayed", "native cancel a"}));
}

TEST_F(EventChannelClientTest, AFailedListenThrows) {
    refuseListen = true;
    const auto refused = outcomeOf(events.listen("x"))->thrown<PlatformException>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), "no-camera");

    EventChannelClient unregistered(hub.appEnd(), "orvela/nothing");
    EXPECT_TRUE(outcomeOf(unregistered.listen())->thrown<MissingPluginException>());
}

TEST_F(EventChannelClientTest, DestroyingAListeningClientCancelsTheStream) {
    {
        EventChannelClient temporary(hub.appEnd(), "caprivo/camera/events");
        EXPECT_FALSE(outcomeOf(temporary.listen("t"))->error);
    }
    drainUiQueue();
    EXPECT_EQ(log, (Log{"native listen t", "native cancel t"}));
    EXPECT_FALSE(sink);
}

TEST(QtTaskPoster, RunsTasksFromAnyThreadOnTheUiThreadInEachThreadsOrder) {
    constexpr int threads = 4;
    constexpr int perThread = 200;
    const auto post = qtTaskPoster();
    std::vector<std::vector<int>> ran(threads);
    bool allOnUiThread = true;
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                post([&, t, i] {
                    allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
                    ran[t].push_back(i);
                });
            }
        });
    }
    for (auto& producer : producers) producer.join();
    drainUiQueue();
    std::vector<int> inOrder(perThread);
    for (int i = 0; i < perThread; ++i) inOrder[i] = i;
    for (int t = 0; t < threads; ++t) EXPECT_EQ(ran[t], inOrder) << "thread " << t;
    EXPECT_TRUE(allOnUiThread);
}

}  // namespace
