// The panel's title row and its reset, the tool sections' reset, and the frame's picture.
#include <QTest>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/panels/panel_actions.h"
#include "app/ui/panels/panel_header.h"
#include "app/ui/panels/studio_panel.h"
#include "app/ui/studio/tool_section.h"
#include "panel_fixture.h"
#include "screenshot.h"

namespace {

using PanelFrameTest = PanelTest;

// Checks the panel chrome by showing freshly built widgets on the fixture's screen, finding their
// buttons by object name and clicking them through QTest. Reset actions are lambdas that count
// into a local, so a test can tell one call from none or two. The language is set through a free
// function and outlives a test, so the tests that compare English texts set it first and the
// picture test puts English back at the end.
TEST_F(PanelFrameTest, TheHeaderOffersItsResetOnlyWithAResetAction) {
    l10n::setVietnamese(false);
    int resets = 0;
    auto* plain = new PanelHeader(label(StudioPanel::smart));
    auto* resettable = new PanelHeader(label(StudioPanel::smart), [&resets] { ++resets; });
    showOnScreen({340, 200}, Brightness::light, plain, resettable);
    EXPECT_EQ(plain->findChild<QAbstractButton*>("panel-reset"), nullptr);
    auto* reset = resettable->findChild<QAbstractButton*>("panel-reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->toolTip(), "Reset this tool");
    EXPECT_EQ(reset->accessibleName(), "Reset this tool");
    // Masked, because a policy such as Qt::StrongFocus holds the Tab bit together with others and
    // would fail a plain comparison.
    EXPECT_EQ(reset->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(resets, 1);
}

TEST_F(PanelFrameTest, ASectionsResetLeavesItOpenAndARebuiltSectionStartsOpen) {
    l10n::setVietnamese(false);
    int resets = 0;
    auto* section = new ToolSection("Light", true, [&resets] { ++resets; });
    auto* plain = new ToolSection("Color", true);
    section->add(new QWidget);
    showOnScreen({340, 300}, Brightness::light, section, plain);
    EXPECT_EQ(plain->findChild<QAbstractButton*>("tool-section-reset"), nullptr);
    auto* reset = section->findChild<QAbstractButton*>("tool-section-reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->toolTip(), "Reset section");

    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(section->isOpen()) << "the press is the button's, not the header's";

    // The point is given because QTest would otherwise click the header's centre. This press lands
    // near the left end and has to fold the section.
    QTest::mouseClick(section->findChild<QWidget*>("tool-section-header"), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_FALSE(section->isOpen());
    // Another panel chosen and this one again: the window builds its sections anew.
    auto* again = new ToolSection("Light", true, [&resets] { ++resets; });
    // Replaces the screen and so deletes the old one with `section`, `plain` and `reset` on it.
    // From here on only `again` may be used.
    showOnScreen({340, 300}, Brightness::light, again);
    EXPECT_TRUE(again->isOpen());
}

TEST_F(PanelFrameTest, AHeaderOverItsActionsInBothLanguages) {
    testsupport::pinScreenshotFonts();
    const PhotoPtr photo = openThree();
    library().setAdjustments(*photo, Adjustments({.bgBokeh = 0.5}), "AI Tools");
    library().toggleChecked(folder / "a.jpg");
    library().toggleChecked(folder / "b.jpg");
    // Each pass builds its widgets after the language is set, and showOnScreen deletes those of
    // the pass before.
    for (const bool vietnamese : {false, true}) {
        l10n::setVietnamese(vietnamese);
        auto* header = new PanelHeader(label(StudioPanel::booth), [] {});
        auto* body = new QWidget;
        // With no spacing in the column, this keeps the header and the actions 120 pixels apart.
        body->setFixedHeight(120);
        auto* actions = new PanelActions(*controller, photo);
        showOnScreen({340, 260}, Brightness::light, header, body, actions);
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *screen, vietnamese ? "app/ui/panels/screenshots/header_actions_vi.png"
                                : "app/ui/panels/screenshots/header_actions.png"));
    }
    l10n::setVietnamese(false);
}

}  // namespace
