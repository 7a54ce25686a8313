#include "app/services/looks/presets_file.h"

#include <cctype>
#include <stdexcept>

#include "app/l10n/tr.h"
#include "app/models/json_read.h"
#include "app/models/json_structure.h"
#include "app/models/json_text.h"

namespace presets_file {
namespace {

using Json = nlohmann::ordered_json;

// Far deeper than any look's form; decoding and writing a deeper value would recurse once per level.
constexpr std::size_t kMaxDepth = 64;

// Strict Base64: the standard alphabet with its padding, and nothing that encodes the same
// bytes another way.
QByteArray fromBase64(const std::string& text, const std::string& key) {
    const QByteArray encoded = QByteArray::fromStdString(text);
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != encoded)
        throw std::runtime_error("The look file " + key + " is not Base64");
    return decoded.decoded;
}

bool isCubeKey(std::string key) {
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key.ends_with(".cube");
}

Lut3d tableOf(const std::string& key, const QByteArray& bytes) {
    if (!isCubeKey(key))
        return Lut3d::decode({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    if (!QByteArrayView(bytes).isValidUtf8()) throw std::runtime_error("The .cube file is not UTF-8 text");
    return Lut3d::parseCube({bytes.constData(), std::size_t(bytes.size())});
}

std::vector<LookFile> lookFilesOf(const Json& top) {
    const Json* looks = top.is_object() ? jsonread::present(top, "looks") : nullptr;
    if (!looks) return {};
    if (!looks->is_object()) throw JsonTypeError("\"looks\" is not a JSON object");
    std::vector<LookFile> files;
    for (const auto& [key, value] : looks->items()) {
        if (!value.is_string()) throw JsonTypeError("The look file " + key + " is not a text");
        files.push_back({key, tableOf(key, fromBase64(value.get<std::string>(), key))});
    }
    return files;
}

Look lookOf(const Json& element) {
    if (!element.is_object()) throw JsonTypeError("A look is not a JSON object");
    const Json* name = jsonread::present(element, "name");
    if (!name || !name->is_string()) throw JsonTypeError("A look has no \"name\"");
    const Json* adjustments = jsonread::object(element, "adjustments");
    if (!adjustments) throw JsonTypeError("A look has no \"adjustments\"");
    return {QString::fromStdString(name->get<std::string>()), Adjustments::fromJson(*adjustments)};
}

}  // namespace

Content read(std::string_view bytes) {
    if (json_structure::nestingDepth(bytes) > kMaxDepth) throw std::runtime_error("The presets file nests too deeply");
    const Json top = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (top.is_discarded()) throw std::runtime_error("The presets file is not JSON");
    const Json* list = top.is_object() ? jsonread::present(top, "presets") : top.is_null() ? nullptr : &top;
    if (!list) throw std::runtime_error(l10n::tr(QStringLiteral("Not a Orvela presets file")).toStdString());
    if (!list->is_array()) throw JsonTypeError("\"presets\" is not a JSON array");
    Content content;
    content.files = lookFilesOf(top);
    for (const Json& element : *list) content.looks.push_back(lookOf(element));
    return content;
}

std::string text(const std::vector<Preset>& looks, const std::vector<std::pair<std::string, QByteArray>>& files) {
    Json top;
    top["caprivoPresets"] = 1;
    top["presets"] = Json::array();
    for (const Preset& look : looks) top["presets"].push_back(look.toJson());
    if (!files.empty()) {
        Json& entries = top["looks"] = Json::object();
        for (const auto& [key, bytes] : files) entries[key] = bytes.toBase64().toStdString();
    }
    return jsonText(top, 2);
}

}  // namespace presets_file
