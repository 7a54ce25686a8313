// Usage reporting against the fake maker on 127.0.0.1: the events and the batch body byte
// for byte, the headers, when batches go, and every failure dropping its batch.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

#include "app/services/settings/analytics.h"
#include "app/services/settings/settings_store.h"
#include "app/services/settings/trusted_roots.h"
#include "app/services/settings/usage.h"
#include "fake_maker.h"
#include "qt_task.h"
#include "tests/app/support/certificates.h"
#include "tests/app/support/counting_client.h"

namespace {

using namespace std::chrono_literals;
using fakemaker::Answer;
using fakemaker::FakeMaker;

class ManualSteadyClock : public SteadyClock {
public:
    std::chrono::steady_clock::time_point now() const override { return time; }
    std::chrono::steady_clock::time_point time{};
};

constexpr const char* kEvents = "/api/track/events";

class UsageTest : public testing::Test {
protected:
    // Periods short enough for a test, long enough that nothing ticks unless waited for.
    Usage::Limits limits{.flushAbove = 59, .perRequest = 80, .period = 400ms, .requestLimit = 300ms};

    std::unique_ptr<Usage> make(std::optional<QUrl> host, QNetworkAccessManager* client = nullptr) {
        return std::make_unique<Usage>(std::move(host), limits, clock, client);
    }
    std::unique_ptr<Usage> make() { return make(QUrl(QString::fromStdString(maker.origin()))); }

    // The number of events in each batch the maker received.
    std::vector<std::size_t> batchSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& request : maker.requests(kEvents))
            sizes.push_back(nlohmann::json::parse(request.body)["e"].size());
        return sizes;
    }

    static void addEvents(Usage& usage, int count) {
        for (int i = 0; i < count; ++i) usage.tap(QStringLiteral("b%1").arg(i));
    }

    static bool waitFlushed(Usage& usage, int times = 1, std::chrono::milliseconds limit = 5s) {
        int seen = 0;
        const QMetaObject::Connection counting = QObject::connect(&usage, &Usage::flushed, &usage, [&] { ++seen; });
        const bool done = QTest::qWaitFor([&] { return seen >= times; }, int(limit.count()));
        QObject::disconnect(counting);
        return done;
    }

    ManualSteadyClock clock;
    FakeMaker maker;
};

TEST_F(UsageTest, EventsAndTheBatchBodyByteForByte) {
    auto usage = make();
    usage->homeScreen = QStringLiteral("library");
    usage->screenView(QStringLiteral("library"));
    clock.time += 1500us;
    usage->state(QStringLiteral("kiosk"), QStringLiteral("welcome"));
    usage->tap(QStringLiteral("Export"));
    clock.time += 2750999us;
    usage->screenView(QStringLiteral("editor"));
    clock.time += 999us;
    usage->state(QStringLiteral("kiosk"), QStringLiteral("style"));
    usage->state(QStringLiteral("kiosk"), std::nullopt);
    auto flushing = usage->flush();
    testsupport::waitForTask(std::move(flushing));

    const auto requests = maker.requests(kEvents);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body,
              R"({"s":"app","pf":"linux","e":[{"t":"view","p":"library"},{"t":"action","p":"library","k":"Export"},)"
              R"({"t":"leave","p":"library","ms":2752},{"t":"view","p":"editor"},)"
              R"({"t":"state","p":"kiosk","k":"welcome","ms":2751},{"t":"state","p":"kiosk","k":"style","ms":0}]})");
}

TEST_F(UsageTest, SendsTheFixedHeadersAndNothingElse) {
    auto usage = make();
    usage->tap(QStringLiteral("Export"));
    auto flushing = usage->flush();
    testsupport::waitForTask(std::move(flushing));
    const auto requests = maker.requests(kEvents);
    ASSERT_EQ(requests.size(), 1U);
    std::set<std::string> names;
    for (const auto& [name, value] : requests[0].headers) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Accept-Encoding", "Accept-Language", "Connection", "Content-Length",
                                            "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(requests[0].header("User-Agent"), "Orvela");
    EXPECT_EQ(requests[0].header("Accept-Language"), "*");
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "identity");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
}

TEST(UsageTlsTest, OverTlsTheSameHeadersGoToATrustedHost) {
    testsupport::Certificates certificates;
    const auto root = certificates.root("maker-root");
    const auto identity = certificates.server("maker", root);
    testsupport::waitForTask(TrustedRoots::install(testsupport::Certificates::text(root.certificate)));
    FakeMaker maker({.certificate = identity.certificate.string(), .key = identity.key.string()});
    ManualSteadyClock clock;
    Usage usage(QUrl(QString::fromStdString(maker.origin())), Usage::Limits{}, clock);
    usage.tap(QStringLiteral("Export"));
    testsupport::waitForTask(usage.flush());
    const auto requests = maker.requests(kEvents);
    ASSERT_EQ(requests.size(), 1U);
    std::set<std::string> names;
    for (const auto& [name, value] : requests[0].headers) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Accept-Encoding", "Accept-Language", "Connection", "Content-Length",
                                            "Content-Type", "Host", "User-Agent"}));
}

TEST_F(UsageTest, FiftyNineWaitForTheTickAndTheSixtiethSendsAll) {
    auto usage = make();
    addEvents(*usage, 59);
    QTest::qWait(150);
    EXPECT_TRUE(maker.requests(kEvents).empty());
    ASSERT_TRUE(waitFlushed(*usage));
    EXPECT_EQ(batchSizes(), std::vector<std::size_t>{59});

    maker.clearRequests();
    addEvents(*usage, 60);
    ASSERT_TRUE(waitFlushed(*usage, 1, 150ms)) << "the 60th event sends at once, before the tick";
    EXPECT_EQ(batchSizes(), std::vector<std::size_t>{60});
}

TEST_F(UsageTest, AHangingRequestEndsAtItsLimitAndTheQueueGoesInBatchesOfEighty) {
    maker.setEvents(Answer{.body = "{}", .beforeHeaders = 3s});
    auto usage = make();
    QElapsedTimer hanging;
    hanging.start();
    addEvents(*usage, 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return maker.requests(kEvents).size() == 1; }, 2000));
    maker.setEvents(Answer{.body = "{}"});
    addEvents(*usage, 200);
    ASSERT_TRUE(waitFlushed(*usage));
    EXPECT_GE(hanging.elapsed(), 300);
    EXPECT_LT(hanging.elapsed(), 2000) << "the request limit ends the hang";
    EXPECT_EQ(usage->queue().size(), 200U) << "events queued meanwhile wait for the next flush";
    ASSERT_TRUE(waitFlushed(*usage, 3));
    EXPECT_EQ(batchSizes(), (std::vector<std::size_t>{60, 80, 80, 40}));
}

TEST_F(UsageTest, TheLifeCycleSendsWhenTheAppIsHiddenSuspendedOrQuits) {
    auto usage = make();
    const auto hidden = [] { emit qApp->applicationStateChanged(Qt::ApplicationHidden); };
    const auto suspended = [] { emit qApp->applicationStateChanged(Qt::ApplicationSuspended); };
    const auto quitting = [] { QMetaObject::invokeMethod(qApp, "aboutToQuit"); };
    std::size_t sent = 0;
    for (const auto& change : std::vector<std::function<void()>>{hidden, suspended, quitting}) {
        addEvents(*usage, 3);
        change();
        ASSERT_TRUE(waitFlushed(*usage, 1, 200ms));
        EXPECT_EQ(maker.requests(kEvents).size(), ++sent);
    }
    addEvents(*usage, 3);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(100);
    EXPECT_EQ(maker.requests(kEvents).size(), sent) << "becoming active sends nothing";
}

struct Failure {
    const char* name;
    std::optional<Answer> answer;  // none: nothing listens
};

class UsageFailureTest : public UsageTest, public testing::WithParamInterface<Failure> {};

TEST_P(UsageFailureTest, DropsTheBatchAndNeverSendsItAgain) {
    std::optional<QUrl> host = QUrl(QString::fromStdString(maker.origin()));
    if (!GetParam().answer) {
        auto closed = std::make_unique<FakeMaker>();
        host = QUrl(QString::fromStdString(closed->origin()));
    } else {
        maker.setEvents(*GetParam().answer);
    }
    auto usage = make(host);
    addEvents(*usage, 5);
    QElapsedTimer held;
    held.start();
    auto flushing = usage->flush();
    EXPECT_LT(held.elapsed(), 50) << "the flush holds nothing up";
    testsupport::waitForTask(std::move(flushing));
    EXPECT_TRUE(usage->queue().empty());

    maker.setEvents(Answer{.body = "{}"});
    usage->tap(QStringLiteral("later"));
    auto again = usage->flush();
    testsupport::waitForTask(std::move(again));
    if (!GetParam().answer) return;
    const auto requests = maker.requests(kEvents);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(nlohmann::json::parse(requests[1].body)["e"].size(), 1U) << "the failed batch is not resent";
}

INSTANTIATE_TEST_SUITE_P(Failures, UsageFailureTest,
                         testing::Values(Failure{"refused", std::nullopt},
                                         Failure{"status500", Answer{.status = 500, .body = "{}"}},
                                         Failure{"cut", Answer{.body = "{\"ok\":true}", .cutAfter = 3}},
                                         Failure{"hang", Answer{.body = "{}", .beforeHeaders = 3s}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageTest, ScreenViewsLeaveTheScreenBeforeExceptTheFirst) {
    auto usage = make();
    usage->screenView(QStringLiteral("library"));
    usage->screenView(QStringLiteral("library"));
    clock.time += 40ms;
    usage->screenView(QStringLiteral("popup"));
    clock.time += 5ms;
    usage->screenView(QStringLiteral("library"));
    std::vector<std::string> events;
    for (const auto& event : usage->queue()) events.push_back(event.dump());
    EXPECT_EQ(events, (std::vector<std::string>{R"({"t":"view","p":"library"})", R"({"t":"leave","p":"library","ms":40})",
                                                R"({"t":"view","p":"popup"})", R"({"t":"leave","p":"popup","ms":5})",
                                                R"({"t":"view","p":"library"})"}));
}

TEST_F(UsageTest, AStateQueuesOnlyWhenItLeavesItsValue) {
    auto usage = make();
    usage->state(QStringLiteral("kiosk"), QStringLiteral("welcome"));
    clock.time += 12ms;
    usage->state(QStringLiteral("kiosk"), QStringLiteral("welcome"));
    EXPECT_TRUE(usage->queue().empty());
    clock.time += 8ms;
    usage->state(QStringLiteral("kiosk"), QStringLiteral("style"));
    ASSERT_EQ(usage->queue().size(), 1U);
    EXPECT_EQ(usage->queue().front().dump(), R"({"t":"state","p":"kiosk","k":"welcome","ms":20})");
}

TEST_F(UsageTest, WithoutAHostNothingIsQueuedOrAsked) {
    testsupport::CountingClient client;
    auto usage = make(std::nullopt, &client);
    EXPECT_FALSE(usage->reporting());
    addEvents(*usage, 100);
    usage->screenView(QStringLiteral("library"));
    auto flushing = usage->flush();
    testsupport::waitForTask(std::move(flushing));
    QTest::qWait(500);
    EXPECT_TRUE(usage->queue().empty());
    EXPECT_EQ(client.requests, 0);
}

// The program's reporter reads its host at first use: one test per process.
TEST(UsageInstanceTest, ATestRunReportsNothingWhateverTheHost) {
    FakeMaker maker;
    SettingsStore::instance().setString(Usage::hostKey, QString::fromStdString(maker.origin()));
    ASSERT_NE(std::getenv("ORVELA_TEST_RUN"), nullptr);
    EXPECT_FALSE(Usage::instance().reporting());
}

TEST(UsageInstanceTest, TheSettingsHostIsUsedOutsideATestRun) {
    unsetenv("ORVELA_TEST_RUN");
    FakeMaker maker;
    SettingsStore::instance().setString(Usage::hostKey, QString::fromStdString(maker.origin()));
    Analytics::screenView(QStringLiteral("library"));
    ASSERT_TRUE(Usage::instance().reporting());
    auto flushing = Usage::instance().flush();
    testsupport::waitForTask(std::move(flushing));
    EXPECT_EQ(maker.requests(kEvents).size(), 1U);
}

struct HostCase {
    const char* name;
    const char* host;
    bool reporting;
};

class UsageHostTest : public testing::TestWithParam<HostCase> {};

// Empty by default (no studio server is built in): nothing leaves the machine.
TEST_P(UsageHostTest, OnlyHttpsOrLoopbackHttpReports) {
    unsetenv("ORVELA_TEST_RUN");
    if (*GetParam().host) SettingsStore::instance().setString(Usage::hostKey, QString::fromLatin1(GetParam().host));
    EXPECT_EQ(Usage::instance().reporting(), GetParam().reporting);
}

INSTANTIATE_TEST_SUITE_P(Hosts, UsageHostTest,
                         testing::Values(HostCase{"unset", "", false}, HostCase{"https", "https://usage.example:8443", true},
                                         HostCase{"plainHttp", "http://usage.example", false},
                                         HostCase{"loopbackHttp", "http://127.0.0.1:9", true},
                                         HostCase{"withPath", "https://usage.example/api", false},
                                         HostCase{"notAnAddress", "usage example", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
