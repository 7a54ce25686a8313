// The records the studio server's answers are read into, and its time values.
#include "app/services/booth/studio_records.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/models/json_read.h"
#include "tests/app/support/print_qstring.h"

namespace {

using Json = StudioJson;

const QString kUnusableOrder = "The studio server sent an order the booth cannot use.";
const QString kNoEventFolder = "The studio server sent no Drive folder for the event.";
// 2026-12-31T12:00:00Z
constexpr qint64 kNoonSeconds = 1798718400;
const QDateTime kNoon = QDateTime::fromSecsSinceEpoch(kNoonSeconds, QTimeZone::utc());

Json parsed(const char* text) { return Json::parse(text); }

std::optional<QDateTime> timeOf(const char* text) {
    const Json value = parsed(text);
    return readStudioTime(&value);
}

// What reading `json` threw: the exception's message, "type error", or "read".
template <class Record>
QString outcomeOf(const char* json) {
    try {
        Record::fromJson(parsed(json));
        return "read";
    } catch (const OnlineOrderException& failure) {
        EXPECT_FALSE(failure.retry());
        EXPECT_EQ(failure.status(), std::nullopt);
        return failure.message();
    } catch (const JsonTypeError&) {
        return "type error";
    }
}

class StudioRecordsTest : public testing::Test {
protected:
    StudioRecordsTest() { l10n::setVietnamese(false); }
};

TEST_F(StudioRecordsTest, OneInstantReadsTheSameInEveryForm) {
    for (const char* form : {R"("2026-12-31T12:00:00Z")", R"("2026-12-31T19:00:00+07:00")", "1798718400000",
                             R"({"_seconds": 1798718400, "_nanoseconds": 512000000})", R"({"seconds": 1798718400})",
                             R"({"_seconds": 1798718400, "seconds": 5})", R"({"seconds": 1798718399.9996})"}) {
        const std::optional<QDateTime> read = timeOf(form);
        ASSERT_TRUE(read) << form;
        EXPECT_EQ(read->toMSecsSinceEpoch(), kNoon.toMSecsSinceEpoch()) << form;
    }
    EXPECT_EQ(timeOf(R"("2026-12-31T12:00:00.250Z")")->toMSecsSinceEpoch(), kNoon.toMSecsSinceEpoch() + 250);
    EXPECT_EQ(timeOf(R"({"_seconds": 1.2345})")->toMSecsSinceEpoch(), 1235);
}

TEST_F(StudioRecordsTest, ATextWithoutAZoneIsLocalTime) {
    const std::optional<QDateTime> read = timeOf(R"("2026-12-31T12:00:00")");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read->toMSecsSinceEpoch(), QDateTime(QDate(2026, 12, 31), QTime(12, 0)).toMSecsSinceEpoch());
}

TEST_F(StudioRecordsTest, AnythingElseIsNoTime) {
    for (const char* value : {"1798718400000.0", "1.5", "null", "true", "[1798718400000]", "{}",
                              R"({"seconds": "1798718400"})", R"({"nanoseconds": 5})", R"("")", R"("soon")",
                              R"("2026-13-31T12:00:00Z")", R"("31/12/2026")"})
        EXPECT_EQ(timeOf(value), std::nullopt) << value;
    EXPECT_EQ(readStudioTime(nullptr), std::nullopt);
}

TEST_F(StudioRecordsTest, ATimeBeyondTheRangeOfDatesFails) {
    EXPECT_EQ(timeOf("8640000000000000")->toMSecsSinceEpoch(), 8640000000000000);
    EXPECT_EQ(timeOf("-8640000000000000")->toMSecsSinceEpoch(), -8640000000000000);
    for (const char* value : {"8640000000000001", "-8640000000000001", "18446744073709551615",
                              R"({"seconds": 8640000000001})", R"({"_seconds": -1e300})"})
        EXPECT_THROW(timeOf(value), JsonTypeError) << value;
}

TEST_F(StudioRecordsTest, AnOrderIsReadWithItsDriveFolders) {
    const OnlineOrder order = OnlineOrder::fromJson(parsed(R"({
        "id": "ord-7", "code": "HX-7", "customerName": "Lê Minh", "endsAt": 1798718400000, "orderUrl": "https://s.example/o",
        "minutes": 30.5, "prints": 2, "startedAt": "2026-12-31T11:00:00Z", "extra": [1],
        "drive": {"folderId": "f", "originalsId": "o", "editedId": null, "videosId": "v", "account": "drive@s.example"}})"));
    EXPECT_EQ(order.id, "ord-7");
    EXPECT_EQ(order.code, "HX-7");
    EXPECT_EQ(order.customerName, "Lê Minh");
    EXPECT_EQ(order.endsAt, kNoon);
    EXPECT_EQ(order.orderUrl, "https://s.example/o");
    EXPECT_EQ(order.folderId, "f");
    EXPECT_EQ(order.originalsId, "o");
    EXPECT_EQ(order.editedId, std::nullopt);
    EXPECT_EQ(order.videosId, "v");
    EXPECT_EQ(order.previewId, std::nullopt);
    EXPECT_EQ(order.account, "drive@s.example");
}

TEST_F(StudioRecordsTest, AnOrderWithoutAFolderOrAnEndCannotBeUsed) {
    for (const auto& [json, outcome] : {
             std::pair{R"({"id": "o", "endsAt": 1, "drive": {"originalsId": "x"}})", kUnusableOrder},
             std::pair{R"({})", kUnusableOrder},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": null})", kUnusableOrder},
             std::pair{R"({"id": "o", "drive": {"folderId": "f"}})", kUnusableOrder},
             std::pair{R"({"id": "o", "endsAt": "soon", "drive": {"folderId": "f"}})", kUnusableOrder},
             std::pair{R"({"id": "o", "endsAt": 1.5, "drive": {"folderId": "f"}})", kUnusableOrder},
             std::pair{R"({"endsAt": 1, "drive": {"folderId": "f"}})", QString("type error")},
             std::pair{R"({"id": 7, "endsAt": 1, "drive": {"folderId": "f"}})", QString("type error")},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": {"folderId": 7}})", QString("type error")},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": "f"})", QString("type error")},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": {"folderId": "f"}, "minutes": "30"})", QString("type error")},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": {"folderId": "f"}, "startedAt": 9e15})", QString("read")},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": {"folderId": "f"}, "startedAt": 9000000000000000})",
                       QString("type error")},
             std::pair{R"({"id": "o", "endsAt": 1, "drive": {"folderId": "f"}})", QString("read")},
         })
        EXPECT_EQ(outcomeOf<OnlineOrder>(json), outcome) << json;
}

TEST_F(StudioRecordsTest, AnEmptyPreviewHasItsDefaults) {
    const OnlineOrderPreview preview = OnlineOrderPreview::fromJson(Json::object());
    EXPECT_EQ(preview.code, "");
    EXPECT_EQ(preview.status, "paid");
    EXPECT_EQ(preview.people, 1);
    EXPECT_EQ(preview.minutes + preview.picks + preview.prints + preview.total, 0);
    EXPECT_EQ(preview.endsAt, std::nullopt);
    EXPECT_FALSE(preview.resuming());

    const OnlineOrderPreview resumed =
        OnlineOrderPreview::fromJson(parsed(R"({"status": "shooting", "people": 2.9, "total": -5, "endsAt": 1798718400000})"));
    EXPECT_TRUE(resumed.resuming());
    EXPECT_EQ(resumed.people, 2);
    EXPECT_EQ(resumed.total, -5);
    EXPECT_EQ(resumed.endsAt, kNoon);
    for (const char* json : {R"({"id": 5})", R"({"queueNo": "4"})", R"({"people": "2"})", R"({"code": 1})",
                             R"({"slotStart": 9000000000000000})"})
        EXPECT_EQ(outcomeOf<OnlineOrderPreview>(json), "type error") << json;
    EXPECT_EQ(outcomeOf<OnlineOrderPreview>(R"({"id": "x", "queueNo": 4, "slotStart": "later"})"), "read");
}

TEST_F(StudioRecordsTest, AnEventNeedsItsEventAndItsFolder) {
    for (const auto& [json, outcome] : {
             std::pair{R"({"event": {"id": "e"}, "drive": {"folderId": "f"}})", QString("read")},
             std::pair{R"({"event": {"id": "e"}})", kNoEventFolder},
             std::pair{R"({"event": {"id": "e"}, "drive": {"printsId": "p"}})", kNoEventFolder},
             std::pair{R"({"drive": {"folderId": "f"}})", QString("type error")},
             std::pair{R"({"event": "e", "drive": {"folderId": "f"}})", QString("type error")},
             std::pair{R"({"event": {"name": "n"}, "drive": {"folderId": "f"}})", QString("type error")},
         })
        EXPECT_EQ(outcomeOf<StudioEvent>(json), outcome) << json;
}

TEST_F(StudioRecordsTest, AnEventIsWrittenAsItIsRead) {
    for (const StudioEvent& event : {
             StudioEvent{.id = "ev-1", .name = "Tết", .folderId = "f", .originalsId = "o", .editedId = "e",
                         .printsId = "p", .account = "drive@s.example"},
             StudioEvent{.id = "ev-2", .name = "", .folderId = "f", .originalsId = std::nullopt,
                         .editedId = std::nullopt, .printsId = std::nullopt, .account = std::nullopt},
         }) {
        const Json written = event.toJson();
        EXPECT_EQ(StudioEvent::fromJson(Json::parse(written.dump())), event) << written.dump();
    }
    const StudioEvent bare{.id = "ev-2", .folderId = "f"};
    EXPECT_EQ(bare.toJson().dump(),
              R"({"event":{"id":"ev-2","name":""},"drive":{"folderId":"f","originalsId":null,"editedId":null,)"
              R"("printsId":null,"account":null}})");
}

TEST_F(StudioRecordsTest, OrdersAndEventsTellTheUploaderWhereTheirFilesGo) {
    const OnlineOrder order{.id = "ord-7", .code = "HX-7", .folderId = "f", .originalsId = "o", .editedId = "e",
                            .videosId = "v", .previewId = "pv", .account = "drive@s.example"};
    const StudioEvent event{.id = "ev-1", .name = "Tết", .folderId = "f", .originalsId = "o", .editedId = "e",
                            .printsId = "p", .account = "drive@s.example"};
    StudioEvent withoutEdited = event;
    withoutEdited.editedId = std::nullopt;
    const OnlineOrder bare{.id = "ord-8", .folderId = "f"};
    for (const auto& [target, json] : {
             std::pair{order.driveTarget(),
                       R"({"id":"f","n":"HX-7","a":"kiosk","o":"o","e":"e","v":"v","pv":"pv","r":"ord-7","c":"drive@s.example"})"},
             std::pair{bare.driveTarget(), R"({"id":"f","n":"","a":"kiosk","r":"ord-8"})"},
             std::pair{event.target(), R"({"id":"f","n":"Tết","a":"kiosk","o":"o","e":"e","r":"event:ev-1","c":"drive@s.example"})"},
             std::pair{withoutEdited.target(),
                       R"({"id":"f","n":"Tết","a":"kiosk","o":"o","e":"p","r":"event:ev-1","c":"drive@s.example"})"},
             std::pair{event.printsTarget(),
                       R"({"id":"f","n":"Tết","a":"kiosk","o":"o","e":"p","r":"event:ev-1/prints","c":"drive@s.example"})"},
         })
        EXPECT_EQ(target.toJson().dump(), Json::parse(json).dump());
}

TEST_F(StudioRecordsTest, AnAccountIsWrittenAsItIsRead) {
    const BoothAccount full = BoothAccount::fromJson(parsed(R"({
        "kiosk": {"name": "Booth 1"}, "account": {"email": "m@s.example", "name": "Lan"}, "studio": {"name": "Hoa"},
        "drive": {"connected": true, "email": "d@s.example", "ready": true}, "driveSetupUrl": "https://s.example/drive",
        "themeInUse": {"kiosk": "christmas", "guest": "velmoor"}})"));
    EXPECT_EQ(full.accountName, "Lan");
    EXPECT_EQ(full.themeInUse, (BoothAccount::Themes{"christmas", "velmoor"}));
    const BoothAccount bare = BoothAccount::fromJson(parsed(R"({"studio": {"name": "Hoa"}})"));
    EXPECT_EQ(bare.accountEmail, std::nullopt);
    EXPECT_EQ(bare.accountName, std::nullopt);
    EXPECT_FALSE(bare.toJson().contains("account"));
    EXPECT_EQ(bare.toJson().dump(),
              R"({"kiosk":{"name":""},"studio":{"name":"Hoa"},"drive":{"connected":false,"email":null,"ready":false}})");
    for (const BoothAccount& account : {full, bare})
        EXPECT_EQ(BoothAccount::fromJson(Json::parse(account.toJson().dump())), account);
}

TEST_F(StudioRecordsTest, AThemeChoiceNeedsBothSkins) {
    for (const char* themes : {R"({"kiosk": "christmas"})", R"({"kiosk": "christmas", "guest": 2})", R"("christmas")",
                               R"(["christmas", "velmoor"])", "null"}) {
        const BoothAccount account =
            BoothAccount::fromJson(parsed((std::string(R"({"themeInUse": )") + themes + "}").c_str()));
        EXPECT_EQ(account.themeInUse, std::nullopt) << themes;
    }
    for (const char* json : {R"({"drive": {"connected": "yes"}})", R"({"kiosk": "Booth"})", R"({"account": {"email": 5}})"})
        EXPECT_EQ(outcomeOf<BoothAccount>(json), "type error") << json;
}

TEST_F(StudioRecordsTest, ASkinsPlacesAreReadOnlyFromBothBooleans) {
    using Places = BoothAccount::Places;
    const struct {
        const char* themes;
        std::map<QString, Places> read;
    } cases[] = {
        {R"({"velmoor": {"kiosk": true, "guest": false}, "christmas": {"kiosk": false, "guest": true}})",
         {{"velmoor", Places{true, false}}, {"christmas", Places{false, true}}}},
        {R"({"velmoor": {"kiosk": true}, "christmas": {"kiosk": false, "guest": false}})",
         {{"christmas", Places{false, false}}}},
        {R"({"velmoor": {"kiosk": "yes", "guest": false}, "classic": true, "christmas": null})", {}},
        {R"({"velmoor": [true, true]})", {}},
        {R"(["velmoor"])", {}},
        {R"("velmoor")", {}},
        {"null", {}},
    };
    for (const auto& given : cases) {
        const BoothAccount account =
            BoothAccount::fromJson(parsed((std::string(R"({"themes": )") + given.themes + "}").c_str()));
        EXPECT_EQ(account.themePlaces, given.read) << given.themes;
        EXPECT_EQ(BoothAccount::fromJson(Json::parse(account.toJson().dump())), account) << given.themes;
    }
    const BoothAccount placed = BoothAccount::fromJson(parsed(R"({"themes": {"velmoor": {"kiosk": true, "guest": true}}})"));
    EXPECT_EQ(placed.toJson()["themes"].dump(), R"({"velmoor":{"kiosk":true,"guest":true}})");
    EXPECT_FALSE(BoothAccount::fromJson(parsed("{}")).toJson().contains("themes"));
}

TEST_F(StudioRecordsTest, ALinkCodeExpiresInTenMinutesUnlessTold) {
    const DeviceLinkCode code = DeviceLinkCode::fromJson(
        parsed(R"({"deviceCode": "d", "userCode": "U-1", "verifyUrl": "https://s.example/l", "interval": 2.7})"), kNoon);
    EXPECT_EQ(code.expiresAt, kNoon.addSecs(600));
    EXPECT_EQ(code.interval, 2);
    const DeviceLinkCode told = DeviceLinkCode::fromJson(
        parsed(R"({"deviceCode": "d", "userCode": "U-1", "verifyUrl": "v", "expiresAt": 1798718400000})"));
    EXPECT_EQ(told.expiresAt, kNoon);
    EXPECT_EQ(told.interval, 3);
    EXPECT_EQ(DeviceLinkCode::fromJson(parsed(R"({"deviceCode": "d", "userCode": "U", "verifyUrl": "v", "expiresAt": "x"})"),
                                       kNoon)
                  .expiresAt,
              kNoon.addSecs(600));
    for (const char* json : {R"({"userCode": "U", "verifyUrl": "v"})", R"({"deviceCode": "d", "verifyUrl": "v"})",
                             R"({"deviceCode": "d", "userCode": "U"})", R"({"deviceCode": "d", "userCode": 1, "verifyUrl": "v"})",
                             R"({"deviceCode": "d", "userCode": "U", "verifyUrl": "v", "interval": "3"})"})
        EXPECT_EQ(outcomeOf<DeviceLinkCode>(json), "type error") << json;
}

TEST_F(StudioRecordsTest, AnApprovalNeedsItsKey) {
    const LinkApproval approval = LinkApproval::fromJson(parsed(R"({"status": "approved", "kioskKey": "k.1"})"));
    EXPECT_EQ(approval.kioskKey, "k.1");
    EXPECT_EQ(approval.email + approval.name + approval.kioskName, "");
    for (const char* json : {R"({"status": "approved"})", R"({"kioskKey": 1})", R"({"kioskKey": "k", "kiosk": "b"})"})
        EXPECT_EQ(outcomeOf<LinkApproval>(json), "type error") << json;
}

}  // namespace
