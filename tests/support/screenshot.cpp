#include "screenshot.h"

#include "text_fit.h"

#include "app/kiosk/kiosk_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

constexpr int levelTolerance = 16;
constexpr double pixelShareTolerance = 0.005;

QString referencePath(const QString& reference) {
    return QStringLiteral(ORVELA_TESTS_SOURCE_DIR "/") + reference;
}

// Where a failed comparison leaves its pictures: "<name>.actual.png" and "<name>.diff.png".
QString outputPath(const QString& reference, const char* suffix) {
    const QString base = QStringLiteral(ORVELA_SCREENSHOT_OUTPUT_DIR "/") + reference;
    return base.left(base.size() - int(QFileInfo(base).suffix().size()) - 1) + QLatin1String(suffix);
}

bool save(const QImage& image, const QString& path) {
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

bool updating() { return qEnvironmentVariable("ORVELA_UPDATE_SCREENSHOTS") == QLatin1String("1"); }

}  // namespace

void pinScreenshotFonts() {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file);
        if (QFontDatabase::addApplicationFont(path) < 0)
            ADD_FAILURE() << "Cannot load " << path.toStdString() << " (fonts-dejavu-core, scripts/deps)";
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    registerKioskFonts();
}

bool ScreenshotDifference::matches() const { return pixelsOff <= pixelShareTolerance * pixels; }

ScreenshotDifference compareScreenshots(const QImage& picture, const QImage& reference) {
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    ScreenshotDifference result;
    result.pixels = qsizetype(a.width()) * a.height();
    result.image = QImage(a.size(), QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.image.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int off = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                      std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            if (off > levelTolerance) {
                ++result.pixelsOff;
                out[x] = qRgb(255, 0, 0);
            } else {
                const int grey = 192 + qGray(pb[x]) / 4;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return result;
}

testing::AssertionResult matchesScreenshot(const QImage& picture, const QString& reference) {
    const QString path = referencePath(reference);
    if (updating()) {
        if (!save(picture, path)) return testing::AssertionFailure() << "Cannot write " << path.toStdString();
        std::printf("Rewrote the reference %s\n", qPrintable(path));
        return testing::AssertionSuccess();
    }
    const QImage expected(path);
    if (expected.isNull())
        return testing::AssertionFailure() << "No reference " << path.toStdString()
                                           << " (ORVELA_UPDATE_SCREENSHOTS=1 writes it)";
    const QString actualPath = outputPath(reference, ".actual.png");
    if (picture.size() != expected.size()) {
        save(picture, actualPath);
        return testing::AssertionFailure() << reference.toStdString() << ": picture " << picture.width() << "x"
                                           << picture.height() << ", reference " << expected.width() << "x"
                                           << expected.height() << "; picture in " << actualPath.toStdString();
    }
    const ScreenshotDifference difference = compareScreenshots(picture, expected);
    if (difference.matches()) return testing::AssertionSuccess();
    const QString diffPath = outputPath(reference, ".diff.png");
    save(picture, actualPath);
    save(difference.image, diffPath);
    return testing::AssertionFailure() << reference.toStdString() << ": " << difference.pixelsOff << " of "
                                       << difference.pixels << " pixels off by more than " << levelTolerance
                                       << " levels; picture in " << actualPath.toStdString() << ", difference in "
                                       << diffPath.toStdString();
}

testing::AssertionResult matchesScreenshot(QWidget& widget, const QString& reference) {
    // The picture is compared (or written) first, so a cut-off text can be seen in it too.
    testing::AssertionResult picture = matchesScreenshot(widget.grab().toImage(), reference);
    testing::AssertionResult fits = textsFit(widget);
    if (!fits) return fits << "\n  in " << reference.toStdString();
    return picture;
}

}  // namespace testsupport
