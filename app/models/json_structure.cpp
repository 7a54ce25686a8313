#include "app/models/json_structure.h"

#include <algorithm>

namespace json_structure {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && isSpace(text[at])) ++at;
}

// From the opening quote at `at` to just past the closing one; false when it never closes.
bool skipString(std::string_view text, std::size_t& at) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            ++at;
            return true;
        }
    }
    return false;
}

// Past one value starting at `at`: a string, a bracketed value with everything inside it,
// or a bare word (number, true, false, null) up to the next delimiter.
bool skipValue(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return false;
    const char first = text[at];
    if (first == '"') return skipString(text, at);
    if (first == '{' || first == '[') {
        std::size_t open = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                if (!skipString(text, at)) return false;
                continue;
            }
            if (c == '{' || c == '[') ++open;
            if (c == '}' || c == ']') --open;
            ++at;
            if (open == 0) return true;
        }
        return false;
    }
    const std::size_t start = at;
    while (at < text.size() && !isSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
           text[at] != '"' && text[at] != '{' && text[at] != '[' && text[at] != ':')
        ++at;
    return at > start;
}

}  // namespace

std::size_t nestingDepth(std::string_view text) {
    std::size_t open = 0;
    std::size_t deepest = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            if (!skipString(text, at)) break;
            continue;
        }
        if (c == '{' || c == '[') deepest = std::max(deepest, ++open);
        if ((c == '}' || c == ']') && open > 0) --open;
        ++at;
    }
    return deepest;
}

std::optional<std::vector<RawMember>> objectMembers(std::string_view text) {
    std::vector<RawMember> members;
    // A byte-order mark first is skipped, as the JSON reader skips it.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    skipSpace(text, at);
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    ++at;
    skipSpace(text, at);
    bool closed = at < text.size() && text[at] == '}';
    if (closed) ++at;
    while (!closed) {
        if (at >= text.size() || text[at] != '"') return std::nullopt;
        const std::size_t keyStart = at;
        if (!skipString(text, at)) return std::nullopt;
        const std::string_view key = text.substr(keyStart, at - keyStart);
        skipSpace(text, at);
        if (at >= text.size() || text[at] != ':') return std::nullopt;
        ++at;
        skipSpace(text, at);
        const std::size_t valueStart = at;
        if (!skipValue(text, at)) return std::nullopt;
        members.push_back({key, text.substr(valueStart, at - valueStart)});
        skipSpace(text, at);
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '}') closed = true;
        else if (text[at] != ',') return std::nullopt;
        ++at;
        skipSpace(text, at);
    }
    skipSpace(text, at);
    if (at != text.size()) return std::nullopt;
    return members;
}

}  // namespace json_structure
