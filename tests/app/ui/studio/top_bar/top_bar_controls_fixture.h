#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <memory>

#include "../studio_fixture.h"
#include "app/ui/studio/top_bar/account_button.h"
#include "app/ui/studio/top_bar/drive_button.h"
#include "app/ui/studio/top_bar/progress_button.h"

// The top bar's progress, account and Drive controls in a row of their own, over the real
// controller; the bar that places them is not part of these tests.
class TopBarControlsTest : public StudioTest {
protected:
    ~TopBarControlsTest() override { bar.reset(); }

    // A new controller in place of the old one, which is gone first.
    void remake(AppController::Options options) {
        bar.reset();
        controller.reset();
        testsupport::drainUiQueue();
        options.makeTimer = [this] { return time.makeScheduler(); };
        controller = std::make_unique<AppController>(hub.appEnd(), std::move(options));
    }

    void showControls() {
        bar = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(bar.get());
        row->addStretch(1);
        progress = new ProgressButton(*controller, bar.get());
        account = new AccountButton(*controller, bar.get());
        drive = new DriveButton(*controller, bar.get());
        for (QWidget* control : std::initializer_list<QWidget*>{progress, account, drive}) row->addWidget(control);
        StudioTheme::install(bar.get(), buildTheme(Brightness::light, false));
        bar->resize(1000, 700);
        bar->show();
        QApplication::processEvents();
    }

    // The text of the window's snack bar, empty while none shows.
    QString snackBarText() const {
        const auto* shown = bar->findChild<QWidget*>("snack-bar", Qt::FindDirectChildrenOnly);
        return shown ? shown->findChild<QLabel*>()->text() : QString();
    }

    std::unique_ptr<QWidget> bar;
    ProgressButton* progress = nullptr;
    AccountButton* account = nullptr;
    DriveButton* drive = nullptr;
};
