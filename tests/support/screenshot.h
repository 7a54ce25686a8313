#pragma once

// Screenshot tests: a widget's picture against a reference PNG committed under tests/.
//
// A picture matches when at most 0.5 % of its pixels differ from the reference by more than
// 16 levels in some channel (red, green, blue or alpha), and both have the same size. On a
// mismatch the picture and a difference image (offending pixels red over a faded reference)
// are written to the build folder's "screenshots" folder under the reference's path, and the
// failure message names them.
//
// ORVELA_UPDATE_SCREENSHOTS=1 rewrites the references instead of comparing (the tests pass);
// look at every rewritten PNG before committing it. References are in English with the pinned
// fonts: call pinScreenshotFonts() before building the widgets.

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace testsupport {

// The application font becomes DejaVu Sans (Debian's fonts-dejavu-core), so that a picture
// does not depend on the fonts a machine happens to have, and the kiosk skins' faces are the
// bundled ones, as at the program's start; the app loads its icon font itself.
void pinScreenshotFonts();

struct ScreenshotDifference {
    qsizetype pixelsOff = 0;  // pixels differing by more than the tolerance
    qsizetype pixels = 0;
    QImage image;             // offending pixels red over a faded reference
    bool matches() const;
};

// Both pictures must have the same size.
ScreenshotDifference compareScreenshots(const QImage& picture, const QImage& reference);

// `reference` is a PNG path relative to the tests folder, e.g. "app/ui/theme/screenshots/x.png".
// A widget is grabbed as it stands: show it (or lay it out) first. Its texts must also fit
// their boxes (text_fit.h), whatever the picture's tolerance lets pass.
testing::AssertionResult matchesScreenshot(const QImage& picture, const QString& reference);
testing::AssertionResult matchesScreenshot(QWidget& widget, const QString& reference);

}  // namespace testsupport
