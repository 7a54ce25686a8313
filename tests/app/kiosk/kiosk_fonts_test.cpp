/*
 * Checks that the font names the kiosk uses lead to the intended font files, by comparing the head
 * and name tables of the face Qt picks with those of the installed Debian file. The suite
 * registers the bundled fonts once, and bundledFaces() then drives the tests of lookup, of the
 * copies beside the program and of Vietnamese coverage. Other tests go through a page's text
 * styles and wordmarks, so they check what a widget would really be drawn with. Coverage is
 * reported as the missing characters themselves, so a failure prints them.
 */
#include "app/kiosk/kiosk_fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_studio.h"
#include "app/kiosk/kiosk_skin.h"
#include "app/kiosk/kiosk_theme.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/christmas_screens.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// The size has no bearing on the results, since the tables and the character support belong to the
// font file, but QRawFont needs one to load a face.
constexpr int kPixelSize = 40;

class KioskFonts : public testing::Test {
protected:
    // The font database belongs to the whole process, so one registration before the first test
    // serves the suite.
    static void SetUpTestSuite() { registerKioskFonts(); }
};

// The face the font database picks for a skin's family name at `weight`.
QRawFont resolved(const QString& name, int weight) {
    QFont font(name);
    // Qt 6 weights use the OpenType scale, so the plain number can be cast: 600 is DemiBold.
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(kPixelSize);
    // Qt substitutes another face when the family or weight is absent, so a result proves nothing
    // until its identity is compared.
    return QRawFont::fromFont(font);
}

// A face's header and naming tables tell one font file from every other.
QByteArray identity(const QRawFont& face) { return face.fontTable("head") + face.fontTable("name"); }

std::string described(const QRawFont& face) { return (face.familyName() + " " + face.styleName()).toStdString(); }

struct Face {
    QString name;
    int weight;
    QString debianFile;
};

// Every face the app bundles, with the Debian file it is a copy of.
std::vector<Face> bundledFaces() {
    // The style word completes the file name, so 600 gives Vollkorn-SemiBold.ttf and
    // Inter-SemiBold.otf. Six weights in two families and the one script face make 13.
    const std::pair<int, const char*> weights[] = {{400, "Regular"}, {500, "Medium"},    {600, "SemiBold"},
                                                   {700, "Bold"},    {800, "ExtraBold"}, {900, "Black"}};
    std::vector<Face> faces;
    for (const auto& [weight, style] : weights) {
        faces.push_back({QStringLiteral("VelmoorSerif"), weight,
                         QStringLiteral("/usr/share/fonts/truetype/vollkorn/Vollkorn-%1.ttf").arg(style)});
        faces.push_back({QStringLiteral("VelmoorSans"), weight,
                         QStringLiteral("/usr/share/fonts/opentype/inter/Inter-%1.otf").arg(style)});
    }
    faces.push_back({QStringLiteral("KioskScript"), 400,
                     QStringLiteral("/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf")});
    return faces;
}

std::string nameOf(const Face& face) { return face.name.toStdString() + " " + std::to_string(face.weight); }

TEST_F(KioskFonts, EachNameAndWeightResolvesToItsDebianFile) {
    for (const Face& face : bundledFaces()) {
        SCOPED_TRACE(nameOf(face));
        const QRawFont file(face.debianFile, kPixelSize);
        // An invalid face has empty tables, and two of those would compare equal, so the file must
        // load before it is compared.
        ASSERT_TRUE(file.isValid()) << face.debianFile.toStdString() << " (scripts/deps)";
        const QRawFont picked = resolved(face.name, face.weight);
        // Compared inside EXPECT_TRUE so that a failure prints the two face names and not the
        // binary tables.
        EXPECT_TRUE(identity(picked) == identity(file)) << described(picked) << " in place of " << described(file);
    }
}

QString bundled(const QString& fileName) {
    // The assets must lie beside the test executable; the working directory plays no part.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fonts/") + fileName;
}

TEST_F(KioskFonts, TheAssetsHoldEachFaceAndItsLicence) {
    for (const Face& face : bundledFaces()) {
        SCOPED_TRACE(nameOf(face));
        // The copy keeps the Debian file's name, and only the directory differs.
        const QRawFont copy(bundled(QFileInfo(face.debianFile).fileName()), kPixelSize);
        ASSERT_TRUE(copy.isValid());
        EXPECT_TRUE(identity(copy) == identity(QRawFont(face.debianFile, kPixelSize)));
    }
    for (const char* licence : {"LICENSE-vollkorn.txt", "LICENSE-inter.txt", "LICENSE-dancing-script.txt"}) {
        SCOPED_TRACE(licence);
        QFile file(bundled(QLatin1String(licence)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The licence's own preamble: its full text, not only its name.
        EXPECT_TRUE(file.readAll().contains("The goals of the Open Font License (OFL)"));
    }
}

// The faces as the screens ask for them: through the skins' text styles.
TEST_F(KioskFonts, TheSkinsTextStylesDrawInTheirFaces) {
    const QString vollkorn = QStringLiteral("/usr/share/fonts/truetype/vollkorn/Vollkorn-%1.ttf");
    const QString inter = QStringLiteral("/usr/share/fonts/opentype/inter/Inter-%1.otf");
    struct Case {
        const char* name;
        const KioskTheme& theme;
        // A plain function pointer takes both the KioskType functions and the wordmark lambda,
        // which converts because it captures nothing.
        TextStyle (*style)(const QWidget*);
        QString debianFile;
    };
    const Case cases[] = {
        {"velmoor display", KioskTheme::velmoor(), &KioskType::display, vollkorn.arg("Black")},
        {"velmoor title", KioskTheme::velmoor(), &KioskType::title, vollkorn.arg("Black")},
        {"velmoor body", KioskTheme::velmoor(), &KioskType::body, inter.arg("Regular")},
        {"velmoor body strong", KioskTheme::velmoor(), &KioskType::bodyStrong, inter.arg("SemiBold")},
        {"velmoor label", KioskTheme::velmoor(), &KioskType::label, inter.arg("Medium")},
        {"christmas wordmark", KioskTheme::christmas(),
         [](const QWidget* widget) { return skinOf(widget).wordmarkStyle(KioskType::title(widget)); },
         QStringLiteral("/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A style finds its theme through the widget it is given, so each case has a new page with
        // the theme installed before the style is asked for.
        QWidget page;
        StudioTheme::install(&page, c.theme.screens());
        const QRawFont picked = QRawFont::fromFont(c.style(&page).font);
        const QRawFont file(c.debianFile, kPixelSize);
        EXPECT_TRUE(identity(picked) == identity(file)) << described(picked) << " in place of " << described(file);
    }
}

TEST_F(KioskFonts, TheSerifsDisplayWeightsAreDistinctFaces) {
    // A weight that fell back to another would repeat its tables: if 500 drew as 400, the set
    // would hold three entries.
    QSet<QByteArray> faces;
    for (int weight : {400, 500, 600, 900}) faces.insert(identity(resolved(QStringLiteral("VelmoorSerif"), weight)));
    EXPECT_EQ(faces.size(), 4);
}

// Characters of `text` that `face` has no glyph for.
QString missingFrom(const QRawFont& face, const QString& text) {
    QString missing;
    // Going by code points keeps a character beyond the 16-bit range whole, where QChars would
    // split it in two.
    for (const char32_t character : text.toUcs4())
        if (!face.supportsCharacter(character) && !missing.contains(QString::fromUcs4(&character, 1)))
            missing += QString::fromUcs4(&character, 1);
    return missing;
}

TEST_F(KioskFonts, SerifAndSansCoverEveryVietnameseLetterAndTheDongSign) {
    QFile table(QStringLiteral(":/l10n/vi.json"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QJsonObject entries = QJsonDocument::fromJson(table.readAll()).object();
    // Broken JSON parses to an empty object, which would leave only the dong sign to look for.
    ASSERT_FALSE(entries.isEmpty());
    // The dong sign is a currency symbol and not a letter, so the filter below would pass over it.
    QString letters = QStringLiteral("₫");
    // Iterating the object gives the translations and not their keys. Combining marks are gathered
    // too, since a decomposed letter needs a glyph for each part.
    for (const QJsonValue& vietnamese : entries)
        for (const QChar character : vietnamese.toString())
            if ((character.isLetter() || character.isMark()) && !letters.contains(character)) letters += character;

    for (const Face& face : bundledFaces()) {
        // The script face is held only to the texts drawn in it, which the two tests below check.
        if (face.name == QLatin1String("KioskScript")) continue;
        SCOPED_TRACE(nameOf(face));
        EXPECT_EQ(missingFrom(resolved(face.name, face.weight), letters).toStdString(), "");
    }
}

// Only wordmarks are drawn in a skin's wordmark face (the face of no other text today).
TEST_F(KioskFonts, TheWordmarkFacesCoverTheirWordmarksInBothLanguages) {
    // Counted so that the test fails, and does not pass on nothing, if no theme has a wordmark
    // font.
    int wordmarks = 0;
    for (const KioskTheme& theme : KioskTheme::all()) {
        if (!theme.skin.wordmarkFont) continue;
        QWidget page;
        StudioTheme::install(&page, theme.screens());
        KioskStudio::set(&page, QStringLiteral("Lumen"));
        const QRawFont face = resolved(*theme.skin.wordmarkFont, 400);
        for (const bool vietnamese : {false, true}) {
            SCOPED_TRACE(theme.id.toStdString() + (vietnamese ? " vi" : " en"));
            l10n::setVietnamese(vietnamese);
            const QString wordmark = wordmarkOf(&page);
            ASSERT_FALSE(wordmark.isEmpty());
            EXPECT_EQ(missingFrom(face, wordmark).toStdString(), "");
            ++wordmarks;
        }
    }
    EXPECT_GT(wordmarks, 0);
}

TEST_F(KioskFonts, TheScriptFaceCoversTheChristmasScreensScriptTexts) {
    const QRawFont face = resolved(QStringLiteral("KioskScript"), 400);
    for (const QString& text : {Xmas::headline, Xmas::greeting}) {
        SCOPED_TRACE(text.toStdString());
        // A line break is layout and would be reported as a missing glyph, so it is taken out of a
        // copy of the text.
        EXPECT_EQ(missingFrom(face, QString(text).remove(QLatin1Char('\n'))).toStdString(), "");
    }
}

}  // namespace
