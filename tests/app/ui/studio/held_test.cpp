// Photos the quality filter holds back from Drive: the held badge, its tap on a thumbnail,
// the sheet of reasons with "Upload anyway", and the selected photo's Drive button, against
// the fake Drive on 127.0.0.1.
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/mobile/photo_drive/drive_sync_button.h"
#include "app/ui/studio/filmstrip.h"
#include "app/ui/studio/held_badge.h"
#include "app/ui/studio/thumbnail_decodes.h"
#include "drive_studio_fixture.h"
#include "qt_task.h"
#include "screenshot.h"

namespace {

using testsupport::waitForTask;

const std::vector<QualityIssue> kBlurryEyesClosed{QualityIssue::blurry, QualityIssue::eyesClosed};

// Held-back photos over the studio window.
class HeldTest : public DriveStudioTest {
protected:
    // a.jpg, b.jpg (held back for blur and closed eyes) and c.jpg, shown newest first.
    PhotoPtr heldPhoto() {
        // The verdict is stored by hand, so no quality check has to run and the issues are exactly
        // the ones the tests expect.
        writeThree();
        openFolder();
        const PhotoPtr b = photoNamed("b.jpg");
        library().setQuality(*b, {.issues = kBlurryEyesClosed});
        return b;
    }

    // Taps the held badge's place on the thumbnail of `photo`.
    void tapHeldBadgeOf(const PhotoPtr& photo) {
        // Clicks the badge's place whether or not a badge is drawn there, so the tests can also
        // show that without one the tap selects the photo.
        auto* list = find<QListView>("filmstrip-list");
        auto* model = static_cast<FilmstripModel*>(list->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->photo(row) != photo) continue;
            const QRect tile = list->visualRect(model->index(row));
            // The thumbnail is the square at the tile's left, as wide as the tile is high. The
            // badge's place is reckoned from it and not from the whole tile.
            const QRect thumbnail(tile.topLeft(), QSize(tile.height(), tile.height()));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              ThumbnailDelegate::heldBadgeRect(thumbnail).center().toPoint());
            return;
        }
        // Reached when no row shows the photo. It fails the test but does not stop it.
        ADD_FAILURE() << photo->path() << " is not in the filmstrip";
    }

    // Looked up anew each time: null before the sheet opens and again once it is deleted.
    QDialog* sheet() const { return navigator->findChild<QDialog*>("held-sheet"); }

    // A reason's row is known by its "held-" name. The sheet's other widgets share that prefix and
    // are left out by name; the rest keep the order in which they sit in the sheet. The sheet must
    // be open.
    std::vector<std::string> reasonRows() const {
        std::vector<std::string> rows;
        for (const QWidget* child : sheet()->findChildren<QWidget*>())
            if (child->objectName().startsWith("held-") && child->objectName() != "held-upload" &&
                child->objectName() != "held-sheet" && child->objectName() != "held-reasons")
                rows.push_back(child->objectName().toStdString());
        return rows;
    }

    // The text of the snack bar shown, or none.
    std::optional<QString> snackBar() const {
        // Only direct children of the navigator count, and the first one is read if there are
        // several.
        const auto bars = navigator->findChildren<QWidget*>("snack-bar", Qt::FindDirectChildrenOnly);
        if (bars.isEmpty()) return std::nullopt;
        return bars.front()->findChild<QLabel*>()->text();
    }

    // Deferred deletions wait for a return to the event loop, which a test does not make by
    // itself. Without sending them here, `sheet()` would still find the closed dialog.
    void uploadAnyway() {
        QTest::mouseClick(sheet()->findChild<QPushButton*>("held-upload"), Qt::LeftButton);
        // The closed sheet is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

};

TEST_F(HeldTest, TheBadgeIsLabelledWithItsReasonsAndATapCallsItsAction) {
    struct Case {
        std::vector<QualityIssue> issues;
        bool vietnamese;
        QString label;
    };
    const Case cases[] = {
        {kBlurryEyesClosed, false, "Not uploaded: blurry, eyes closed"},
        {{QualityIssue::overexposed}, false, "Not uploaded: too bright"},
        {kBlurryEyesClosed, true, "Chưa tải lên: bị mờ, nhắm mắt"},
    };
    for (const Case& c : cases) {
        l10n::setVietnamese(c.vietnamese);
        int taps = 0;
        // Made anew for each case after the language is set. It refers to `taps` of the same pass,
        // which is declared first and so outlives it.
        HeldBadge badge(c.issues, [&] { ++taps; });
        // No layout surrounds the badge, so it is given its preferred size by hand.
        badge.resize(badge.sizeHint());
        badge.show();
        EXPECT_EQ(badge.accessibleName(), c.label);
        // The corner of the widget, away from the drawn badge in its middle.
        QTest::mouseClick(&badge, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(taps, 1) << "the space round the badge takes the tap too";
    }
}

// The plain photo is tapped first, for two reasons: it shows that the same place selects where no
// badge is, and it leaves c.jpg selected, so a badge tap that moved the selection to b.jpg would
// be noticed.
TEST_F(HeldTest, TheThumbnailsBadgeOpensTheReasonsInTheFiltersOrder) {
    startDrive(false);
    const PhotoPtr held = heldPhoto();
    showStudio();
    const PhotoPtr plain = photoNamed("c.jpg");

    tapHeldBadgeOf(plain);
    EXPECT_EQ(library().selectedPath(), plain->path()) << "no badge there: the tap selects";
    EXPECT_EQ(sheet(), nullptr);

    tapHeldBadgeOf(held);
    EXPECT_EQ(navigator->currentName(), "held_reasons");
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(library().selectedPath(), plain->path()) << "the badge's tap selects nothing";
    EXPECT_EQ(reasonRows(), (std::vector<std::string>{"held-blurry", "held-eyesClosed"}));
    EXPECT_EQ(sheet()->findChild<QPushButton*>("held-upload")->height(), 44);
}

// The studio is shown again in each pass, after the language is set and with that pass's theme,
// and the sheet is opened from the thumbnail as a user would.
TEST_F(HeldTest, TheSheetInBothLanguagesAndThemes) {
    testsupport::pinScreenshotFonts();
    startDrive(false);
    const PhotoPtr held = heldPhoto();
    struct Case {
        bool vietnamese;
        Brightness brightness;
        const char* reference;
    };
    for (const Case& c : {Case{false, Brightness::light, "held_sheet_light.png"},
                          Case{false, Brightness::dark, "held_sheet_dark.png"},
                          Case{true, Brightness::light, "held_sheet_vi_light.png"},
                          Case{true, Brightness::dark, "held_sheet_vi_dark.png"}}) {
        SCOPED_TRACE(c.reference);
        l10n::setVietnamese(c.vietnamese);
        showStudio({640, 600}, c.brightness);
        tapHeldBadgeOf(held);
        ASSERT_NE(sheet(), nullptr);
        // Lets the sheet finish its layout and painting before it is compared.
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::matchesScreenshot(
            *sheet(), QStringLiteral("app/mobile/photo_drive/screenshots/") + c.reference));
    }
}

// b.jpg is given a mark and an edit on top of being held back, so its row has several badges to
// put in order. c.jpg is uploaded, for a thumbnail with a Drive state beside it.
TEST_F(HeldTest, TheHeldBadgeComesFirstInTheThumbnailsBadgeRow) {
    testsupport::pinScreenshotFonts();
    startDrive(true);
    const PhotoPtr held = heldPhoto();
    library().toggleMark(*held);
    library().setAdjustments(*held, Adjustments({.exposure = 0.5}), "Edit");
    waitForTask(controller->drive().enqueue(photoNamed("c.jpg")->path()));
    // The upload must be over before the picture, or the badge could show a passing state.
    ASSERT_TRUE(drained());
    showStudio({900, 600});
    auto* decodes = page->findChild<ThumbnailDecodes*>();
    // The thumbnails are decoded one by one in the background, and the grab needs the pictures of
    // all the library's photos.
    ASSERT_TRUE(eventually([&] {
        for (const PhotoPtr& photo : library().photos())
            if (!decodes->picture(*photo)) return false;
        return true;
    }));
    QApplication::processEvents();
    auto* list = find<QListView>("filmstrip-list");
    EXPECT_TRUE(testsupport::matchesScreenshot(list->grab().toImage(),
                                               "app/ui/studio/screenshots/held_badge_row.png"));
}

// Signed out, the button changes nothing: the photo is still held back and nothing is queued to go
// up later.
TEST_F(HeldTest, UploadAnywaySignedOutOnlyAsksToSignIn) {
    startDrive(false);
    const PhotoPtr held = heldPhoto();
    showStudio();
    tapHeldBadgeOf(held);
    uploadAnyway();
    EXPECT_EQ(navigator->currentName(), "studio") << "the sheet closes first";
    EXPECT_EQ(snackBar(), "Sign in to Google Drive first (Folders & Drive)");
    EXPECT_TRUE(controller->qualityFilter().holds(*held));
    EXPECT_TRUE(controller->drive().queue().isEmpty());
}

TEST_F(HeldTest, UploadAnywaySignedInSendsThePhotoAndTheBadgeGoes) {
    startDrive(true);
    const PhotoPtr held = heldPhoto();
    showStudio();
    tapHeldBadgeOf(held);
    uploadAnyway();
    EXPECT_EQ(navigator->currentName(), "studio");
    // The upload starts after the click has returned, so the message is waited for and not read at
    // once.
    ASSERT_TRUE(eventually([&] { return snackBar() == "Uploading to Drive"; }));
    ASSERT_TRUE(drained());
    EXPECT_TRUE(onDrive("b.jpg"));
    EXPECT_FALSE(controller->qualityFilter().holds(*held));
    // The same place is tapped again. With the badge gone the tap falls through to the tile and
    // selects the photo.
    tapHeldBadgeOf(held);
    EXPECT_EQ(sheet(), nullptr) << "no badge is left to tap";
    EXPECT_EQ(library().selectedPath(), held->path());
}

// Takes two photos through the states with one button. The fake Drive holds the first upload, so
// the second has to wait; then the first is let through and the second is refused until the faults
// are cleared.
TEST_F(HeldTest, TheDriveButtonFollowsThePhotoUpAndItsPressSendsIt) {
    struct Look {
        Icon icon;
        bool filled;
        QString text;
    };
    const std::map<UploadState, Look> looks = {
        {UploadState::none, {Icon::cloudUpload, false, "Not on Drive"}},
        {UploadState::waiting, {Icon::schedule, true, "Waiting to upload"}},
        {UploadState::uploading, {Icon::cloudUpload, true, "Uploading {n}%"}},
        {UploadState::failed, {Icon::cloudAlert, true, "Upload failed, tap to retry"}},
        {UploadState::done, {Icon::cloudDone, true, "Uploaded"}},
    };
    startDrive(true);
    writeThree();
    openFolder();
    DriveSyncButton button(*controller);
    button.show();
    // Compares icon, fill, tooltip and accessible name for one state. "{n}" is a mark that is
    // replaced by the progress at that moment, cut to a whole percent: 0.456 reads 45.
    const auto shows = [&](UploadState state) {
        const Look& look = looks.at(state);
        const QString text = look.text == "Uploading {n}%"
                                 ? QString("Uploading %1%").arg(int(controller->drive().progress() * 100))
                                 : look.text;
        EXPECT_EQ(button.state().state, state);
        EXPECT_EQ(button.icon(), look.icon);
        EXPECT_EQ(button.filled(), look.filled);
        EXPECT_EQ(button.toolTip(), text);
        EXPECT_EQ(button.accessibleName(), text);
    };
    const PhotoPtr a = photoNamed("a.jpg");
    const PhotoPtr b = photoNamed("b.jpg");

    button.setPhoto(a);
    shows(UploadState::none);
    // Injected before the press, so the upload stops midway and the uploading state lasts long
    // enough to be checked.
    fake.inject({.method = "PUT", .pathPrefix = "/upload/", .hold = true});
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return fake.holding(); }));
    shows(UploadState::uploading);

    // Pressed while a.jpg is still held on its way up, which is what keeps b.jpg waiting.
    button.setPhoto(b);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return button.state().state == UploadState::waiting; }));
    shows(UploadState::waiting);
    // A second press must not queue the photo twice: the two entries are a.jpg and b.jpg.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(controller->drive().queue().size(), 2) << "nothing offered while it waits";

    // Set while a.jpg is held and before it is released. That request has already been taken in,
    // so the refusal meets the upload of b.jpg.
    fake.inject(fake_drive::quotaExceeded("PUT", "/upload/", 100));
    // The button goes back to a.jpg before the release, to follow it to the end.
    button.setPhoto(a);
    fake.release();
    ASSERT_TRUE(eventually([&] { return button.state().state == UploadState::done; }));
    shows(UploadState::done);

    button.setPhoto(b);
    ASSERT_TRUE(eventually([&] { return button.state().state == UploadState::failed; }));
    shows(UploadState::failed);
    // From here a retry can succeed, but it is made only when its delay has passed.
    fake.clearFaults();
    // Each poll moves the test's clock on by five minutes, so the retry falls due without a real
    // wait, however long its delay is.
    ASSERT_TRUE(eventually([&] {
        time.advance(std::chrono::minutes(5));
        return button.state().state == UploadState::done;
    })) << "retried";
    EXPECT_TRUE(onDrive("a.jpg"));
    EXPECT_TRUE(onDrive("b.jpg"));
}

// One photo, two things to send: the shot as it is and an edited copy. The copy cannot be made,
// which must be reported without stopping the shot.
TEST_F(HeldTest, TheDriveButtonShowsAFailedUploadInTheSnackBar) {
    // Asks for the shot and the edited copy, before Drive is started.
    SettingsStore::instance().setString("drive.what", "both");
    startDrive(true);
    // Its header does not decode: no edited copy can be made of it.
    writeTruncated("cut.jpg", 50);
    openFolder();
    showStudio();
    const PhotoPtr cut = photoNamed("cut.jpg");
    // Without an edit there would be no edited copy to make, and so no failure to show.
    library().setAdjustments(*cut, Adjustments({.exposure = 0.5}), "Edit");
    // A child of the page, which deletes it, and part of the window in which the message is to
    // appear.
    auto* button = new DriveSyncButton(*controller, page.get());
    button->setPhoto(cut);
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return snackBar().has_value(); }));
    // Only the start is fixed; the cause after the colon is printed if the check fails.
    EXPECT_TRUE(snackBar()->startsWith("Could not make the edited copy: ")) << snackBar()->toStdString();
    EXPECT_TRUE(drained()) << "its shot goes up all the same";
    EXPECT_TRUE(onDrive("cut.jpg"));
}

}  // namespace
