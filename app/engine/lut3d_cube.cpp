// Reading .cube text into a Lut3d.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "app/engine/lut3d.h"
#include "app/engine/lut3d_failure.h"

namespace {

constexpr long long kMinSize = 2;
constexpr long long kMaxSize = 65;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::vector<std::string_view> tokensOf(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// from_chars reads no leading "+", which number writers may put before a value.
std::string_view withoutPlus(std::string_view token) {
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') {
        token.remove_prefix(1);
    }
    return token;
}

template <typename Number>
std::optional<Number> parsed(std::string_view token) {
    token = withoutPlus(token);
    Number value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

double number(std::string_view token) {
    const auto value = parsed<double>(token);
    if (!value) failLookFile("The .cube file holds a malformed number");
    return *value;
}

std::string upper(std::string_view token) {
    std::string text(token);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The next line of `text` from `position`, which moves past the line's break (CR LF, LF or a
// lone CR); nothing at the end.
std::optional<std::string_view> nextLine(std::string_view text, std::size_t& position) {
    if (position >= text.size()) return std::nullopt;
    const std::size_t start = position;
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const bool crLf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
    position = end + (crLf ? 2 : 1);
    return text.substr(start, end - start);
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

Lut3d Lut3d::parseCube(std::string_view text) {
    std::vector<double> domainMin{0.0, 0.0, 0.0};
    std::vector<double> domainMax{1.0, 1.0, 1.0};
    std::optional<long long> size;
    std::vector<double> values;

    std::size_t position = 0;
    while (const auto rawLine = nextLine(text, position)) {
        const std::string_view line = trimmed(*rawLine);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> tokens = tokensOf(line);
        const std::string keyword = upper(tokens[0]);
        if (keyword == "LUT_3D_SIZE") {
            const auto value = tokens.size() > 1 ? parsed<long long>(tokens[1]) : std::nullopt;
            if (!value) failLookFile("The .cube file has no valid LUT_3D_SIZE");
            size = *value;
        } else if (keyword == "LUT_1D_SIZE") {
            failLookFile("A 1D .cube is not a colour look");
        } else if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX") {
            std::vector<double>& domain = keyword == "DOMAIN_MIN" ? domainMin : domainMax;
            domain.clear();
            for (std::size_t i = 1; i < tokens.size() && i <= 3; ++i) {
                domain.push_back(number(tokens[i]));
            }
        } else if (keyword == "TITLE" || keyword == "LUT_3D_INPUT_RANGE" ||
                   keyword == "LUT_1D_INPUT_RANGE") {
            continue;
        } else if (tokens.size() >= 3 && parsed<double>(tokens[0])) {
            for (std::size_t i = 0; i < 3; ++i) values.push_back(number(tokens[i]));
        }
    }

    if (!size || *size < kMinSize || *size > kMaxSize) {
        failLookFile("Not a 3D .cube file");
    }
    const int n = int(*size);
    if (values.size() != std::size_t(n) * n * n * 3) {
        failLookFile("The .cube file is incomplete");
    }
    if (domainMin.size() < 3 || domainMax.size() < 3) {
        failLookFile("The .cube file has an incomplete DOMAIN line");
    }
    std::vector<std::uint16_t> data(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t channel = i % 3;
        const double t =
            (values[i] - domainMin[channel]) / (domainMax[channel] - domainMin[channel]);
        // NaN (an empty domain, or infinite bounds) counts as above the range.
        data[i] = _entryOf(t);
    }
    return Lut3d(n, std::move(data));
}
