/*
 * Holds the check that a preset fuzz target calls with its bytes and a file name. It parses the
 * preset, tests the ranges of its amounts, then builds a Pipeline from it and samples that. A
 * std::runtime_error ends the check quietly, while a broken range traps.
 */
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "app/engine/lightroom_pipeline.h"
#include "app/engine/lightroom_preset.h"

// A preset that reads gives its amounts and ignored names, and its colour function keeps
// every colour inside 0..1.
inline void checkPreset(const std::uint8_t* data, std::size_t size, const QString& fileName) {
    try {
        const LightroomPreset preset =
            LightroomPreset::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), fileName);
        const double amounts[] = {preset.clarity(), preset.vignette(), preset.grain()};
        if (amounts[0] < -1 || amounts[0] > 1 || amounts[1] < -1 || amounts[1] > 1 || amounts[2] < 0 || amounts[2] > 1)
            __builtin_trap();
        if (preset.ignored().size() > 4) __builtin_trap();
        const Pipeline pipeline(preset);
        // Two values per channel give 2 x 2 x 2 = 8 colours. The range test is negated so that
        // NaN, which fails both comparisons, traps too.
        for (const double r : {0.0, 1.0})
            for (const double g : {0.0, 0.5})
                for (const double b : {0.25, 1.0})
                    for (const double channel : pipeline.apply(r, g, b))
                        if (!(channel >= 0 && channel <= 1)) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
}
