#include "app/services/output/export_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

TEST(FramePngCheck, AcceptsPngsWithAlphaOnly) {
    const auto png = [](int colourType, std::size_t size, std::optional<std::size_t> trnsAt = std::nullopt) {
        QByteArray bytes(qsizetype(size), '\0');
        const char signature[] = {char(137), 'P', 'N', 'G', '\r', '\n', char(26), '\n'};
        std::copy(signature, signature + 8, bytes.begin());
        bytes[25] = char(colourType);
        if (trnsAt) bytes.replace(qsizetype(*trnsAt), 4, "tRNS");
        return bytes;
    };
    struct Row {
        const char* what;
        QByteArray bytes;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"grey", png(0, 100), false},
        {"colour type 1", png(1, 100), false},
        {"colour", png(2, 100), false},
        {"palette without tRNS", png(3, 5000), false},
        {"grey with alpha", png(4, 100), true},
        {"colour type 5", png(5, 100), false},
        {"colour with alpha", png(6, 100), true},
        {"palette, tRNS ending at byte 4095", png(3, 5000, 4092), true},
        {"palette, tRNS from byte 4095", png(3, 5000, 4095), false},
        {"palette, tRNS from byte 4097", png(3, 5000, 4097), false},
        {"32 bytes", png(6, 32), false},
        {"33 bytes", png(6, 33), true},
        {"no signature", QByteArray(100, 'x'), false},
    };
    for (const Row& row : rows) EXPECT_EQ(ExportService::isFramePng(row.bytes), row.accepted) << row.what;
}

}  // namespace
