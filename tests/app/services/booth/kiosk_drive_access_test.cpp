// The studio's Drive lent to the booth: the token cache and where folders went, on the fake
// studio over real sockets, with a clock the test moves.
#include <QTest>

#include "online_fixture.h"
#include "tests/app/support/log_capture.h"
#include "tests/app/support/manual_time.h"

namespace {

using namespace std::chrono_literals;
using testsupport::startTask;
using testsupport::waitForTask;

// The target as the fake records it, with the /api prefix that is left out when a fault is set.
constexpr const char* kTokenEndpoint = "/api/kiosk/drive-token";
constexpr const char* kStudioDrive = "drive@studio.example";

// Each test starts signed in to the fixture's studio. Tests move time by hand and count requests
// to tell a cached answer from a fresh one.
class KioskDriveAccess : public OnlineTest {
protected:
    KioskDriveAccess() {
        // Set before configure(), so that nothing is built from the options without the test's
        // clock.
        options.clock = &time;
        configure();
    }

    std::size_t requestsTo(const std::string& target) const {
        std::size_t count = 0;
        for (const auto& request : studio.requests()) count += request.target == target;
        return count;
    }

    // Waits for one call to driveToken(). An empty result means that no token could be had; the
    // call does not throw for that.
    std::optional<QString> token() { return waitForTask(online().driveToken()); }

    // The order's target as the booth made it when the order was redeemed.
    static DriveTarget orderTarget() {
        // The route names the order to ask the server about, and the owner is the Drive account
        // the folders are in. relocate() works from these two.
        return DriveTarget({.id = "fold-1", .name = "HX-1024", .account = "kiosk", .originals = "fold-1-orig",
                            .edited = "fold-1-edit", .videos = "fold-1-video", .previews = std::nullopt,
                            .route = "ord-1", .owner = kStudioDrive});
    }

    // The expiry `from` now on the test's clock, in each form the server may send.
    Json isoUtc(std::chrono::seconds from) const {
        // Qt writes a UTC time in this format with a trailing Z, and without fractions of a
        // second.
        return time.now().addSecs(from.count()).toUTC().toString(Qt::ISODate).toStdString();
    }
    Json isoLocal(std::chrono::seconds from) const {
        return time.now().addSecs(from.count()).toString(Qt::ISODate).toStdString();
    }
    Json milliseconds(std::chrono::seconds from) const { return time.now().addSecs(from.count()).toMSecsSinceEpoch(); }
    // An object with a single entry for the whole seconds. The key is a parameter because two
    // spellings are accepted, "_seconds" and "seconds".
    Json seconds(const char* key, std::chrono::seconds from) const {
        return Json{{key, time.now().addSecs(from.count()).toSecsSinceEpoch()}};
    }

    ManualTime time;
};

// The second call starts while the first is waiting for its answer, and has to join that request,
// not send another.
TEST_F(KioskDriveAccess, TwoCallersAtOnceShareOneRequest) {
    auto first = startTask(online().driveToken());
    auto second = startTask(online().driveToken());
    ASSERT_TRUE(first->waitUntilDone());
    ASSERT_TRUE(second->waitUntilDone());
    // There are two layers here: whether the task gave a value, and whether that value holds a
    // token.
    ASSERT_TRUE(first->value && *first->value);
    EXPECT_EQ(*first->value, *second->value);
    EXPECT_EQ(requestsTo(kTokenEndpoint), 1u);
    EXPECT_EQ(online().account(), QString(kStudioDrive));
}

// A token is reused only while it is younger than 60 s and has more than a minute left to live.
// Whatever the form of the expiry, both limits have to hold.
TEST_F(KioskDriveAccess, ATokenIsKeptAMinuteAndNeverInItsLastMinute) {
    struct Case {
        const char* name;
        Json expiresAt;
        std::chrono::seconds later;
        // Counts both calls together: 1 means that the second was served from the cache, 2 that it
        // asked again.
        std::size_t requests;
    };
    // An hour's token is reused after 59 s and fetched again after 60 s. One with 61 s to live has
    // 59 s left when 2 s have passed, so it is fetched again, as is one with 50 s from the start.
    // Without an expiry nothing is kept.
    const std::vector<Case> cases{
        {"an hour, in UTC, again at once", isoUtc(1h), 0s, 1},
        {"an hour, local time, 59 s later", isoLocal(1h), 59s, 1},
        {"an hour, in milliseconds, 60 s later", milliseconds(1h), 60s, 2},
        {"an hour, in _seconds, 61 s later", seconds("_seconds", 1h), 61s, 2},
        {"an hour, in seconds, 30 s later", seconds("seconds", 1h), 30s, 1},
        {"50 s, again at once", isoUtc(50s), 0s, 2},
        {"61 s, 2 s later", milliseconds(61s), 2s, 2},
        {"no expiry", Json(), 0s, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        studio.setDriveToken("ya29.case", c.expiresAt, kStudioDrive);
        // Drops the token of the case before, which might otherwise answer the first call and
        // spoil the count.
        online().forgetToken();
        studio.clearRequests();
        EXPECT_EQ(token(), QString("ya29.case"));
        time.advance(c.later);
        EXPECT_EQ(token(), QString("ya29.case"));
        EXPECT_EQ(requestsTo(kTokenEndpoint), c.requests);
    }
}

// Time stands still between the calls, so the first one fetches the token and the other three are
// served from the cache.
TEST_F(KioskDriveAccess, TheCachedTokenServesEveryCallerAlike) {
    studio.setDriveToken("ya29.kept", isoUtc(1h), kStudioDrive);
    for (int call = 0; call < 4; ++call) EXPECT_EQ(token(), QString("ya29.kept")) << call;
    EXPECT_EQ(requestsTo(kTokenEndpoint), 1u);
}

// A failure is not remembered: the very next call sends a request and gets a token, with no pause
// in between.
TEST_F(KioskDriveAccess, AFailedLoadGivesNoneAndTheNextCallAsksAgain) {
    const testsupport::LogCapture log;
    // Each fault lasts for one request, so the first token() meets it and the second does not. The
    // last one shows that a 200 answer is not enough if its body is not an object.
    const std::vector<std::pair<const char*, fakestudio::Fault>> failures{
        {"refused", {.status = 500, .body = R"({"error": "Drive is not connected."})", .times = 1}},
        {"dropped", {.drop = fakestudio::Fault::Drop::midBody, .times = 1}},
        {"not an object", {.status = 200, .body = "[]", .times = 1}},
    };
    for (const auto& [name, fault] : failures) {
        SCOPED_TRACE(name);
        // The case before ended with a token in hand, which could serve this one without meeting
        // the fault.
        online().forgetToken();
        studio.clearRequests();
        studio.setFault("GET /kiosk/drive-token", fault);
        EXPECT_EQ(token(), std::nullopt);
        EXPECT_TRUE(token().has_value());
        EXPECT_EQ(requestsTo(kTokenEndpoint), 2u);
    }
    EXPECT_TRUE(log.contains("[online] drive token: Drive is not connected."));
    // The log may tell why a token was refused, but must not hold any token the fake has handed
    // out.
    for (const std::string& given : studio.driveTokens())
        for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QString::fromStdString(given)));
}

// Only the token is dropped. The account name stays known before the next request is made, and the
// fake's next token differs from the first, which shows that it was fetched anew.
TEST_F(KioskDriveAccess, ForgettingTheTokenKeepsTheAccount) {
    const std::optional<QString> first = token();
    online().forgetToken();
    EXPECT_EQ(online().account(), QString(kStudioDrive));
    const std::optional<QString> second = token();
    EXPECT_NE(first, second);
    EXPECT_EQ(requestsTo(kTokenEndpoint), 2u);
}

// A key without a dot does not count as signed in, so the call ends before anything is sent.
TEST_F(KioskDriveAccess, NotSignedInGivesNoToken) {
    configure(studio.apiBase(), "no-dot-key");
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_EQ(requestsTo(kTokenEndpoint), 0u);
}

// One call to relocate() and its outcome. If movedTo and gone are both empty, the target is kept
// as it is.
struct Relocation {
    const char* name;
    std::function<void(fakestudio::FakeStudio&)> arrange;
    DriveTarget target;
    // The caller's word that the folder was not found. It forces the question to the server and is
    // sent along as "check"; without it the server is asked only when the Drive account has
    // changed.
    bool missing;
    // The folders call sent, or empty for none.
    std::string asked;
    // The new target's folder, or empty to keep the target.
    std::string movedTo;
    // The reason of DriveTargetGone, or the log line, or empty.
    std::string gone;
    std::string logged;
};

// There are three outcomes: a new target, none (keep the old one), or DriveTargetGone. Only the
// studio server's own 404 leads to the last; other failures are logged and the target is kept.
TEST_F(KioskDriveAccess, RelocateFollowsWhatTheServerSays) {
    const Json moved{{"folderId", "fold-2"}, {"originalsId", "fold-2-orig"}, {"editedId", "fold-2-edit"},
                     {"videosId", nullptr}, {"previewId", "fold-2-pv"}, {"account", "new@studio.example"}};
    const auto nothing = [](fakestudio::FakeStudio&) {};
    const auto move = [moved](fakestudio::FakeStudio& fake) { fake.moveOrderFolders("ord-1", moved); };
    // A 404 page in HTML comes from something in front of the studio server and says nothing about
    // the order, so it must not count as the order being gone.
    const auto html404 = [](fakestudio::FakeStudio& fake) {
        fake.setFault("POST /kiosk/orders/<id>/folders",
                      {.status = 404, .body = "<html><body>Not Found</body></html>", .contentType = "text/html"});
    };
    // An event's route carries a prefix and a suffix, and the request is made for "ev-9" alone.
    const DriveTarget event = DriveTarget({.id = "old-folder", .name = "Gala", .account = "kiosk",
                                           .route = "event:ev-9/prints", .owner = kStudioDrive});
    const std::vector<Relocation> cases{
        {"unchanged account", move, orderTarget(), false, "", "", "", ""},
        {"account changed", [moved](fakestudio::FakeStudio& fake) {
             fake.moveOrderFolders("ord-1", moved);
             // The token's answer now names another account than the target's owner. That alone
             // causes the folders call, with "check" false; in the case before, the folders have
             // moved too but the account has not, so nothing is asked.
             fake.setDriveToken("ya29.other", Json(), "new@studio.example");
         }, orderTarget(), false, R"(/api/kiosk/orders/ord-1/folders {"check":false})", "fold-2", "", ""},
        {"moved", move, orderTarget(), true, R"(/api/kiosk/orders/ord-1/folders {"check":true})", "fold-2", "", ""},
        {"same ids", nothing, orderTarget(), true, R"(/api/kiosk/orders/ord-1/folders {"check":true})", "", "", ""},
        {"404 from the studio server", [](fakestudio::FakeStudio& fake) { fake.removeOrder("ord-1"); }, orderTarget(),
         true, R"(/api/kiosk/orders/ord-1/folders {"check":true})", "", "order ord-1: No such order.", ""},
        {"404 page of a web server", html404, orderTarget(), true, R"(/api/kiosk/orders/ord-1/folders {"check":true})",
         "", "", "[online] folders of ord-1: The studio server answered 404. Please ask the staff."},
        {"500", [](fakestudio::FakeStudio& fake) {
             // An error on the server may pass, so it leaves the target in place and only the log
             // tells of it.
             fake.setFault("POST /kiosk/orders/<id>/folders", {.status = 500, .body = R"({"error": "Database down"})"});
         }, orderTarget(), true, R"(/api/kiosk/orders/ord-1/folders {"check":true})", "", "",
         "[online] folders of ord-1: Database down"},
        {"no route key", nothing, DriveTarget({.id = "fold-1", .account = "kiosk"}), true, "", "", "", ""},
        {"an event's prints", nothing, event, true, R"(/api/kiosk/events/ev-9/folders {"check":true})", "ev-9-folder",
         "", ""},
        {"a gone event", [](fakestudio::FakeStudio& fake) {
             fake.setFault("POST /kiosk/events/<id>/folders", {.status = 404, .body = R"({"error": "No such event."})"});
         }, event, true, R"(/api/kiosk/events/ev-9/folders {"check":true})", "", "event ev-9: No such event.", ""},
    };
    for (const Relocation& c : cases) {
        SCOPED_TRACE(c.name);
        fakestudio::FakeStudio fake;
        // A capture for each case, so a line logged by an earlier one cannot satisfy this one's
        // check.
        const testsupport::LogCapture log;
        configure(fake.apiBase(), fake.kioskKey());
        c.arrange(fake);
        // Takes the outcome and not the plain value, because a thrown DriveTargetGone has to be
        // examined as well.
        const auto outcome = testsupport::outcomeOf(online().relocate(c.target, c.missing));

        std::string asked;
        // Keeps the last call about folders and passes over the others, such as those for a token.
        for (const auto& request : fake.requests())
            if (request.target.find("/folders") != std::string::npos) asked = request.target + " " + request.body;
        EXPECT_EQ(asked, c.asked);
        const auto gone = outcome->thrown<DriveTargetGone>();
        EXPECT_EQ(gone ? gone->reason().toStdString() : "", c.gone);
        if (gone) {
            EXPECT_STREQ(gone->what(), ("DriveTargetGone: " + c.gone).c_str());
        }
        // A task that threw and one that kept its target both come out empty here; the check of
        // gone above tells them apart.
        const std::optional<DriveTarget> result = outcome->value.value_or(std::nullopt);
        EXPECT_EQ(result ? result->id().value_or("").toStdString() : "", c.movedTo);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.contains(QString::fromStdString(c.logged))) << log.lines().join('\n').toStdString();
        }
        // Its connections close before the fake goes, which then need not wait for them.
        client.reset();
    }
}

// The ids, the order and the Drive account come from the answer, while the name is kept from the
// old target. A null editedId leaves the entry out, so the old edited folder is not carried over.
// Comparing the text also fixes the order of the entries.
TEST_F(KioskDriveAccess, AMovedOrderGivesAWholeNewTarget) {
    studio.moveOrderFolders("ord-1", {{"folderId", "fold-2"}, {"originalsId", "fold-2-orig"}, {"editedId", nullptr},
                                      {"videosId", "fold-2-video"}, {"previewId", "fold-2-pv"},
                                      {"account", "new@studio.example"}, {"orderId", "ord-1b"}});
    const std::optional<DriveTarget> moved = waitForTask(online().relocate(orderTarget(), true));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->toJson().dump(), R"({"id":"fold-2","n":"HX-1024","a":"kiosk","o":"fold-2-orig","v":"fold-2-video",)"
                                      R"("pv":"fold-2-pv","r":"ord-1b","c":"new@studio.example"})");
}

// The suffix is left out of the request but stays in the new target's route, so the target can be
// relocated again later.
TEST_F(KioskDriveAccess, AnEventsPrintsAreAskedOfTheEventWithoutTheSuffix) {
    const DriveTarget prints({.id = "old-folder", .name = "Gala", .account = "kiosk", .route = "event:ev-9/prints",
                              .owner = kStudioDrive});
    const std::optional<DriveTarget> moved = waitForTask(online().relocate(prints, true));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->toJson().dump(), R"({"id":"ev-9-folder","n":"Event ev-9","a":"kiosk","o":"ev-9-orig",)"
                                      R"("e":"ev-9-prints","r":"event:ev-9/prints","c":"drive@studio.example"})");
    const DriveTarget same = *moved;
    // Asked again with the ids it has just been given, the server names the same folders, and an
    // empty result says to keep the target.
    EXPECT_EQ(waitForTask(online().relocate(same, true)), std::nullopt);
}

}  // namespace
