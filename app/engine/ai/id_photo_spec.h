#pragma once

#include <QString>
#include <array>
#include <vector>

// The groups of document photos, in the order the ID-photo panel shows them.
enum class IdCategory { passport, visa, id, profile, license };

inline constexpr std::array<IdCategory, 5> kIdCategories = {IdCategory::passport, IdCategory::visa, IdCategory::id,
                                                            IdCategory::profile, IdCategory::license};

// "Passport", "Visa", ... in the interface language.
QString label(IdCategory category);

// One document format: its finished size and where the head goes in it.
class IdPhotoSpec {
public:
    // The fixed list of formats; the first is the default.
    static const std::vector<IdPhotoSpec>& all();

    // The English name; `label` gives it in the interface language.
    const char* name() const { return name_; }
    QString label() const;
    IdCategory category() const { return category_; }
    double widthMm() const { return widthMm_; }
    double heightMm() const { return heightMm_; }
    // The head, crown to chin, as a share of the photo's height.
    double headShare() const { return headShare_; }
    // The photo's top edge to the crown, as a share of the photo's height.
    double topMargin() const { return topMargin_; }
    // "2 × 2 in" for the 50.8 mm square, else "35 × 45 mm" (one decimal when not whole).
    QString sizeLabel() const;

private:
    IdPhotoSpec(const char* name, IdCategory category, double widthMm, double heightMm, double headShare,
                double topMargin);

    const char* name_;
    IdCategory category_;
    double widthMm_;
    double heightMm_;
    double headShare_;
    double topMargin_;
};
