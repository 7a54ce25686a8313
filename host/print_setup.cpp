#include "host/print_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace host {

QueriedSettings QueryPrinterDevMode(const CupsPrinter& printer, const DevMode* given) {
    if (given && !given->empty()) {
        if (const auto parsed = ParseDevMode(*given); parsed && parsed->printer == printer.name())
            return {printer.merged(*parsed), true};
    }
    return {printer.defaults(), false};
}

std::optional<size_t> ClosestPaper(const std::vector<cups_size_t>& papers, int requestedWidth, int requestedHeight) {
    std::optional<size_t> best;
    std::tuple<int, bool> bestKey;
    for (size_t i = 0; i < papers.size(); ++i) {
        const cups_size_t& paper = papers[i];
        const int distance = std::min(std::abs(paper.width - requestedHeight) + std::abs(paper.length - requestedWidth),
                                      std::abs(paper.length - requestedHeight) + std::abs(paper.width - requestedWidth));
        const bool bordered = !IsBorderless(paper);
        const std::tuple key{distance, bordered};
        if (distance < kPaperReach && (!best || key < bestKey)) {
            best = i;
            bestKey = key;
        }
    }
    return best;
}

void ChoosePaper(const CupsPrinter& printer, double paperWidth, double paperHeight, bool portrait,
                 PrintSettings& settings) {
    const int requestedWidth = int(std::lround(paperWidth * 2540));
    const int requestedHeight = int(std::lround(paperHeight * 2540));
    const std::vector<cups_size_t> papers = printer.papers();
    if (const auto index = ClosestPaper(papers, requestedWidth, requestedHeight)) {
        SetPaper(settings, papers[*index]);
    } else {
        cups_size_t custom{};
        custom.width = std::min(requestedWidth, requestedHeight);
        custom.length = std::max(requestedWidth, requestedHeight);
        pwgFormatSizeName(custom.media, sizeof custom.media, "custom", nullptr, custom.width, custom.length, nullptr);
        SetPaper(settings, custom);
        settings.landscape = !portrait;
    }
    settings.copies = 1;
}

}  // namespace host
