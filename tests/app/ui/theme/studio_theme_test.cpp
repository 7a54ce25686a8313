#include "app/ui/theme/studio_theme.h"

#include <QEvent>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"

namespace {

// QFont keeps letter spacing in steps of 1/64 pixel.
constexpr qreal spacingStep = 1.0 / 64;

QImage picture(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(StudioTheme, EveryWidgetReadsTheThemeOfItsNearestAncestor) {
    QWidget outer;
    StudioTheme::install(&outer, buildTheme(Brightness::light, false));
    auto* inner = new QWidget(&outer);
    StudioTheme::install(inner, buildTheme(Brightness::dark, true));
    auto* deep = new QWidget(new QWidget(inner));
    auto* beside = new QWidget(&outer);
    outer.show();

    EXPECT_EQ(StudioTheme::colors(deep), StudioColors::dark());
    EXPECT_EQ(StudioTheme::text(deep).bodyMedium.size, 14);  // the kiosk sizing of `inner`
    EXPECT_EQ(StudioTheme::colors(beside), StudioColors::light());
    EXPECT_EQ(StudioTheme::text(beside).bodyMedium.size, 13);
    EXPECT_EQ(deep->palette().color(QPalette::Window), StudioColors::dark().background);
}

TEST(StudioTheme, AWidgetOutsideEveryThemeReadsTheLightStudioTheme) {
    QWidget loose;
    EXPECT_EQ(StudioTheme::find(&loose), nullptr);
    EXPECT_EQ(StudioTheme::colors(&loose), StudioColors::light());
    EXPECT_EQ(StudioTheme::text(&loose).bodyMedium.size, 13);
}

TEST(StudioTheme, DescendantsGetTheProxyStyleThroughTheStyleSheet) {
    QWidget top;
    StudioTheme::install(&top, buildTheme(Brightness::light, true));
    auto* slider = new QSlider(Qt::Horizontal, new QWidget(&top));
    EXPECT_EQ(slider->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, slider), 400);
    EXPECT_EQ(slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider), 14);
    EXPECT_EQ(slider->style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, slider), 22);
}

QPushButton* button(QWidget* parent, const char* variant) {
    auto* b = new QPushButton(QStringLiteral("Export"), parent);
    if (variant) StudioTheme::setVariant(b, variant);
    return b;
}

TEST(StudioTheme, ButtonsAreThirtySixHighInTheStudioAndFortySixInTheKiosk) {
    for (bool kiosk : {false, true}) {
        SCOPED_TRACE(kiosk ? "kiosk" : "studio");
        QWidget top;
        StudioTheme::install(&top, buildTheme(Brightness::light, kiosk));
        auto* layout = new QVBoxLayout(&top);
        const int height = kiosk ? 46 : 36;
        QPushButton* outlined = button(&top, nullptr);
        QPushButton* filled = button(&top, "filled");
        QPushButton* text = button(&top, "text");
        for (QPushButton* b : {outlined, filled, text}) layout->addWidget(b);
        top.show();
        EXPECT_EQ(outlined->height(), height);
        EXPECT_EQ(filled->height(), height);
        EXPECT_EQ(text->height(), 36);
    }
}

TEST(StudioTheme, ButtonLabelsTakeTheLabelStyleUnlessTheirCodeSetAFont) {
    QWidget top;
    StudioTheme::install(&top, buildTheme(Brightness::light, false));
    QPushButton* plain = button(&top, nullptr);
    QPushButton* text = button(&top, "text");
    QPushButton* own = button(&top, nullptr);
    auto* chip = new QToolButton(&top);
    StudioTheme::setVariant(chip, "chip");
    QFont big = own->font();
    big.setPixelSize(30);
    own->setFont(big);
    top.show();

    EXPECT_EQ(plain->font().pixelSize(), 13);
    EXPECT_EQ(plain->font().weight(), 500);
    EXPECT_NEAR(plain->font().letterSpacing(), 0.2, spacingStep);
    EXPECT_NEAR(text->font().letterSpacing(), 0, spacingStep);
    EXPECT_EQ(own->font().pixelSize(), 30);
    EXPECT_EQ(chip->font().pixelSize(), 12);  // label medium
    EXPECT_NEAR(chip->font().letterSpacing(), 0.5, spacingStep);
}

TEST(StudioTheme, InstallingAgainSwitchesEveryDescendantInPlace) {
    QWidget top;
    top.resize(200, 100);
    StudioTheme::install(&top, buildTheme(Brightness::light, false));
    auto* inner = new QWidget(&top);
    QPushButton* filled = button(inner, "filled");
    top.show();
    picture(top);

    StudioTheme::install(&top, buildTheme(Brightness::dark, false));

    EXPECT_EQ(StudioTheme::colors(filled), StudioColors::dark());
    EXPECT_EQ(inner->palette().color(QPalette::Window), StudioColors::dark().background);
    EXPECT_EQ(filled->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, filled), 400);
    EXPECT_NEAR(filled->font().letterSpacing(), 0.2, spacingStep);
    const QImage after = picture(*filled);
    EXPECT_EQ(after.pixelColor(after.width() / 2, 2), StudioColors::dark().accent);
}

// Widgets that take their colours again on a palette change read the new theme there.
TEST(StudioTheme, APaletteChangeOfTheSwitchAlreadyReadsTheNewTheme) {
    class Reader : public QWidget {
    public:
        using QWidget::QWidget;
        std::vector<StudioColors> seen;

    protected:
        void changeEvent(QEvent* event) override {
            if (event->type() == QEvent::PaletteChange) seen.push_back(StudioTheme::colors(this));
            QWidget::changeEvent(event);
        }
    };
    QWidget top;
    StudioTheme::install(&top, buildTheme(Brightness::light, false));
    auto* reader = new Reader(&top);
    reader->seen.clear();
    StudioTheme::install(&top, buildTheme(Brightness::dark, false));
    ASSERT_FALSE(reader->seen.empty());
    for (const StudioColors& colors : reader->seen) EXPECT_EQ(colors, StudioColors::dark());
}

// The pixel 3 in from a corner shows the fill under a corner of radius 4 and the page under
// a pill's.
TEST(StudioTheme, ARadiusOfNinetyNineMakesPillButtonsButSnackBarsAndFloatingButtonsKeepFour) {
    for (qreal radius : {4.0, 99.0}) {
        SCOPED_TRACE(radius);
        QWidget top;
        top.setAutoFillBackground(true);
        StudioTheme::install(&top, buildTheme(Brightness::light, false, {.radius = radius}));
        auto* layout = new QVBoxLayout(&top);
        QPushButton* filled = button(&top, "filled");
        QPushButton* floating = button(&top, "floating");
        auto* snackBar = new QWidget(&top);
        snackBar->setAttribute(Qt::WA_StyledBackground);
        snackBar->setFixedSize(200, 48);
        StudioTheme::setVariant(snackBar, "snackbar");
        layout->addWidget(filled);
        layout->addWidget(floating);
        layout->addWidget(snackBar);
        top.show();

        const QImage page = picture(top);
        const QColor corner = page.pixelColor(filled->geometry().topLeft() + QPoint(3, 3));
        EXPECT_EQ(corner == StudioColors::light().accent, radius == 4) << corner.name().toStdString();
        EXPECT_EQ(page.pixelColor(floating->geometry().topLeft() + QPoint(3, 3)), StudioColors::light().accent);
        EXPECT_EQ(page.pixelColor(snackBar->geometry().topLeft() + QPoint(3, 3)), StudioColors::light().inverse);
    }
}

// Ink of one pixel column: 255 - grey, summed over the picture's rows.
int inkOfColumn(const QImage& image, int x, int fromY, int toY) {
    int ink = 0;
    for (int y = fromY; y < toY; ++y) ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

TEST(StudioTheme, TheSliderIsAThinTrackWithARoundThumb) {
    QWidget top;
    const Theme theme = buildTheme(Brightness::light, false);
    StudioTheme::install(&top, theme);
    auto* slider = new QSlider(Qt::Horizontal, &top);
    slider->setGeometry(0, 0, 212, 20);
    slider->setRange(0, 100);
    slider->setValue(50);
    top.resize(212, 20);
    top.show();

    const QImage image = picture(*slider);
    // The thumb: its centre where the value puts it (100 of 200 pixels, plus the radius).
    const int middle = image.height() / 2;
    EXPECT_EQ(image.pixelColor(106, middle), theme.colors.accent);
    EXPECT_NEAR(inkOfColumn(image, 106, 0, image.height()), 12 * (255 - 0x11), 255);
    // The track, 1.5 pixels high: `accent` before the thumb, `line` after it.
    EXPECT_NEAR(inkOfColumn(image, 30, 0, image.height()), 1.5 * (255 - 0x11), 40);
    EXPECT_NEAR(inkOfColumn(image, 180, 0, image.height()), 1.5 * (255 - 0xE8), 8);
}

// The one list of icons is icons.h; the bundled fonts must hold every entry of it.
TEST(IconFont, BothFontsHoldEveryListedIcon) {
    QFile header(QStringLiteral(ORVELA_SOURCE_DIR "/app/ui/theme/icons.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    const QRegularExpression entry(QStringLiteral("^\\s+(\\w+) = 0x([0-9A-Fa-f]+),"),
                                   QRegularExpression::MultilineOption);
    int count = 0;
    for (bool filled : {false, true}) {
        const QFont font = iconFont(20, filled);
        EXPECT_EQ(QFontInfo(font).family(), font.family());
        const QRawFont raw = QRawFont::fromFont(font);
        for (auto it = entry.globalMatch(text); it.hasNext(); ++count) {
            const auto match = it.next();
            EXPECT_TRUE(raw.supportsCharacter(match.captured(2).toUInt(nullptr, 16)))
                << match.captured(1).toStdString() << (filled ? " filled" : " outlined");
        }
    }
    EXPECT_GT(count, 0);
}

QImage glyph(Icon icon, bool filled) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(iconFont(20, filled));
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, iconText(icon));
    return image;
}

TEST(IconFont, TheFilledFontFillsTheOutline) {
    auto ink = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    const qint64 outlined = ink(glyph(Icon::star, false));
    EXPECT_GT(outlined, 0);
    EXPECT_GT(ink(glyph(Icon::star, true)), outlined * 3 / 2);
}

}  // namespace
