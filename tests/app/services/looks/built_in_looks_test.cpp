#include "app/services/looks/built_in_looks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "app/services/settings/language.h"

namespace {

struct LookRow {
    const char* id;
    const char* name;
    PresetCategory category;
    // The recipe's values other than the identity's, in the edit's JSON form.
    const char* recipe;
};

// The built-in looks as the studio's looks panel lists them.
const LookRow kRows[] = {
    {"natural-clean", "Clean", PresetCategory::natural,
     R"({"exposure":0.15,"contrast":0.05,"highlights":-0.2,"shadows":0.15,"vibrance":0.1})"},
    {"natural-crisp", "Crisp", PresetCategory::natural,
     R"({"contrast":0.25,"highlights":-0.15,"shadows":0.1,"saturation":0.05,"vibrance":0.2})"},
    {"portrait-warm", "Warm Skin", PresetCategory::portrait,
     R"({"exposure":0.25,"contrast":0.05,"shadows":0.2,"temperature":0.2,"vibrance":0.15,
         "hsl":{"orange":{"s":-0.15,"l":0.15},"red":{"s":-0.1}}})"},
    {"portrait-soft", "Soft Glow", PresetCategory::portrait,
     R"({"exposure":0.35,"contrast":-0.2,"highlights":-0.3,"shadows":0.35,"saturation":-0.1,
         "hsl":{"orange":{"l":0.2}}})"},
    {"bright-airy", "Airy", PresetCategory::bright,
     R"({"exposure":0.6,"contrast":-0.15,"highlights":-0.4,"shadows":0.4,"temperature":-0.05,
         "saturation":-0.1,"hsl":{"blue":{"l":0.2},"green":{"s":-0.3}}})"},
    {"bright-pastel", "Pastel", PresetCategory::bright,
     R"({"exposure":0.45,"contrast":-0.25,"shadows":0.3,"tint":0.08,"saturation":-0.25,
         "vibrance":0.2})"},
    {"film-warm", "Kodak Warm", PresetCategory::film,
     R"({"exposure":0.1,"contrast":0.15,"highlights":-0.25,"shadows":0.25,"temperature":0.3,
         "tint":0.05,"saturation":-0.05,
         "hsl":{"yellow":{"h":-8,"s":0.1},"green":{"h":12,"s":-0.25},"blue":{"h":-6,"s":-0.2}}})"},
    {"film-classic-chrome", "Chrome", PresetCategory::film,
     R"({"contrast":0.2,"highlights":-0.2,"shadows":-0.1,"saturation":-0.3,
         "hsl":{"blue":{"h":-5,"s":0.1,"l":-0.2},"red":{"s":0.1}}})"},
    {"moody-teal", "Teal & Orange", PresetCategory::moody,
     R"({"exposure":-0.15,"contrast":0.3,"highlights":-0.3,"shadows":-0.15,
         "hsl":{"orange":{"s":0.15},"aqua":{"h":10,"s":0.3},"blue":{"h":-15,"s":0.2,"l":-0.2},
                "green":{"h":25,"s":-0.4}}})"},
    {"moody-dark", "Low Key", PresetCategory::moody,
     R"({"exposure":-0.35,"contrast":0.35,"highlights":-0.2,"shadows":-0.3,"saturation":-0.2})"},
    {"bw-classic", "Classic B&W", PresetCategory::bw,
     R"({"contrast":0.2,"highlights":-0.1,"shadows":0.1,"saturation":-1.0})"},
    {"bw-dramatic", "Dramatic B&W", PresetCategory::bw,
     R"({"exposure":-0.2,"contrast":0.45,"highlights":-0.3,"shadows":-0.2,"saturation":-1.0})"},
    {"booth-korean", "Korean Clear", PresetCategory::portrait,
     R"({"exposure":0.4,"contrast":-0.1,"highlights":-0.25,"shadows":0.25,"temperature":-0.08,
         "tint":0.06,"vibrance":0.1,"hsl":{"orange":{"s":-0.1,"l":0.2},"red":{"s":-0.05}}})"},
    {"booth-peach", "Peach", PresetCategory::bright,
     R"({"exposure":0.3,"contrast":-0.05,"shadows":0.15,"temperature":0.12,"tint":0.1,
         "saturation":-0.05,"hsl":{"orange":{"l":0.15},"red":{"s":-0.1}}})"},
    {"booth-cool", "Cool Breeze", PresetCategory::bright,
     R"({"exposure":0.2,"contrast":0.05,"shadows":0.1,"temperature":-0.25,"tint":-0.03,
         "saturation":-0.1,"hsl":{"blue":{"l":0.1},"orange":{"s":-0.1}}})"},
    {"film-vintage", "Vintage Fade", PresetCategory::film,
     R"({"exposure":0.05,"contrast":-0.2,"highlights":-0.2,"shadows":0.3,"temperature":0.15,
         "saturation":-0.35,"hsl":{"yellow":{"h":-5},"green":{"s":-0.3}}})"},
    {"booth-flash", "Y2K Flash", PresetCategory::natural,
     R"({"exposure":0.15,"contrast":0.35,"highlights":-0.1,"shadows":-0.1,"temperature":0.05,
         "saturation":0.15,"vibrance":0.1})"},
};

TEST(BuiltInLooks, MatchTheTableRowByRow) {
    const std::vector<Preset>& looks = builtInLooks();
    ASSERT_EQ(looks.size(), std::size(kRows));
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const LookRow& row = kRows[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(looks[i].id(), QString::fromLatin1(row.id));
        EXPECT_EQ(looks[i].storedName(), QString::fromUtf8(row.name));
        EXPECT_EQ(looks[i].category(), row.category);
        EXPECT_EQ(looks[i].adjustments(),
                  Adjustments::fromJson(nlohmann::ordered_json::parse(row.recipe)));
        EXPECT_FALSE(looks[i].fields().has_value());
    }
}

TEST(BuiltInLooks, FillEveryCategoryButTheUsers) {
    std::map<PresetCategory, int> counts;
    for (const Preset& look : builtInLooks()) ++counts[look.category()];
    EXPECT_EQ(counts, (std::map<PresetCategory, int>{{PresetCategory::natural, 3},
                                                     {PresetCategory::portrait, 3},
                                                     {PresetCategory::bright, 4},
                                                     {PresetCategory::film, 3},
                                                     {PresetCategory::moody, 2},
                                                     {PresetCategory::bw, 2}}));
}

// Names of built-in looks and category labels are shown translated: a text missing from the
// Vietnamese table would show in English.
TEST(BuiltInLooks, NamesAndCategoriesHaveVietnameseEntries) {
    QFile file(QStringLiteral(":/l10n/vi.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto table = nlohmann::json::parse(bytes.begin(), bytes.end());

    for (const Preset& look : builtInLooks()) {
        EXPECT_TRUE(table.contains(look.storedName().toStdString())) << look.id().toStdString();
    }
    Language::instance().set(AppLanguage::en);
    for (const PresetCategory category : kPresetCategories) {
        EXPECT_TRUE(table.contains(label(category).toStdString())) << name(category);
    }
}

}  // namespace
