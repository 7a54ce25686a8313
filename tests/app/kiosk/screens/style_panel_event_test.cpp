// The style sheet over an event's shooting: the event's shot styled, "Apply to next photos"
// kept in the event's stored setup, "Cancel" dropping the edits.
#include <gtest/gtest.h>

#include <QTest>

#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/style_screen.h"
#include "tests/app/kiosk/event/event_fixture.h"

namespace {

// Drives the style sheet over a running event: one shot is taken, the editor opened on it, and a
// panel built that tests click by object name.
class StylePanelEventTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        startProgram();
    }

    // The event running with one shot and its style sheet open on it.
    void openSheet() {
        open();
        begin(eventNamed("Lan & Minh"));
        shootUntil(1);
        reopen();
    }

    // The sheet anew on the open style editor.
    void reopen() {
        events->style().openStyle();
        ASSERT_TRUE(events->style().styleOpen());
        // The newest shot has to be the photo being styled before a panel is built on it.
        ASSERT_EQ(events->style().stylePhoto(), events->shots().back());
        panel = std::make_unique<StylePanel>(events->style(), tiles, big);
        // The panel is the receiver, so this connection ends with it and a later reopen leaves no
        // link to the panel it replaced.
        QObject::connect(events, &EventController::changed, panel.get(), &StylePanel::refresh);
        panel->resize(1280, 800);
        panel->show();
    }

    void press(const char* name) {
        auto* button = panel->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ThumbnailCache tiles{ThumbnailCache::Options{}};
    ThumbnailCache big{ThumbnailCache::Options{.size = 1600, .concurrency = 1, .capacity = 24}};
    // Declared after the caches it is given, so it is destroyed before them.
    std::unique_ptr<StylePanel> panel;
};

TEST_F(StylePanelEventTest, ApplyKeepsTheStyleInTheEventsSetup) {
    openSheet();
    // The tiles follow the looks the kiosk offers, so the list is set and the panel refreshed
    // before a tile is looked up by name.
    controller->kiosk().update({.lookIds = QStringList{"", "bw-classic"}});
    panel->refresh();
    QTest::mouseClick(panel->findChild<StyleLookTile*>("kiosk-look-bw-classic"), Qt::LeftButton);
    events->style().setTone({.exposure = 0.2});
    EXPECT_TRUE(panel->findChild<StyleLookTile*>("kiosk-look-bw-classic")->chosen());
    press("kiosk-style-apply");
    EXPECT_FALSE(events->style().styleOpen());
    EXPECT_EQ(events->style().appliedStyle().lookId(), "bw-classic");
    ASSERT_TRUE(stored());
    // The stored event is read too, since a style kept only in the open editor would pass the
    // check above.
    EXPECT_EQ(stored()->setup.lookId(), "bw-classic");
    EXPECT_DOUBLE_EQ(stored()->setup.style().exposure(), 0.2);
}

TEST_F(StylePanelEventTest, CancelAndCloseDropTheEdits) {
    openSheet();
    for (const char* button : {"kiosk-style-cancel", "kiosk-style-close"}) {
        SCOPED_TRACE(button);
        // The button pressed in the round before closed the editor, so each round opens it again
        // with a new panel.
        reopen();
        const KioskStyle before = events->style().appliedStyle();
        events->style().chooseLook("bw-classic");
        press(button);
        EXPECT_FALSE(events->style().styleOpen());
        EXPECT_EQ(events->style().style(), before);
        EXPECT_EQ(events->style().appliedStyle(), before);
    }
}

}  // namespace
