// Every element of the guest screens on one page, in each skin and both languages.

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_theme.h"
#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/kiosk_mocks.h"
#include "app/kiosk/screens/kiosk_notices.h"
#include "app/kiosk/screens/kiosk_photos.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/thumbnail_cache.h"
#include "tests/support/screenshot.h"

namespace {

// One run of the sheet. The name ends up both in the test's name and in the screenshot's file
// name, so it has to be unique among the cases and hold nothing but letters, digits and
// underscores. The theme is pointed at, not owned.
struct SheetCase {
    const char* name;
    const KioskTheme* theme;
    bool vietnamese;
};

// A landscape picture: a sky over a field, a sun on the left, so that a mirror shows.
QString writePhoto(const QTemporaryDir& folder) {
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1200, 500, QColor(0x7F, 0xB7, 0xE6));
    painter.fillRect(0, 500, 1200, 300, QColor(0x4C, 0x9A, 0x3F));
    painter.setBrush(QColor(0xFF, 0xD2, 0x3F));
    painter.setPen(Qt::NoPen);
    // Covers x 150 to 370 of 1200. Flipped, the sun would lie at 830 to 1050, so its side tells
    // whether the flip was applied.
    painter.drawEllipse(QPointF(260, 240), 110, 110);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    image.save(path, "PNG");
    return path;
}

// A 400 x 600 frame: a cream border with two windows, the lower one covered by a sticker.
QString writeFrame(const QTemporaryDir& folder) {
    // Needs an alpha channel, since the windows are holes in the picture.
    QImage image(400, 600, QImage::Format_ARGB32);
    image.fill(QColor(0xFB, 0xF3, 0xE4));
    QPainter painter(&image);
    // Clear sets the pixels to alpha 0. Under the default mode a transparent fill would leave the
    // cream as it is and cut no window.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRectF(30, 30, 340, 250), Qt::transparent);
    painter.fillRect(QRectF(30, 300, 340, 220), Qt::transparent);
    // Back to normal painting, or the sticker would cut a third hole instead of covering the lower
    // window.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Reaches 10 pixels past the lower window on each side: x 20 to 380 over 30 to 370, y 290 to
    // 530 over 300 to 520.
    painter.fillRect(QRectF(20, 290, 360, 240), QColor(0xD9, 0x4F, 0x70));
    painter.end();
    const QString path = folder.filePath(QStringLiteral("frame.png"));
    image.save(path, "PNG");
    return path;
}

class ElementSheet : public testing::TestWithParam<SheetCase> {};

// Builds the whole page in one go, waits until the pictures that load in the background have come
// in, then compares a single picture of it with the stored one for this skin and language.
TEST_P(ElementSheet, EveryElementOnOnePage) {
    const SheetCase& sheet = GetParam();
    testsupport::pinScreenshotFonts();
    // Set before the first widget, because the labels are translated while they are built. The
    // setting is global to the process, so the last line of the test puts English back for the
    // tests that follow.
    l10n::setVietnamese(sheet.vietnamese);
    // Declared before the page, so the files are still there while the widgets that read them
    // live.
    QTemporaryDir folder;
    const auto photo = std::make_shared<Photo>(writePhoto(folder).toStdString(), QDateTime());
    // The same file as the plain photo; the flip is in the edit record alone, so a difference
    // between the two comes from the element and not from the picture on disk.
    const auto mirrored = std::make_shared<Photo>(photo->path(), QDateTime(),
                                                  EditRecordEntry{.adjustments = Adjustments({.flipH = true})});
    // Nothing writes this file, so decoding it has to fail.
    const auto broken = std::make_shared<Photo>(folder.filePath(QStringLiteral("missing.jpg")).toStdString(), QDateTime());
    SlotFrame::Fields fields;
    fields.id = QStringLiteral("sheet");
    fields.width = 400;
    fields.height = 600;
    // The same rectangles that writeFrame cuts out. Change them together, or the photos no longer
    // sit behind the windows.
    fields.slotRects = {{30, 30, 340, 250}, {30, 300, 340, 220}};
    fields.source = SlotFrameSource::local;
    fields.path = writeFrame(folder);
    const SlotFrame frame(fields);

    QWidget page;
    page.setFixedSize(1280, 800);
    // Comes before the children are made: the pill below reads its colours from the page while its
    // style sheet is put together.
    StudioTheme::install(&page, sheet.theme->screens());
    page.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(20);

    // Made without a parent. Adding it to the grid hands its widgets to the page, which deletes
    // them in the end.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addWidget(new KioskLogo([] {}));
    buttons->addWidget(new KioskPrimaryButton(l10n::tr(QStringLiteral("Shoot")), [] {}, Icon::photoCamera, 88));
    // The same label without a call and without an icon, next to the button that has both.
    buttons->addWidget(new KioskPrimaryButton(l10n::tr(QStringLiteral("Shoot")), nullptr, std::nullopt, 80));
    buttons->addWidget(new KioskSecondaryButton(l10n::tr(QStringLiteral("Cancel")), [] {}, Icon::close, 64));
    auto* pill = new QLabel(l10n::tr(QStringLiteral("Exit the kiosk")));
    pill->setAlignment(Qt::AlignCenter);
    pill->setFixedHeight(46);
    // A radius of 23 is half the fixed height of 46, which rounds the ends fully. The two numbers
    // go together.
    pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 23px; padding: 0 20px;")
                            .arg(StudioTheme::colors(&page).surface.name(), StudioTheme::colors(&page).text.name()));
    buttons->addWidget(new KioskLift(pill, 999));
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 3);

    // Cell 0 gets the plain photo and cell 1 the mirrored one. The other cells get no widget, so
    // the strip also shows its placeholders.
    auto* strip = new StripMock(StripLayout::double2x6x4, kBoothFrameStyles[1],
                                [&](int index) -> QWidget* {
                                    if (index > 1) return nullptr;
                                    return new KioskPhoto(index == 0 ? photo : mirrored, KioskFit::cover, 360);
                                },
                                400);
    // Takes column 0 over rows 1 and 2, beside both the PIN pad and the notices.
    grid->addWidget(new KioskSidePanel(300, strip), 1, 0, 2, 1);

    auto* pin = new QVBoxLayout;
    pin->setSpacing(20);
    auto* dots = new PinDots(6);
    // Half of the six, so that filled and empty dots are both in the picture.
    dots->setFilled(3);
    pin->addWidget(dots, 0, Qt::AlignHCenter);
    pin->addWidget(new PinPad({[](const QString&) {}, [] {}, [] {}}, 64), 0, Qt::AlignHCenter);
    grid->addLayout(pin, 1, 1);

    auto* pictures = new QVBoxLayout;
    pictures->setSpacing(16);
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    // The 400 x 600 frame has to fit into 200 x 200, so the height decides: the scale is a third
    // and the mock about 133 wide.
    auto* mock = new SlotFrameMock(frame, FrameText{.text = QStringLiteral("Anna & Minh"), .color = 0xFF3D2118},
                                   [&](int) { return new KioskPhoto(photo, KioskFit::cover, 360); }, 200, 200);
    auto* shown = new KioskPhoto(photo, KioskFit::cover, 360);
    shown->setFixedSize(110, 100);
    auto* flipped = new KioskPhoto(mirrored, KioskFit::contain, 360);
    flipped->setFixedSize(110, 100);
    // Black and white through the photo engine.
    ThumbnailCache renders({.size = 360});
    // The preview comes later through the cache, under the key given here; the wait below checks
    // that it has arrived.
    auto* rendered = new KioskRenderedPhoto(photo, renders, QStringLiteral("kiosk:grey"),
                                            Adjustments({.saturation = -1}), KioskFit::cover);
    rendered->setFixedSize(110, 100);
    auto* unreadable = new KioskPhoto(broken, KioskFit::cover, 360);
    unreadable->setFixedSize(100, 100);
    top->addWidget(new KioskCountdown(3), 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(mock);
    top->addStretch(1);
    // The list's type is written out because the pointers are of two different classes and could
    // not be deduced to one.
    for (QWidget* picture : std::initializer_list<QWidget*>{shown, flipped, rendered, unreadable})
        bottom->addWidget(picture);
    bottom->addStretch(1);
    pictures->addLayout(top);
    pictures->addLayout(bottom);
    grid->addLayout(pictures, 1, 2, Qt::AlignTop);

    auto* notices = new QHBoxLayout;
    notices->setSpacing(16);
    notices->addWidget(new NoCameraNotice(false), 1);
    auto* dark = new QWidget;
    // A child widget does not paint its palette's window colour unless told to; without this the
    // notice would stand on the page's own background.
    dark->setAutoFillBackground(true);
    QPalette darkPalette = dark->palette();
    darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark->setPalette(darkPalette);
    auto* darkBox = new QVBoxLayout(dark);
    darkBox->setContentsMargins(12, 12, 12, 12);
    darkBox->addWidget(new NoCameraNotice(true));
    notices->addWidget(dark, 1);
    notices->addWidget(new NoLivePictureNotice(QStringLiteral("Live view failed: battery level too low")), 1);
    grid->addLayout(notices, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    page.show();
    // Looks the children up again at each poll, so that pictures added or replaced meanwhile count
    // too. A photo that cannot be read also stops decoding, so the missing file does not hold up
    // the wait.
    const auto settled = [&] {
        for (auto* decoding : page.findChildren<KioskPhoto*>())
            if (decoding->decoding()) return false;
        for (auto* loading : page.findChildren<MockPicture*>())
            if (loading->loading()) return false;
        return mock->ready() && !rendered->preview().isNull();
    };
    // Runs the event loop until the condition holds or the time is up, and ends the test if it
    // does not, before a half loaded page is compared.
    ASSERT_TRUE(QTest::qWaitFor(settled));
    // Lets layout and paint events queued by the last arrival run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::matchesScreenshot(
        page, QStringLiteral("app/kiosk/screenshots/elements_%1.png").arg(QLatin1String(sheet.name))));
    l10n::setVietnamese(false);
}

// A new case needs its own stored picture: "classic_vi" is compared with elements_classic_vi.png.
INSTANTIATE_TEST_SUITE_P(Skins, ElementSheet,
                         testing::Values(SheetCase{"classic_en", &KioskTheme::classic(), false},
                                         SheetCase{"classic_vi", &KioskTheme::classic(), true},
                                         SheetCase{"velmoor_en", &KioskTheme::velmoor(), false},
                                         SheetCase{"velmoor_vi", &KioskTheme::velmoor(), true},
                                         SheetCase{"christmas_en", &KioskTheme::christmas(), false},
                                         SheetCase{"christmas_vi", &KioskTheme::christmas(), true}),
                         [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

}  // namespace
