/*
 * Holds the fixed table of document formats and the texts shown for them. Sizes are in millimetres
 * and head measures are shares of the photo's height, so a format does not depend on resolution.
 * Names stay in English in the table and are translated at each request for a label.
 */
#include "app/engine/ai/id_photo_spec.h"

#include <cmath>

#include "app/l10n/tr.h"

namespace {

// Whole numbers without decimals, others with one.
QString millimetres(double value) {
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
}

}  // namespace

QString label(IdCategory category) {
    switch (category) {
    case IdCategory::passport: return l10n::tr(QStringLiteral("Passport"));
    case IdCategory::visa: return l10n::tr(QStringLiteral("Visa"));
    case IdCategory::id: return l10n::tr(QStringLiteral("ID"));
    case IdCategory::profile: return l10n::tr(QStringLiteral("Resume & profile"));
    case IdCategory::license: return l10n::tr(QStringLiteral("Driver's license"));
    }
    // Reached only by a value that is none of the enumerators; the label is then an empty string.
    return {};
}

// Only the pointer to the name is kept, so it must outlive the spec; the string literals in the
// table do.
IdPhotoSpec::IdPhotoSpec(const char* name, IdCategory category, double widthMm, double heightMm, double headShare,
                         double topMargin)
    : name_(name),
      category_(category),
      widthMm_(widthMm),
      heightMm_(heightMm),
      headShare_(headShare),
      topMargin_(topMargin) {}

const std::vector<IdPhotoSpec>& IdPhotoSpec::all() {
    using C = IdCategory;
    // Built once, on the first call, and handed out by reference, so references to its entries
    // stay valid while the program runs.
    static const std::vector<IdPhotoSpec> specs = {
        {"ICAO passport", C::passport, 35, 45, 0.74, 0.08},
        {"US passport", C::passport, 50.8, 50.8, 0.6, 0.12},
        {"Vietnam passport", C::passport, 40, 60, 0.55, 0.12},
        {"China passport", C::passport, 33, 48, 0.66, 0.08},
        {"Schengen visa", C::visa, 35, 45, 0.74, 0.08},
        {"US visa", C::visa, 50.8, 50.8, 0.6, 0.12},
        {"UK visa", C::visa, 35, 45, 0.72, 0.08},
        {"China visa", C::visa, 33, 48, 0.66, 0.08},
        {"Japan visa", C::visa, 45, 45, 0.62, 0.12},
        {"Vietnam ID card", C::id, 30, 40, 0.62, 0.1},
        {"1-inch", C::id, 25, 35, 0.62, 0.1},
        {"Small 1-inch", C::id, 22, 32, 0.62, 0.1},
        {"2-inch", C::id, 35, 49, 0.62, 0.1},
        {"Large 2-inch", C::id, 35, 53, 0.6, 0.1},
        {"Profile 3 × 4 cm", C::profile, 30, 40, 0.58, 0.12},
        {"Profile 4 × 6 cm", C::profile, 40, 60, 0.5, 0.12},
        {"Square 5 × 5 cm", C::profile, 50, 50, 0.55, 0.14},
        {"Vietnam license", C::license, 30, 40, 0.62, 0.1},
        {"US license", C::license, 50.8, 50.8, 0.6, 0.12},
    };
    return specs;
}

QString IdPhotoSpec::label() const { return l10n::tr(QString::fromUtf8(name_)); }

QString IdPhotoSpec::sizeLabel() const {
    // The exact comparison works because the table writes the same literal, 50.8, that is tested
    // here.
    if (widthMm_ == 50.8 && heightMm_ == 50.8) return QStringLiteral("2 × 2 in");
    return millimetres(widthMm_) + QStringLiteral(" × ") + millimetres(heightMm_) + QStringLiteral(" mm");
}
