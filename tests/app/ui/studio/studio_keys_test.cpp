// The studio window's keys over real photos and the real library, and files dropped on it.
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "studio_fixture.h"

namespace {

// Sends key and drag events to the studio window and checks what they change in the page, the
// library and the shutter. Each key case is a table row: the window is arranged, the row's first
// function puts it into a state, the key is pressed, and its second function checks the outcome.
// Those functions are free functions and lambdas outside the class, which is why inherited members
// are made public here. The drop tests build their own MIME data and send enter, move, leave or
// drop events straight to the page. Both need the page shown before the first event.
class StudioKeysTest : public StudioTest {
public:
    using ControllerTest::fujifilm;
    using ControllerTest::library;
    using ControllerTest::passTimeUntil;
    using ControllerTest::start;
    using StudioTest::eventually;
    using StudioTest::page;

    // a.jpg, b.jpg and c.jpg listed by name, with b.jpg selected, in the shown window; with
    // `camera`, the working folder of a started controller with the camera connected.
    void arrange(bool camera) {
        // The files have to exist before the folder is opened, so that they are listed and b.jpg
        // can be found.
        writeThree();
        if (camera) {
            start();
            // The Space cases need a camera that is ready, so the connection is awaited, for at
            // most ten seconds.
            ASSERT_TRUE(eventually([&] { return controller->camera().status() == CameraStatus::ready; }));
        } else {
            openFolder();
        }
        // Puts b.jpg in the middle with a neighbour on each side: Left gives a.jpg, Right c.jpg.
        // The drop test shows the order without this, c, b, a, which would swap the two.
        library().setView({.sort = PhotoSort::name});
        showPage();
        select("b.jpg");
    }

    void select(const std::string& name) {
        // The path is only joined, not looked up, so a name without a photo can be selected too;
        // selectNone relies on this.
        library().select(folder / name);
        QApplication::processEvents();
    }

    // Reads the selected path rather than the photo, so it answers "gone.jpg" even though no such
    // photo is listed. With nothing selected it is empty.
    std::string selectedName() {
        const std::optional<std::filesystem::path>& selected = library().selectedPath();
        return selected ? selected->filename().string() : std::string();
    }

    Photo& photo(const std::string& name) {
        for (const PhotoPtr& photo : library().photos())
            if (photo->path().filename() == name) return *photo;
        // Throws because there is no photo to refer to; GoogleTest reports the exception, with the
        // name, as a failure of the test.
        throw std::runtime_error("no photo " + name);
    }

    // Marks the photos `names`; then only marked photos are shown.
    void showOnlyMarked(std::initializer_list<const char*> names) {
        for (const char* name : names) library().toggleMark(photo(name));
        // The selection is left alone: with a.jpg and c.jpg marked, b.jpg stays selected but is
        // outside the list. With no names the list becomes empty.
        library().setView({.filter = PhotoFilter::marked});
    }

    // A key press as the keyboard sends it: to the focus widget, from where what it leaves
    // goes up to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false) {
        // Without a focus widget the page gets the event itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
        // Key codes in this range equal their ASCII characters, so Key_C gives "c" and Key_1 gives
        // "1". Arrow keys lie above it and carry no text, and neither does a key held with Ctrl.
        // The text matters to a line edit, which inserts it rather than the key code.
        const bool typed = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modifiers & Qt::ControlModifier);
        const QString text = typed ? QString(QChar(key)).toLower() : QString();
        // With Shift the letter is sent in upper case, so Shift+C arrives as "C".
        QKeyEvent down(QEvent::KeyPress, key, modifiers, modifiers & Qt::ShiftModifier ? text.toUpper() : text,
                       autoRepeat);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(target, &up);
    }

    Shutter& shutter() { return controller->shutter(); }
};

// A key (with its modifiers) pressed on the window in a state, and what it did.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // On top of the arranged window (b.jpg selected), before the press.
    void (*before)(StudioKeysTest& test);
    void (*after)(StudioKeysTest& test);
    // The key is held: a press, then the keyboard's repeat of it.
    bool held = false;
    // Passed to arrange(); set only by the Space cases, since the others need no started
    // controller.
    bool camera = false;
};

void nothing(StudioKeysTest&) {}

void selectA(StudioKeysTest& test) { test.select("a.jpg"); }
void selectC(StudioKeysTest& test) { test.select("c.jpg"); }
// The selected path then names no photo in the library, so keys that act on a photo find none.
void selectNone(StudioKeysTest& test) { test.select("gone.jpg"); }
void rateB3(StudioKeysTest& test) { test.library().setRating(test.photo("b.jpg"), 3); }
void zoomTo2(StudioKeysTest& test) { test.page->setZoom(2); }
// One zoom step above fit: Ctrl+Equals goes on to 1.5 × 1.5 = 2.25, and Ctrl+Minus returns to 1.
void zoomTo1Point5(StudioKeysTest& test) { test.page->setZoom(1.5); }
// The photo's history begins when it is first drawn (the top bar asks whether it can undo),
// before this first change.
void mirrorB(StudioKeysTest& test) {
    ASSERT_FALSE(test.library().canUndo(test.photo("b.jpg")));
    test.page->app().mirror({test.library().selected()});
    // Makes sure there is a step to undo, or the undo cases would prove nothing.
    ASSERT_TRUE(test.library().canUndo(test.photo("b.jpg")));
}
void mirrorAndUndoB(StudioKeysTest& test) {
    mirrorB(test);
    test.library().undo(test.photo("b.jpg"));
    // The flip has to be gone here, or the redo case would pass without any redo.
    ASSERT_FALSE(test.photo("b.jpg").adjustments().fields().flipH);
}
void focusALineEdit(StudioKeysTest& test) {
    // Owned by the page and deleted with it. The object name lets the case's check find the field
    // again.
    auto* field = new QLineEdit(test.page.get());
    field->setObjectName("field");
    field->show();
    field->setFocus();
    // Focus may arrive only once the window is active; pressing earlier would send the key
    // elsewhere, as press() goes by the focus widget.
    ASSERT_TRUE(test.eventually([&] { return QApplication::focusWidget() == field; }));
}
void countDownWithTheCameraGone(StudioKeysTest& test) {
    // The countdown begins while the camera is still ready and the camera is unplugged afterwards,
    // so Space meets a countdown that was started before the loss.
    test.page->shoot();
    ASSERT_TRUE(test.shutter().countdown());
    test.fujifilm->unplug();
    ASSERT_TRUE(test.passTimeUntil([&] { return test.page->app().camera().status() != CameraStatus::ready; }));
    ASSERT_FALSE(test.page->readyToShoot());
}
void unplugTheCamera(StudioKeysTest& test) {
    test.fujifilm->unplug();
    // Waits until the controller has noticed, so that Space is not pressed while the status still
    // says ready.
    ASSERT_TRUE(test.passTimeUntil([&] { return test.page->app().camera().status() != CameraStatus::ready; }));
}

// The expected value is a template argument so that each check remains a plain function the table
// can point to: `ratingOfB<5>` takes no argument but the test.
template <int stars>
void ratingOfB(StudioKeysTest& test) {
    EXPECT_EQ(test.photo("b.jpg").rating(), stars);
}
template <double scale>
void zoomIs(StudioKeysTest& test) {
    EXPECT_DOUBLE_EQ(test.page->zoomScale(), scale);
}
// A string literal cannot be a template argument, so the names are passed as the constexpr arrays
// below.
template <const char* name>
void selected(StudioKeysTest& test) {
    EXPECT_EQ(test.selectedName(), name);
}
constexpr char kA[] = "a.jpg";
constexpr char kB[] = "b.jpg";
constexpr char kC[] = "c.jpg";
constexpr char kGone[] = "gone.jpg";

void flippedB(StudioKeysTest& test) { EXPECT_TRUE(test.photo("b.jpg").adjustments().fields().flipH); }
void unflippedB(StudioKeysTest& test) { EXPECT_FALSE(test.photo("b.jpg").adjustments().fields().flipH); }
// Compares with the state arrange() leaves: b.jpg selected, zoom at fit, all switches off, no
// photo rated, marked or flipped. It therefore suits only rows whose preparation touches none of
// these.
void unchanged(StudioKeysTest& test) {
    EXPECT_EQ(test.selectedName(), "b.jpg");
    EXPECT_FALSE(test.page->compare());
    EXPECT_FALSE(test.page->showOriginal());
    EXPECT_FALSE(test.page->showHistogram());
    EXPECT_DOUBLE_EQ(test.page->zoomScale(), 1);
    // Goes over the whole list, so a key that acted on a neighbour instead of b.jpg is caught as
    // well.
    for (const PhotoPtr& photo : test.library().photos()) {
        EXPECT_EQ(photo->rating(), 0) << photo->path();
        EXPECT_FALSE(photo->marked()) << photo->path();
        EXPECT_FALSE(photo->adjustments().fields().flipH) << photo->path();
    }
}
void noCountdown(StudioKeysTest& test) {
    EXPECT_FALSE(test.shutter().countdown());
    // Rules out a shot in progress, which a missing countdown alone would not.
    EXPECT_FALSE(test.shutter().busy());
}

// A held key acts twice: Right from a.jpg goes to b.jpg, then its repeat to c.jpg; Ctrl+Equals
// goes from 1 to 1.5, then 2.25. From a selection outside the list, both arrows go to the first
// listed photo instead of to a neighbour. A digit equal to the current rating clears it, so 3 on 3
// gives 0, while 5 on 3 gives 5.
const KeyCase kKeyCases[] = {
    {"LeftSelectsThePrevious", Qt::Key_Left, {}, nothing, selected<kA>},
    {"RightSelectsTheNext", Qt::Key_Right, {}, nothing, selected<kC>},
    {"RightOnTheLastKeepsIt", Qt::Key_Right, {}, selectC, selected<kC>},
    {"LeftOnTheFirstKeepsIt", Qt::Key_Left, {}, selectA, selected<kA>},
    {"HeldRightRepeats", Qt::Key_Right, {}, selectA, selected<kC>, true},
    {"ArrowsOnAnEmptyListDoNothing", Qt::Key_Right, {},
     [](StudioKeysTest& test) { test.showOnlyMarked({}); }, selected<kB>},
    {"LeftFromOutsideTheListSelectsTheFirst", Qt::Key_Left, {},
     [](StudioKeysTest& test) { test.showOnlyMarked({"a.jpg", "c.jpg"}); }, selected<kA>},
    {"RightFromOutsideTheListSelectsTheFirst", Qt::Key_Right, {},
     [](StudioKeysTest& test) { test.showOnlyMarked({"a.jpg", "c.jpg"}); }, selected<kA>},
    {"AltRightIsNotRight", Qt::Key_Right, Qt::AltModifier, nothing, unchanged},
    {"CFlipsCompare", Qt::Key_C, {}, nothing, [](StudioKeysTest& test) { EXPECT_TRUE(test.page->compare()); }},
    {"CFlipsCompareBack", Qt::Key_C, {}, [](StudioKeysTest& test) { test.page->setCompare(true); },
     [](StudioKeysTest& test) { EXPECT_FALSE(test.page->compare()); }},
    {"ShiftCDoesNothing", Qt::Key_C, Qt::ShiftModifier, nothing, unchanged},
    {"BackslashShowsTheOriginal", Qt::Key_Backslash, {}, nothing,
     [](StudioKeysTest& test) { EXPECT_TRUE(test.page->showOriginal()); }},
    {"FFits", Qt::Key_F, {}, zoomTo2, zoomIs<1.0>},
    {"MMarks", Qt::Key_M, {}, nothing, [](StudioKeysTest& test) { EXPECT_TRUE(test.photo("b.jpg").marked()); }},
    {"MWithoutASelectedPhotoDoesNothing", Qt::Key_M, {}, selectNone,
     [](StudioKeysTest& test) {
         // No photo may be marked in place of the one that is not there.
         for (const PhotoPtr& photo : test.library().photos()) EXPECT_FALSE(photo->marked()) << photo->path();
         EXPECT_EQ(test.selectedName(), "gone.jpg");
     }},
    {"HShowsTheHistogram", Qt::Key_H, {}, nothing,
     [](StudioKeysTest& test) { EXPECT_TRUE(test.page->showHistogram()); }},
    {"XMirrors", Qt::Key_X, {}, nothing, flippedB},
    {"XWithoutASelectedPhotoDoesNothing", Qt::Key_X, {}, selectNone, selected<kGone>},
    {"CtrlZUndoes", Qt::Key_Z, Qt::ControlModifier, mirrorB, unflippedB},
    {"CtrlShiftZRedoes", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, mirrorAndUndoB, flippedB},
    {"CtrlAltZDoesNotUndo", Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, mirrorB, flippedB},
    {"CtrlEqualsZoomsIn", Qt::Key_Equal, Qt::ControlModifier, nothing, zoomIs<1.5>},
    {"CtrlEqualsAgainZoomsInFurther", Qt::Key_Equal, Qt::ControlModifier, zoomTo1Point5, zoomIs<2.25>},
    {"HeldCtrlEqualsRepeats", Qt::Key_Equal, Qt::ControlModifier, nothing, zoomIs<2.25>, true},
    {"CtrlMinusZoomsOut", Qt::Key_Minus, Qt::ControlModifier, zoomTo1Point5, zoomIs<1.0>},
    {"CtrlMinusAtFitStaysAtFit", Qt::Key_Minus, Qt::ControlModifier, nothing, zoomIs<1.0>},
    {"EqualsWithoutCtrlDoesNothing", Qt::Key_Equal, {}, nothing, unchanged},
    {"ThreeRates", Qt::Key_3, {}, nothing, ratingOfB<3>},
    {"FiveRatesOverThree", Qt::Key_5, {}, rateB3, ratingOfB<5>},
    {"ThreeOnThreeClears", Qt::Key_3, {}, rateB3, ratingOfB<0>},
    {"ZeroClears", Qt::Key_0, {}, rateB3, ratingOfB<0>},
    {"ZeroOnUnratedStaysUnrated", Qt::Key_0, {}, nothing, ratingOfB<0>},
    {"KeypadOneDoesNothing", Qt::Key_1, Qt::KeypadModifier, nothing, unchanged},
    {"AFocusedLineEditTakesADigit", Qt::Key_1, {}, focusALineEdit,
     [](StudioKeysTest& test) {
         // Left to the window, the digit would have rated b.jpg; the rating stays 0 and the field
         // holds the "1".
         unchanged(test);
         EXPECT_EQ(test.page->findChild<QLineEdit*>("field")->text(), "1");
     }},
    {"AFocusedLineEditKeepsCtrlEquals", Qt::Key_Equal, Qt::ControlModifier, focusALineEdit, unchanged},
    {"SpaceStartsTheCountdown", Qt::Key_Space, {}, nothing,
     [](StudioKeysTest& test) {
         // The test has let no time pass since the press, so the countdown still stands at its
         // full setting.
         EXPECT_EQ(test.shutter().countdown(), test.page->app().tetherSettings().countdown());
     },
     false, true},
    {"SpaceWithTheCameraGoneDoesNothing", Qt::Key_Space, {}, unplugTheCamera, noCountdown, false, true},
    {"SpaceWithTheCameraGoneCancelsTheCountdown", Qt::Key_Space, {}, countDownWithTheCameraGone, noCountdown,
     false, true},
};

void PrintTo(const KeyCase& when, std::ostream* out) { *out << when.name; }

class StudioKeyTest : public StudioKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StudioKeyTest, TheKeyActsOnTheWindow) {
    const KeyCase& when = GetParam();
    // A failed ASSERT leaves only the function it is in; this wrapper ends the test too, so no key
    // is pressed on a half-arranged window.
    ASSERT_NO_FATAL_FAILURE(arrange(when.camera));
    ASSERT_NO_FATAL_FAILURE(when.before(*this));
    press(when.key, when.modifiers);
    // The second press is flagged as auto-repeat, which is how the window can tell it from a new
    // one.
    if (when.held) press(when.key, when.modifiers, true);
    // Lets queued work run before the outcome is checked.
    QApplication::processEvents();
    when.after(*this);
}

INSTANTIATE_TEST_SUITE_P(Bindings, StudioKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files dragged onto the window from outside the working folder.
class StudioDropTest : public StudioKeysTest {
protected:
    // Kept apart from the working folder, so a dropped photo can appear there only by being
    // copied.
    const std::filesystem::path outside = testsupport::makeTempDir("outside");

    std::filesystem::path writeOutside(const std::string& name) {
        const std::filesystem::path path = outside / name;
        EXPECT_TRUE(cv::imwrite(path.string(), quadrants(80, 60)));
        return path;
    }

    static QUrl file(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

    // The caller keeps ownership: a drag event holds just a pointer, so the data must outlive each
    // event sent with it.
    static std::unique_ptr<QMimeData> carrying(const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    // Answers whether the window took the drag.
    bool enter(const QMimeData& data) {
        QDragEnterEvent event(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(page.get(), &event);
        // Qt creates drag events ignored, so an accepted one was accepted by a receiver.
        return event.isAccepted();
    }
    void move(const QMimeData& data) {
        QDragMoveEvent event(QPoint(300, 250), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(page.get(), &event);
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(page.get(), &event);
    }
    void drop(const QMimeData& data) {
        QDropEvent event(QPointF(300, 250), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(page.get(), &event);
    }
};

TEST_F(StudioDropTest, OnlyTheDroppedPhotosAreImportedInTheirOrderTheLastSelected) {
    writeThree();
    openFolder();
    showPage();
    const std::filesystem::path x = writeOutside("x.jpg");
    const std::filesystem::path y = writeOutside("y.jpg");
    // A directory bearing a photo's name, to show that the extension alone does not get an entry
    // imported.
    std::filesystem::create_directory(outside / "a.jpg");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // drag.
    std::ofstream(outside / "notes.txt") << "not a photo";
    // Two photos with a directory, a text file and a web address between them: the unwanted
    // entries must not stop y.jpg from being reached.
    const auto dragged = carrying({file(x), file(outside / "a.jpg"), file(outside / "notes.txt"),
                                   QUrl("http://127.0.0.1/z.jpg"), file(y)});
    ASSERT_TRUE(enter(*dragged));
    move(*dragged);
    drop(*dragged);
    EXPECT_FALSE(page->dragging());
    // The import may go on after the drop event returns. As y.jpg is the last photo dropped, its
    // selection marks the end.
    ASSERT_TRUE(eventually([&] { return selectedName() == "y.jpg"; }));
    QApplication::processEvents();
    // x.jpg goes in front of c.jpg first, then y.jpg in front of x.jpg, so the drop order appears
    // reversed.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"y.jpg", "x.jpg", "c.jpg", "b.jpg", "a.jpg"}))
        << "added in front, one after the other";
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "x.jpg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "y.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "notes.txt"));
    // The three photos written at the start plus x.jpg and y.jpg.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 5) << "nothing else copied in";
}

TEST_F(StudioDropTest, DraggingLastsFromTheEntryOfFilesToTheirExit) {
    openFolder();
    showPage();
    const auto text = std::make_unique<QMimeData>();
    text->setText("just words");
    EXPECT_FALSE(enter(*text));
    // The temporary data lives until the end of the full expression, so it outlasts the event.
    EXPECT_FALSE(enter(*carrying({QUrl("http://127.0.0.1/z.jpg")}))) << "no local file in it";
    // A refused entry must not switch the drop hint's state on.
    EXPECT_FALSE(page->dragging());

    const auto dragged = carrying({file(writeOutside("x.jpg"))});
    EXPECT_TRUE(enter(*dragged));
    EXPECT_TRUE(page->dragging());
    move(*dragged);
    EXPECT_TRUE(page->dragging());
    leave();
    EXPECT_FALSE(page->dragging());
    QApplication::processEvents();
    EXPECT_TRUE(library().photos().empty()) << "a drag that leaves imports nothing";
}

TEST_F(StudioDropTest, WithoutAWorkingFolderADropImportsNothing) {
    showPage();
    // Guards the premise: the fixture has not opened a folder by itself.
    ASSERT_FALSE(library().folder());
    const auto dragged = carrying({file(writeOutside("x.jpg"))});
    // The drag is accepted even without a folder; it is the drop that then does nothing, while
    // still ending the dragging state.
    ASSERT_TRUE(enter(*dragged));
    drop(*dragged);
    EXPECT_FALSE(page->dragging());
    QApplication::processEvents();
    EXPECT_TRUE(library().photos().empty());
    EXPECT_FALSE(library().selectedPath());
}

}  // namespace
