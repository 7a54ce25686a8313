/*
 * Checks photo elements that load in the background: one decodes a file, the other shows a render
 * from the thumbnail cache and falls back on the file until there is one. The files are written in
 * plain colours, so a pixel tells which picture is on show and whether it is mirrored. HeldRenders
 * takes the place of the real renderer and keeps each render open until the test finishes it,
 * which lets the tests choose the order of results, make one fail, or end one after its element is
 * gone.
 */
#include "app/kiosk/screens/kiosk_photos.h"

#include <QBuffer>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include "app/ui/theme/studio_theme.h"
#include "app/ui/thumbnail_cache.h"
#include "tests/app/support/print_qstring.h"

namespace {

// Photos on disk, left half one colour and right half another, and one file that is no image.
class KioskPhotosTest : public testing::Test {
protected:
    // The file itself is written unmirrored; flipH goes into the edit record, and the element has
    // to apply it.
    PhotoPtr photo(const QString& name, QSize size, QColor left, QColor right, bool flipH = false) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(left);
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x) image.setPixelColor(x, y, right);
        const QString path = folder.filePath(name);
        image.save(path, "PNG");
        return std::make_shared<Photo>(path.toStdString(), QDateTime::currentDateTime(),
                                       EditRecordEntry{.adjustments = Adjustments({.flipH = flipH})});
    }
    PhotoPtr unreadable() {
        const QString path = folder.filePath(QStringLiteral("broken.jpg"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not a picture");
        return std::make_shared<Photo>(path.toStdString(), QDateTime::currentDateTime());
    }
    static QColor at(QWidget& widget, QPoint point) { return widget.grab().toImage().pixelColor(point); }
    // Stands in a function of its own that returns void, as the ASSERT macros require. A failed
    // decode ends the wait too, so it serves unreadable files as well.
    static void waitDecoded(KioskPhoto& shown) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.decoding(); }));
    }

    QTemporaryDir folder;
};

TEST_F(KioskPhotosTest, DecodesAtTheAskedWidthAndMirrorsAMirroredShot) {
    struct Case {
        int width;
        bool flipH;
        QColor left;  // seen at the element's left edge
    };
    // The file has red on the left, so the flipped case shows blue there. At 300 x 200 the element
    // has the same 3 to 2 shape as the 2400 x 1600 photo, and nothing is cut off at the edge that
    // is read.
    for (const Case& c : {Case{360, false, Qt::red}, Case{600, true, Qt::blue}}) {
        SCOPED_TRACE(c.width);
        KioskPhoto shown(photo(QStringLiteral("shot%1.png").arg(c.width), {2400, 1600}, Qt::red, Qt::blue, c.flipH),
                         KioskFit::cover, c.width);
        shown.resize(300, 200);
        waitDecoded(shown);
        EXPECT_EQ(shown.picture().width(), c.width);
        EXPECT_EQ(at(shown, {10, 100}), c.left);
    }
}

TEST_F(KioskPhotosTest, KeepsThePreviousPictureWhileTheNextDecodes) {
    KioskPhoto shown(photo(QStringLiteral("first.png"), {800, 400}, Qt::red, Qt::red), KioskFit::contain, 400);
    shown.resize(200, 100);
    waitDecoded(shown);
    shown.setPhoto(photo(QStringLiteral("second.png"), {800, 400}, Qt::green, Qt::green));
    // Checked before the event loop runs again, so the second picture cannot have landed and the
    // red one must still be there.
    EXPECT_TRUE(shown.decoding());
    EXPECT_EQ(at(shown, {100, 50}), QColor(Qt::red));
    waitDecoded(shown);
    EXPECT_EQ(at(shown, {100, 50}), QColor(Qt::green));
}

TEST_F(KioskPhotosTest, AnUnreadableFileShowsALineColouredBox) {
    QWidget screen;
    StudioTheme::install(&screen, buildTheme(Brightness::light, true));
    auto* shown = new KioskPhoto(photo(QStringLiteral("good.png"), {400, 400}, Qt::red, Qt::red), KioskFit::cover, 200, &screen);
    shown->resize(100, 100);
    waitDecoded(*shown);
    shown->setPhoto(unreadable());
    waitDecoded(*shown);
    // Unlike a decode still under way, a failed one does not leave the good picture standing.
    EXPECT_TRUE(shown->picture().isNull());
    EXPECT_EQ(at(*shown, {50, 50}), StudioTheme::colors(shown).line);
}

// A renderer whose renders end when the test says, each as a picture of one colour.
struct HeldRenders {
    // One promise for each render, in the order the cache started them: index 0 belongs to the
    // first.
    std::vector<std::shared_ptr<QPromise<QColor>>> pending;
    ThumbnailCache::Renderer renderer() {
        // Holds on to this object, so HeldRenders is declared before the cache that gets the
        // renderer.
        return [this](std::string, Adjustments, int) -> QCoro::Task<ThumbnailCache::Jpeg> {
            auto promise = std::make_shared<QPromise<QColor>>();
            promise->start();
            // Stored before the wait below, so that the test can see the render has begun and
            // finish it.
            pending.push_back(promise);
            QFuture<QColor> colour = promise->future();
            const QColor filled = co_await colour;
            // An invalid colour is the sign for a failed render: finish(0, QColor()) ends up here
            // as an exception.
            if (!filled.isValid()) throw std::runtime_error("Could not render");
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(filled);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 100);
            co_return ThumbnailCache::Jpeg(bytes.begin(), bytes.end());
        };
    }
    void finish(std::size_t index, QColor colour) {
        // The result goes in first, because a finished promise takes no more results.
        pending.at(index)->addResult(colour);
        pending.at(index)->finish();
    }
};

TEST_F(KioskPhotosTest, RenderedPhotoShowsOnlyThePreviewOfTheLastKey) {
    struct Case {
        const char* name;
        std::vector<std::size_t> order;  // the renders of keys a, b, c, finished in this order
    };
    // In "last first" c arrives before the others, and in "middle last" b comes after it. In both,
    // a late result for an old key must not replace c.
    for (const Case& c : {Case{"in order", {0, 1, 2}}, Case{"last first", {2, 1, 0}}, Case{"middle last", {0, 2, 1}}}) {
        SCOPED_TRACE(c.name);
        HeldRenders renders;
        ThumbnailCache cache({.size = 64}, renders.renderer());
        const PhotoPtr shot = photo(QStringLiteral("edited.png"), {400, 400}, Qt::white, Qt::white);
        KioskRenderedPhoto shown(shot, cache, QStringLiteral("kiosk:a"), {}, KioskFit::cover);
        shown.resize(64, 64);
        shown.show();
        shown.setRender(shot, QStringLiteral("kiosk:b"), Adjustments({.exposure = 1}));
        shown.setRender(shot, QStringLiteral("kiosk:c"), Adjustments({.exposure = 2}));
        // All three have to be under way before one is finished, so that the index stands for the
        // key: 0 for a, 1 for b, 2 for c.
        ASSERT_TRUE(QTest::qWaitFor([&] { return renders.pending.size() == 3; }));
        const std::array<QColor, 3> colours = {Qt::red, Qt::green, Qt::blue};
        for (std::size_t index : c.order) renders.finish(index, colours[index]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shownKey() == "kiosk:c"; }));
        // Every older render has had its chance to land by now.
        for (std::size_t index = 0; index < 3; ++index) QCoreApplication::processEvents();
        EXPECT_EQ(shown.shownKey(), "kiosk:c");
        const QColor centre = shown.preview().pixelColor(32, 32);
        // The preview has been through JPEG, which does not keep colours exactly, so blue is
        // checked within bounds.
        EXPECT_LT(centre.red() + centre.green(), 40);
        EXPECT_GT(centre.blue(), 220);
    }
}

TEST_F(KioskPhotosTest, RenderedPhotoShowsTheFileTillARenderAndIgnoresAFailedOne) {
    HeldRenders renders;
    ThumbnailCache cache({.size = 64}, renders.renderer());
    const PhotoPtr shot = photo(QStringLiteral("file.png"), {400, 400}, Qt::red, Qt::red);
    KioskRenderedPhoto shown(shot, cache, QStringLiteral("kiosk:a"), {}, KioskFit::cover);
    shown.resize(64, 64);
    shown.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders.pending.size() == 1; }));
    // Until a render arrives, the element shows the file through a KioskPhoto child.
    auto* file = shown.findChild<KioskPhoto*>();
    ASSERT_TRUE(file);
    waitDecoded(*file);
    // Asked at 600 wide, a narrower file keeps its width.
    EXPECT_EQ(file->picture().width(), 400);
    // Makes the render throw, and the element must then go on showing the file.
    renders.finish(0, QColor());
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders.pending.at(0)->future().isFinished(); }));
    // The finished future is just the renderer's end. The cache and the element may need further
    // turns of the event loop to take in the failure.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    EXPECT_TRUE(shown.preview().isNull());
    EXPECT_TRUE(shown.findChild<KioskPhoto*>());
    EXPECT_EQ(at(shown, {32, 32}), QColor(Qt::red));
}

TEST_F(KioskPhotosTest, ARenderEndingAfterItsElementClosedIsDropped) {
    HeldRenders renders;
    ThumbnailCache cache({.size = 64}, renders.renderer());
    const PhotoPtr shot = photo(QStringLiteral("closed.png"), {400, 400}, Qt::red, Qt::red);
    {
        // Lives in an inner block, so it is destroyed while its render is still open; the cache,
        // the photo and the promise outlive it.
        KioskRenderedPhoto shown(shot, cache, QStringLiteral("kiosk:a"), {}, KioskFit::cover);
        shown.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return renders.pending.size() == 1; }));
    }
    // The result now arrives with no element to take it. There is no value left to check: the test
    // passes if the late result runs through the event loop without touching the destroyed
    // element.
    renders.finish(0, Qt::blue);
    const QFuture<QColor> rendering = renders.pending.at(0)->future();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rendering.isFinished(); }));
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

}  // namespace
