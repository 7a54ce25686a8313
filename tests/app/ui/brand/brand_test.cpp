#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

#include "app/ui/brand/orvela_lockup.h"
#include "app/ui/brand/orvela_mark.h"
#include "app/ui/brand/orvela_wordmark.h"
#include "app/ui/theme/studio_theme.h"
#include "screenshot.h"

namespace {

// QFont keeps letter spacing in steps of 1/64 pixel.
constexpr qreal spacingStep = 1.0 / 64;

// The mark at one pixel per design unit: design point (x, y) is pixel (x - 250, y - 170).
QImage markAtFullSize(qreal dot, QSize size = {530, 680}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintOrvelaMark(painter, image.rect(), Qt::black, dot);
    return image;
}

int alphaAt(const QImage& image, qreal designX, qreal designY) {
    return qAlpha(image.pixel(int(designX - 250), int(designY - 170)));
}

// The largest alpha at distance `from` up to `to` from the centre (512, 590), in design units.
int maxAlphaBetween(const QImage& image, qreal from, qreal to) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const qreal d = std::hypot(x + 250 + 0.5 - 512, y + 170 + 0.5 - 590);
            if (d >= from && d <= to) most = std::max(most, qAlpha(image.pixel(x, y)));
        }
    return most;
}

TEST(OrvelaMark, DrawsRingAndCrownAndTheDotOnlyPastZero) {
    const QImage bare = markAtFullSize(0);
    EXPECT_EQ(alphaAt(bare, 512 + 209, 590), 255);  // the ring
    EXPECT_EQ(alphaAt(bare, 430, 330), 255);        // the crown's left point
    EXPECT_EQ(alphaAt(bare, 680, 330), 255);        // its right point
    EXPECT_EQ(maxAlphaBetween(bare, 0, 177), 0);    // nothing inside the ring

    const QImage full = markAtFullSize(1);
    EXPECT_EQ(maxAlphaBetween(full, 0, 69), 255);
    EXPECT_EQ(maxAlphaBetween(full, 71, 177), 0);   // the dot ends at radius 70
}

TEST(OrvelaMark, TheDotOvershootsThenSettlesAndIsClampedToZeroAndOne) {
    EXPECT_EQ(orvelaMarkDotRadius(0), 0);
    EXPECT_NEAR(orvelaMarkDotRadius(0.17), 70 * 1.27, 1.5);
    EXPECT_DOUBLE_EQ(orvelaMarkDotRadius(1), 70);
    EXPECT_DOUBLE_EQ(orvelaMarkDotRadius(7), 70);
    EXPECT_EQ(orvelaMarkDotRadius(-1), 0);
    for (qreal t = 0; t <= 1; t += 0.01) EXPECT_GE(orvelaMarkDotRadius(t), 0) << t;
    EXPECT_EQ(markAtFullSize(1.5), markAtFullSize(1));
    EXPECT_EQ(markAtFullSize(-0.5), markAtFullSize(0));
}

TEST(OrvelaMark, AWideBoxKeepsTheProportionsAndCentresTheMark) {
    const QImage image = markAtFullSize(1, {1060, 680});
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) left = std::min(left, x), right = std::max(right, x);
    // The artwork's box is 530 wide at one pixel per unit, centred in 1060: 265 to 795. The
    // ring (radii to 241 around x = 512) and the crown's right point fill 271 to 767 of it.
    EXPECT_NEAR(left, 265 + (512 - 241 - 250), 2);
    EXPECT_NEAR(right, 265 + (767 - 250), 3);
}

TEST(OrvelaMark, TakesTheThemesTextColourAndBlackOutsideEveryTheme) {
    QWidget top;
    auto* mark = new OrvelaMark(96, std::nullopt, 1, &top);
    OrvelaMark loose(96, std::nullopt, 1);
    StudioTheme::install(&top, buildTheme(Brightness::dark, false));
    mark->resize(mark->sizeHint());
    loose.resize(loose.sizeHint());

    // The ring's rightmost band at the centre's height.
    const QPoint ring(int(96 * (512 + 209.5 - 250) / 680.0 + (96 - 530 * 96 / 680.0) / 2), int(96 * 420 / 680.0));
    EXPECT_EQ(mark->grab().toImage().pixelColor(ring), StudioColors::dark().text);
    EXPECT_EQ(loose.grab().toImage().pixelColor(ring), QColor(Qt::black));
    EXPECT_EQ(mark->sizeHint(), QSize(96, 96));
}

TEST(OrvelaLockup, AtTwentySixIsAMarkAGapAndAWordmarkOfTheirShares) {
    const LockupGeometry geometry = orvelaLockupGeometry(QFont(), 26);
    EXPECT_EQ(geometry.mark, QRectF(0, 0, 26, 26));
    EXPECT_NEAR(geometry.wordmark.left() - geometry.mark.right(), 5.72, 1e-9);
    EXPECT_NEAR(geometry.wordmark.height(), 18.72, 1e-9);
    EXPECT_NEAR(geometry.wordmark.center().y(), 13, 1e-9);
    EXPECT_NEAR(geometry.size.width(), geometry.wordmark.right(), 1e-9);
    EXPECT_EQ(orvelaWordmarkFont(QFont(), 18.72).weight(), QFont::ExtraBold);
    EXPECT_NEAR(orvelaWordmarkFont(QFont(), 18.72).letterSpacing(), -0.04 * 18.72, spacingStep);
}

class BrandPictures : public testing::Test {
protected:
    void SetUp() override { testsupport::pinScreenshotFonts(); }
};

TEST_F(BrandPictures, MarkAtItsDotsProgress) {
    for (const auto& [dot, name] : {std::pair{0.0, "mark_dot_0"}, std::pair{0.17, "mark_dot_017"},
                                    std::pair{0.5, "mark_dot_05"}, std::pair{1.0, "mark_dot_1"}}) {
        QWidget top;
        StudioTheme::install(&top, buildTheme(Brightness::light, false));
        auto* mark = new OrvelaMark(96, std::nullopt, dot, &top);
        top.setAutoFillBackground(true);
        top.resize(96, 96);
        mark->resize(96, 96);
        EXPECT_TRUE(testsupport::matchesScreenshot(top, QStringLiteral("app/ui/brand/screenshots/%1.png").arg(name)));
    }
}

TEST_F(BrandPictures, LockupInBothThemes) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        QWidget top;
        StudioTheme::install(&top, buildTheme(brightness, false));
        top.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&top);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(new OrvelaLockup(26, std::nullopt));
        layout->addWidget(new OrvelaLockup(48, std::nullopt));
        layout->addWidget(new OrvelaWordmark(32, StudioColors::light().success));
        top.show();
        const char* name = brightness == Brightness::light ? "lockup_light" : "lockup_dark";
        EXPECT_TRUE(testsupport::matchesScreenshot(top, QStringLiteral("app/ui/brand/screenshots/%1.png").arg(name)));
    }
}

}  // namespace
