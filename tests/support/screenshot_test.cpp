#include "screenshot.h"

#include <QFile>
#include <QPainter>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testsupport::compareScreenshots;
using testsupport::matchesScreenshot;

// The committed reference: 40 x 25 pixels of grey 0x808080, 1000 pixels.
const QString reference = QStringLiteral("support/screenshots/grey_block.png");

QImage grey(QSize size = {40, 25}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    return image;
}

// `count` pixels of the first rows set to `colour`.
QImage greyWith(int count, QColor colour) {
    QImage image = grey();
    for (int i = 0; i < count; ++i) image.setPixelColor(i % image.width(), i / image.width(), colour);
    return image;
}

TEST(Screenshot, CountsOnlyPixelsOffByMoreThanSixteenLevelsInAnyChannel) {
    struct Case {
        QColor colour;
        qsizetype off;
    };
    for (const Case& c : {Case{QColor(0x90, 0x80, 0x80), 0},           // 16 levels: within
                          Case{QColor(0x80, 0x80, 0x6F), 10},          // 17 levels in blue
                          Case{QColor(0x80, 0x80, 0x80, 0x6F), 10}}) {  // 17 levels in alpha
        const auto difference = compareScreenshots(greyWith(10, c.colour), grey());
        EXPECT_EQ(difference.pixelsOff, c.off) << c.colour.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(difference.pixels, 1000);
    }
}

TEST(Screenshot, MatchesUpToHalfAPercentOfPixelsOff) {
    EXPECT_TRUE(matchesScreenshot(grey(), reference));
    EXPECT_TRUE(matchesScreenshot(greyWith(5, Qt::red), reference));
    EXPECT_FALSE(matchesScreenshot(greyWith(6, Qt::red), reference));
}

TEST(Screenshot, AFailureLeavesThePictureAndTheDifferenceInTheBuildFolder) {
    // A reference of its own: the other cases' failures write beside theirs, in parallel runs.
    const QString failingReference = QStringLiteral("support/screenshots/grey_block_failing.png");
    const QString actual =
        QStringLiteral(ORVELA_SCREENSHOT_OUTPUT_DIR "/support/screenshots/grey_block_failing.actual.png");
    const QString diff = QStringLiteral(ORVELA_SCREENSHOT_OUTPUT_DIR "/support/screenshots/grey_block_failing.diff.png");
    QFile::remove(actual);
    QFile::remove(diff);

    const auto result = matchesScreenshot(greyWith(40, Qt::red), failingReference);

    ASSERT_FALSE(result);
    EXPECT_THAT(result.message(), testing::HasSubstr("40 of 1000 pixels"));
    EXPECT_EQ(QImage(actual).pixelColor(0, 0), QColor(Qt::red));
    const QImage difference(diff);
    EXPECT_EQ(difference.pixelColor(0, 0), QColor(Qt::red));    // off
    EXPECT_NE(difference.pixelColor(0, 1), QColor(Qt::red));    // within
}

TEST(Screenshot, APictureOfAnotherSizeNeverMatches) {
    const auto result = matchesScreenshot(grey({40, 24}), reference);
    ASSERT_FALSE(result);
    EXPECT_THAT(result.message(), testing::HasSubstr("picture 40x24, reference 40x25"));
}

TEST(Screenshot, AMissingReferenceFailsAndSaysHowToWriteIt) {
    const auto result = matchesScreenshot(grey(), QStringLiteral("support/screenshots/none.png"));
    ASSERT_FALSE(result);
    EXPECT_THAT(result.message(), testing::HasSubstr("ORVELA_UPDATE_SCREENSHOTS=1"));
}

}  // namespace
