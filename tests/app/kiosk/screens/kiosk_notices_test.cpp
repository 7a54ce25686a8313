/*
 * Checks the notices shown when there is no camera or no live picture, and the look of the
 * countdown. An error text from the camera is matched against rows of known words to find a hint,
 * and the notice shows that hint for the staff beside the error itself. The colour tests install a
 * theme on a parent widget and then read label palettes or rendered pixels, since a notice takes
 * its colours from where it is placed.
 */
#include "app/kiosk/screens/kiosk_notices.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"
#include "tests/app/support/print_qstring.h"

namespace {

TEST(KioskNotices, HintFollowsTheFirstMatchingRowWhateverTheCase) {
    l10n::setVietnamese(false);
    struct Case {
        const char* error;
        const char* hint;  // none: no hint
    };
    const char* const card = "Put a memory card in the camera (formatted in the camera), or set it to shoot without a card.";
    // The order of the rows matters. "No card, low battery" names both a card and a battery and
    // gets the card hint, while "CARD PROTECTED" gets the one about the lock and not the general
    // card hint. Upper and lower case make no difference.
    for (const Case& c : {
             Case{"Live view failed: set the dial to P/A/S/M", "Turn the camera's mode dial to P, A, S or M (not AUTO or a scene mode)."},
             Case{"0x2019 CARD PROTECTED", "Unlock the memory card (the small switch on its side)."},
             Case{"No card, low battery", card},
             Case{"card unformatted", card},
             Case{"Battery level too low", "Charge the battery or use the mains adapter."},
             Case{"Internal temperature high", "The camera is too hot: turn it off for a few minutes."},
             Case{"Shutter fully pressed", "Release the shutter button and turn mirror-up off, then try again."},
             Case{"SDRAM busy", "The camera is still saving a photo: wait a moment."},
             Case{"Live view not supported", nullptr},
             Case{"Device busy", nullptr},
             Case{"", nullptr},
         }) {
        SCOPED_TRACE(c.error);
        const auto hint = NoLivePictureNotice::hint(QString::fromLatin1(c.error));
        // Checked by its beginning alone; the table holds no hint for this case, so it has to be
        // caught before the check for none.
        if (QString::fromLatin1(c.error).contains("not supported"))
            EXPECT_TRUE(hint && hint->startsWith("This camera does not send live view over USB."));
        else if (c.hint)
            EXPECT_EQ(hint, QString::fromLatin1(c.hint));
        else
            EXPECT_FALSE(hint);
    }
    l10n::setVietnamese(true);
    EXPECT_EQ(NoLivePictureNotice::hint("battery"), "Sạc pin hoặc dùng bộ đổi nguồn.");
    l10n::setVietnamese(false);
}

TEST(KioskNotices, NoLivePictureShowsTheFixAndTheErrorOnlyWhenThereAreThey) {
    l10n::setVietnamese(false);
    struct Case {
        std::optional<QString> error;
        bool fix;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{"Device busy", false}, Case{"Battery low", true}}) {
        SCOPED_TRACE(c.error.value_or("none").toStdString());
        NoLivePictureNotice notice(c.error);
        EXPECT_EQ(notice.objectName(), "no-live-picture");
        // The label is not created at all when there is no hint, so a null pointer is the expected
        // result for "Device busy". The error label goes by the error alone and is there in that
        // case.
        auto* fix = notice.findChild<QLabel*>("no-live-picture-fix");
        EXPECT_EQ(fix != nullptr, c.fix);
        if (fix) {
            EXPECT_EQ(fix->text(), "Staff: Charge the battery or use the mains adapter.");
        }
        auto* error = notice.findChild<QLabel*>("no-live-picture-error");
        EXPECT_EQ(error != nullptr, c.error.has_value());
        if (error) {
            EXPECT_EQ(error->text(), *c.error);
            // Plain text keeps an error that happens to contain markup characters readable as it
            // was sent.
            EXPECT_EQ(error->textFormat(), Qt::PlainText);
        }
    }
}

// Screens build their notices before placing them: the colours are the skin's all the same.
TEST(KioskNotices, NoticesTakeTheColoursOfTheThemeTheyArePlacedIn) {
    QWidget screen;
    StudioTheme::install(&screen, KioskTheme::velmoor().screens());
    const StudioColors& skin = StudioTheme::colors(&screen);
    // Guards the checks below: if the skin's muted colour equalled the light theme's, they would
    // pass even for a notice that ignored its parent.
    ASSERT_NE(skin.textMuted, StudioColors::light().textMuted);
    auto* live = new NoLivePictureNotice(QStringLiteral("Battery low"));
    auto* camera = new NoCameraNotice(false);
    // Given a parent only after construction, so colours picked in the constructor would be the
    // wrong ones.
    for (QWidget* notice : {static_cast<QWidget*>(live), static_cast<QWidget*>(camera)}) notice->setParent(&screen);
    screen.show();
    // The line is the label's place among the notice's child labels, so adding or moving a label
    // shifts these numbers.
    const auto colourOf = [](QWidget* notice, int line) {
        return notice->findChildren<QLabel*>().at(line)->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(colourOf(live, 0), skin.textMuted);
    EXPECT_EQ(colourOf(live, 1), skin.warning);
    EXPECT_EQ(colourOf(camera, 1), skin.text);
    EXPECT_EQ(colourOf(camera, 2), skin.textMuted);
}

TEST(KioskNotices, CountdownTakesTheLookOfTheSkin) {
    struct Case {
        const KioskTheme* theme;
        QColor top;  // at the top of the circle's box, on its middle line
    };
    for (const Case& c : {Case{&KioskTheme::classic(), QColor(255, 255, 255, 217)},
                          Case{&KioskTheme::velmoor(), *KioskTheme::velmoor().skin.ink},
                          Case{&KioskTheme::christmas(), QColor(0, 0, 0, 0)}}) {
        SCOPED_TRACE(c.theme->id.toStdString());
        QWidget screen;
        StudioTheme::install(&screen, c.theme->screens());
        auto* countdown = new KioskCountdown(3, 128, &screen);
        countdown->resize(countdown->sizeHint());
        QImage picture(countdown->size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // Without the window background flag, nothing but the element's own painting lands on the
        // transparent picture, and its alpha can be checked too.
        countdown->render(&picture, {}, {}, QWidget::DrawChildren);
        // The box is 128 wide, so x 64 is its middle line, and y 1 is just inside the top edge.
        const QColor top = picture.pixelColor(64, 1);
        // The margin of 20 leaves room for smoothing at the circle's edge.
        EXPECT_NEAR(top.red(), c.top.red(), 20);
        EXPECT_NEAR(top.green(), c.top.green(), 20);
        EXPECT_NEAR(top.blue(), c.top.blue(), 20);
        EXPECT_NEAR(top.alpha(), c.top.alpha(), 20);
    }
}

}  // namespace
