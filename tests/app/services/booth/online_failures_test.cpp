// How every failure of the studio server client reaches the caller: one message, whether to
// retry, and the status when the server answered.
#include <QElapsedTimer>
#include <vector>

#include "online_fixture.h"
#include "tests/app/support/certificates.h"
#include "tests/app/support/log_capture.h"
#include "app/services/settings/trusted_roots.h"

namespace {

using fakestudio::Fault;
using testsupport::waitForTask;

const QString kNetwork = "No connection to the studio server. Check the internet or ask the staff.";
const QString kNotSignedIn = "This kiosk is not signed in to the studio yet.";
const QString kInvalidAddress = "The studio web address in the kiosk settings is not valid.";

QString answered(int code) { return QStringLiteral("The studio server answered %1. Please ask the staff.").arg(code); }

struct Expected {
    QString message;
    bool retry;
    std::optional<int> status;
};

void expectFailure(const OnlineOrderException& failure, const Expected& expected) {
    EXPECT_EQ(failure.message(), expected.message);
    EXPECT_EQ(failure.retry(), expected.retry);
    EXPECT_EQ(failure.status(), expected.status);
}

class OnlineFailuresTest : public OnlineTest {};

TEST_F(OnlineFailuresTest, EveryAnswerButA2xxObjectFails) {
    using std::chrono::milliseconds;
    const auto scaled = [](double share) { return milliseconds(static_cast<long>(limit.count() * share)); };
    struct Case {
        const char* name;
        Fault fault;
        Expected expected;
    };
    fakestudio::FakeStudio elsewhere;
    const std::string redirect = elsewhere.apiBase() + "/kiosk/lookup";
    const std::vector<Case> cases{
        {"401", {.status = 401, .body = R"({"error": "This kiosk key was revoked."})"}, {"This kiosk key was revoked.", false, 401}},
        {"403", {.status = 403, .body = R"({"error": "Not for this studio."})"}, {"Not for this studio.", false, 403}},
        {"404 padded", {.status = 404, .body = R"({"error": "  No order has this PIN.\n "})"}, {"No order has this PIN.", false, 404}},
        {"409", {.status = 409, .body = R"({"error": "This PIN was already used."})"}, {"This PIN was already used.", false, 409}},
        {"500 blank", {.status = 500, .body = R"({"error": " \t "})"}, {answered(500), false, 500}},
        {"500 number", {.status = 500, .body = R"({"error": 42})"}, {answered(500), false, 500}},
        {"503 page", {.status = 503, .body = "<html><body>Maintenance</body></html>", .contentType = "text/html"}, {answered(503), false, 503}},
        {"200 array", {.status = 200, .body = "[1, 2]"}, {answered(200), false, 200}},
        {"200 empty", {.status = 200, .body = ""}, {answered(200), false, 200}},
        {"201 page", {.status = 201, .body = "<html>ok</html>", .contentType = "text/html"}, {answered(201), false, 201}},
        {"200 malformed", {.status = 200, .body = R"({"order": {"code": )"}, {answered(200), false, 200}},
        {"200 not UTF-8", {.status = 200, .body = "{\"order\": {\"code\": \"\xC3\x28\"}}"}, {answered(200), false, 200}},
        {"100 MiB", {.hugeBody = std::size_t(100) << 20}, {answered(200), false, 200}},
        {"302 elsewhere", {.status = 302, .body = "", .location = redirect}, {answered(302), false, 302}},
        {"drop before the answer", {.drop = Fault::Drop::beforeAnswer}, {kNetwork, true, std::nullopt}},
        {"drop mid-body", {.drop = Fault::Drop::midBody}, {kNetwork, true, std::nullopt}},
        {"headers after 1.1 limits", {.beforeHeaders = scaled(1.1)}, {kNetwork, true, std::nullopt}},
        {"body after 1.1 limits", {.beforeBody = scaled(1.1)}, {kNetwork, true, std::nullopt}},
        {"a body that trickles past the limit", {.betweenBytes = scaled(0.01)}, {kNetwork, true, std::nullopt}},
    };
    configure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        studio.setFault("POST /kiosk/lookup", c.fault);
        expectFailure(failureOf(online().lookup("246810")), c.expected);
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(OnlineFailuresTest, ASlowServerHasTheLimitToTheHeadersAndAgainToTheBodysEnd) {
    configure();
    studio.setFault("POST /kiosk/lookup", {.beforeHeaders = limit * 9 / 10, .beforeBody = limit * 9 / 10});
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(waitForTask(online().lookup("246810")).code, "HX-1024");
    EXPECT_GE(took.elapsed(), (limit * 18 / 10).count());
}

TEST_F(OnlineFailuresTest, AHeldShutterGivesUpAtItsOwnLimit) {
    configure();
    QElapsedTimer took;
    took.start();
    expectFailure(failureOf(online().shutter("ord-1", 0)), {kNetwork, true, std::nullopt});
    EXPECT_GE(took.elapsed(), options.heldShutterLimit.count());
}

TEST_F(OnlineFailuresTest, AKioskNotSignedInSendsNothingSignedButStillLinks) {
    for (const std::string key : {"kiosk-without-dot", ""}) {
        SCOPED_TRACE(key);
        configure(studio.apiBase(), key);
        client.reset();
        EXPECT_FALSE(online().configured());
        expectFailure(failureOf(online().lookup("246810")), {kNotSignedIn, false, std::nullopt});
        expectFailure(failureOf(online().me()), {kNotSignedIn, false, std::nullopt});
        expectFailure(failureOf(online().shutter("ord-1")), {kNotSignedIn, false, std::nullopt});
        EXPECT_TRUE(studio.requests().empty());
        EXPECT_EQ(waitForTask(online().startLink("Booth PC")).deviceCode, "dev-1");
        EXPECT_EQ(waitForTask(online().pollLink("dev-1")), std::nullopt);
        EXPECT_EQ(studio.requests().size(), 2u);
        studio.clearRequests();
    }
}

TEST_F(OnlineFailuresTest, AnAddressThatIsNotAStudiosSendsNothing) {
    const std::string port = std::to_string(studio.port());
    for (const std::string& apiBase : std::vector<std::string>{"", "https://exa mple.com/api", "http://studio.example/api",
                                                                "http://192.168.1.20:" + port + "/api",
                                                                "ftp://127.0.0.1:" + port + "/api", "/api", "https://"}) {
        SCOPED_TRACE(apiBase);
        configure(apiBase, studio.kioskKey());
        client.reset();
        const Expected expected{apiBase.empty() ? kNotSignedIn : kInvalidAddress, false, std::nullopt};
        expectFailure(failureOf(online().me()), expected);
        expectFailure(failureOf(online().startLink("Booth PC")), {kInvalidAddress, false, std::nullopt});
    }
    EXPECT_TRUE(studio.requests().empty());
}

TEST_F(OnlineFailuresTest, PlainHttpReachesThisComputerOnly) {
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        configure("http://" + host + ":" + std::to_string(studio.port()) + "/api", studio.kioskKey());
        client.reset();
        EXPECT_EQ(waitForTask(online().me()).studioName, "Studio Hoa") << host;
    }
}

TEST_F(OnlineFailuresTest, AClosedPortIsNetworkTrouble) {
    configure("http://127.0.0.1:" + std::to_string(closedPort()) + "/api", studio.kioskKey());
    expectFailure(failureOf(online().me()), {kNetwork, true, std::nullopt});
}

TEST_F(OnlineFailuresTest, APostCutMidBodyIsNotSentAgain) {
    configure();
    studio.setFault("POST /kiosk/redeem", {.drop = Fault::Drop::midBody});
    expectFailure(failureOf(online().redeem("246810")), {kNetwork, true, std::nullopt});
    EXPECT_EQ(studio.requests().size(), 1u);
}

TEST_F(OnlineFailuresTest, QtSendsAPostAgainWhenTheConnectionClosesBeforeAnyAnswer) {
    // Qt 6.4 itself repeats a request whose connection closed after the server read it and
    // before any byte of the answer; this records it. The call fails all the same.
    configure();
    studio.setFault("POST /kiosk/redeem", {.drop = Fault::Drop::beforeAnswer});
    expectFailure(failureOf(online().redeem("246810")), {kNetwork, true, std::nullopt});
    EXPECT_EQ(studio.requests().size(), 2u);
}

TEST_F(OnlineFailuresTest, TheFinishReportTriesFiveTimesWithItsWaits) {
    struct Case {
        int failures;
        std::size_t requests;
        std::vector<std::chrono::milliseconds> waits;
        bool finished;
    };
    using std::chrono::seconds;
    for (const Case& c : {Case{-1, 5, {seconds(5), seconds(30), seconds(120), seconds(300)}, false},
                          Case{2, 3, {seconds(5), seconds(30)}, true}}) {
        std::vector<std::chrono::milliseconds> waits;
        options.sleep = [&waits](std::chrono::milliseconds wait) -> QCoro::Task<> {
            waits.push_back(wait);
            co_return;
        };
        client.reset();
        configure();
        studio.clearRequests();
        studio.setFault("POST /kiosk/orders/<id>/finish", {.status = 500, .body = "{}", .times = c.failures});
        testsupport::LogCapture log;
        EXPECT_EQ(waitForTask(online().finishInBackground("ord-1", 9)), c.finished);
        EXPECT_EQ(studio.requests().size(), c.requests);
        EXPECT_EQ(waits, c.waits);
        QStringList finishLines = log.lines().filter("[online] finish ");
        EXPECT_EQ(finishLines.size(), static_cast<qsizetype>(c.waits.size() + (c.finished ? 0 : 1)));
        for (const QString& line : finishLines) EXPECT_EQ(line, "[online] finish ord-1: " + answered(500));
        for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QString::fromStdString(studio.kioskKey())));
        studio.setFault("POST /kiosk/orders/<id>/finish", {.times = 1});
    }
}

TEST_F(OnlineFailuresTest, ADownloadTakesOnlyA200OfHttpWithinItsCap) {
    configure();
    const std::string origin = studio.origin();
    studio.serveFile("/big.png", std::string(std::size_t(OnlineOrders::maxDownloadBytes) + 1, 'x'));
    studio.serveFile("/full.png", std::string(std::size_t(OnlineOrders::maxDownloadBytes), 'x'));
    EXPECT_EQ(waitForTask(online().download(QString::fromStdString(origin + "/full.png"))).size(),
              OnlineOrders::maxDownloadBytes);
    const auto frameFailure = [](int code) {
        return Expected{QStringLiteral("Could not download the frame (%1).").arg(code), false, std::nullopt};
    };
    struct Case {
        std::string address;
        std::optional<Fault> fault;
        Expected expected;
    };
    for (const Case& c : {
             Case{origin + "/frames/hearts.png", Fault{.status = 204}, frameFailure(204)},
             Case{origin + "/frames/hearts.png", Fault{.status = 304}, frameFailure(304)},
             Case{origin + "/frames/hearts.png", Fault{.status = 404, .body = R"({"error": "gone"})"}, frameFailure(404)},
             Case{origin + "/big.png", std::nullopt, frameFailure(200)},
             Case{"file:///etc/hostname", std::nullopt, frameFailure(0)},
             Case{"ftp://127.0.0.1/frame.png", std::nullopt, frameFailure(0)},
             Case{"http://127.0.0.1:" + std::to_string(closedPort()) + "/frame.png", std::nullopt, {kNetwork, true, std::nullopt}},
             Case{origin + "/frames/hearts.png", Fault{.beforeBody = limit * 11 / 10}, {kNetwork, true, std::nullopt}},
         }) {
        SCOPED_TRACE(c.address);
        studio.setFault("GET file", c.fault.value_or(Fault{.times = 1}));
        expectFailure(failureOf(online().download(QString::fromStdString(c.address))), c.expected);
    }
}

// The fake studio over TLS, with certificates of the test's own roots.
class OnlineTlsTest : public OnlineTest {
protected:
    testsupport::Certificates certificates;
    const testsupport::Certificates::Issued studioRoot = certificates.root("studio-root");

    void trust(const testsupport::Certificates::Issued& root) {
        waitForTask(TrustedRoots::install(testsupport::Certificates::text(root.certificate)));
    }
    std::unique_ptr<fakestudio::FakeStudio> serve(const testsupport::Certificates::Issued& identity) {
        return std::make_unique<fakestudio::FakeStudio>(fakestudio::FakeStudio::Options{
            .certificate = identity.certificate.string(), .key = identity.key.string(), .kioskKey = studio.kioskKey()});
    }
};

TEST_F(OnlineTlsTest, AStudioOfAnInstalledRootIsReached) {
    trust(studioRoot);
    const auto secure = serve(certificates.server("studio", studioRoot));
    configure(secure->apiBase(), secure->kioskKey());
    EXPECT_EQ(waitForTask(online().me()).studioName, "Studio Hoa");
    EXPECT_EQ(secure->requests().size(), 1u);
}

TEST_F(OnlineTlsTest, AnUnknownRootOrAnotherNameIsRefusedAsInsecure) {
    trust(studioRoot);
    const auto stranger = serve(certificates.server("stranger", certificates.root("unknown-root")));
    const auto misnamed = serve(certificates.server("misnamed", studioRoot, "DNS:studio.example"));
    for (const fakestudio::FakeStudio* secure : {stranger.get(), misnamed.get()}) {
        configure(secure->apiBase(), secure->kioskKey());
        client.reset();
        const OnlineOrderException failure = failureOf(online().me());
        EXPECT_TRUE(failure.message().startsWith("Could not connect securely to the studio server (")) << failure.message().toStdString();
        EXPECT_TRUE(failure.message().endsWith("). Check the computer’s date and time.")) << failure.message().toStdString();
        EXPECT_TRUE(failure.retry());
        EXPECT_EQ(failure.status(), std::nullopt);
        EXPECT_TRUE(secure->requests().empty());
    }
}

}  // namespace
