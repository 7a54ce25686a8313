// The face picker under the analysis card: which faces stored targets pick (the same faces the
// retouch keeps), what each tap stores, how the tiles crop the photo, and the picker found by
// the real analysis in the "AI Tools" panel.
#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "app/engine/ai/photo_analysis.h"
#include "app/l10n/tr.h"
#include "app/ui/studio/photo_viewer.h"
#include "app/ui/studio/studio_canvas.h"
#include "screenshot.h"
#include "smart_tools_fixture.h"
#include "tests/app/ui/panels/panel_controls.h"

namespace {

using Box = std::array<double, 4>;

// Three faces left to right, the first two side by side; values a double holds exactly, so
// that a point halfway between two faces is a true tie.
const std::vector<Box> kThree = {{0.125, 0.25, 0.25, 0.25}, {0.375, 0.25, 0.25, 0.25}, {0.6875, 0.25, 0.25, 0.25}};

// Builds what the banner's analysis hands over, with no engine run. The boxes are fractions of the
// photo's sides and `aspect` is its width over its height, so a test with its own photo size
// passes a matching aspect.
AnalysisSummary summaryOf(std::vector<Box> boxes, double aspect = 4.0 / 3) {
    AnalysisSummary summary;
    // Counted before the vector is moved in the next line; after the move its size could no longer
    // be relied on.
    summary.faces = int(boxes.size());
    summary.boxes = std::move(boxes);
    summary.aspect = aspect;
    summary.people = 0.5;
    return summary;
}

// The analysis the retouch narrows for the same boxes.
PhotoAnalysis analysisOf(const std::vector<Box>& boxes) {
    // The five landmarks of each face stay zero, since narrowing by targets is compared here on
    // boxes that differ anyway.
    std::vector<Face> faces;
    for (const auto& [x, y, w, h] : boxes) faces.emplace_back(x, y, w, h, std::array<FacePoint, 5>{});
    // One map of `kCells` cells for each of the `kSegments` segments, so the analysis has its full
    // shape although only the faces matter here.
    return {std::move(faces), std::vector<PhotoAnalysis::Map>(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells))};
}

// Puts a bare `AnalysisBanner` in a themed host instead of the whole panel. The analysis is a
// coroutine that returns a fixed summary, so the picker's input is exact and a test needs no
// engine.
class FacePickerTest : public SmartToolsTest {
protected:
    // English is set first because `pickerFor` and the tests compare English texts. The folder is
    // open before a test adds its photos.
    void SetUp() override {
        l10n::setVietnamese(false);
        openFolder();
    }

    // The photo's card, told that the analysis found `summary`, and its picker once shown.
    FacePicker* pickerFor(const PhotoPtr& photo, AnalysisSummary summary) {
        // The closure owns a copy of `summary` because the card may call it again after
        // `pickerFor` has returned, as it does when the photo's source changes. The body awaits
        // nothing, so the result is ready as soon as the coroutine runs.
        auto* banner = new AnalysisBanner(*controller, photo, [summary](PhotoPtr) -> QCoro::Task<AnalysisSummary> {
            co_return summary;
        });
        host_.hold(banner);
        // The wait ends when the text is no longer the English one for a running analysis; in
        // another language it would end at once. EXPECT is used because an ASSERT needs a function
        // returning void.
        EXPECT_TRUE(eventually([&] { return banner->text() != "Analyzing photo…"; }));
        return banner->picker();
    }

    // Writes the file into the test's folder, then adds it to the library, so the photo has real
    // pixels to decode for the tiles.
    PhotoPtr addPhoto(const std::string& name, const cv::Mat& image) {
        return library().add(writePhoto(name, image, 10));
    }
    // For tests where the picture's content does not matter.
    PhotoPtr addPhoto(const std::string& name) { return addPhoto(name, quadrants(kPhotoWidth, kPhotoHeight)); }

    // Object names count from 0 while tooltips and history labels count from 1: `face-1` is "Face
    // 2".
    static QAbstractButton* tile(FacePicker* picker, int i) {
        return picker->findChild<QAbstractButton*>(QStringLiteral("face-%1").arg(i));
    }
    static QAbstractButton* all(FacePicker* picker) { return picker->findChild<QAbstractButton*>("faces-all"); }
    static QString line(FacePicker* picker) { return picker->findChild<QLabel*>("face-picker-line")->text(); }

    // The tile as painted, once the photo is decoded.
    static QImage painted(FacePicker* picker, int i) {
        // Grabbed before the decode ends, a tile would be drawn without the photo. This tells only
        // that some picture is there, not that it is the latest one, so a test that swaps the
        // pixels must wait on the colour instead.
        EXPECT_TRUE(eventually([&] { return !picker->picture().isNull(); }));
        return tile(picker, i)->grab().toImage();
    }

    ThemedHost host_;
};

// `targets` is a flat list of x, y pairs in fractions of the photo, and `picked` has one flag for
// each box of `kThree`. The flags are those of `pickedFaces`; the tiles' checked state differs
// from them when all three are true.
struct PickCase {
    const char* what;
    std::vector<double> targets;
    std::vector<bool> picked;
};

// Holds three answers against each other for the same stored targets: `pickedFaces`, the picker's
// buttons, and the faces the analysis keeps. In the tie, x 0.375 is 0.125 from both 0.25 and 0.5.
// The point at y 0.6 is 0.225 below the middle centre, less than the face's height of 0.25; the
// one at 0.9375 is 0.5625 below it.
TEST_F(FacePickerTest, StoredTargetsPickTheFacesTheRetouchKeeps) {
    // The centres: face 0 (0.25, 0.375), face 1 (0.5, 0.375), face 2 (0.8125, 0.375).
    const PickCase cases[] = {
        {"none stored", {}, {false, false, false}},
        {"the middle face's centre", {0.5, 0.375}, {false, true, false}},
        {"a point inside the first face", {0.3, 0.4}, {true, false, false}},
        {"two points on the same face", {0.8125, 0.375, 0.85, 0.3}, {false, false, true}},
        {"the first and last faces", {0.25, 0.375, 0.8125, 0.375}, {true, false, true}},
        {"every face", {0.25, 0.375, 0.5, 0.375, 0.8125, 0.375}, {true, true, true}},
        // Half a face width from faces 0 and 1: the first wins.
        {"a tie", {0.375, 0.375}, {true, false, false}},
        {"just within one face size", {0.5, 0.6}, {false, true, false}},
        {"far from every face", {0.5, 0.9375}, {false, false, false}},
        {"a lone number is left out", {0.5, 0.375, 0.25}, {false, true, false}},
    };
    const PhotoAnalysis analysis = analysisOf(kThree);
    // Numbers the files, so each case gets a photo of its own with no adjustments left by the case
    // before.
    int n = 0;
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pickedFaces(kThree, c.targets), c.picked);

        const PhotoPtr photo = addPhoto("p" + std::to_string(n++) + ".jpg");
        // Stored before the card exists, so the picker has to read the choice when it is built,
        // not learn it from a change.
        library().setAdjustments(*photo, Adjustments({.faces = c.targets}), "Faces");
        FacePicker* picker = pickerFor(photo, summaryOf(kThree));
        ASSERT_TRUE(picker && picker->isVisible());
        EXPECT_EQ(picker->picked(), c.picked);
        const auto count = std::count(c.picked.begin(), c.picked.end(), true);
        // No face picked and all three picked both mean "every face". Targets far from the faces
        // give a count of 0, so "All" is checked even though something is stored.
        const bool every = count == 0 || count == 3;
        EXPECT_EQ(picker->allFaces(), every);
        EXPECT_EQ(all(picker)->isChecked(), every);
        // While "All" is checked no single tile is, even where `picked()` is true for each face,
        // as in the "every face" case.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tile(picker, i)->isChecked(), !every && c.picked[i]) << i;

        // The retouch keeps the picked faces, or every face when all or none are picked.
        std::vector<Face> kept;
        // Filled in the analysis's own order, because comparing the vectors compares their order
        // too.
        for (std::size_t i = 0; i < 3; ++i)
            if (every || c.picked[i]) kept.push_back(analysis.faces()[i]);
        // `only` gets the raw targets, not the flags, so the retouch's own matching is what is
        // compared with the picker's.
        EXPECT_EQ(analysis.only(c.targets).faces(), kept);
        EXPECT_EQ(photo->adjustments().fields().faces, c.targets) << "what is stored stays until the next choice";
    }
}

// One run of taps on a fresh photo. `targets`, `label` and `line` describe the state after the
// last tap; empty targets stand for every face.
struct TapCase {
    const char* what;
    std::vector<int> taps;  // a face's index, or -1 for "All"
    std::vector<double> targets;
    QString label;
    QString line;
};

// A face's centre is its corner plus half its size: the third face gives 0.6875 + 0.125 = 0.8125.
// Faces are stored left to right whatever the order of taps, so 2 then 0 stores face 0's centre
// first. Tapping 0, 1, 2 ends with nothing stored, since a full pick is the same as "All", and so
// does tapping the only picked face again.
TEST_F(FacePickerTest, TapsStoreTheCentresOfThePickedFacesInOrder) {
    const QString only = "Portrait edits change only the picked faces.";
    const QString every = "Portrait edits change every face.";
    const TapCase cases[] = {
        {"face 2 from all", {1}, {0.5, 0.375}, "Faces: 2", only},
        {"faces 3 then 1", {2, 0}, {0.25, 0.375, 0.8125, 0.375}, "Faces: 1, 3", only},
        {"one by one to every face", {0, 1, 2}, {}, "Faces: all", every},
        {"the only picked face again", {1, 1}, {}, "Faces: all", every},
        {"All after a pick", {0, -1}, {}, "Faces: all", every},
        {"a face after All", {0, -1, 2}, {0.8125, 0.375}, "Faces: 3", only},
    };
    int n = 0;
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PhotoPtr photo = addPhoto("t" + std::to_string(n++) + ".jpg");
        FacePicker* picker = pickerFor(photo, summaryOf(kThree));
        ASSERT_TRUE(picker);
        // Read after the photo is added and the card is shown, so only the steps made by the taps
        // are counted.
        const std::size_t steps = library().historyOf(*photo).size();
        for (int tap : c.taps) QTest::mouseClick(tap < 0 ? all(picker) : tile(picker, tap), Qt::LeftButton);
        const std::vector<double>& stored = photo->adjustments().fields().faces;
        // Must hold before the loop, which indexes `c.targets` by the stored size.
        ASSERT_EQ(stored.size(), c.targets.size());
        // Allows for rounding in the last bits of the computed centres.
        for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_DOUBLE_EQ(stored[i], c.targets[i]) << i;
        EXPECT_EQ(library().historyOf(*photo).back().label(), c.label);
        // Each tap is one step of history, including a tap that leads back to every face.
        EXPECT_EQ(library().historyOf(*photo).size(), steps + c.taps.size());
        EXPECT_EQ(line(picker), c.line);
    }
}

// The tiles are checked right after each library call, with no wait between, so the picker has to
// follow the change within the call itself.
TEST_F(FacePickerTest, ThePickerFollowsUndoAndRedo) {
    const PhotoPtr photo = addPhoto("a.jpg");
    FacePicker* picker = pickerFor(photo, summaryOf(kThree));
    // The history starts before the first edit, as the window's undo button starts it.
    ASSERT_FALSE(library().canUndo(*photo));
    QTest::mouseClick(tile(picker, 2), Qt::LeftButton);
    EXPECT_TRUE(tile(picker, 2)->isChecked());
    // The single tap is the single step, so one undo empties the targets and "All" is checked
    // again.
    library().undo(*photo);
    EXPECT_FALSE(tile(picker, 2)->isChecked());
    EXPECT_TRUE(all(picker)->isChecked());
    library().redo(*photo);
    EXPECT_TRUE(tile(picker, 2)->isChecked());
}

// Picks faces by keys alone. Tab focus as the whole policy means that a click does not move the
// keyboard focus to a tile.
TEST_F(FacePickerTest, TilesAnswerTheKeyboardAndAreNamedByNumber) {
    const PhotoPtr photo = addPhoto("a.jpg");
    FacePicker* picker = pickerFor(photo, summaryOf(kThree));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tile(picker, i)->focusPolicy(), Qt::TabFocus);
        EXPECT_EQ(tile(picker, i)->toolTip(), QString("Face %1").arg(i + 1));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(tile(picker, i))->text(QAccessible::Name),
                  QString("Face %1").arg(i + 1));
    }
    // A widget gets the keyboard focus only in the active window; without this `hasFocus` below
    // would fail.
    QApplication::setActiveWindow(&host_.window());
    // Taken before the focus moves: it is the reference in which the ring must be absent.
    const QImage unfocused = tile(picker, 0)->grab().toImage();
    tile(picker, 0)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tile(picker, 0)->hasFocus());
    EXPECT_NE(tile(picker, 0)->grab().toImage(), unfocused) << "a ring shows where the keyboard is";
    // Space on the first tile and Return on the third both have to count, and the second pick has
    // to add to the first: the label lists 1 and 3. Enter is tried on "All" below.
    QTest::keyClick(tile(picker, 0), Qt::Key_Space);
    tile(picker, 2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile(picker, 2), Qt::Key_Return);
    EXPECT_EQ(library().historyOf(*photo).back().label(), "Faces: 1, 3");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tile(picker, 2))->state().checked);
    all(picker)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(all(picker), Qt::Key_Enter);
    EXPECT_EQ(library().historyOf(*photo).back().label(), "Faces: all");
}

// A photo of one colour with a square marker, both in RGB.
cv::Mat markedPhoto(cv::Size size, QColor ground, QPointF centre, int half, QColor marker) {
    // OpenCV keeps the channels as blue, green, red, so the components of a `QColor` go in
    // reversed.
    cv::Mat image(size, CV_8UC3, cv::Scalar(ground.blue(), ground.green(), ground.red()));
    // `centre` is a fraction of the size, cut to whole pixels: (0.65, 0.48) of 1600 by 1000 is
    // (1040, 480).
    const cv::Point at(int(centre.x() * size.width), int(centre.y() * size.height));
    // Both corners belong to the filled square, so its side is 2 * half + 1: a `half` of 8 gives
    // 17 pixels.
    cv::rectangle(image, at - cv::Point(half, half), at + cv::Point(half, half),
                  cv::Scalar(marker.blue(), marker.green(), marker.red()), cv::FILLED);
    return image;
}

// Each channel may differ by up to 23, which leaves room for JPEG loss and for scaling while the
// colours used in these tests stay apart.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// The second box has its centre at (0.60 + 0.05, 0.40 + 0.08) = (0.65, 0.48), just where the
// marker is drawn. A crop that is shifted or scaled wrongly moves the marker away from the tile's
// middle.
TEST_F(FacePickerTest, AMarkerAtAFaceCentreLandsInTheTilesCentre) {
    // Larger than the picker's decode, and not of its aspect: the crop scales either way.
    const cv::Size size(1600, 1000);
    const QColor ground(40, 160, 40), marker(230, 30, 200);
    const std::vector<Box> boxes = {{0.15, 0.30, 0.12, 0.20}, {0.60, 0.40, 0.10, 0.16}};
    const PhotoPtr photo = addPhoto("marked.jpg", markedPhoto(size, ground, {0.65, 0.48}, 8, marker));
    // 1.6 is 1600 / 1000. The boxes are fractions of different sides, so the crop needs the true
    // aspect: 0.10 of the width and 0.16 of the height are both 160 pixels.
    FacePicker* picker = pickerFor(photo, summaryOf(boxes, 1.6));
    const QImage shown = painted(picker, 1);
    // (24, 24) is the middle of the 48-pixel tile. The marker reaches about 1.7 pixels to each
    // side of it, so the points 6 pixels away must already show the ground.
    EXPECT_TRUE(near(shown.pixelColor(24, 24), marker)) << shown.pixelColor(24, 24).name().toStdString();
    // The window is 1.5 times the face's larger side (here its height, 0.16 of the photo's,
    // 160 pixels): 48 pixels for 240, so the 17-pixel marker covers about 3.4 pixels.
    for (const QPoint off : {QPoint(6, 0), QPoint(-6, 0), QPoint(0, 6), QPoint(0, -6)})
        EXPECT_TRUE(near(shown.pixelColor(QPoint(24, 24) + off), ground)) << off.x() << "," << off.y();
    EXPECT_EQ(picker->picture().width(), FacePicker::kDecodeWidth);
}

// Compares the same pixel in two tiles: one whose window reaches past the photo and one whose
// window lies inside it.
TEST_F(FacePickerTest, AFaceAtThePhotosEdgeLeavesTheWindowOutsideItEmpty) {
    const QColor ground(200, 60, 60);
    // A face touching the left edge: its window reaches beyond the photo there.
    const std::vector<Box> boxes = {{0.0, 0.40, 0.10, 0.20}, {0.60, 0.40, 0.10, 0.20}};
    // The marker has the ground's colour, so the photo is plain and any other colour in a tile
    // comes from outside the photo.
    const PhotoPtr photo = addPhoto("edge.jpg", markedPhoto({kPhotoWidth, kPhotoHeight}, ground, {0.6, 0.5}, 1, ground));
    FacePicker* picker = pickerFor(photo, summaryOf(boxes));
    const QImage edge = painted(picker, 0);
    const QImage inside = painted(picker, 1);
    // Side 0.2 of the height; the window's left 0.05 - 0.15 = -0.1, a third of its width.
    EXPECT_TRUE(near(edge.pixelColor(36, 24), ground));
    EXPECT_FALSE(near(edge.pixelColor(8, 24), ground)) << "empty beyond the photo's edge";
    // The control: with the window inside the photo the same pixel shows the ground, so what
    // differs above is the photo's edge and not the tile's own border.
    EXPECT_TRUE(near(inside.pixelColor(8, 24), ground));
}

TEST_F(FacePickerTest, WhileNewPixelsLoadTheTilesKeepTheOldPicture) {
    const QColor before(200, 60, 60), after(40, 60, 220);
    const cv::Size size(kPhotoWidth, kPhotoHeight);
    const PhotoPtr photo = addPhoto("changing.jpg", markedPhoto(size, before, {0.5, 0.5}, 1, before));
    FacePicker* picker = pickerFor(photo, summaryOf(kThree));
    // The first picture has to be there, or the check that the old one stays would have nothing to
    // show.
    ASSERT_TRUE(near(painted(picker, 0).pixelColor(24, 24), before));

    // As the eraser leaves it: new pixels, then the library told. The card's analysis answers
    // at once, so the picker shows the new faces before the new picture is decoded.
    writePhoto("changing.jpg", markedPhoto(size, after, {0.5, 0.5}, 1, after), 5);
    library().sourceChanged(*photo);
    // Checked with no wait, because the fixed analysis finishes without suspending.
    ASSERT_TRUE(picker->isVisible());
    // Grabbed directly and not through `painted`, whose wait could let the new picture arrive
    // first.
    EXPECT_TRUE(near(tile(picker, 0)->grab().toImage().pixelColor(24, 24), before)) << "the old picture stays";
    // `picture()` is not null with the old picture either, so only the tile's colour tells when
    // the new one has come.
    ASSERT_TRUE(eventually([&] { return near(tile(picker, 0)->grab().toImage().pixelColor(24, 24), after); }));
}

// A missing picker and a hidden one both count as showing none.
TEST_F(FacePickerTest, OneFaceShowsNoPicker) {
    const PhotoPtr photo = addPhoto("one.jpg");
    FacePicker* picker = pickerFor(photo, summaryOf({kThree[0]}));
    EXPECT_TRUE(!picker || !picker->isVisible());
}

// The picker the real analysis offers in the panel, and the panel's pictures.
class FacePickerInPanelTest : public SmartToolsTest {};

const std::vector<testmodels::DetectedFace> kDetectedThree = {{20, 30, 24, 30}, {68, 36, 20, 26}, {112, 30, 24, 30}};

// Here the summary comes from the engine, run on a photo drawn with the same faces the engine is
// told to detect.
TEST_F(FacePickerInPanelTest, TheAnalysisOffersThePickerOnlyForTwoFacesOrMore) {
    l10n::setVietnamese(false);
    struct FoundCase {
        std::vector<testmodels::DetectedFace> faces;
        QString text;
        bool picker;
    };
    const FoundCase cases[] = {{{kDetectedThree[0]}, "1 face found", false},
                               {kDetectedThree, "3 faces found", true}};
    showPage();
    int n = 0;
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Started again for each case, with that case's faces as what the detector reports.
        startEngine(c.faces);
        const std::string name = "people" + std::to_string(n++) + ".jpg";
        // The file has to be in the folder before it is opened, and the folder opened before the
        // photo is selected by name.
        writePhoto(name, people(c.faces), 10);
        openFolder();
        select(name);
        openTools();
        ASSERT_TRUE(analysed());
        EXPECT_EQ(tools()->banner()->text(), c.text);
        FacePicker* picker = tools()->banner()->picker();
        EXPECT_EQ(picker && picker->isVisible(), c.picker);
        // One face gives nothing to tap, so the rest applies only to the case with a picker.
        if (!c.picker) continue;
        QTest::mouseClick(picker->findChild<QAbstractButton*>("face-1"), Qt::LeftButton);
        const PhotoPtr photo = library().selected();
        EXPECT_EQ(library().historyOf(*photo).back().label(), "Faces: 2");
        // Two numbers are one face: the x and y of its centre.
        EXPECT_EQ(photo->adjustments().fields().faces.size(), 2u);
    }
}

// `name` ends up both in the reference picture's file name and in the test's name, so it must be
// unique and made of letters, digits and underscores.
struct PanelPicture {
    const char* name;
    Brightness brightness;
    bool vietnamese;
};

class SmartToolsScreenshot : public SmartToolsTest, public ::testing::WithParamInterface<PanelPicture> {};

// Fonts and language are set before the page is built, so the widgets are created with them.
TEST_P(SmartToolsScreenshot, TheToolsWithThePickerOfThreeFaces) {
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(GetParam().vietnamese);
    startEngine(kDetectedThree);
    writePhoto("group.jpg", people(kDetectedThree), 10);
    openFolder();
    // Set before the page is shown, so the panel is pictured with a face, a background colour and
    // a sky already chosen.
    library().setAdjustments(*library().photos().front(),
                             Adjustments({.faces = {0.2, 0.375}, .bgColor = 0xFF4A90D9, .skyStyle = 2}), "Edit");
    showPage({1440, 900}, GetParam().brightness);
    select("group.jpg");
    openTools();
    ASSERT_TRUE(analysed());
    FacePicker* picker = tools()->banner()->picker();
    ASSERT_TRUE(picker);
    // The tiles' picture and the canvas's photo are decoded separately. Both waits are needed, or
    // a screenshot could be taken with one of them still empty.
    ASSERT_TRUE(eventually([&] { return !picker->picture().isNull(); }));
    ASSERT_TRUE(eventually([&] { return !find<StudioCanvas>("studio-canvas")->viewer()->imageSize().isEmpty(); }));
    settle();
    const QString base = QString("app/ui/studio/screenshots/smart_tools_%1").arg(GetParam().name);
    EXPECT_TRUE(testsupport::matchesScreenshot(*page, base + ".png"));
    // The rest of the panel, scrolled to its end.
    QScrollBar* scroll = tools()->verticalScrollBar();
    // Without a range to scroll, the second picture would show the same part of the panel as the
    // first.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(*tools(), base + "_scrolled.png"));
    // The language is shared by the whole process, so it is put back for the tests that follow.
    l10n::setVietnamese(false);
}

// Two themes by two languages. The last argument takes the test's suffix from `name`, so a failure
// names its look instead of an index.
INSTANTIATE_TEST_SUITE_P(Looks, SmartToolsScreenshot,
                         ::testing::Values(PanelPicture{"light", Brightness::light, false},
                                           PanelPicture{"dark", Brightness::dark, false},
                                           PanelPicture{"light_vi", Brightness::light, true},
                                           PanelPicture{"dark_vi", Brightness::dark, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
