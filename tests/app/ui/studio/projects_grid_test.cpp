// The projects grid of the studio window (its header, cards and their Drive icons, its
// columns, decodes and openings) and the thumbnails' badges, over a real library and the
// fake Drive on 127.0.0.1.
#include <QDialog>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "app/l10n/tr.h"
#include "app/ui/file_choosers.h"
#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/project_card.h"
#include "app/ui/studio/projects_grid.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "app/ui/theme/themed_label.h"
#include "drive_studio_fixture.h"
#include "screenshot.h"
#include "tests/app/ui/panels/panel_controls.h"

namespace {

using testsupport::waitForTask;

// Each test writes photos into a folder, opens it, changes the library or the Drive queue, then
// reads what the header, the list's model and the badges show. Nearly all widgets are looked up by
// object name at the moment of each call, so no accessor keeps a pointer from one shown window to
// the next.
class ProjectsGridTest : public DriveStudioTest {
protected:
    // The language flag is shared by the whole process, and the screenshot test below ends with
    // Vietnamese on. Without this reset the English texts expected here would depend on which test
    // ran before.
    void SetUp() override { l10n::setVietnamese(false); }

    // The studio window at `size`, in All Projects mode.
    void showGrid(QSize size = {1440, 900}, Brightness brightness = Brightness::light) {
        // The window is shown first and the mode switched after it. Events are then run, so the
        // list has laid out its cells before a test asks for their rectangles.
        showStudio(size, brightness);
        page->setMode(StudioMode::projects);
        QApplication::processEvents();
    }

    ProjectsGrid* grid() const { return find<ProjectsGrid>("projects-grid"); }
    QListView* list() const { return grid()->list(); }
    // The cast is unchecked, so the list has to hold the FilmstripModel directly; a proxy model
    // put between them would break every accessor that goes through here.
    FilmstripModel* model() const { return static_cast<FilmstripModel*>(list()->model()); }
    QString folderName() const { return find<ThemedLabel>("projects-folder")->text(); }
    QString counts() const { return find<ThemedLabel>("projects-counts")->text(); }
    QToolButton* chip() const { return find<QToolButton>("projects-held-chip"); }
    // Searched below the grid and not below the page, because the filmstrip has a ThumbnailDecodes
    // of its own.
    ThumbnailDecodes* decodes() const { return grid()->findChild<ThumbnailDecodes*>(); }

    // The names come in row order, so comparing the result checks the sorting as well as which
    // photos are there.
    std::vector<std::string> cardNames() const {
        std::vector<std::string> names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names.push_back(model()->photo(row)->path().filename().string());
        return names;
    }

    // Gives the card in viewport coordinates, which is what the mouse helpers need. The list's
    // cell is cut down to the card by the delegate, the gap between cards being part of the cell.
    // A photo without a row records a failure but does not stop the test, and the caller goes on
    // with an empty rectangle.
    QRect cardOf(const PhotoPtr& photo) const {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->photo(row) == photo) return grid()->delegate()->cardRect(list()->visualRect(model()->index(row)));
        ADD_FAILURE() << photo->path() << " has no card";
        return {};
    }

    // The rows whose cards the viewport shows, whole or in part.
    std::set<int> rowsInView() const {
        // A card of which a single line of pixels shows counts too, since it is painted and so
        // needs its picture.
        std::set<int> rows;
        for (int row = 0; row < model()->rowCount(); ++row)
            if (list()->visualRect(model()->index(row)).intersects(list()->viewport()->rect())) rows.insert(row);
        return rows;
    }

    // One quality issue is enough to hold a photo back, and an empty list of issues lets it go.
    // Both look the photo up by name, so the folder must be open by then.
    void hold(const std::string& name) { library().setQuality(*photoNamed(name), {.issues = kBlurry}); }
    void release(const std::string& name) { library().setQuality(*photoNamed(name), {.issues = std::vector<QualityIssue>{}}); }

    const std::vector<QualityIssue> kBlurry{QualityIssue::blurry};
};

// No folder is opened here, so the library has no photos and the header falls back to its
// placeholder and zeros.
TEST_F(ProjectsGridTest, WithoutAFolderTheHeaderSaysSoAndCountsNothing) {
    showGrid();
    EXPECT_EQ(folderName(), "No folder");
    EXPECT_EQ(counts(), "0 photos · 0 edited · 0 marked");
    EXPECT_FALSE(chip()->isVisible()) << "nothing is held back";
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(find<ThemedLabel>("projects-hint")->text(), "Double-click a photo to retouch it.");
}

TEST_F(ProjectsGridTest, TheHeaderNamesTheFolderAndCountsTheCardsShown) {
    writeThree();
    openFolder();
    // a.jpg gets both an edit and a mark, c.jpg a mark alone, which gives 1 edited and 2 marked
    // among 3 photos.
    library().setAdjustments(*photoNamed("a.jpg"), Adjustments({.exposure = 0.5}), "Edit");
    library().toggleMark(*photoNamed("a.jpg"));
    library().toggleMark(*photoNamed("c.jpg"));
    showGrid();
    EXPECT_EQ(folderName().toStdString(), folder.filename().string());
    EXPECT_EQ(counts(), "3 photos · 1 edited · 2 marked");
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));

    // Only b.jpg drops out. The photo count falls from 3 to 2, while the edited and marked counts
    // stay, as both belong to the photos left.
    library().setView({.filter = PhotoFilter::marked});
    EXPECT_EQ(counts(), "2 photos · 1 edited · 2 marked") << "the counts follow the library's filter";
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"c.jpg", "a.jpg"}));
}

// The chip is followed through one life: shown with a count, switched on, emptied photo by photo,
// and shown again. Each step starts from the state the one before left, so the order matters.
TEST_F(ProjectsGridTest, HeldOnlyCoversTheHeldPhotosUntilTheLastIsReleased) {
    writeThree();
    openFolder();
    library().toggleMark(*photoNamed("a.jpg"));
    hold("a.jpg");
    hold("b.jpg");
    showGrid();
    ASSERT_TRUE(chip()->isVisible());
    EXPECT_EQ(chip()->text(), "Held back · 2");
    EXPECT_EQ(chip()->toolTip(), "Shots kept off Drive by Skip bad shots");
    EXPECT_FALSE(chip()->isChecked());

    QTest::mouseClick(chip(), Qt::LeftButton);
    EXPECT_TRUE(grid()->heldOnly());
    EXPECT_TRUE(chip()->isChecked());
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"b.jpg", "a.jpg"}));
    // Of the two held photos only a.jpg was marked, so the counts are those of the filtered cards
    // and not of the folder.
    EXPECT_EQ(counts(), "2 photos · 0 edited · 1 marked");

    release("a.jpg");
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(chip()->text(), "Held back · 1");
    // With the last held photo gone the chip hides, and the operator would have no way to switch
    // the filter off. It has to end by itself, which brings all three cards back.
    release("b.jpg");
    EXPECT_FALSE(chip()->isVisible());
    EXPECT_FALSE(grid()->heldOnly()) << "the filter cannot stay on over nothing";
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
    // The chip appears again for c.jpg, but the earlier choice is forgotten: the grid still has
    // its three rows.
    hold("c.jpg");
    EXPECT_FALSE(chip()->isChecked()) << "a new held photo does not switch it on again";
    EXPECT_EQ(model()->rowCount(), 3);

    // The first click switches the filter on and the second off; the third, below, switches it on
    // again for the change of mode.
    QTest::mouseClick(chip(), Qt::LeftButton);
    QTest::mouseClick(chip(), Qt::LeftButton);
    EXPECT_FALSE(grid()->heldOnly()) << "unselecting the chip switches it off";
    QTest::mouseClick(chip(), Qt::LeftButton);
    ASSERT_TRUE(grid()->heldOnly());
    page->setMode(StudioMode::retouch);
    page->setMode(StudioMode::projects);
    EXPECT_FALSE(grid()->heldOnly()) << "leaving All Projects ends it";
    EXPECT_FALSE(chip()->isChecked());
    EXPECT_EQ(model()->rowCount(), 3);
}

// Two photos are held but only a.jpg is marked as well. The chip counts over the whole folder and
// says 2, while the grid shows the photos that pass both filters, which is 1.
TEST_F(ProjectsGridTest, TheChipCountsHeldPhotosTheLibrarysFilterHides) {
    writeThree();
    openFolder();
    hold("a.jpg");
    hold("b.jpg");
    library().toggleMark(*photoNamed("a.jpg"));
    library().setView({.filter = PhotoFilter::marked});
    showGrid();
    EXPECT_EQ(chip()->text(), "Held back · 2");
    QTest::mouseClick(chip(), Qt::LeftButton);
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.jpg"})) << "the grid keeps the library's filter";
    EXPECT_EQ(counts(), "1 photos · 0 edited · 1 marked");
}

TEST_F(ProjectsGridTest, TheCardsBadgesFollowThePhoto) {
    writeThree();
    openFolder();
    const PhotoPtr a = photoNamed("a.jpg");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool held;
        bool marked;
        bool edited;
    };
    // The changes add up, each row acting on the photo as the row above left it. Held therefore
    // stays true from the third row on and marked from the fourth, while edited is true in the
    // fifth alone. Reordering the rows changes what they must expect.
    const Case cases[] = {
        {"plain", [] {}, false, false, false},
        {"erased only: not edited on its card", [&] { library().sourceChanged(*a); }, false, false, false},
        {"held", [&] { hold("a.jpg"); }, true, false, false},
        {"marked", [&] { library().toggleMark(*a); }, true, true, false},
        {"edited", [&] { library().setAdjustments(*a, Adjustments({.exposure = 0.5}), "Edit"); }, true, true, true},
        {"back to the neutral edit", [&] { library().setAdjustments(*a, Adjustments(), "Reset all"); }, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The badges are worked out from the controller and the photo alone, so no window has to
        // be shown.
        const CardBadges badges = CardBadges::of(*controller, *a);
        EXPECT_EQ(!badges.held.empty(), c.held);
        EXPECT_EQ(badges.marked, c.marked);
        EXPECT_EQ(badges.edited, c.edited);
        EXPECT_EQ(badges.drive, std::nullopt) << "not on Drive: no Drive icon";
    }
}

// Two uploads are steered through the fake Drive so that each state lasts long enough to be read:
// a.jpg is kept under way while b.jpg waits, then the first succeeds and the second is refused.
TEST_F(ProjectsGridTest, TheCardsDriveIconFollowsTheUpload) {
    startDrive(true);
    writeThree();
    openFolder();
    showGrid();
    const PhotoPtr a = photoNamed("a.jpg");
    const PhotoPtr b = photoNamed("b.jpg");
    // Works the badges out anew on each call, so the waits below see the state change.
    const auto icon = [&](const PhotoPtr& photo) { return CardBadges::of(*controller, *photo).drive; };
    EXPECT_EQ(icon(a), std::nullopt);

    // The rule must be in place before the photo is queued; otherwise the upload could be over
    // before the icon is read.
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .hold = true});
    waitForTask(controller->drive().enqueue(a->path()));
    ASSERT_TRUE(eventually([&] { return fake.holding(); }));
    EXPECT_EQ(icon(a), Icon::cloudUpload);
    // a.jpg is still held by the fake, so b.jpg stays in the queue and shows the waiting icon.
    waitForTask(controller->drive().enqueue(b->path()));
    EXPECT_EQ(icon(b), Icon::schedule);

    // The refusal is set up before the held request is released. In the other order b.jpg could be
    // uploaded before the rule was there, and its icon would never turn to the alert.
    fake.inject(fake_drive::quotaExceeded("PUT", "/upload/", 100));
    fake.release();
    ASSERT_TRUE(eventually([&] { return icon(a) == Icon::cloudDone; }));
    ASSERT_TRUE(eventually([&] { return icon(b) == Icon::cloudAlert; }));
    EXPECT_TRUE(onDrive("a.jpg"));
    EXPECT_FALSE(onDrive("b.jpg"));
}

// Each place is tested for the translucent black of a badge over the photo's bright colours.
TEST_F(ProjectsGridTest, CompactThumbnailsDropTheDriveBadgeAndTheStarsOnly) {
    startDrive(true);
    writeThree();
    openFolder();
    // A changed source gives the filmstrip's thumbnail its edited badge, although the same change
    // leaves the project card's edited badge off.
    library().sourceChanged(*photoNamed("a.jpg"));
    library().setRating(*photoNamed("c.jpg"), 5);
    waitForTask(controller->drive().enqueue(photoNamed("c.jpg")->path()));
    // The queue must be empty before any picture is taken, so that c.jpg has its final Drive badge
    // and not one of a passing state.
    ASSERT_TRUE(drained());
    ASSERT_EQ(controller->drive().stateOf(photoNamed("c.jpg")->path()), UploadState::done);
    struct Case {
        FilmstripSize size;
        const char* photo;
        bool firstBadge;
        bool stars;
    };
    const Case cases[] = {
        {FilmstripSize::large, "a.jpg", true, false},  // erased: the edited badge
        {FilmstripSize::large, "b.jpg", false, false},
        {FilmstripSize::large, "c.jpg", true, true},  // the Drive badge and five stars
        {FilmstripSize::small, "a.jpg", true, false},
        {FilmstripSize::small, "b.jpg", false, false},
        {FilmstripSize::small, "c.jpg", false, false},
    };
    showStudio({1440, 900});
    auto* strip = find<QListView>("filmstrip-list");
    auto* thumbnails = static_cast<FilmstripModel*>(strip->model());
    // Taken from below the filmstrip, as the grid on the same page has its own decodes, which say
    // nothing about these thumbnails.
    auto* stripDecodes = page->findChild<Filmstrip*>()->findChild<ThumbnailDecodes*>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.photo) + (c.size == FilmstripSize::small ? " compact" : ""));
        page->setFilmstripSize(c.size);
        // A change of size can call for new pictures. Grabbing the strip before all of them are
        // there would test the empty tiles instead of the photos' bright colours.
        ASSERT_TRUE(eventually([&] {
            for (const PhotoPtr& photo : library().photos())
                if (!stripDecodes->picture(*photo)) return false;
            return true;
        }));
        QApplication::processEvents();
        const QImage shown = strip->viewport()->grab().toImage();
        // The search has no end of its own: it relies on the case's photo being in the strip,
        // which holds for the three files written above.
        int row = 0;
        while (thumbnails->photo(row)->path().filename() != c.photo) ++row;
        const QRect cell = strip->visualRect(thumbnails->index(row));
        // The thumbnail is taken as a square as high as the cell, at its left edge, so that any
        // further width of the cell does not shift the points tested from the right.
        const QRect tile(cell.topLeft(), QSize(cell.height(), cell.height()));
        // Makes sure the size asked for is the one laid out; otherwise the compact cases could
        // pass on large thumbnails.
        ASSERT_EQ(tile.width() < 80, c.size == FilmstripSize::small);
        // The value is the largest of the three colour channels, so a pure blue counts as fully
        // bright at 255, and only a dark cover brings it below 128. The points are widget
        // coordinates used as image pixels, which agree at a device pixel ratio of 1.
        const auto dark = [&](QPoint at) { return QColor(shown.pixel(at)).value() < 128; };
        // Two pixels inside the first badge's and the stars' boxes, both 3 from the edges.
        EXPECT_EQ(dark({tile.right() - 5, tile.top() + 5}), c.firstBadge);
        EXPECT_EQ(dark({tile.right() - 5, tile.bottom() - 5}), c.stars);
        EXPECT_TRUE(dark({tile.left() + 3, tile.bottom() - 3})) << "the number stays";
    }
}

TEST_F(ProjectsGridTest, CardsFillTheWidthInAsManyColumnsAsFit) {
    writeThree();
    openFolder();
    // With these there are 23 photos, enough for a second row even at six columns, which the check
    // of the row gap needs.
    for (int i = 0; i < 20; ++i) writePhoto("more" + std::to_string(i) + ".jpg", quadrants(120, 80), 400 + i);
    openFolder();
    struct Case {
        QSize page;
        int columns;
    };
    // The narrow window gives the grid all of its width; the wide one keeps the panel area
    // and the rail beside it.
    for (const Case& c : {Case{{480, 800}, 3}, Case{{860, 800}, 5}, Case{{1440, 900}, 6}}) {
        SCOPED_TRACE(c.page.width());
        showGrid(c.page);
        // Every cell with the same top as the first one belongs to the first row, so the columns
        // are counted from the layout itself.
        const int first = list()->visualRect(model()->index(0)).top();
        std::vector<QRect> row;
        for (int i = 0; i < model()->rowCount(); ++i)
            if (const QRect cell = list()->visualRect(model()->index(i)); cell.top() == first)
                row.push_back(grid()->delegate()->cardRect(cell));
        // The checks below use the row's first card and the item at index `columns`, so a wrong
        // count ends the test here.
        ASSERT_EQ(int(row.size()), c.columns) << "viewport " << list()->viewport()->width();
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_LE(row[i].width(), ProjectCardDelegate::kMaxWidth);
            // The height is cut to whole pixels: a card 150 wide gives 150 / 0.82 = 182.9, so 182.
            EXPECT_EQ(row[i].height(), int(row[i].width() / 0.82));
            if (i > 0) {
                // QRect::right() is the last column inside the rectangle, hence the 1 taken off. A
                // card from 0 with a width of 100 ends at 99, and with the next at 112 the gap is
                // 112 - 99 - 1 = 12.
                EXPECT_EQ(row[i].left() - row[i - 1].right() - 1, 12) << "a gap of 12 between cards";
            }
        }
        // The item at index `columns` is the first of the second row, and bottom() needs the same
        // correction as right().
        const int rowGap = grid()->delegate()->cardRect(list()->visualRect(model()->index(c.columns))).top() -
                           row.front().bottom() - 1;
        EXPECT_EQ(rowGap, 12) << "and between rows";
    }
}

TEST_F(ProjectsGridTest, OfThreeThousandPhotosOnlyTheCardsInViewAreDecoded) {
    const cv::Mat small = quadrants(64, 48);
    for (int i = 0; i < 3000; ++i) writePhoto("p" + std::to_string(i) + ".jpg", small, 1000 + i);
    openFolder();
    ASSERT_EQ(library().photos().size(), 3000u);
    showStudio({1440, 900});
    // The spy is attached while the grid is not yet the page's mode. Attached after the switch, it
    // could miss the first decodes and the counts would come out short.
    QSignalSpy decoded(decodes(), &ThumbnailDecodes::decoded);
    page->setMode(StudioMode::projects);
    // Until every card in view has come back from its decode; any beyond them would show in
    // the count.
    const auto settled = [&] {
        // Nothing is being decoded before the first paint either, so an idle decoder alone does
        // not prove that the work is done; the count has to reach the cards in view as well.
        // Events are run inside the wait because it is painting that asks for pictures.
        return eventually([&] {
            QApplication::processEvents();
            return decodes()->decoding() == 0 && decoded.count() >= std::ssize(rowsInView());
        });
    };
    ASSERT_TRUE(settled());
    const std::set<int> first = rowsInView();
    EXPECT_EQ(decoded.count(), int(first.size()));
    // Keeps the check above from passing for the wrong reason: if the viewport showed all 3000
    // cards, the two numbers would agree as well.
    EXPECT_LT(first.size(), 100u);

    // The bar jumps to the end in one step, so the rows between are not shown on the way.
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    ASSERT_TRUE(settled());
    const std::set<int> last = rowsInView();
    EXPECT_TRUE(last.count(2999));
    // The two sets can be added because they share no row: the first begins at row 0 and has fewer
    // than 100, the last ends at row 2999.
    EXPECT_EQ(decoded.count(), int(first.size() + last.size())) << "the rows scrolled past are never painted";
}

TEST_F(ProjectsGridTest, AClickSelectsAndADoubleClickOpensRetouchOnThePhoto) {
    writeThree();
    openFolder();
    showGrid();
    const PhotoPtr b = photoNamed("b.jpg");
    const PhotoPtr c = photoNamed("c.jpg");
    // An item view gets its mouse events through its viewport, and cardOf() gives coordinates of
    // that same widget.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cardOf(b).center());
    EXPECT_EQ(library().selectedPath(), b->path());
    EXPECT_EQ(page->mode(), StudioMode::projects);

    panelinput::doubleClick(list()->viewport(), cardOf(c).center());
    EXPECT_EQ(library().selectedPath(), c->path());
    EXPECT_EQ(page->mode(), StudioMode::retouch);
}

TEST_F(ProjectsGridTest, TheHeldBadgeOnACardOpensItsReasons) {
    writeThree();
    openFolder();
    hold("b.jpg");
    showGrid();
    const PhotoPtr b = photoNamed("b.jpg");
    const QRectF badge = ProjectCardDelegate::heldBadgeRect(cardOf(b), CardBadges::of(*controller, *b));
    // A click at the centre of an empty rectangle would land somewhere else and say nothing about
    // the badge, so the test stops here.
    ASSERT_FALSE(badge.isEmpty());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, badge.center().toPoint());
    EXPECT_EQ(navigator->currentName(), "held_reasons");
    EXPECT_NE(navigator->findChild<QDialog*>("held-sheet"), nullptr);
    EXPECT_NE(library().selectedPath(), b->path()) << "the badge's tap selects nothing";
}

TEST_F(ProjectsGridTest, OpenAnotherFolderOpensTheChosenOneAndACancelKeepsTheFolder) {
    writeThree();
    openFolder();
    const std::filesystem::path other = folder.parent_path() / "other";
    std::filesystem::create_directories(other);
    cv::imwrite((other / "x.jpg").string(), quadrants());
    showGrid();
    std::optional<std::filesystem::path> answer;
    ScopedFileChoosers choosers([&](const QString&) { return answer; });

    QTest::mouseClick(find<QPushButton>("projects-open-folder"), Qt::LeftButton);
    // An opening started by mistake would get its turn here, before the folder is compared.
    QApplication::processEvents();
    EXPECT_EQ(library().folder(), folder) << "cancelled";

    answer = other;
    EXPECT_EQ(find<QPushButton>("projects-open-folder")->text(), "Open another folder…");
    QTest::mouseClick(find<QPushButton>("projects-open-folder"), Qt::LeftButton);
    // The folder is read in the background, so the test waits for both the new path and its single
    // card before it looks at the header.
    ASSERT_TRUE(eventually([&] { return library().folder() == other && model()->rowCount() == 1; }));
    EXPECT_EQ(folderName(), "other");
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"x.jpg"}));
}

TEST_F(ProjectsGridTest, TheHeaderFollowsTheLanguageLive) {
    writeThree();
    openFolder();
    hold("b.jpg");
    showGrid();
    l10n::setVietnamese(true);
    QEvent change(QEvent::LanguageChange);
    // Setting the language changes the flag; the event is what makes the grid write its texts
    // again. It is delivered before sendEvent returns and stays owned by the test, so the same
    // object serves for the way back.
    QApplication::sendEvent(grid(), &change);
    EXPECT_EQ(counts(), "3 ảnh · 0 đã chỉnh · 0 đã đánh dấu");
    EXPECT_EQ(chip()->text(), "Bị giữ lại · 1");
    EXPECT_EQ(find<QPushButton>("projects-open-folder")->text(), "Mở thư mục khác…");
    EXPECT_EQ(folderName().toStdString(), folder.filename().string()) << "the folder's name is its own";
    l10n::setVietnamese(false);
    QApplication::sendEvent(grid(), &change);
    EXPECT_EQ(counts(), "3 photos · 0 edited · 0 marked");
}

TEST_F(ProjectsGridTest, TheGridWithHeldPhotosInBothLanguagesAndThemes) {
    testsupport::pinScreenshotFonts();
    startDrive(true);
    writeThree();
    writePhoto("a_very_long_file_name_from_the_camera_0001.jpg", quadrants(300, 400), 50);
    // A folder of a name of its own, its photos as old as written.
    const std::filesystem::path wedding = folder.parent_path() / "Lan & Minh wedding";
    std::filesystem::create_directories(wedding);
    // A copied file gets the time of its copying, so the original's time is put back on each one.
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::filesystem::copy_file(file.path(), wedding / file.path().filename());
        std::filesystem::last_write_time(wedding / file.path().filename(), file.last_write_time());
    }
    waitForTask(controller->openFolder(wedding));
    hold("b.jpg");
    hold("a_very_long_file_name_from_the_camera_0001.jpg");
    library().toggleMark(*photoNamed("b.jpg"));
    library().setRating(*photoNamed("b.jpg"), 5);
    library().setRating(*photoNamed("c.jpg"), 3);
    library().setAdjustments(*photoNamed("c.jpg"), Adjustments({.exposure = 0.5}), "Edit");
    waitForTask(controller->drive().enqueue(photoNamed("c.jpg")->path()));
    // The upload of c.jpg must be finished, or its Drive icon would differ from run to run.
    ASSERT_TRUE(drained());
    library().select(photoNamed("b.jpg")->path());
    struct Case {
        bool vietnamese;
        Brightness brightness;
        const char* reference;
    };
    for (const Case& c : {Case{false, Brightness::light, "projects_grid_light.png"},
                          Case{false, Brightness::dark, "projects_grid_dark.png"},
                          Case{true, Brightness::light, "projects_grid_vi_light.png"},
                          Case{true, Brightness::dark, "projects_grid_vi_dark.png"}}) {
        SCOPED_TRACE(c.reference);
        l10n::setVietnamese(c.vietnamese);
        showGrid({1100, 640}, c.brightness);
        // Cards get their pictures as they are painted, so this also needs all four photos to fit
        // in the window. A grab made earlier would compare empty cards with the reference.
        ASSERT_TRUE(eventually([&] {
            for (const PhotoPtr& photo : library().photos())
                if (!decodes()->picture(*photo)) return false;
            return true;
        }));
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::matchesScreenshot(*grid(), QStringLiteral("app/ui/studio/screenshots/") + c.reference));
    }
}

}  // namespace
