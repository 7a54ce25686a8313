// The guest's style editor at the kiosk's style step, on the real services: the sample from
// the simulated camera, the looks of the real store, the controller's style operations.
#include <QBuffer>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <qcoro/qcorofuture.h>

#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_photos.h"
#include "app/kiosk/screens/style_screen.h"
#include "screenshot.h"
#include "tests/app/kiosk/kiosk_fixture.h"

namespace kiosktest {
namespace {

// Renders the test finishes by hand, each call counted with what it was asked for.
class HeldRenders {
public:
    // One render asked for, with the promise that answers it. A call's place in `calls` is the
    // index that finish() and fail() take.
    struct Call {
        Adjustments adjustments;
        int size;
        // Shared with the coroutine that waits on it, so it lives as long as either of them needs
        // it.
        std::shared_ptr<QPromise<ThumbnailCache::Jpeg>> result;
    };

    ThumbnailCache::Renderer renderer() {
        return [this](std::string, Adjustments adjustments, int size) -> QCoro::Task<ThumbnailCache::Jpeg> {
            auto result = std::make_shared<QPromise<ThumbnailCache::Jpeg>>();
            // Started but not finished, so the co_await below suspends until finish() or fail() is
            // called for this entry.
            result->start();
            // A QCoro task runs as soon as it is called, up to its first wait. The call is
            // therefore listed before the caller has its task back, and tests can check `calls`
            // right after an edit.
            calls.push_back({std::move(adjustments), size, result});
            co_return co_await result->future();
        };
    }

    // The call's picture: one colour all over.
    void finish(std::size_t call, QColor color) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG coding can shift even a plain colour a little, which is why tests compare with
        // near() and not for equality.
        image.save(&buffer, "JPG", 95);
        calls.at(call).result->addResult(ThumbnailCache::Jpeg(bytes.begin(), bytes.end()));
        calls.at(call).result->finish();
        // Runs what is queued, so the waiting coroutine has gone on and the widget has its picture
        // before the test looks.
        testsupport::drainUiQueue();
    }

    void fail(std::size_t call) {
        // The co_await in renderer() rethrows this, so the render task ends with the error.
        // finish() is still needed to complete the future.
        calls.at(call).result->setException(std::make_exception_ptr(std::runtime_error("render failed")));
        calls.at(call).result->finish();
        testsupport::drainUiQueue();
    }

    std::vector<Call> calls;
};

bool near(QColor shown, QColor expected) {
    // Each channel may be off by at most 11. The colours the tests tell apart differ by 255 in at
    // least one channel, so no two of them can be mixed up.
    return std::abs(shown.red() - expected.red()) < 12 && std::abs(shown.green() - expected.green()) < 12 &&
           std::abs(shown.blue() - expected.blue()) < 12;
}

class StyleScreenTest : public KioskTest {
protected:
    void SetUp() override { bookWithDrive(); }

    // The session at its style step, with the camera's sample as the style photo.
    void toStyleStep() {
        start();
        readyCamera();
        enter();
        ASSERT_EQ(kiosk->step(), KioskStep::style);
        // The step can be reached before its sample is there. Waiting until sampling is over as
        // well means a test starts with no capture under way, so a later one is its own.
        ASSERT_TRUE(tickUntil([&] { return kiosk->sample() != nullptr && !kiosk->sampling(); })) << "no sample";
        ASSERT_EQ(kiosk->style().stylePhoto(), kiosk->sample());
    }

    // Finds a descendant by type and object name. A missing one fails the test with its name and
    // gives null, so the failure says which control was absent.
    template <typename T>
    T* named(const QWidget& root, const QString& name) {
        T* found = root.findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    // The label is named after its slider: the value of "kiosk-skin" is read from
    // "kiosk-skin-value". A label that is missing reads as an empty text.
    QString valueOf(const QWidget& root, const QString& slider) {
        const QLabel* label = named<QLabel>(root, slider + "-value");
        return label ? label->text() : QString();
    }

    std::vector<QString> tileNames(const QWidget& root) {
        std::vector<QString> names;
        // The names are compared as a list, so a row in the table checks the tiles' order as well
        // as which are there.
        for (const StyleLookTile* tile : root.findChildren<StyleLookTile*>()) names.push_back(tile->objectName());
        return names;
    }

    // Held by the fixture so that they outlive the screens, which the tests create as locals.
    ThumbnailCache tiles{ThumbnailCache::Options{}};
    ThumbnailCache big{ThumbnailCache::Options{.size = 1600, .concurrency = 1, .capacity = 24}};
};

// The edge cases of the controls, each from the step's start on its own looks offered.
TEST_F(StyleScreenTest, TheControlsShowTheStyleAndSendTheirValues) {
    toStyleStep();
    StyleScreen screen(*kiosk, tiles, big);
    screen.resize(1280, 800);
    screen.show();
    // Put back before each row, so one case's edits do not reach the next. The 60 that most rows
    // expect for the skin comes from this style.
    const KioskStyle start = kiosk->style().style();

    // One row: the looks offered, an edit made on the screen or on the style behind it, then what
    // each control must show afterwards.
    struct Case {
        const char* name;
        QStringList looks;
        std::function<void(StyleScreen&)> edit;
        std::vector<QString> tiles;
        QString chosen;
        // Empty: not looked at.
        QString strength;
        // In the rows the slider is on just when a look other than the original is chosen;
        // otherwise its value is a dash.
        bool strengthOn;
        bool suggestedShown;
        QString suggested;
        // Looked at only when the button is shown. It is on while the strength differs from the
        // suggestion: 85% against 83% turns it on, 83% against 83% off.
        bool suggestedOn;
        QString exposure;
        // Shown at twice the scale of the exposure: a contrast of 0.25 reads "+50" and -0.5 reads
        // "-100", while an exposure of 0.35 reads "+35".
        QString contrast;
        QString skin;
        QString lighten;
    };
    // The same object the screen works on, so the edits below change what its controls read.
    BoothStyle& style = kiosk->style();
    const std::vector<Case> cases{
        {"nothing offered", {}, [](StyleScreen&) {}, {}, "", "–", false, false, "", false, "0", "0", "60", "0"},
        {"a deleted look is left out",
         {"film-warm", "gone-look", "", "bw-classic"},
         [](StyleScreen&) {},
         {"kiosk-look-film-warm", "kiosk-look-original", "kiosk-look-bw-classic"},
         "kiosk-look-original", "–", false, false, "", false, "0", "0", "60", "0"},
        {"a tile tapped chooses its look",
         {"", "film-warm"},
         [this](StyleScreen& s) { QTest::mouseClick(named<StyleLookTile>(s, "kiosk-look-film-warm"), Qt::LeftButton); },
         {"kiosk-look-original", "kiosk-look-film-warm"},
         "kiosk-look-film-warm", "", true, true, "", false, "0", "0", "60", "0"},
        {"Original takes the strength away",
         {"", "film-warm"},
         [&](StyleScreen&) {
             style.chooseLook("film-warm");
             // The empty id stands for Original, so the strength goes back to a dash although a
             // look was chosen just before.
             style.chooseLook("");
         },
         {"kiosk-look-original", "kiosk-look-film-warm"},
         "kiosk-look-original", "–", false, false, "", false, "0", "0", "60", "0"},
        {"a strength off the suggestion",
         {"film-warm"},
         [&](StyleScreen&) {
             style.chooseLook("film-warm");
             style.setSuggestedStrength(0.83);
             style.setLookStrength(0.85);
         },
         {"kiosk-look-film-warm"}, "kiosk-look-film-warm", "85%", true, true, "Suggested: 83%", true, "0", "0", "60", "0"},
        {"the suggestion taken",
         {"film-warm"},
         [this, &style](StyleScreen& s) {
             style.chooseLook("film-warm");
             style.setSuggestedStrength(0.83);
             style.setLookStrength(0.85);
             QTest::mouseClick(named<QPushButton>(s, "kiosk-look-suggested"), Qt::LeftButton);
             // The table compares shown texts only, so the exact value taken from the suggestion
             // is checked here.
             EXPECT_DOUBLE_EQ(style.style().strength(), 0.83);
         },
         {"kiosk-look-film-warm"}, "kiosk-look-film-warm", "83%", true, true, "Suggested: 83%", false, "0", "0", "60", "0"},
        {"tone above zero",
         {""},
         [&](StyleScreen&) { style.setTone({.exposure = 0.35, .contrast = 0.25}); },
         {"kiosk-look-original"}, "kiosk-look-original", "–", false, false, "", false, "+35", "+50", "60", "0"},
        {"the contrast slider dragged to its end sends half",
         {""},
         [this, &style](StyleScreen& s) {
             style.setTone({.exposure = -0.35});
             QSlider* contrast = named<QSlider>(s, "kiosk-tone-contrast");
             // A drag played by hand: down, moved, up. The style must count as dragging in
             // between, and the release must end that with the value kept.
             contrast->setSliderDown(true);
             contrast->setSliderPosition(contrast->minimum());
             EXPECT_TRUE(style.dragging());
             contrast->setSliderDown(false);
             EXPECT_DOUBLE_EQ(style.style().contrast(), -0.5);
             EXPECT_FALSE(style.dragging());
         },
         {"kiosk-look-original"}, "kiosk-look-original", "–", false, false, "", false, "-35", "-100", "60", "0"},
        {"a beauty amount missing reads 0",
         {""},
         [&](StyleScreen&) { style.useStyle(KioskStyle("", 1, 0, 0, {{"skinWhiten", 0.4}})); },
         {"kiosk-look-original"}, "kiosk-look-original", "–", false, false, "", false, "0", "0", "0", "40"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The looks and the start style go in before the first refresh, so the tiles that an edit
        // clicks are there when it runs.
        app->kiosk().update({.lookIds = row.looks});
        style.useStyle(start);
        screen.refresh();
        row.edit(screen);
        screen.refresh();
        EXPECT_EQ(tileNames(screen), row.tiles);
        // Every tile is compared with the expected name, so a second tile left chosen fails as
        // well as a wrong one.
        for (const StyleLookTile* tile : screen.findChildren<StyleLookTile*>())
            EXPECT_EQ(tile->chosen(), tile->objectName() == row.chosen) << tile->objectName().toStdString();
        if (!row.strength.isEmpty()) EXPECT_EQ(valueOf(screen, "kiosk-look-strength"), row.strength);
        EXPECT_EQ(named<QSlider>(screen, "kiosk-look-strength")->isEnabled(), row.strengthOn);
        const QPushButton* suggested = named<QPushButton>(screen, "kiosk-look-suggested");
        // isHidden() is the button's own flag and does not depend on whether its parents are
        // visible.
        EXPECT_EQ(!suggested->isHidden(), row.suggestedShown);
        if (!row.suggested.isEmpty()) EXPECT_EQ(suggested->text(), row.suggested);
        if (row.suggestedShown) EXPECT_EQ(suggested->isEnabled(), row.suggestedOn);
        EXPECT_EQ(valueOf(screen, "kiosk-tone-exposure"), row.exposure);
        EXPECT_EQ(valueOf(screen, "kiosk-tone-contrast"), row.contrast);
        EXPECT_EQ(valueOf(screen, "kiosk-skin"), row.skin);
        EXPECT_EQ(valueOf(screen, "kiosk-beauty-skinWhiten"), row.lighten);
    }
    // A contrast of 0.25 stands the slider halfway up its positive side.
    style.setTone({.contrast = 0.25});
    // The slider counts in units of its own: it stands at 30 where the label for the same contrast
    // reads "+50".
    EXPECT_EQ(named<QSlider>(screen, "kiosk-tone-contrast")->value(), 30);
}

TEST_F(StyleScreenTest, TheSampleButtonIsOffWhileASampleIsTaken) {
    toStyleStep();
    StyleScreen screen(*kiosk, tiles, big);
    screen.resize(1280, 800);
    screen.show();
    auto* button = named<KioskButton>(screen, "kiosk-style-sample");
    ASSERT_TRUE(button->isEnabled());
    // Kept to tell at the end that the kiosk holds another photo and not the old one again.
    const PhotoPtr before = kiosk->sample();
    QTest::mouseClick(button, Qt::LeftButton);
    // Nothing ticks between the click and this check, so the click itself has to start the
    // sampling and turn the button off.
    ASSERT_TRUE(kiosk->sampling());
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(tickUntil([&] { return !kiosk->sampling(); }));
    // The button must come back on with the new sample, without the test refreshing the screen.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_NE(kiosk->sample(), before);
}

// Slider moves in a burst: one live render at a time, the last one of the latest value; the
// release loads the large render once; a failed render keeps the last picture.
TEST_F(StyleScreenTest, TheBigPhotoRendersOneLiveRenderAtATimeAndLoadsOnceOnRelease) {
    toStyleStep();
    // Two sets of held renders: `live` answers those made while a slider moves, `large` those of
    // the cache. Both are declared before the cache and the editor that call them, so they outlive
    // both.
    HeldRenders live;
    HeldRenders large;
    ThumbnailCache heldBig(ThumbnailCache::Options{.size = 1600, .concurrency = 1, .capacity = 24}, large.renderer());
    BoothStyle& style = kiosk->style();
    StyleEditor editor(style, tiles, heldBig, {}, {.live = live.renderer()});
    // The editor stands here without its screen, so the test itself links it to the kiosk's
    // changes.
    QObject::connect(kiosk, &KioskController::changed, &editor, &StyleEditor::refresh);
    editor.resize(1280, 700);
    editor.show();
    testsupport::drainUiQueue();
    ASSERT_TRUE(editor.preview());
    StyleBigPhoto* photo = editor.preview()->bigPhoto();
    ASSERT_EQ(large.calls.size(), 1u);
    EXPECT_EQ(large.calls[0].size, 1600);
    // Each render finished in this test gets a colour of its own, so the pixel shown tells which
    // render it came from.
    large.finish(0, Qt::blue);
    EXPECT_TRUE(near(photo->image().pixelColor(10, 10), Qt::blue));

    // Asks for a large render at once. It is left unfinished on purpose, so that it comes back
    // after the slider has moved on.
    style.chooseLook("film-warm");
    ASSERT_EQ(large.calls.size(), 2u);
    // Four moves with no answer in between start a single live render. The latest value, 0.6, has
    // to wait until that one is back.
    for (const double value : {0.3, 0.4, 0.5, 0.6}) style.previewLookStrength(value);
    ASSERT_EQ(live.calls.size(), 1u);
    EXPECT_EQ(live.calls[0].size, StyleBigPhoto::kLiveSize);
    // The cached render still on its way shows nothing of an older recipe.
    large.finish(1, Qt::yellow);
    EXPECT_TRUE(near(photo->image().pixelColor(10, 10), Qt::blue));
    live.finish(0, Qt::red);
    EXPECT_TRUE(near(photo->image().pixelColor(10, 10), Qt::red));
    // The first answer starts the second render, made from the style as it stands now. The four
    // moves cost two renders, and the last one shows 0.6.
    ASSERT_EQ(live.calls.size(), 2u);
    EXPECT_EQ(live.calls[1].adjustments, style.styled(*kiosk->sample()));
    live.finish(1, Qt::green);
    // No move came in during the second render, so the loop stops instead of rendering the same
    // value again.
    EXPECT_EQ(live.calls.size(), 2u);
    EXPECT_FALSE(photo->rendering());

    // The release. previewLookStrength() only tried values with live renders; setLookStrength()
    // settles one and asks the cache for its large render.
    style.setLookStrength(0.6);
    ASSERT_EQ(large.calls.size(), 3u);
    EXPECT_EQ(large.calls[2].adjustments, style.styled(*kiosk->sample()));
    EXPECT_TRUE(near(photo->image().pixelColor(10, 10), Qt::green)) << "the live picture stays till the large one";
    large.finish(2, Qt::magenta);
    EXPECT_TRUE(near(photo->image().pixelColor(10, 10), Qt::magenta));
    // Still two: the release itself starts no live render.
    EXPECT_EQ(live.calls.size(), 2u);

    // A failed live render ends its loop with the picture kept; the next move starts anew.
    style.previewLookStrength(0.9);
    ASSERT_EQ(live.calls.size(), 3u);
    // Calls are numbered over the whole test, so index 2 is the render started by the move just
    // above.
    live.fail(2);
    EXPECT_FALSE(photo->rendering());
    EXPECT_TRUE(near(photo->image().pixelColor(10, 10), Qt::magenta));
    style.previewLookStrength(0.95);
    EXPECT_EQ(live.calls.size(), 4u);
    // Answers the last render, so none is left waiting when the editor is destroyed.
    live.finish(3, Qt::cyan);
}

TEST_F(StyleScreenTest, HoldingThePhotoShowsTheOriginalAndANewSampleLetsGo) {
    toStyleStep();
    StyleScreen screen(*kiosk, tiles, big);
    screen.resize(1280, 800);
    screen.show();
    StyleComparePreview* preview = screen.editor()->preview();
    ASSERT_TRUE(preview);
    auto* label = named<QLabel>(*preview, "kiosk-look-compare-label");
    EXPECT_TRUE(label->isHidden()) << "nothing edited yet";

    // Set on the style and not through a control; the label has to follow without a refresh from
    // the test.
    kiosk->style().setTone({.exposure = 0.2});
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "With your changes");
    // A press without its release is the hold. The label must change to the original for as long
    // as it lasts, and the hint goes away.
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(preview->holding());
    EXPECT_EQ(label->text(), "Original");
    auto* hint = named<QWidget>(*preview, "kiosk-look-compare-hint");
    EXPECT_TRUE(hint->isHidden());
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(label->text(), "With your changes");
    EXPECT_FALSE(hint->isHidden());

    // Held again and not released, so the new sample arrives in the middle of a hold.
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(50, 50));
    const PhotoPtr before = kiosk->sample();
    QTest::mouseClick(named<KioskButton>(screen, "kiosk-style-sample"), Qt::LeftButton);
    ASSERT_TRUE(tickUntil([&] { return !kiosk->sampling(); }));
    ASSERT_NE(kiosk->sample(), before);
    // Asked for again, as the earlier pointer may be gone once the photo changed. The new preview
    // must start with no hold, although the mouse button was never let go.
    StyleComparePreview* fresh = screen.editor()->preview();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->photo(), kiosk->sample());
    EXPECT_FALSE(fresh->holding());
    // The name carries the photo's path, which tells the previews of two samples apart.
    EXPECT_EQ(fresh->objectName(), "kiosk-style-preview-" + QString::fromStdString(kiosk->sample()->path().string()));
}

// One screenshot. `name` is both the end of the test's name and the end of the reference file's
// name.
struct StylePicture {
    const char* name;
    QSize size;
    bool vietnamese;
};

class StyleScreenPicture : public StyleScreenTest, public testing::WithParamInterface<StylePicture> {};

TEST_P(StyleScreenPicture, TheStyleStep) {
    // Done before any widget is built, so the texts are laid out with the same fonts as in the
    // reference.
    testsupport::pinScreenshotFonts();
    toStyleStep();
    // The language, the looks and the chosen look are all set before the screen is built, so its
    // first texts and tiles already show them.
    l10n::setVietnamese(GetParam().vietnamese);
    app->kiosk().update({.lookIds = QStringList{"", "film-warm", "bw-classic"}});
    kiosk->style().chooseLook("film-warm");
    StyleScreen screen(*kiosk, tiles, big);
    screen.resize(GetParam().size);
    screen.show();
    // Renders arrive over time. A picture taken before the big photo and each tile have theirs
    // would change from run to run.
    ASSERT_TRUE(tickUntil([&] { return !screen.editor()->preview()->bigPhoto()->image().isNull(); }));
    for (const StyleLookTile* tile : screen.findChildren<StyleLookTile*>()) {
        const auto* rendered = tile->findChild<KioskRenderedPhoto*>();
        ASSERT_TRUE(tickUntil([&] { return !rendered->preview().isNull(); }));
    }
    testsupport::drainUiQueue();
    // The row named "portrait_vi" is compared with style_screen_portrait_vi.png.
    EXPECT_TRUE(testsupport::matchesScreenshot(
        screen, QStringLiteral("app/kiosk/screenshots/style_screen_%1.png").arg(QLatin1String(GetParam().name))));
}

INSTANTIATE_TEST_SUITE_P(Screens, StyleScreenPicture,
                         testing::Values(StylePicture{"en", {1280, 800}, false}, StylePicture{"vi", {1280, 800}, true},
                                         StylePicture{"portrait_en", {1080, 1920}, false},
                                         StylePicture{"portrait_vi", {1080, 1920}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiosktest
