#pragma once

#include <cups/cups.h>
#include <optional>
#include <string>
#include <vector>

#include "host/print_settings.h"

namespace host {

// A CUPS queue with its capabilities, on a connection of its own. One thread at a time.
class CupsPrinter {
public:
    // The queue `name` of the CUPS server the environment names; nothing when it does not
    // exist or the server cannot be reached (cupsLastError tells why).
    static std::optional<CupsPrinter> Open(const std::string& name);
    // The server's default queue, or "" when it has none.
    static std::string DefaultPrinterName();

    CupsPrinter(CupsPrinter&& other) noexcept;
    CupsPrinter& operator=(CupsPrinter&& other) noexcept;
    ~CupsPrinter();

    const std::string& name() const { return name_; }
    http_t* connection() const { return http_; }
    cups_dest_t* dest() const { return dest_; }
    cups_dinfo_t* info() const { return info_; }

    // The papers the printer lists, in its order; a size appears once for each set of
    // margins it can be printed with, under a name of CUPS's own that begins with the
    // paper's PWG name.
    std::vector<cups_size_t> papers() const;
    // The paper of PWG name `media` when the printer takes it: the listed one (borderless
    // first), else a custom size within the printer's range, without margins.
    std::optional<cups_size_t> paper(const std::string& media) const;
    // What the printer calls `paper` for people, e.g. "A4".
    std::string displayName(const cups_size_t& paper) const;
    // The listed paper of exactly that size, else the custom size of it.
    std::optional<cups_size_t> paperOfSize(int width, int length) const;

    // The printer's defaults.
    PrintSettings defaults() const;
    // `given` where the printer still supports its values, the defaults elsewhere.
    PrintSettings merged(const PrintSettings& given) const;

private:
    CupsPrinter(std::string name, http_t* http, cups_dest_t* dest, cups_dinfo_t* info);
    bool supports(const char* option, const std::string& value) const;

    std::string name_;
    http_t* http_;
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
};

bool IsBorderless(const cups_size_t& paper);

// The PWG name ("class_name_size") a listed paper's name begins with.
std::string PwgName(const cups_size_t& paper);

// `settings` with the paper `paper`: its PWG name and its nominal size where the name has
// one (a printer description lists A4 as 595 × 842 points, ISO says 210 × 297 mm), else
// the size CUPS reports.
void SetPaper(PrintSettings& settings, const cups_size_t& paper);

}  // namespace host
