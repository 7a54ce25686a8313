/*
 * Runs openPopup as a task and checks, for several ways of closing a dialog, that the wait ends
 * with the expected result. Each Closing row gives the kind of context, the closing action and the
 * result; the single test body starts the task, lets the dialog appear, closes it from a timer and
 * then checks value, deletion and route name.
 */
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/ui/navigator.h"
#include "app/ui/popup_route.h"
#include "qt_task.h"

namespace {

struct Closing {
    const char* name;
    // True asks from the navigator's current page, so the dialog must show up as the route
    // "asked"; false asks from a widget outside the navigator, whose name must then stay "home".
    bool navigator;
    std::function<void(QDialog&, Navigator&)> close;
    int result;
};

class PopupRouteTest : public ::testing::TestWithParam<Closing> {};

// The wait ends however the dialog goes, and gives the result it finished with: the dialogs
// delete themselves on closing, which a wait on their own signals would never see.
TEST_P(PopupRouteTest, TheWaitEndsWhenTheDialogHasGoneWithItsResult) {
    const Closing& closing = GetParam();
    QWidget window;
    QWidget alone;
    auto* navigator = new Navigator(QStringLiteral("home"), new QWidget, &window);
    QWidget* context = closing.navigator ? navigator->currentWidget() : &alone;
    window.show();
    // The dialog is deleted during the test; QPointer turns null then, where a plain pointer would
    // dangle.
    QPointer<QDialog> dialog = new QDialog(&window);
    auto outcome = testsupport::startTask(openPopup(context, QStringLiteral("asked"), dialog));
    QApplication::processEvents();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_FALSE(outcome->done);
    EXPECT_EQ(navigator->currentName(), closing.navigator ? "asked" : "home");

    // From within the loop, as a click would close it.
    QTimer::singleShot(0, dialog, [&] { closing.close(*dialog, *navigator); });
    ASSERT_TRUE(outcome->waitUntilDone());
    EXPECT_EQ(outcome->value, closing.result);
    EXPECT_TRUE(dialog.isNull()) << "the dialog is deleted";
    EXPECT_EQ(navigator->currentName(), "home");
}

// A code such as 5 must come through unchanged, and a dialog deleted without any result counts as
// Rejected.
INSTANTIATE_TEST_SUITE_P(
    Closings, PopupRouteTest,
    ::testing::Values(
        Closing{"AcceptedOnARoute", true, [](QDialog& d, Navigator&) { d.accept(); }, QDialog::Accepted},
        Closing{"RejectedOnARoute", true, [](QDialog& d, Navigator&) { d.reject(); }, QDialog::Rejected},
        Closing{"DoneWithItsOwnCode", true, [](QDialog& d, Navigator&) { d.done(5); }, 5},
        Closing{"FinishedByPopToRoot", true, [](QDialog&, Navigator& n) { n.popToRoot(); }, QDialog::Rejected},
        Closing{"AcceptedAlone", false, [](QDialog& d, Navigator&) { d.accept(); }, QDialog::Accepted},
        Closing{"DeletedWithoutFinishing", false, [](QDialog& d, Navigator&) { delete &d; }, QDialog::Rejected}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

}  // namespace
