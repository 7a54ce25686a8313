#include "host/cups_printer.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace host {

std::optional<CupsPrinter> CupsPrinter::Open(const std::string& name) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!dest) return std::nullopt;
    http_t* http = cupsConnectDest(dest, CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0, nullptr, nullptr);
    if (!http) {
        cupsFreeDests(1, dest);
        return std::nullopt;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info) {
        httpClose(http);
        cupsFreeDests(1, dest);
        return std::nullopt;
    }
    return CupsPrinter(name, http, dest, info);
}

std::string CupsPrinter::DefaultPrinterName() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return {};
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

CupsPrinter::CupsPrinter(std::string name, http_t* http, cups_dest_t* dest, cups_dinfo_t* info)
    : name_(std::move(name)), http_(http), dest_(dest), info_(info) {}

CupsPrinter::CupsPrinter(CupsPrinter&& other) noexcept
    : name_(std::move(other.name_)),
      http_(std::exchange(other.http_, nullptr)),
      dest_(std::exchange(other.dest_, nullptr)),
      info_(std::exchange(other.info_, nullptr)) {}

CupsPrinter& CupsPrinter::operator=(CupsPrinter&& other) noexcept {
    std::swap(name_, other.name_);
    std::swap(http_, other.http_);
    std::swap(dest_, other.dest_);
    std::swap(info_, other.info_);
    return *this;
}

CupsPrinter::~CupsPrinter() {
    if (info_) cupsFreeDestInfo(info_);
    if (http_) httpClose(http_);
    if (dest_) cupsFreeDests(1, dest_);
}

std::vector<cups_size_t> CupsPrinter::papers() const {
    std::vector<cups_size_t> list;
    const int count = cupsGetDestMediaCount(http_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (cupsGetDestMediaByIndex(http_, dest_, info_, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) list.push_back(size);
    }
    return list;
}

std::optional<cups_size_t> CupsPrinter::paper(const std::string& media) const {
    if (media.empty()) return std::nullopt;
    std::optional<cups_size_t> found;
    for (const cups_size_t& listed : papers()) {
        if (PwgName(listed) != media) continue;
        if (IsBorderless(listed)) return listed;
        if (!found) found = listed;
    }
    if (found) return found;
    const pwg_media_t* size = pwgMediaForPWG(media.c_str());
    if (!size || !media.starts_with("custom_") || !supports("media", media)) return std::nullopt;
    cups_size_t custom{};
    std::snprintf(custom.media, sizeof custom.media, "%s", media.c_str());
    custom.width = size->width;
    custom.length = size->length;
    return custom;
}

std::string CupsPrinter::displayName(const cups_size_t& paper) const {
    cups_size_t copy = paper;
    const char* name = cupsLocalizeDestMedia(http_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &copy);
    return name ? name : paper.media;
}

std::optional<cups_size_t> CupsPrinter::paperOfSize(int width, int length) const {
    cups_size_t size{};
    if (!cupsGetDestMediaBySize(http_, dest_, info_, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return std::nullopt;
    return size;
}

bool CupsPrinter::supports(const char* option, const std::string& value) const {
    return !value.empty() && cupsCheckDestSupported(http_, dest_, info_, option, value.c_str());
}

PrintSettings CupsPrinter::defaults() const {
    PrintSettings settings;
    settings.printer = name_;
    cups_size_t size{};
    if (cupsGetDestMediaDefault(http_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &size)) SetPaper(settings, size);
    // A printer that names no resolution is taken at 300 dpi, the common photo resolution.
    settings.resolution = 300;
    if (ipp_attribute_t* attribute = cupsFindDestDefault(http_, dest_, info_, "printer-resolution")) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(attribute, 0, &y, &units);
        const int dpi = units == IPP_RES_PER_CM ? int(x * 2.54 + 0.5) : x;
        if (dpi > 0) settings.resolution = dpi;
    }
    if (ipp_attribute_t* attribute = cupsFindDestDefault(http_, dest_, info_, "print-color-mode"))
        if (const char* mode = ippGetString(attribute, 0, nullptr)) settings.colorMode = mode;
    if (ipp_attribute_t* attribute = cupsFindDestDefault(http_, dest_, info_, "orientation-requested"))
        settings.landscape = ippGetValueTag(attribute) == IPP_TAG_ENUM && ippGetInteger(attribute, 0) == IPP_ORIENT_LANDSCAPE;
    return settings;
}

PrintSettings CupsPrinter::merged(const PrintSettings& given) const {
    PrintSettings settings = defaults();
    if (const auto size = paper(given.media)) SetPaper(settings, *size);
    settings.landscape = given.landscape;
    if (given.resolution > 0 && supports("printer-resolution", std::to_string(given.resolution) + "dpi"))
        settings.resolution = given.resolution;
    if (supports(CUPS_PRINT_COLOR_MODE, given.colorMode)) settings.colorMode = given.colorMode;
    return settings;
}

bool IsBorderless(const cups_size_t& paper) {
    return paper.left == 0 && paper.right == 0 && paper.top == 0 && paper.bottom == 0;
}

std::string PwgName(const cups_size_t& paper) {
    // PWG names have exactly three parts, and none of them holds an underscore.
    const std::string name = paper.media;
    size_t end = std::string::npos;
    for (size_t part = 0, from = 0; part < 3; ++part, from = end + 1)
        if ((end = name.find('_', from)) == std::string::npos) return name;
    return name.substr(0, end);
}

void SetPaper(PrintSettings& settings, const cups_size_t& paper) {
    settings.media = PwgName(paper);
    if (const pwg_media_t* nominal = pwgMediaForPWG(paper.media)) {
        settings.width = nominal->width;
        settings.height = nominal->length;
    } else {
        settings.width = paper.width;
        settings.height = paper.length;
    }
}

}  // namespace host
