#include "app/models/bounded_json.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(BoundedJson, DecodesUpToTheLimitAndRefusesDeeperOrBrokenText) {
    struct Case {
        const char* name;
        std::string text;
        bool decodes;
    };
    const Case cases[] = {
        {"at the limit", nested(bounded_json::kMaxNesting), true},
        {"one past the limit", nested(bounded_json::kMaxNesting + 1), false},
        {"200,000 deep", nested(200'000), false},
        {"200,000 deep objects", std::string(200'000, '{') + std::string(200'000, '}'), false},
        {"unclosed at depth", std::string(200'000, '['), false},
        {"brackets inside a string do not nest", "{\"a\":\"" + std::string(500, '[') + "\"}", true},
        {"not JSON", "<html>busy</html>", false},
        {"empty", "", false},
        {"a scalar", "42", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bounded_json::decode(c.text).has_value(), c.decodes);
        EXPECT_EQ(bounded_json::decode<nlohmann::ordered_json>(c.text).has_value(), c.decodes);
    }
}

TEST(BoundedJson, KeepsTheValueItDecoded) {
    const auto value = bounded_json::decode<nlohmann::ordered_json>(R"({"b":1,"a":[true,"x"]})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dump(), R"({"b":1,"a":[true,"x"]})");
}

}  // namespace
