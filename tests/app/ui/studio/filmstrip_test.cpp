// The filmstrip and the status bar of the studio window over a real library.
#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/tool_button.h"
#include "studio_fixture.h"

namespace {

// Works on the whole page through object names, reading the list from its model and the rest from
// the status bar.
class FilmstripTest : public StudioTest {
protected:
    // The three files exist before the folder is opened, and the folder is open before the page is
    // shown, so the filmstrip is filled from the start.
    void SetUp() override {
        writeThree();
        openFolder();
        showPage();
    }

    QListView* list() const { return find<QListView>("filmstrip-list"); }
    // The cast holds only while the view shows the `FilmstripModel` directly; a proxy model
    // between the two would break it.
    FilmstripModel* model() const { return static_cast<FilmstripModel*>(list()->model()); }

    // Read from the model and not the library, so the names come in the order shown and without
    // the photos filtered out.
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names.push_back(model()->photo(row)->path().filename().string());
        return names;
    }

    QString position() const { return find<QLabel>("status-position")->text(); }

    // Triggers the entry by its index without opening the menu, so the indexes in the tests follow
    // the menu's order. The events are processed so that the layout is up to date when a test
    // measures it.
    void choose(const char* menuKey, int entry) {
        find<MenuButton>(menuKey)->menu()->actions().at(entry)->trigger();
        QApplication::processEvents();
    }

    // `visualRect` is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list.
    void clickTile(int row) {
        const QRect tile = list()->visualRect(model()->index(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, tile.center());
    }

    // Searches the library, so it also finds a photo the filter hides. An unknown name gives null,
    // which the callers do not expect.
    PhotoPtr photoNamed(const std::string& name) const {
        for (const PhotoPtr& photo : controller->library().photos())
            if (photo->path().filename() == name) return photo;
        return nullptr;
    }
};

// Row 1 is the second tile, b.jpg; the position counts from 1 and so reads "2 / 3".
TEST_F(FilmstripTest, ListsNewestFirstAndAClickSelects) {
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
    clickTile(1);
    ASSERT_TRUE(library().selected());
    EXPECT_EQ(library().selected()->path().filename(), "b.jpg");
    EXPECT_EQ(position(), "2 / 3");
    EXPECT_EQ(find<QLabel>("status-name")->text(), "b.jpg");
}

// The selection stays on c.jpg throughout while its place changes: first of three when newest come
// first, third when oldest do, and 0 once a filter hides it.
TEST_F(FilmstripTest, SortFilterAndFormatReorderTheListAndThePosition) {
    clickTile(0);  // c.jpg
    choose("status-sort", 1);  // oldest first
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(position(), "3 / 3");
    EXPECT_TRUE(find<MenuButton>("status-sort")->active());

    // Only a.jpg is rated, so the filter leaves one photo and the selected c.jpg is not it.
    library().setRating(*photoNamed("a.jpg"), 2);
    choose("status-filter", 1);  // rated
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(position(), "0 / 1") << "the selected photo is filtered out";
    EXPECT_TRUE(find<MenuButton>("status-filter")->active());

    // The rating filter is taken off first, so the empty list below is due to the format alone:
    // the three files are all JPEG.
    choose("status-filter", 0);
    choose("status-format", 2);  // PNG/TIFF
    EXPECT_TRUE(find<QLabel>("filmstrip-no-match")->isVisible());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(position(), "0 / 0");
    EXPECT_EQ(find<MenuButton>("status-format")->menu()->actions().at(2)->isChecked(), true);
}

TEST_F(FilmstripTest, StarsAndMarkActOnTheSelectedPhotoEvenWhenFilteredOut) {
    clickTile(0);
    const PhotoPtr photo = library().selected();
    // No photo is marked yet, so the list is empty while the selection remains.
    choose("status-filter", 2);  // marked: the selection is hidden
    ASSERT_EQ(position(), "0 / 0");
    find<IconButton>("status-star-3")->click();
    EXPECT_EQ(photo->rating(), 3);
    find<IconButton>("status-star-3")->click();
    EXPECT_EQ(photo->rating(), 0) << "the same star again clears the rating";
    // With five stars set, the third star lowers the rating to 3. Only the star equal to the
    // rating clears it.
    library().setRating(*photo, 5);
    find<IconButton>("status-star-3")->click();
    EXPECT_EQ(photo->rating(), 3);
    EXPECT_TRUE(find<IconButton>("status-star-3")->filled());
    EXPECT_FALSE(find<IconButton>("status-star-4")->filled());

    auto* mark = find<StudioToolButton>("status-mark");
    EXPECT_EQ(mark->text(), "Mark");
    // Marking makes the photo pass the filter that is still on, so it returns to the list at "1 /
    // 1".
    mark->click();
    EXPECT_TRUE(photo->marked());
    EXPECT_EQ(mark->text(), "Marked");
    EXPECT_EQ(position(), "1 / 1");
}

// Entry 0 is the large filmstrip, 1 the small and 2 none. The button is active for a choice other
// than the first.
TEST_F(FilmstripTest, TheViewMenuSizesAndHidesTheFilmstrip) {
    auto* strip = find<Filmstrip>("filmstrip");
    EXPECT_EQ(list()->visualRect(model()->index(0)).height(), 104);
    choose("status-view", 1);
    EXPECT_EQ(list()->visualRect(model()->index(0)).height(), 64);
    EXPECT_TRUE(find<MenuButton>("status-view")->active());
    choose("status-view", 2);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_TRUE(find<QWidget>("status-bar")->isVisible());
    // Goes from hidden straight back to large, so the strip must restore both its visibility and
    // its size.
    choose("status-view", 0);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(find<MenuButton>("status-view")->active());
}

// The layout is narrow below 900 pixels, tested on both sides with 899 and 900. Large and small
// thumbnails are 104 and 64 in the wide layout, 64 and 48 in the narrow one.
TEST_F(FilmstripTest, TheNarrowLayoutHasSmallerThumbnailsAndNoFileName) {
    clickTile(0);
    page->resize(899, 700);
    QApplication::processEvents();
    EXPECT_TRUE(page->narrow());
    EXPECT_EQ(list()->visualRect(model()->index(0)).height(), 64);
    EXPECT_FALSE(find<QLabel>("status-name")->isVisible());
    choose("status-view", 1);
    EXPECT_EQ(list()->visualRect(model()->index(0)).height(), 48);
    // Still the small size chosen while narrow: 64 and not 104, so the choice outlives the change
    // of layout.
    page->resize(900, 700);
    QApplication::processEvents();
    EXPECT_FALSE(page->narrow());
    EXPECT_EQ(list()->visualRect(model()->index(0)).height(), 64);
    EXPECT_TRUE(find<QLabel>("status-name")->isVisible());
}

// The box lies inside the tile, so its click must be taken before the list treats it as a
// selection.
TEST_F(FilmstripTest, TheCheckBoxTicksWithoutSelecting) {
    // A copy made before the click, to compare with afterwards.
    const std::optional<std::filesystem::path> selected = library().selectedPath();
    const QRect tile = list()->visualRect(model()->index(2));
    auto* delegate = static_cast<ThumbnailDelegate*>(list()->itemDelegate());
    // The delegate itself tells where it draws the box, so the test holds when the box moves
    // within the tile.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, delegate->checkBoxRect(tile).center().toPoint());
    EXPECT_EQ(library().checked(), (std::vector<std::filesystem::path>{folder / "a.jpg"}));
    EXPECT_EQ(library().selectedPath(), selected);
}

// The widgets are kept and only their texts change, the menu entries and tooltips included.
TEST_F(FilmstripTest, TextsFollowTheLanguageLive) {
    clickTile(0);
    auto* sort = find<MenuButton>("status-sort");
    EXPECT_EQ(sort->text(), "Sort");
    EXPECT_EQ(sort->menu()->actions().at(0)->text(), "Newest first");
    l10n::setVietnamese(true);
    // `sendEvent` delivers at once and does not take ownership, so an event on the stack will do
    // and can be sent again below.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(find<QWidget>("status-bar"), &change);
    EXPECT_EQ(sort->text(), l10n::tr("Sort"));
    // Without this a missing translation would pass, as `tr` would give the English text on both
    // sides.
    EXPECT_NE(sort->text(), "Sort");
    EXPECT_EQ(sort->menu()->actions().at(0)->text(), l10n::tr("Newest first"));
    EXPECT_EQ(find<StudioToolButton>("status-mark")->text(), l10n::tr("Mark"));
    EXPECT_NE(find<IconButton>("status-star-2")->toolTip(), "2 stars (2)");
    l10n::setVietnamese(false);
    QApplication::sendEvent(find<QWidget>("status-bar"), &change);
    EXPECT_EQ(sort->text(), "Sort");
    EXPECT_EQ(find<IconButton>("status-star-2")->toolTip(), "2 stars (2)");
}

// Decodes directly, with no view: a sound file comes back at the thumbnail width, and one cut
// short gives a null image, not a partly filled one.
TEST_F(FilmstripTest, AnUndecodableFileKeepsThePanelColour) {
    EXPECT_TRUE(ThumbnailDecodes::decode((folder / "a.jpg").string(), ThumbnailDecodes::kThumbnailWidth).width() ==
                ThumbnailDecodes::kThumbnailWidth);
    writeTruncated("broken.jpg", 10);
    EXPECT_TRUE(ThumbnailDecodes::decode((folder / "broken.jpg").string(), ThumbnailDecodes::kThumbnailWidth).isNull());
}

}  // namespace
