#include "app/l10n/tr.h"

#include <QFile>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/services/settings/language.h"

using l10n::tr;

namespace {

struct Row {
    const char* english;
    const char* vietnamese;
};

const Row tellingRows[] = {
    {"Settings", "Cài đặt"},
    {"APPEARANCE", "GIAO DIỆN"},
    {"LANGUAGE", "NGÔN NGỮ"},
    {"System", "Theo hệ thống"},
    {"Light", "Sáng"},
    {"Dark", "Tối"},
    {"Red", "Đỏ"},
    {"Aqua", "Xanh ngọc"},
    {"Magenta", "Hồng tím"},
    {"Styles", "Phong cách"},
    {"Paper", "Khổ giấy"},
    {"{n} stars ({n})", "{n} sao ({n})"},
    {"Uploading {name} · {n} waiting", "Đang tải lên {name} · {n} đang chờ"},
    {"On this phone, in the {folder} folder", "Trên điện thoại này, trong thư mục {folder}"},
    {"Orvela could not start:\n{error}", "Orvela không khởi động được:\n{error}"},
};

class TrTest : public testing::Test {
protected:
    void speak(AppLanguage language) { Language::instance().set(language); }
};

TEST_F(TrTest, TheTellingRowsInBothLanguages) {
    speak(AppLanguage::vi);
    for (const Row& row : tellingRows) EXPECT_EQ(tr(row.english), row.vietnamese) << row.english;
    speak(AppLanguage::en);
    for (const Row& row : tellingRows) EXPECT_EQ(tr(row.english), row.english) << row.english;
}

TEST_F(TrTest, ATextMissingFromTheTableComesBackUnchanged) {
    for (const AppLanguage language : {AppLanguage::vi, AppLanguage::en}) {
        speak(language);
        EXPECT_EQ(tr("Not in any table"), "Not in any table");
        EXPECT_EQ(tr("settings"), "settings");
    }
}

TEST_F(TrTest, PlaceholdersAreFilledByNameInBothLanguages) {
    speak(AppLanguage::vi);
    EXPECT_EQ(tr("{n} stars ({n})", {{"n", 3}}), "3 sao (3)");
    EXPECT_EQ(tr("Uploading {name} · {n} waiting", {{"n", 12}, {"name", "IMG_0042.jpg"}}),
              "Đang tải lên IMG_0042.jpg · 12 đang chờ");
    EXPECT_EQ(tr("Orvela could not start:\n{error}", {{"error", "Engine not started"}}),
              "Orvela không khởi động được:\nEngine not started");
    speak(AppLanguage::en);
    EXPECT_EQ(tr("{n} stars ({n})", {{"n", 3}}), "3 stars (3)");
    EXPECT_EQ(tr("{n} stars ({n})", {{"n", 2.5}}), "2.5 stars (2.5)");
}

TEST_F(TrTest, AMissingValueLeavesItsPlaceholderAndAnUnusedValueChangesNothing) {
    for (const AppLanguage language : {AppLanguage::vi, AppLanguage::en}) {
        speak(language);
        const QString template_ = tr("On this phone, in the {folder} folder");
        EXPECT_EQ(tr("On this phone, in the {folder} folder", {{"name", "x"}}), template_);
        EXPECT_TRUE(template_.contains("{folder}"));
    }
}

// The table as shipped: one JSON object, one entry per line.
nlohmann::json shippedTable() {
    QFile file(":/l10n/vi.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

QStringList placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\w+\})"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text)) found << match.captured();
    found.sort();
    return found;
}

TEST(VietnameseTableTest, EveryVietnameseTextHoldsExactlyThePlaceholdersOfItsEnglishText) {
    const nlohmann::json table = shippedTable();
    ASSERT_TRUE(table.is_object());
    for (const auto& [english, vietnamese] : table.items()) {
        ASSERT_TRUE(vietnamese.is_string()) << english;
        EXPECT_EQ(placeholdersOf(QString::fromStdString(vietnamese.get<std::string>())),
                  placeholdersOf(QString::fromStdString(english)))
            << english;
    }
}

TEST(VietnameseTableTest, TheFileKeepsOneEntryPerLine) {
    QFile file(":/l10n/vi.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    static const QRegularExpression entry(QStringLiteral(R"(^"(?:[^"\\]|\\.)*": "(?:[^"\\]|\\.)*",?$)"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.front(), "{");
    EXPECT_EQ(lines.back(), "}");
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(entry.match(lines[i]).hasMatch()) << "line " << i + 1 << ": " << lines[i].toStdString();
}

// A JSON reader keeps one of two entries of the same text: the other, written later, is lost.
TEST(VietnameseTableTest, EachEnglishTextHasOneEntry) {
    QFile file(":/l10n/vi.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    static const QRegularExpression key(QStringLiteral(R"(^("(?:[^"\\]|\\.)*"):)"));
    QSet<QString> seen;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch found = key.match(line);
        if (!found.hasMatch()) continue;
        EXPECT_FALSE(seen.contains(found.captured(1))) << "twice: " << found.captured(1).toStdString();
        seen.insert(found.captured(1));
    }
}

}  // namespace
