// The Clothing Beautify and History panels of the studio window over the real library: the
// clothing sliders and their section reset, the history's rows, their titles in Vietnamese and
// the taps that take the photo back and forth, and their pictures.
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/clothing_panel.h"
#include "app/ui/panels/history_panel.h"
#include "app/ui/panels/studio_rail.h"
#include "app/ui/studio/panel_area.h"
#include "screenshot.h"
#include "studio_fixture.h"

namespace {

// Fixture behind every test here. It opens the studio window on a folder of three photos, then
// drives it from both ends: clicks go to the rail, sliders and rows, while edits and undos go to
// the library. A test first selects a photo, then chooses a panel, and only then reads the panel's
// widgets, because the helpers look the panel up as it stands at that moment. What the panel shows
// is compared with the photo's adjustments and its history in the library.
class PanelsTest : public StudioTest {
protected:
    // English is set before the window is built, so labels can be compared with English text and a
    // test that switched to Vietnamese does not affect the next one. The photos must be on disk
    // before the folder is opened.
    void SetUp() override {
        l10n::setVietnamese(false);
        writeThree();
        openFolder();
        showPage();
    }

    // processEvents() called outside a running event loop does not deliver deleteLater()
    // deletions, so they are sent by hand. They come second, because the events just handled may
    // be what asked for them. Without this step findChild() could still return a panel that is on
    // its way out.
    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The photo is read back from the library after the events have run, so the caller holds the
    // very object the panels work on.
    PhotoPtr select(const std::string& name) {
        library().select(folder / name);
        settle();
        return library().selected();
    }

    // Clicks the rail's own button, as an operator would. Pointers into the panel shown before
    // should not be used after this call.
    void choose(StudioPanel panel) {
        QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(panel), Qt::LeftButton);
        settle();
    }

    // Oldest first: the original is at the front and the latest step at back(). The history
    // panel's rows run the other way.
    std::vector<QString> labels(const Photo& photo) {
        std::vector<QString> found;
        for (const HistoryEntry& entry : library().historyOf(photo)) found.push_back(entry.label());
        return found;
    }

    // Needs the history panel to be open, since the result of findChild() is used unchecked. The
    // reference is to the panel's own list, newest row first, so the tests ask again after each
    // change.
    const std::vector<HistoryRow*>& rows() const { return page->findChild<HistoryPanel*>()->rows(); }
    std::vector<QString> titles() const {
        std::vector<QString> found;
        for (const HistoryRow* row : rows()) found.push_back(row->text());
        return found;
    }
    // Copies the states out, so a comparison with an expected list is not tied to the widgets.
    std::vector<HistoryRow::State> states() const {
        std::vector<HistoryRow::State> found;
        for (const HistoryRow* row : rows()) found.push_back(row->state());
        return found;
    }

    // Searches inside the clothing panel only, so a slider elsewhere in the window cannot answer
    // for it. Null when the panel has no slider by that name; the panel itself must be open.
    AdjustSlider* slider(const char* key) const { return page->findChild<ClothingPanel*>()->findChild<AdjustSlider*>(key); }
};

// The member pointer lets one loop read and write a different field of the adjustments for each
// slider.
struct ClothingCase {
    const char* key;
    const char* label;
    double AdjustmentFields::* field;
};

TEST_F(PanelsTest, EachClothingSliderWritesItsFieldAsOneClothingStep) {
    const ClothingCase cases[] = {
        {"cloth-wrinkle", "Remove clothing wrinkles", &AdjustmentFields::clothWrinkle},
        {"cloth-smooth", "Clothing smoothing", &AdjustmentFields::clothSmooth},
        {"cloth-blemish", "Remove spots & lint", &AdjustmentFields::clothBlemish},
    };
    const PhotoPtr photo = select("a.jpg");
    choose(StudioPanel::clothing);
    for (const ClothingCase& c : cases) {
        SCOPED_TRACE(c.key);
        AdjustSlider* control = slider(c.key);
        ASSERT_TRUE(control);
        // The name is looked for among all the slider's labels, so the test does not depend on
        // their order.
        const QList<QLabel*> texts = control->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](QLabel* text) { return text->text() == c.label; }));
        // A copy taken before the move; it already holds the values the earlier rounds of the loop
        // set.
        const Adjustments before = photo->adjustments();
        // Half of the slider's range stands for 0.5 in the field and "50" in the readout. The
        // tolerance of 0.01 leaves room for the integer division when the maximum is odd.
        control->slider()->setValue(control->slider()->maximum() / 2);
        EXPECT_NEAR(photo->adjustments().fields().*c.field, 0.5, 0.01);
        EXPECT_EQ(control->readout(), "50");
        // Only that field changed.
        AdjustmentFields expected = before.fields();
        // The expected value is the old state with just this one field taken from the result. If
        // the slider had touched another field, or cleared one set in an earlier round, the two
        // would differ.
        expected.*c.field = photo->adjustments().fields().*c.field;
        EXPECT_EQ(photo->adjustments(), Adjustments(expected));
        EXPECT_EQ(labels(*photo).back(), "Clothing");
    }
}

TEST_F(PanelsTest, TheClothingSectionResetClearsAllThreeInOneStep) {
    const PhotoPtr photo = select("a.jpg");
    // Exposure is set along with the clothing fields to show that the reset stays within its
    // section: 0.2 must survive while the other three return to 0.
    library().setAdjustments(*photo,
                             Adjustments({.exposure = 0.2, .clothSmooth = 0.4, .clothWrinkle = 0.5, .clothBlemish = 0.6}),
                             "Edit");
    choose(StudioPanel::clothing);
    // Counted after the setup edit and with the panel already open, so the one extra step expected
    // below can only come from the reset.
    const std::size_t steps = labels(*photo).size();
    // The button is looked up within its section, so a reset button of the same name in another
    // section cannot be the one clicked.
    auto* section = page->findChild<ClothingPanel*>()->findChild<QWidget*>("section-clothing");
    QTest::mouseClick(section->findChild<QAbstractButton*>("tool-section-reset"), Qt::LeftButton);
    const AdjustmentFields& fields = photo->adjustments().fields();
    EXPECT_EQ(fields.clothSmooth, 0.0);
    EXPECT_EQ(fields.clothWrinkle, 0.0);
    EXPECT_EQ(fields.clothBlemish, 0.0);
    EXPECT_EQ(fields.exposure, 0.2);
    EXPECT_EQ(labels(*photo).size(), steps + 1);
    EXPECT_EQ(labels(*photo).back(), "Clothing");
    // The sliders have to follow the photo, not only the stored fields.
    for (const char* key : {"cloth-wrinkle", "cloth-smooth", "cloth-blemish"}) EXPECT_EQ(slider(key)->value(), 0.0);
}

TEST_F(PanelsTest, HistoryTitlesAreTranslatedPieceByPiece) {
    // Switched before the history panel is created, which happens only at choose() below.
    l10n::setVietnamese(true);
    const PhotoPtr photo = select("a.jpg");
    library().setAdjustments(*photo, Adjustments({.exposure = 0.1}), "Clothing");
    library().setAdjustments(*photo, Adjustments({.exposure = 0.2}), "Auto frame: Portrait");
    library().setAdjustments(*photo, Adjustments({.exposure = 0.3}), "Not a known step");
    choose(StudioPanel::history);
    // "Auto frame: Portrait" is translated as two pieces around the colon, and a label with no
    // translation is shown as it was stored.
    EXPECT_EQ(titles(), (std::vector<QString>{"Not a known step", "Tự căn khung: Chân dung", "Quần áo", "Gốc"}));
    EXPECT_EQ(historyTitle("Auto frame: Portrait"), "Tự căn khung: Chân dung");
    const QRegularExpression clock("^\\d\\d:\\d\\d:\\d\\d$");
    const std::vector<HistoryEntry>& history = library().historyOf(*photo);
    // Skips the last row, the original, which has no time. Writing shown + 1 on the left avoids
    // the unsigned wrap that size() - 1 would give for an empty list.
    for (std::size_t shown = 0; shown + 1 < rows().size(); ++shown) {
        const HistoryRow* row = rows()[shown];
        EXPECT_TRUE(clock.match(row->time()).hasMatch()) << row->time().toStdString();
        // Rows and history run in opposite directions: with four entries, row 0 shows history[3]
        // and row 2 shows history[1].
        EXPECT_EQ(row->time(), history[history.size() - 1 - shown].time().toString("HH:mm:ss"));
    }
    EXPECT_TRUE(rows().back()->time().isEmpty()) << "the original has no time";
}

TEST_F(PanelsTest, APhotoWithOnlyItsOriginalShowsOneSelectedRow) {
    const PhotoPtr photo = select("a.jpg");
    choose(StudioPanel::history);
    ASSERT_EQ(library().historyOf(*photo).size(), 1u);
    EXPECT_EQ(titles(), std::vector<QString>{"Original"});
    EXPECT_EQ(states(), std::vector<HistoryRow::State>{HistoryRow::State::current});
    EXPECT_TRUE(rows().front()->time().isEmpty());
    EXPECT_EQ(rows().front()->accessibleName(), "Original");
    // Masked, because a policy such as StrongFocus contains TabFocus together with other bits.
    EXPECT_EQ(rows().front()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(PanelsTest, AfterTwoUndosTheNewestRowsAreMutedAndATapRedoesBoth) {
    using State = HistoryRow::State;
    const PhotoPtr photo = select("a.jpg");
    for (const char* label : {"Adjust", "Crop", "Clothing", "Erase"}) {
        // Each step adds 0.1 to the exposure of the one before, so the four steps differ and a
        // jump to the wrong one shows in the adjustments.
        library().setAdjustments(*photo, photo->adjustments().copyWith({.exposure = photo->adjustments().fields().exposure + 0.1}),
                                 label);
    }
    choose(StudioPanel::history);
    EXPECT_EQ(titles(), (std::vector<QString>{"Erase", "Clothing", "Crop", "Adjust", "Original"}));
    EXPECT_EQ(states(), (std::vector<State>{State::current, State::done, State::done, State::done, State::done}));
    // A copy, since the undos below change what the photo returns.
    const Adjustments newest = photo->adjustments();
    library().undo(*photo);
    library().undo(*photo);
    settle();
    // Two undos move the index from 4 to 2. Row r shows history entry 4 - r, so rows 0 and 1 are
    // undone, row 2 ("Crop") is current and the older two stay done.
    EXPECT_EQ(states(), (std::vector<State>{State::undone, State::undone, State::current, State::done, State::done}));
    // The front row is entry 4, two steps ahead, so a single tap has to redo both.
    QTest::mouseClick(rows().front(), Qt::LeftButton);
    settle();
    EXPECT_EQ(photo->adjustments(), newest);
    EXPECT_EQ(library().historyIndexOf(*photo), 4);
    EXPECT_EQ(states(), (std::vector<State>{State::current, State::done, State::done, State::done, State::done}));
    // The last row is entry 0, so this tap takes back all four edits at once.
    QTest::mouseClick(rows().back(), Qt::LeftButton);
    settle();
    EXPECT_EQ(library().historyIndexOf(*photo), 0);
    EXPECT_EQ(rows().size(), 5u) << "the later steps stay until the next edit";
}

// The name ends up in both the test's name and the picture's file name, so it has to be valid in
// each.
struct PanelPicture {
    const char* name;
    bool vietnamese;
};

// Adds a parameter to the fixture, so SetUp() has already shown an English window before each test
// body starts.
class PanelsScreenshot : public PanelsTest, public ::testing::WithParamInterface<PanelPicture> {};

TEST_P(PanelsScreenshot, ClothingAndAFiveStepHistory) {
    testsupport::pinScreenshotFonts();
    l10n::setVietnamese(GetParam().vietnamese);
    // The window built by SetUp() has English texts and was made before the fonts were pinned, so
    // it is thrown away and built again under the new settings.
    page.reset();
    showPage();
    const PhotoPtr photo = select("a.jpg");
    library().setAdjustments(*photo, Adjustments({.clothSmooth = 0.35, .clothWrinkle = 0.6}), "Clothing");
    library().setAdjustments(*photo, photo->adjustments().copyWith({.exposure = 0.4}), "Adjust");
    library().setAdjustments(*photo, photo->adjustments().copyWith({.crop = CropRatio::r1x1}), "Auto frame: Portrait");
    // This step keeps the adjustments of the one before. With the original it makes five entries,
    // and the undo that follows gives the picture an undone row, a current one and done ones
    // together.
    library().setAdjustments(*photo, photo->adjustments(), "Erase");
    library().undo(*photo);
    auto* area = find<PanelArea>("panel-area");
    const QString base = QStringLiteral("app/ui/studio/screenshots/%1_");
    choose(StudioPanel::clothing);
    // For the first parameter this gives app/ui/studio/screenshots/clothing_panel_en.png.
    EXPECT_TRUE(testsupport::matchesScreenshot(*area, base.arg("clothing_panel") + GetParam().name + ".png"));
    choose(StudioPanel::history);
    // The times change from run to run: the picture shows fixed ones.
    for (HistoryRow* row : rows())
        if (!row->time().isEmpty()) row->setStep(row->text(), "14:05:09", row->state());
    EXPECT_TRUE(testsupport::matchesScreenshot(*area, base.arg("history_panel") + GetParam().name + ".png"));
}

// The generator uses the parameter's name, so a failing case ends in /en or /vi instead of a
// number.
INSTANTIATE_TEST_SUITE_P(Pictures, PanelsScreenshot,
                         ::testing::Values(PanelPicture{"en", false}, PanelPicture{"vi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
