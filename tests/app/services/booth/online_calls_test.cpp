// Every call of the studio server client against the fake studio: what goes out, and what
// the answer becomes.
#include <QTest>
#include <functional>

#include "app/models/json_read.h"
#include "online_fixture.h"

namespace {

using testsupport::startTask;
using testsupport::waitForTask;

constexpr const char* kMachine = "3f2a9c1e-0b7d-4e55-9a61-2c8f0e4d7b13";

QString text(const std::optional<QString>& value) { return value.value_or(QStringLiteral("-")); }

struct RoundTrip {
    const char* call;
    std::function<QCoro::Task<QString>(OnlineOrders&, const std::string& origin)> run;
    const char* method;
    const char* target;
    // The JSON body sent; null for none.
    OnlineTest::Json body;
    // kiosk: signed with the kiosk's headers; plain: Content-Type alone; none: no header of ours.
    enum class Headers { kiosk, plain, none } headers;
    // "{origin}" stands for the fake's address.
    const char* result;
};

const std::vector<RoundTrip>& roundTrips() {
    using H = RoundTrip::Headers;
    static const std::vector<RoundTrip> trips{
        {"lookup",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.lookup("246810");
             const OnlineOrderPreview p = co_await call;
             co_return QStringLiteral("%1 %2 %3 %4 %5 people %6 %7 min %8 picks %9 prints")
                 .arg(p.code, p.status, p.customerName, QString::number(p.total), QString::number(p.people),
                      p.packageName, QString::number(p.minutes), QString::number(p.picks), QString::number(p.prints)) +
                 (p.resuming() ? " resuming" : "") + (p.endsAt ? " ends" : "");
         },
         "POST", "/api/kiosk/lookup", {{"pin", "246810"}}, H::kiosk,
         "HX-1024 paid Nguyễn Thu Hà 1250000 2 people Couple 30 30 min 10 picks 2 prints ends"},
        {"redeem",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.redeem("246810");
             const OnlineOrders::Redeemed r = co_await call;
             const OnlineOrder& o = r.order;
             co_return QStringList{o.id, o.code, o.customerName, o.orderUrl, o.folderId, text(o.originalsId),
                                   text(o.editedId), text(o.videosId), text(o.previewId), text(o.account),
                                   QString::number(r.qrSeconds), QString::number(r.warnMinutes)}
                 .join(' ');
         },
         "POST", "/api/kiosk/redeem", {{"pin", "246810"}}, H::kiosk,
         "ord-1 HX-1024 Nguyễn Thu Hà https://studio.example/o/HX-1024 fold-1 fold-1-orig fold-1-edit fold-1-video - "
         "drive@studio.example 90 3"},
        {"shutter",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.shutter("ord-1");
             const OnlineOrders::ShutterCount s = co_await call;
             co_return QString::number(s.n) + (s.open ? " open" : " closed");
         },
         "GET", "/api/kiosk/orders/ord-1/shutter", nullptr, H::kiosk, "0 open"},
        {"finishInBackground",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.finishInBackground("ord-1", 7);
             co_return (co_await call) ? "finished" : "not finished";
         },
         "POST", "/api/kiosk/orders/ord-1/finish", {{"shots", 7}}, H::kiosk, "finished"},
        {"reportUploads",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.reportUploads("ord-1", {.shots = 5, .uploaded = 3, .uploading = 1, .failed = 1});
             co_await call;
             co_return "reported";
         },
         "POST", "/api/kiosk/orders/ord-1/uploads", {{"shots", 5}, {"uploaded", 3}, {"uploading", 1}, {"failed", 1}},
         H::kiosk, "reported"},
        {"frames",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.frames();
             QStringList frames;
             for (const SlotFrame& frame : co_await call)
                 frames << frame.id() + " " + frame.name() + " " + QString::number(frame.slotRects().size()) + " " +
                               frame.imageUrl().value_or("-");
             co_return frames.join("; ");
         },
         "GET", "/api/kiosk/frames", nullptr, H::kiosk,
         "hearts Hearts 1 {origin}/frames/hearts.png; stars Stars 1 {origin}/frames/stars.png"},
        {"download",
         [](OnlineOrders& online, const std::string& origin) -> QCoro::Task<QString> {
             auto call = online.download(QString::fromStdString(origin + "/frames/hearts.png"));
             const QByteArray bytes = co_await call;
             co_return bytes == QByteArray::fromStdString(fakestudio::FakeStudio::framePng()) ? "the frame's PNG"
                                                                                              : "other bytes";
         },
         "GET", "/frames/hearts.png", nullptr, H::none, "the frame's PNG"},
        {"startEvent",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.startEvent("Tất niên 2026");
             const StudioEvent e = co_await call;
             co_return QStringList{e.id, e.name, e.folderId, text(e.originalsId), text(e.editedId), text(e.printsId),
                                   text(e.account)}
                 .join(' ');
         },
         "POST", "/api/kiosk/events", {{"name", "Tất niên 2026"}}, H::kiosk,
         "ev-1 Tất niên 2026 ev-1-folder ev-1-orig - ev-1-prints drive@studio.example"},
        {"eventStats",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.eventStats("ev-1", 12, 4);
             co_await call;
             co_return "counted";
         },
         "POST", "/api/kiosk/events/ev-1/stats", {{"shots", 12}, {"prints", 4}}, H::kiosk, "counted"},
        {"shareEvent",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.shareEvent("ev-1");
             co_return co_await call;
         },
         "POST", "/api/kiosk/events/ev-1/share", OnlineTest::Json::object(), H::kiosk, "https://studio.example/e/ev-1"},
        {"useTheme",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.useTheme("christmas", OnlineOrders::ThemeTarget::both);
             co_await call;
             co_return "used";
         },
         "POST", "/api/kiosk/themes/use", {{"id", "christmas"}, {"target", "both"}}, H::kiosk, "used"},
        {"me",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.me();
             const BoothAccount a = co_await call;
             co_return QStringList{a.kioskName, text(a.accountEmail), text(a.accountName), a.studioName,
                                   a.driveConnected ? "connected" : "unconnected", text(a.driveEmail),
                                   a.driveReady ? "ready" : "unready", text(a.driveSetupUrl),
                                   a.themeInUse ? a.themeInUse->kiosk + "/" + a.themeInUse->guest : "-"}
                 .join(' ');
         },
         // The useTheme call above put christmas in both places.
         "GET", "/api/kiosk/me", nullptr, H::kiosk,
         "Booth 1 manager@studio.example Lan Studio Hoa connected drive@studio.example ready - christmas/christmas"},
        {"signOut",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.signOut();
             co_await call;
             co_return "signed out";
         },
         "POST", "/api/kiosk/signout", OnlineTest::Json::object(), H::kiosk, "signed out"},
        {"startLink",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.startLink("Booth PC");
             const DeviceLinkCode c = co_await call;
             co_return QStringList{c.deviceCode, c.userCode, c.verifyUrl, QString::number(c.interval)}.join(' ');
         },
         "POST", "/api/device/link", {{"name", "Booth PC"}, {"platform", "linux"}}, H::plain,
         "dev-1 WXYZ-1234 https://studio.example/link 2"},
        {"pollLink",
         [](OnlineOrders& online, const std::string&) -> QCoro::Task<QString> {
             auto call = online.pollLink("dev-1");
             const std::optional<LinkApproval> approval = co_await call;
             co_return approval ? "approved" : "pending";
         },
         "POST", "/api/device/link/poll", {{"deviceCode", "dev-1"}}, H::plain, "pending"},
    };
    return trips;
}

class OnlineCallsTest : public OnlineTest {
protected:
    // Each call once, in the table's order; what the fake received and what came back.
    void expectRoundTrips(const std::optional<std::string>& machineId) {
        for (const RoundTrip& trip : roundTrips()) {
            SCOPED_TRACE(trip.call);
            studio.clearRequests();
            const QString result = waitForTask(trip.run(online(), studio.origin()));
            EXPECT_EQ(result, QString::fromUtf8(trip.result).replace("{origin}", QString::fromStdString(studio.origin())));

            const std::vector<fakestudio::Request> requests = studio.requests();
            ASSERT_EQ(requests.size(), 1u);
            const fakestudio::Request& sent = requests.front();
            EXPECT_EQ(sent.method, trip.method);
            EXPECT_EQ(sent.target, trip.target);
            Json body = trip.body;
            if (std::string(trip.call) == "startLink" && machineId) body["machine"] = *machineId;
            if (body.is_null())
                EXPECT_EQ(sent.body, "");
            else
                EXPECT_EQ(Json::parse(sent.body), body) << sent.body;

            const bool kioskHeaders = trip.headers == RoundTrip::Headers::kiosk;
            EXPECT_EQ(sent.header("Content-Type"),
                      trip.headers == RoundTrip::Headers::none ? std::nullopt : std::optional<std::string>("application/json"));
            EXPECT_EQ(sent.header("X-Kiosk-Key"), kioskHeaders ? std::optional(studio.kioskKey()) : std::nullopt);
            EXPECT_EQ(sent.header("X-Orvela-Machine"), kioskHeaders ? machineId : std::nullopt);
        }
    }
};

TEST_F(OnlineCallsTest, EveryCallSendsItsRequestAndReadsItsAnswer) {
    hostAnswersMachineId(std::string("  ") + kMachine + "\n");
    configure();
    expectRoundTrips(kMachine);
}

TEST_F(OnlineCallsTest, WithoutAMachineIdTheRequestsGoOutWithoutIt) {
    configure();
    expectRoundTrips(std::nullopt);
}

TEST_F(OnlineCallsTest, AnIdTravelsAsOnePathSegment) {
    configure();
    for (const auto& [id, segment] : {
             std::pair{"a/b", "a%2Fb"}, std::pair{"a?after=9", "a%3Fafter%3D9"}, std::pair{"100%", "100%25"},
             std::pair{"two words", "two%20words"}, std::pair{"a..b", "a..b"}, std::pair{"...", "..."},
             std::pair{"đơn-1", "%C4%91%C6%A1n-1"}, std::pair{"#1&x", "%231%26x"},
         }) {
        SCOPED_TRACE(id);
        studio.addOrder({.pin = "", .preview = Json::object(), .order = {{"id", id}}});
        studio.clearRequests();
        const OnlineOrders::ShutterCount count = waitForTask(online().shutter(QString::fromUtf8(id)));
        waitForTask(online().reportUploads(QString::fromUtf8(id), {}));
        EXPECT_TRUE(count.open);
        const std::vector<fakestudio::Request> requests = studio.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].target, std::string("/api/kiosk/orders/") + segment + "/shutter");
        EXPECT_EQ(requests[1].target, std::string("/api/kiosk/orders/") + segment + "/uploads");
    }
}

TEST_F(OnlineCallsTest, TheDotSegmentsAreRefusedBeforeAnythingIsSent) {
    // Qt would send them as "." and ".." and drop them from the path: another endpoint.
    configure();
    for (const char* id : {".", ".."}) {
        EXPECT_FALSE(waitForTask(online().finishInBackground(id, 1)));
        const OnlineOrderException shutter = failureOf(online().shutter(id));
        EXPECT_EQ(shutter.message(), "The studio server sent an id the booth cannot use.");
        EXPECT_FALSE(shutter.retry());
        EXPECT_EQ(shutter.status(), std::nullopt);
        EXPECT_EQ(failureOf(online().eventStats(id, 1, 1)).message(), shutter.message());
    }
    EXPECT_TRUE(studio.requests().empty());
}

TEST_F(OnlineCallsTest, TheShutterWithAfterIsHeldUntilAPressBeyondIt) {
    configure();
    studio.press("ord-1");
    const auto held = startTask(online().shutter("ord-1", 1));
    while (studio.requests().empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(studio.requests().front().target, "/api/kiosk/orders/ord-1/shutter?after=1");
    // Held beyond the ordinary limit, within the shutter's own.
    QTest::qWait(static_cast<int>(limit.count() * 3 / 2));
    EXPECT_FALSE(held->done);
    studio.press("ord-1");
    ASSERT_TRUE(held->waitUntilDone());
    ASSERT_FALSE(held->error);
    EXPECT_EQ(held->value->n, 2);
    EXPECT_TRUE(held->value->open);

    studio.closeShutter("ord-1");
    const OnlineOrders::ShutterCount closed = waitForTask(online().shutter("ord-1", 2));
    EXPECT_EQ(closed.n, 2);
    EXPECT_FALSE(closed.open);
}

TEST_F(OnlineCallsTest, AFrameAddressIsResolvedAgainstTheApiBase) {
    configure();
    for (const auto& [imageUrl, resolved] : {
             std::pair{"/frames/a.png", "{origin}/frames/a.png"},
             std::pair{"a.png", "{origin}/a.png"},
             std::pair{"frames/a b.png", "{origin}/frames/a%20b.png"},
             std::pair{"https://cdn.example/f/a.png", "https://cdn.example/f/a.png"},
             std::pair{"//cdn.example/a.png", "http://cdn.example/a.png"},
             std::pair{"../a.png", "{origin}/a.png"},
         }) {
        studio.setFrames(Json::array({{{"id", "f"}, {"name", "F"}, {"width", 60}, {"height", 90}, {"imageUrl", imageUrl}}}));
        const std::vector<SlotFrame> frames = waitForTask(online().frames());
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front().imageUrl(),
                  QString::fromUtf8(resolved).replace("{origin}", QString::fromStdString(studio.origin())))
            << imageUrl;
    }
    // No address: nothing to resolve.
    studio.setFrames(Json::array({{{"id", "f"}, {"name", "F"}, {"width", 60}, {"height", 90}}}));
    EXPECT_EQ(waitForTask(online().frames()).front().imageUrl(), std::nullopt);
}

TEST_F(OnlineCallsTest, TheDeviceLinkIsApprovedAfterItsPendingPolls) {
    configure();
    studio.setPendingPolls(2);
    const DeviceLinkCode code = waitForTask(online().startLink("Booth PC"));
    EXPECT_EQ(waitForTask(online().pollLink(code.deviceCode)), std::nullopt);
    EXPECT_EQ(waitForTask(online().pollLink(code.deviceCode)), std::nullopt);
    const std::optional<LinkApproval> approval = waitForTask(online().pollLink(code.deviceCode));
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->kioskKey, fakestudio::FakeStudio::linkedKioskKey);
    EXPECT_EQ(approval->kioskName, "Booth 1");
    EXPECT_EQ(approval->email, "manager@studio.example");
    EXPECT_EQ(approval->name, "Lan");

    // The new key signs the next calls.
    kiosk.update({.kioskKey = approval->kioskKey});
    EXPECT_TRUE(online().configured());
    EXPECT_EQ(waitForTask(online().me()).studioName, "Studio Hoa");
    EXPECT_EQ(studio.requests().back().header("X-Kiosk-Key"), fakestudio::FakeStudio::linkedKioskKey);
}

TEST_F(OnlineCallsTest, APollIsApprovedOnlyByTheStatusApproved) {
    configure();
    for (const char* answer : {R"({"status": "denied", "kioskKey": "k.1"})", R"({"status": "Approved", "kioskKey": "k.1"})",
                               R"({"kioskKey": "k.1"})", R"({"status": null})"}) {
        studio.setFault("POST /device/link/poll", {.status = 200, .body = answer});
        EXPECT_EQ(waitForTask(online().pollLink("dev-1")), std::nullopt) << answer;
    }
    // Approved without a key: the answer cannot be used.
    studio.setFault("POST /device/link/poll", {.status = 200, .body = R"({"status": "approved"})"});
    EXPECT_TRUE(testsupport::outcomeOf(online().pollLink("dev-1"))->thrown<JsonTypeError>());
}

TEST_F(OnlineCallsTest, AnOrderIsRedeemedAgainWhileItShootsAndRefusedOnceFinished) {
    configure();
    // Each step of the order's road, then what the lookup and a redeem answer after it.
    struct Row {
        const char* step;
        std::function<void()> run;
        const char* status;
        bool resuming;
        std::optional<int> refused;
    };
    const std::vector<Row> rows = {
        {"booked", [] {}, "paid", false, std::nullopt},
        {"redeemed", [this] { waitForTask(online().redeem("246810")); }, "shooting", true, std::nullopt},
        {"redeemed again, as a guest going on",
         [this] { EXPECT_EQ(waitForTask(online().redeem("246810")).order.id, "ord-1"); }, "shooting", true, std::nullopt},
        {"finished", [this] { EXPECT_TRUE(waitForTask(online().finishInBackground("ord-1", 3))); }, "finished", false, 409},
    };
    for (const Row& row : rows) {
        row.run();
        const OnlineOrderPreview preview = waitForTask(online().lookup("246810"));
        EXPECT_EQ(preview.status, row.status) << row.step;
        EXPECT_EQ(preview.resuming(), row.resuming) << row.step;
        if (!row.refused) continue;
        const OnlineOrderException again = failureOf(online().redeem("246810"));
        EXPECT_EQ(again.message(), "This PIN was already used.") << row.step;
        EXPECT_EQ(again.status(), row.refused) << row.step;
        EXPECT_FALSE(again.retry()) << row.step;
    }
}

TEST_F(OnlineCallsTest, ACallReadsTheKioskSettingsAfresh) {
    configure(studio.apiBase(), "not-signed-in");
    EXPECT_FALSE(online().configured());
    kiosk.update({.kioskKey = QString::fromStdString(studio.kioskKey())});
    EXPECT_TRUE(online().configured());
    EXPECT_EQ(waitForTask(online().me()).kioskName, "Booth 1");
    kiosk.update({.kioskKey = ""});
    EXPECT_EQ(failureOf(online().me()).message(), "This kiosk is not signed in to the studio yet.");
}

}  // namespace
