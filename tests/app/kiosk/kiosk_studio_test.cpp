/*
 * Checks how a widget finds the studio name set on a page above it, and how the wordmark and brand
 * lines are built from that name, the page's skin and the interface language. The tests put the
 * name, and a theme where one is needed, on a parent widget and read through a child. The language
 * is switched by a free function and not on the page, so the loops set it before each reading.
 */
#include "app/kiosk/kiosk_studio.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"

namespace {

TEST(KioskStudio, TheScreensReadThePagesNameTrimmedAndOrvelaWhenBlankOrNone) {
    struct Case {
        const char* name;
        std::optional<QString> set;
        const char* expected;
    };
    const Case cases[] = {
        {"none set", std::nullopt, "Orvela"},
        {"empty", QString(), "Orvela"},
        {"blanks only", QStringLiteral("  \t "), "Orvela"},
        {"padded", QStringLiteral("  Lumen Studio "), "Lumen Studio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        // Two levels below the page, so the lookup has to climb past a parent that was given no
        // name.
        auto* screen = new QWidget(new QWidget(&page));
        // Without a value set() is not called at all, which is a different case from setting an
        // empty name.
        if (c.set) KioskStudio::set(&page, *c.set);
        EXPECT_EQ(KioskStudio::of(screen), QString::fromUtf8(c.expected));
    }
}

TEST(KioskStudio, ANewNameOnThePageIsToldToItsScreensOnce) {
    QWidget page;
    auto* screen = new QWidget(&page);
    KioskStudio::set(&page, QStringLiteral("Lumen"));
    KioskStudio* studio = KioskStudio::find(screen);
    ASSERT_NE(studio, nullptr);
    // The spy starts after the first name is in place, so its count covers only what follows: 0
    // for the same name again, 1 for a new one.
    QSignalSpy changed(studio, &KioskStudio::changed);

    KioskStudio::set(&page, QStringLiteral("Lumen"));
    EXPECT_EQ(changed.count(), 0);
    KioskStudio::set(&page, QStringLiteral("Aster"));
    EXPECT_EQ(changed.count(), 1);
    // A new name keeps the same object, so a pointer or connection a screen already holds stays
    // good.
    EXPECT_EQ(KioskStudio::find(screen), studio);
    EXPECT_EQ(KioskStudio::of(screen), QStringLiteral("Aster"));

    QWidget elsewhere;
    EXPECT_EQ(KioskStudio::find(&elsewhere), nullptr);
}

// A guest page of `theme` carrying the studio's name, and a screen on it.
struct Page {
    Page(const KioskTheme& theme, const QString& studio) {
        StudioTheme::install(&page, theme.screens());
        KioskStudio::set(&page, studio);
    }
    // Declared before `screen`, whose initialiser takes its address; as the Qt parent it also
    // deletes the screen.
    QWidget page;
    QWidget* screen = new QWidget(&page);
};

TEST(KioskStudio, TheWordmarkIsTheSkinsTranslatedOrTheStudiosName) {
    struct Case {
        const KioskTheme& theme;
        const char* english;
        const char* vietnamese;
    };
    for (const Case& c : {Case{KioskTheme::velmoor(), "Velmoor:", "Velmoor:"},
                          // Its script face lacks the Vietnamese letters: it stays English.
                          Case{KioskTheme::christmas(), "Merry Christmas", "Merry Christmas"},
                          Case{KioskTheme::classic(), "Lumen", "Lumen"}}) {
        SCOPED_TRACE(c.theme.id.toStdString());
        Page page(c.theme, QStringLiteral("Lumen"));
        l10n::setVietnamese(false);
        EXPECT_EQ(wordmarkOf(page.screen), QString::fromUtf8(c.english));
        l10n::setVietnamese(true);
        EXPECT_EQ(wordmarkOf(page.screen), QString::fromUtf8(c.vietnamese));
    }
    QWidget unthemed;
    EXPECT_EQ(wordmarkOf(&unthemed), QStringLiteral("Orvela"));
}

TEST(KioskStudio, BrandTextTranslatesAndFillsTheStudio) {
    // The padding has to be gone when {studio} is filled in: " Lumen " gives "Welcome to Lumen".
    Page page(KioskTheme::velmoor(), QStringLiteral(" Lumen "));
    struct Case {
        const char* text;
        const char* english;
        const char* vietnamese;
    };
    for (const Case& c : {
             Case{"THANK YOU FOR SHOOTING WITH VELMOOR", "THANK YOU FOR SHOOTING WITH VELMOOR",
                  "CẢM ƠN BẠN ĐÃ CHỤP CÙNG VELMOOR"},
             Case{"SELF STUDIO", "SELF STUDIO", "STUDIO TỰ PHỤC VỤ"},
             Case{"Welcome to {studio}", "Welcome to Lumen", "Welcome to Lumen"},
         }) {
        SCOPED_TRACE(c.text);
        l10n::setVietnamese(false);
        EXPECT_EQ(brandText(page.screen, QString::fromUtf8(c.text)), QString::fromUtf8(c.english));
        l10n::setVietnamese(true);
        EXPECT_EQ(brandText(page.screen, QString::fromUtf8(c.text)), QString::fromUtf8(c.vietnamese));
    }
}

}  // namespace
