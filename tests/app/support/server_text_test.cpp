#include "app/support/server_text.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/app/support/print_qstring.h"

namespace {

std::string times(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
}

const std::string kAcuteE = "e\xCC\x81";        // two units, one character
const std::string kEmoji = "\xF0\x9F\x98\x80";  // a surrogate pair
// A combining mark beyond the BMP: a surrogate pair inside one character.
const std::string kCombiningStem = "\xF0\x9D\x85\xA5";

TEST(ServerText, ALongTextEndsBetweenWholeCharactersWithinTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        qsizetype limit;
        std::string shown;
    };
    const Case cases[] = {
        {"short enough", "Máy chủ bận", 300, "Máy chủ bận"},
        {"exactly the limit", std::string(300, 'a'), 300, std::string(300, 'a')},
        {"one past", std::string(301, 'a'), 300, std::string(300, 'a')},
        {"an accent at the limit stays with its letter", "x" + times(kAcuteE, 10), 4, "x" + kAcuteE},
        {"a pair at the limit stays whole", "x" + times(kEmoji, 10), 4, "x" + kEmoji},
        {"a character longer than the limit is cut between code points", "a" + times("\xCC\x81", 20), 5,
         "a" + times("\xCC\x81", 4)},
        {"nor then inside a pair", "a" + times(kCombiningStem, 10), 4, "a" + kCombiningStem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromStdString(c.text);
        EXPECT_EQ(server_text::shown(text, c.limit), QString::fromStdString(c.shown));
        EXPECT_EQ(server_text::shownUtf8(QByteArrayView(c.text.data(), qsizetype(c.text.size())), c.limit),
                  QString::fromStdString(c.shown));
    }
}

}  // namespace
