// Hostile answers of the studio server, sent by the fake studio over real sockets: nested
// far past what the booth decodes, of the wrong types, with error texts of megabytes. Each
// is refused or cut with its message, and nothing of it is kept.
#include "app/models/json_read.h"
#include "online_fixture.h"

namespace {

using fakestudio::Fault;
using testsupport::waitForTask;

const QString kUnreadable = "The server sent an answer the booth cannot read.";

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// `depth` objects, each the one member of the one around it.
std::string nestedObjects(std::size_t depth) {
    std::string text;
    text.reserve(depth * 6);
    for (std::size_t level = 0; level < depth; ++level) text += R"({"a":)";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

std::string errorAnswer(const std::string& text) { return nlohmann::json{{"error", text}}.dump(); }

// `unit` repeated to about `bytes` bytes after `lead`.
std::string repeated(const std::string& lead, const std::string& unit, std::size_t bytes) {
    std::string text = lead;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

std::string times(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
}

constexpr std::size_t kEightMiB = std::size_t(8) << 20;

class OnlineAnswersTest : public OnlineTest {
protected:
    OnlineAnswersTest() { configure(); }
};

TEST_F(OnlineAnswersTest, AnAnswerNestedPastTheLimitIsRefusedUndecodedWhateverItsStatus) {
    struct Case {
        const char* name;
        Fault fault;
        int status;
    };
    const std::vector<Case> cases{
        {"arrays 200,000 deep", {.status = 200, .body = R"({"order":)" + nestedArrays(200'000) + "}"}, 200},
        {"objects 200,000 deep", {.status = 200, .body = nestedObjects(200'000)}, 200},
        {"30 MiB of brackets, within the body cap", {.status = 200, .body = nestedArrays(15 << 20)}, 200},
        {"a refusal 200,000 deep",
         {.status = 404, .body = R"({"error":"No order.","x":)" + nestedArrays(200'000) + "}"}, 404},
        {"just past the limit", {.status = 200, .body = R"({"order":)" + nestedArrays(100) + "}"}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        studio.setFault("POST /kiosk/lookup", c.fault);
        const OnlineOrderException failure = failureOf(online().lookup("246810"));
        EXPECT_EQ(failure.message(), kUnreadable);
        EXPECT_FALSE(failure.retry());
        EXPECT_EQ(failure.status(), c.status);
        EXPECT_FALSE(failure.heldObject());
    }
    studio.setFault("POST /kiosk/lookup", {.status = 200, .body = R"({"order":)" + nestedArrays(99) + "}"});
    EXPECT_TRUE(testsupport::outcomeOf(online().lookup("246810"))->thrown<JsonTypeError>());
}

TEST_F(OnlineAnswersTest, TheMessageIsInVietnameseWhenTheInterfaceIs) {
    l10n::setVietnamese(true);
    studio.setFault("GET /kiosk/me", {.status = 200, .body = nestedArrays(200'000)});
    EXPECT_EQ(failureOf(online().me()).message(), l10n::inVietnamese(kUnreadable));
    EXPECT_NE(l10n::inVietnamese(kUnreadable), kUnreadable);
}

TEST_F(OnlineAnswersTest, AnErrorTextOfMegabytesIsCutTo300CharactersAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::string error;
        QString shown;
    };
    // "é" as "e" and a combining acute accent, and an emoji as a surrogate pair, each two
    // UTF-16 units from an odd start, so that unit 300 is the second half of one.
    const std::vector<Case> cases{
        {"plain", repeated("", "a", kEightMiB), QString(300, 'a')},
        {"a letter and its accent stay together", repeated("x", "e\xCC\x81", kEightMiB),
         QString::fromStdString("x" + times("e\xCC\x81", 149))},
        {"a surrogate pair stays whole", repeated("x", "\xF0\x9F\x98\x80", kEightMiB),
         QString::fromStdString("x" + times("\xF0\x9F\x98\x80", 149))},
        {"trimmed first", "  \n" + repeated("", "b", kEightMiB), QString(300, 'b')},
        {"300 characters stay as they are", times("ế", 300), QString::fromStdString(times("ế", 300))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        studio.setFault("POST /kiosk/lookup", {.status = 500, .body = errorAnswer(c.error)});
        const OnlineOrderException failure = failureOf(online().lookup("246810"));
        EXPECT_EQ(failure.message(), c.shown);
        EXPECT_FALSE(failure.retry());
        EXPECT_EQ(failure.status(), 500);
    }
}

TEST_F(OnlineAnswersTest, AnswersOfTheWrongTypesFailTheirReadAlone) {
    studio.setFault("POST /kiosk/lookup", {.status = 200, .body = R"({"order": "HX-1024"})"});
    EXPECT_TRUE(testsupport::outcomeOf(online().lookup("246810"))->thrown<JsonTypeError>());
    studio.setFault("POST /kiosk/lookup", {.status = 200, .body = R"({"order": {"people": "two"}})"});
    EXPECT_TRUE(testsupport::outcomeOf(online().lookup("246810"))->thrown<JsonTypeError>());
    studio.setFault("GET /kiosk/frames", {.status = 200, .body = R"({"frames": {"imageUrl": [1]}})"});
    EXPECT_TRUE(testsupport::outcomeOf(online().frames())->thrown<JsonTypeError>());
    studio.setFault("POST /kiosk/events/<id>/share", {.status = 200, .body = R"({"url": ["https://x"]})"});
    EXPECT_TRUE(testsupport::outcomeOf(online().shareEvent("ev-1"))->thrown<JsonTypeError>());
    studio.setFault("POST /kiosk/lookup", {.status = 500, .body = R"({"error": {"text": "down"}})"});
    EXPECT_EQ(failureOf(online().lookup("246810")).message(),
              "The studio server answered 500. Please ask the staff.");
    // The client goes on answering.
    studio.setFault("POST /kiosk/lookup", Fault{});
    EXPECT_EQ(waitForTask(online().lookup("246810")).code, "HX-1024");
}

TEST_F(OnlineAnswersTest, NothingOfADeepAnswerIsKept) {
    const Fault deep{.status = 200, .body = nestedArrays(200'000)};
    // An approval that cannot be read approves nothing.
    studio.setFault("POST /device/link/poll", deep);
    EXPECT_EQ(failureOf(online().pollLink("dev-1")).message(), kUnreadable);

    // The Drive token: none, and the account the last good answer named stays.
    ASSERT_TRUE(waitForTask(online().driveToken()));
    const std::optional<QString> account = online().account();
    online().forgetToken();
    studio.setFault("GET /kiosk/drive-token", deep);
    EXPECT_EQ(waitForTask(online().driveToken()), std::nullopt);
    EXPECT_EQ(online().account(), account);

    // A deep 404 is no word of the studio's that the order is gone: the target stays.
    const DriveTarget target({.id = "fold-1", .name = "HX-1024", .account = "kiosk", .route = "ord-1"});
    studio.setFault("POST /kiosk/orders/<id>/folders",
                    {.status = 404, .body = R"({"error":"No such order.","x":)" + nestedArrays(200'000) + "}"});
    const auto relocated = testsupport::outcomeOf(online().relocate(target, true));
    EXPECT_FALSE(relocated->thrown<DriveTargetGone>());
    EXPECT_EQ(relocated->value.value_or(std::nullopt), std::nullopt);
}

}  // namespace
