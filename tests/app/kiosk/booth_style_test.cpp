// The guest's style as a booth controller uses it, on the real library, looks, export service
// and Drive uploader (Drive being the fake on 127.0.0.1): the suggested strength, the edit of a
// shot under a style, the styling of new shots, their edited copies, and the editor's steps.
#include <gtest/gtest.h>

#include "app/kiosk/booth_style.h"
#include "app/services/camera/shutter.h"
#include "tests/app/services/controller_output_fixture.h"
#include "tests/app/services/output/output_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::startTask;
using testsupport::waitForTask;

// A booth controller reduced to what the style asks of it; its failure line names an order,
// as the kiosk's does.
class Host final : public BoothStyleHost {
public:
    explicit Host(AppController& app) : app_(app) {}

    AppController& app() override { return app_; }
    std::vector<PhotoPtr> shots() const override { return shotList; }
    bool shootingCurrent() const override { return shooting; }
    PhotoPtr fallbackPhoto() const override { return fallback; }
    // Counted and nothing more, so a test can see that an action was reported as the guest's.
    void guestActive() override { ++touches; }
    bool disposed() const override { return isDisposed; }
    FailureLine editedCopyFailure() const override {
        // The order code is copied when the line is made, not read when it is used. The line
        // therefore still works after this host is gone, and it names the order under which the
        // run began.
        return [code = orderCode](const QString& fileName, const QString& error) {
            return QStringLiteral("Kiosk: could not save the edited copy of ") + fileName + QStringLiteral(" (") +
                   code + QStringLiteral("): ") + error;
        };
    }
    void notify() override { ++notified; }
    // Stays empty until a style is applied, which lets a test tell an apply from a close.
    void styleApplied(const KioskStyle& style) override { stored = style; }

    // Tests write these fields directly to put the host into a state, and read the counters back
    // afterwards.
    std::vector<PhotoPtr> shotList;
    bool shooting = true;
    PhotoPtr fallback;
    bool isDisposed = false;
    QString orderCode = QStringLiteral("ORD-7");
    int touches = 0;
    int notified = 0;
    std::optional<KioskStyle> stored;
    // Declared after the fields above, so they are ready when it is given the host and are
    // destroyed after it.
    BoothStyle style{*this};

private:
    AppController& app_;
};

// Its exposure is twice the 0.3 that still counts as mild, so the suggested strength on a plain
// shot is 0.3 / 0.6 = 0.5.
const Adjustments kWarm({.exposure = 0.6, .contrast = 0.1, .saturation = 0.5});

// Starts one controller and puts a Host on it. The base fixture brings the library, the photo
// folder and the Drive helpers, so a style edit here runs through to files and uploads. Tests that
// need an untouched style replace `host`.
class BoothStyleTest : public ControllerOutputTest {
protected:
    BoothStyleTest() {
        startController();
        host = std::make_unique<Host>(*controller);
    }

    // Looked up through the host on each call, so it stays right after a test has replaced the
    // host.
    BoothStyle& style() { return host->style; }
    // A look of the studio's own.
    QString look(const Adjustments& adjustments) { return controller->presets().create("Look", adjustments).id(); }
    // The newest step comes last, so back() gives the label of the latest edit.
    std::vector<QString> labelsOf(const Photo& photo) {
        std::vector<QString> labels;
        for (const HistoryEntry& entry : library().historyOf(photo)) labels.push_back(entry.label());
        return labels;
    }
    // An edited shot whose file ends early.
    PhotoPtr truncatedShot() {
        // The library accepts the file, but making its edited copy fails. The failure tests thus
        // get a real error from the export and not a staged one.
        outputtest::writeTruncatedJpeg(folder / "cut.jpg");
        return library().add(folder / "cut.jpg", {.adjustments = Adjustments({.exposure = 0.4}), .select = false});
    }
    // The files the export wrote so far.
    std::size_t exportedCount() const {
        // The folder is missing until something is exported, and a directory_iterator on a missing
        // folder throws, so that case counts as zero.
        const fs::path exports = folder / "Export";
        if (!fs::exists(exports)) return 0;
        return std::size_t(std::distance(fs::directory_iterator(exports), fs::directory_iterator()));
    }

    std::unique_ptr<Host> host;
};

// The cases fit one rule: for each limited field take limit / move, keep the smallest, round down
// to a step of 0.05 and hold the result within 0.4..1. With limits of 0.3 for exposure and 0.2 for
// contrast, an exposure of 0.6 gives 0.3 / 0.6 = 0.5, and a contrast of -0.3 gives 0.2 / 0.3 =
// 0.667, so 0.65.
TEST(SuggestStrengthTest, KeepsStrongMovesMildWithinItsFloorAndSteps) {
    using enum QualityIssue;
    struct Case {
        const char* what;
        AdjustmentFields look;
        std::vector<QualityIssue> issues;
        double suggested;
    };
    // An exposure move that worsens the shot's own fault gets a tighter limit, which 0.1 fits: 0.1
    // / 0.15 = 0.667 becomes 0.65, and 0.1 / 0.6 = 0.167 is raised to the floor of 0.4. A move the
    // other way keeps the usual limit. Saturation of -0.99 or less counts as black and white and
    // skips the scaling.
    for (const Case& c : {
             Case{"black and white, whatever its exposure", {.exposure = 2, .saturation = -1}, {overexposed}, 1},
             Case{"black and white from -0.99", {.exposure = 0.6, .saturation = -0.99}, {}, 1},
             Case{"nearly black and white is scaled", {.exposure = 0.6, .saturation = -0.98}, {}, 0.5},
             Case{"mild: every move within its limit", {.exposure = 0.3, .contrast = -0.2, .highlights = 0.3,
                                                         .shadows = -0.3, .temperature = 0.15, .tint = 0.06},
                  {}, 1},
             Case{"exposure and contrast", {.exposure = 0.6, .contrast = 0.1}, {}, 0.5},
             Case{"the same on an overexposed shot, at the floor", {.exposure = 0.6, .contrast = 0.1},
                  {overexposed}, 0.4},
             Case{"brightening an overexposed shot", {.exposure = 0.15}, {overexposed}, 0.65},
             Case{"darkening an overexposed shot", {.exposure = -0.15}, {overexposed}, 1},
             Case{"darkening an underexposed shot", {.exposure = -0.15}, {underexposed}, 0.65},
             Case{"brightening an underexposed shot", {.exposure = 0.15}, {underexposed, blurry}, 1},
             Case{"temperature and tint", {.temperature = 0.3, .tint = 0.1}, {}, 0.5},
             // 0.3 / 0.4 falls a hair short of 0.75 in binary.
             Case{"a step reached up to a billionth", {.highlights = 0.4}, {}, 0.75},
             Case{"rounded down to a step", {.contrast = -0.3}, {}, 0.65},
             Case{"very strong, at the floor", {.exposure = -3}, {}, 0.4},
         }) {
        SCOPED_TRACE(c.what);
        // Compared within a few units in the last place, since steps of 0.05 have no exact binary
        // form.
        EXPECT_DOUBLE_EQ(BoothStyle::suggestStrength(Adjustments(c.look), c.issues), c.suggested);
    }
}

TEST(KioskStyleTest, StartsWithTheBeautyDefaultsAndChangesOnlyWhatIsGiven) {
    const KioskStyle& start = KioskStyle::initial();
    EXPECT_EQ(start.lookId(), QString());
    EXPECT_EQ(start.strength(), 1);
    EXPECT_EQ(start.beauty(), (KioskStyle::Beauty{{"skinSmooth", 0.6}, {"skinWhiten", 0}, {"eyeBrighten", 0},
                                                  {"teethWhiten", 0}}));
    // An id without an entry reads as 0, so a caller need not check for it first.
    EXPECT_EQ(start.beautyOf("unknown"), 0);

    const KioskStyle changed = start.copyWith({.lookId = QStringLiteral("film-warm"), .contrast = 0.2});
    // The arguments are look, strength, exposure, contrast and beauty. Only the look and the
    // contrast were given, so the others have to equal those of the start style.
    EXPECT_EQ(changed, KioskStyle("film-warm", 1, 0, 0.2, start.beauty()));

    // Each control reads and writes its own field of the edit, and its label is translated.
    l10n::setVietnamese(true);
    for (const KioskBeauty& control : KioskBeauty::all()) {
        SCOPED_TRACE(control.id.toStdString());
        // A label that comes back unchanged in Vietnamese has no translation.
        EXPECT_NE(l10n::tr(control.label), control.label);
        const Adjustments written = control.write(Adjustments({.exposure = 0.3}), 0.7);
        EXPECT_EQ(control.read(written), 0.7);
        EXPECT_EQ(written.fields().exposure, 0.3);
        // Catches two controls that share a field: the 0.7 written through one would then show up
        // in the other.
        for (const KioskBeauty& other : KioskBeauty::all()) {
            if (other.id == control.id) continue;
            EXPECT_EQ(other.read(written), 0) << other.id.toStdString();
        }
    }
    // The language is shared by the whole process, so it is put back for the tests that compare
    // English labels.
    l10n::setVietnamese(false);
}

TEST_F(BoothStyleTest, EditsKeepTheirRangesAndTellPreviewsFromSettings) {
    struct Case {
        const char* what;
        std::function<void(BoothStyle&)> edit;
        KioskStyle expected;
        bool dragging;
    };
    const KioskStyle& start = KioskStyle::initial();
    KioskStyle::Beauty smoothest = start.beauty();
    smoothest["skinSmooth"] = 1;
    KioskStyle::Beauty whitened = start.beauty();
    // Whitening already starts at 0, so the -0.2 held at 0 gives back the start style. In this
    // case only the flags show that an edit took place.
    whitened["teethWhiten"] = 0;
    // Values out of range are held at the nearest bound: an exposure of -3 becomes -1, a contrast
    // of 0.8 becomes 0.5 and one of -0.9 becomes -0.5. The preview calls turn dragging() on, and
    // the set calls leave it off.
    for (const Case& c : {
             Case{"beauty above 1", [](BoothStyle& s) { s.setBeauty("skinSmooth", 1.7); },
                  start.copyWith({.beauty = smoothest}), false},
             Case{"beauty below 0, dragged", [](BoothStyle& s) { s.previewBeauty("teethWhiten", -0.2); },
                  start.copyWith({.beauty = whitened}), true},
             Case{"both tones beyond their ranges", [](BoothStyle& s) { s.setTone({.exposure = -3, .contrast = 0.8}); },
                  start.copyWith({.exposure = -1, .contrast = 0.5}), false},
             Case{"one tone keeps the other", [](BoothStyle& s) {
                      // Each call names one tone, and the tone left out keeps its value, so the
                      // 0.4 survives the call after it.
                      s.setTone({.exposure = 0.4});
                      s.previewTone({.contrast = -0.9});
                  },
                  start.copyWith({.exposure = 0.4, .contrast = -0.5}), true},
             Case{"strength above 1", [](BoothStyle& s) { s.setLookStrength(1.5); }, start, false},
             Case{"strength below 0, dragged", [](BoothStyle& s) { s.previewLookStrength(-1); },
                  start.copyWith({.strength = 0}), true},
         }) {
        SCOPED_TRACE(c.what);
        // A new host for each case, so the style, its flags and the counters start afresh.
        host = std::make_unique<Host>(*controller);
        c.edit(style());
        EXPECT_EQ(style().style(), c.expected);
        EXPECT_EQ(style().dragging(), c.dragging);
        // True even where the held value equals the start, because the edit itself counts and not
        // a difference in the result.
        EXPECT_TRUE(style().customised());
        // Edits go to the working style alone; the applied one stays as it was until applyStyle().
        EXPECT_EQ(style().appliedStyle(), start);
        EXPECT_GT(host->touches, 0);
        // One notification for each touch, so no edit changes the style without the host hearing
        // of it.
        EXPECT_EQ(host->notified, host->touches);
    }
}

TEST_F(BoothStyleTest, ChoosingALookTakesItsSuggestedStrength) {
    const QString warm = look(kWarm);
    const QString black = look(Adjustments({.exposure = 0.6, .saturation = -1}));
    struct Case {
        QString lookId;
        double strength;
    };
    // The warm look has twice the mild exposure and gets 0.5, while the black and white one keeps
    // 1 at the same exposure. An empty id or one without a preset has no moves to weaken, so it
    // gets 1 as well.
    for (const Case& c : {Case{warm, 0.5}, Case{black, 1}, Case{"deleted-look", 1}, Case{"", 1}}) {
        SCOPED_TRACE(c.lookId.toStdString());
        style().chooseLook(c.lookId);
        EXPECT_EQ(style().style().lookId(), c.lookId);
        EXPECT_DOUBLE_EQ(style().style().strength(), c.strength);
        EXPECT_DOUBLE_EQ(style().suggestedStrength(), c.strength);
        EXPECT_FALSE(style().dragging());
    }
}

TEST_F(BoothStyleTest, StyledKeepsTheShotsFramingUnlessTheLookCropsOnItsOwn) {
    // The exposure and saturation are here to be dropped: a style replaces the shot's tones, and
    // at most its framing is kept.
    const Adjustments shotEdit({.exposure = 0.2,
                                .saturation = 0.3,
                                .crop = CropRatio::r1x1,
                                .frame = {0.1, 0.1, 0.8, 0.8},
                                .rotation = 1,
                                .flipH = true,
                                .angle = 4});
    const PhotoPtr shot = addPhoto("shot.jpg");
    library().setAdjustments(*shot, shotEdit, "Edit");
    const QString original = look(kWarm);
    // This look brings a crop of its own, so its framing is expected in the result and not the
    // shot's.
    const Adjustments cropping({.exposure = 0.4, .crop = CropRatio::r4x5, .rotation = 2});
    const QString ownCrop = look(cropping);
    const KioskStyle::Beauty beauty{{"skinSmooth", 0.5}, {"eyeBrighten", 0.2}};
    // Beauty values are written as given, after the look was scaled; a strength of 0.5 does not
    // halve them.
    const auto withBeauty = [](Adjustments edit) { return edit.copyWith({.skinSmooth = 0.5, .eyeBrighten = 0.2}); };

    struct Case {
        const char* what;
        QString lookId;
        Adjustments expected;
    };
    // All cases use strength 0.5 with offsets of +0.1 exposure and -0.1 contrast. The warm look
    // gives 0.6 x 0.5 + 0.1 = 0.4 and 0.1 x 0.5 - 0.1 = -0.05, so the offsets are added after the
    // scaling and are not scaled themselves. Without a known look there is nothing to scale, and
    // the offsets stand alone on the shot's geometry.
    for (const Case& c : {
             Case{"a look without a crop keeps the shot's crop, frame, rotation and flips", original,
                  withBeauty(kWarm.scaled(0.5).copyWith({.exposure = 0.3 + 0.1,
                                                         .contrast = 0.05 - 0.1,
                                                         .crop = CropRatio::r1x1,
                                                         .frame = std::vector<double>{0.1, 0.1, 0.8, 0.8},
                                                         .rotation = 1,
                                                         .flipHorizontal = true}))},
             Case{"a look with a crop of its own replaces them", ownCrop,
                  withBeauty(cropping.scaled(0.5).copyWith({.exposure = 0.2 + 0.1, .contrast = -0.1}))},
             Case{"no look: the geometry, tone offsets and beauty", "",
                  withBeauty(shotEdit.geometryOnly().copyWith({.exposure = 0.1, .contrast = -0.1}))},
             Case{"an unknown look: the same", "gone",
                  withBeauty(shotEdit.geometryOnly().copyWith({.exposure = 0.1, .contrast = -0.1}))},
         }) {
        SCOPED_TRACE(c.what);
        const KioskStyle given(c.lookId, 0.5, 0.1, -0.1, beauty);
        EXPECT_EQ(style().styled(*shot, given).jsonText(), c.expected.jsonText());
    }
    // Without a style given, the one being edited.
    style().setBeauty("skinSmooth", 0.9);
    EXPECT_EQ(style().styled(*shot).fields().skinSmooth, 0.9);
    // An unknown look has no moves to weaken, so the full strength is suggested.
    EXPECT_EQ(style().suggestFor("gone"), 1);
}

TEST_F(BoothStyleTest, StyleShotsRecordsOneBeautyStepPerChangedShot) {
    const QString warm = look(kWarm);
    const PhotoPtr plain = addPhoto("plain.jpg");
    const PhotoPtr lookOfItsOwn = addPhoto("own.jpg");
    const std::optional<Preset> warmLook = controller->presets().byId(warm);
    // Gives this shot a look at full strength beforehand, to show that a style without a look
    // takes it away.
    library().applyLook(*lookOfItsOwn, &*warmLook, 1);

    // The initial style has no look and smooths the skin.
    std::vector<QString> steps = labelsOf(*plain);
    style().styleShots({plain, lookOfItsOwn});
    // The list holds the steps from before the styling, so one label more means that the styling
    // recorded exactly one step.
    steps.push_back("Beauty");
    EXPECT_EQ(labelsOf(*plain), steps);
    EXPECT_EQ(plain->adjustments(), Adjustments({.skinSmooth = 0.6}));
    // Its own look goes: the style has none.
    EXPECT_EQ(lookOfItsOwn->lookId(), std::nullopt);
    EXPECT_EQ(lookOfItsOwn->adjustments(), Adjustments({.skinSmooth = 0.6}));

    // Styled again alike: nothing to record.
    style().styleShots({plain});
    // An edit equal to the one the shot already has adds no step, so styling the same shot
    // repeatedly does not fill its history.
    EXPECT_EQ(labelsOf(*plain), steps);

    // A style with a look gives the shot that look at the style's strength.
    style().useStyle(KioskStyle(warm, 0.5, 0, 0, {}));
    const PhotoPtr next = addPhoto("next.jpg");
    style().styleShots({next});
    EXPECT_EQ(next->lookId(), warm);
    EXPECT_EQ(next->intensity(), 0.5);
    EXPECT_EQ(next->adjustments(), kWarm.scaled(0.5));
    // The part after the colon is the preset's name, which look() sets to "Look".
    EXPECT_EQ(labelsOf(*next).back(), "Look: Look");

    // The step's label is translated.
    l10n::setVietnamese(true);
    const PhotoPtr translated = addPhoto("vi.jpg");
    style().useStyle(KioskStyle::initial());
    style().styleShots({translated});
    EXPECT_EQ(labelsOf(*translated).back(), "Làm đẹp");
    l10n::setVietnamese(false);
}

TEST_F(BoothStyleTest, MakeEditedSendsTheCopyUnderItsKeyOnceAtATime) {
    const PhotoPtr shot = addPhoto("shot.jpg");
    library().setAdjustments(*shot, Adjustments({.exposure = 0.4}), "Edit");
    style().makeEdited(shot);
    EXPECT_TRUE(style().styling(*shot));
    // The run for this shot is still going, so this call starts no second one. The single export
    // and the single Drive file below depend on that.
    style().makeEdited(shot);

    waitForTask(style().stylingRuns());
    EXPECT_FALSE(style().styling(*shot));
    EXPECT_EQ(exportedCount(), 1u);
    ASSERT_TRUE(shot->exportedPath());
    ASSERT_TRUE(drained());
    EXPECT_EQ(onDrive(fs::path(shot->exportedPath()->toStdString()).filename().string()).size(), 1u);
    EXPECT_TRUE(controller->drive().isEditUploaded(AppController::editedKey(*shot)));
    // At least one notification for the start of the run and one for its end, so a view can show
    // and then hide its progress.
    EXPECT_GE(host->notified, 2);
}

TEST_F(BoothStyleTest, ACopyUnderTheNameOfADeletedOneIsSent) {
    const PhotoPtr shot = addPhoto("shot.jpg");
    library().setAdjustments(*shot, Adjustments({.exposure = 0.4}), "Edit");
    waitForTask(style().exportShots({shot}));
    ASSERT_TRUE(shot->exportedPath());
    const fs::path former = shot->exportedPath()->toStdString();
    // With the file gone its name is free again, and the next export takes the same path.
    fs::remove(former);
    library().setAdjustments(*shot, Adjustments({.exposure = 0.5}), "Edit");

    // The length of the log before the run, so that only lines added by the run are searched.
    const qsizetype lines = controller->camera().log().size();
    style().makeEdited(shot);
    waitForTask(style().stylingRuns());
    // The path is the same as before although the edit is new. An equal name must not make this
    // copy pass for the one exported earlier.
    EXPECT_EQ(shot->exportedPath(), QString::fromStdString(former.string()));
    EXPECT_FALSE(logHas("Kiosk: ", lines));
    ASSERT_TRUE(drained());
    EXPECT_TRUE(controller->drive().isEditUploaded(AppController::editedKey(*shot)));
}

TEST_F(BoothStyleTest, ACopyThatFailsIsLoggedWithTheOrderAndItsRunEnds) {
    const PhotoPtr cut = truncatedShot();
    const qsizetype lines = controller->camera().log().size();
    style().makeEdited(cut);
    waitForTask(style().stylingRuns());

    EXPECT_FALSE(style().styling(*cut));
    const QString prefix = QStringLiteral("Kiosk: could not save the edited copy of cut.jpg (ORD-7): ");
    const QStringList& log = controller->camera().log();
    // The search starts at the log's earlier length, so a line from the setup cannot match.
    const auto found =
        std::find_if(log.begin() + lines, log.end(), [&](const QString& l) { return l.startsWith(prefix); });
    ASSERT_NE(found, log.end()) << log.join("\n").toStdString();
    const QString line = *found;
    EXPECT_FALSE(line.mid(prefix.size()).isEmpty());
    // The error itself, not the export's "file: error" again.
    EXPECT_FALSE(line.mid(prefix.size()).startsWith("cut.jpg")) << line.toStdString();
    // A copy that failed leaves nothing behind in the Drive queue.
    EXPECT_TRUE(controller->drive().queue().isEmpty());
}

TEST_F(BoothStyleTest, ACopyOfAnOlderRecipeIsNotQueued) {
    const PhotoPtr shot = addPhoto("shot.jpg");
    library().setAdjustments(*shot, Adjustments({.exposure = 0.4}), "Edit");
    bool changedMeanwhile = false;
    // The guest's next edit lands as the copy is written; the listener goes with this test.
    const QObject listening;
    QObject::connect(&library(), &Library::changed, &listening, [&] {
        // The path is set once the copy is written, so changes before that are passed over. The
        // flag goes up before setAdjustments(), since that call can emit `changed` again and would
        // otherwise enter this listener a second time.
        if (changedMeanwhile || !shot->exportedPath()) return;
        changedMeanwhile = true;
        library().setAdjustments(*shot, Adjustments({.exposure = -0.4}), "Edit");
    });
    style().makeEdited(shot);
    waitForTask(style().stylingRuns());

    EXPECT_TRUE(changedMeanwhile);
    // The written file stays in the export folder, but it shows an exposure of 0.4 while the shot
    // now has -0.4. It is therefore kept out of the queue.
    EXPECT_EQ(exportedCount(), 1u);
    EXPECT_FALSE(queued(fs::path(shot->exportedPath()->toStdString())));
    EXPECT_TRUE(controller->drive().queue().isEmpty());
}

TEST_F(BoothStyleTest, StylingRunsEndsWhenTheLastRunOfThatMomentEnds) {
    // With nothing running the task is finished at once, so a caller may wait on it without asking
    // first.
    EXPECT_TRUE(startTask(style().stylingRuns())->done);

    const PhotoPtr first = addPhoto("first.jpg");
    const PhotoPtr second = addPhoto("second.jpg", cv::Scalar(10, 20, 30), 1600, 1200);
    for (const PhotoPtr& photo : {first, second})
        library().setAdjustments(*photo, Adjustments({.exposure = 0.2}), "Edit");
    style().makeEdited(first);
    style().makeEdited(second);
    // Taken after both runs have begun, because it covers the runs going on at the moment of the
    // call.
    const auto both = startTask(style().stylingRuns());
    ASSERT_TRUE(both->waitUntilDone());
    EXPECT_FALSE(style().styling(*first));
    EXPECT_FALSE(style().styling(*second));
    EXPECT_EQ(exportedCount(), 2u);
    EXPECT_TRUE(drained());
}

TEST_F(BoothStyleTest, ARunOutlivesItsHost) {
    const PhotoPtr cut = truncatedShot();
    const PhotoPtr shot = addPhoto("shot.jpg");
    library().setAdjustments(*shot, Adjustments({.exposure = 0.4}), "Edit");
    host->style.makeEdited(cut);
    host->style.makeEdited(shot);
    // Taken while the style still exists; once the host is gone there is nothing left to ask for
    // it.
    const auto ended = startTask(host->style.stylingRuns());
    // Destroys the host and the BoothStyle inside it with both runs under way. From here on a run
    // may use only what it copied or shares, not the style or its host.
    host.reset();

    ASSERT_TRUE(ended->waitUntilDone());
    // Both runs went on to their ends: the failure told with the order of its start.
    EXPECT_TRUE(logHas("Kiosk: could not save the edited copy of cut.jpg (ORD-7): "));
    ASSERT_TRUE(drained());
    EXPECT_TRUE(controller->drive().isEditUploaded(AppController::editedKey(*shot)));
}

TEST_F(BoothStyleTest, OpenStyleOnlyWhileShootingAndNeverWhileTheShutterFires) {
    host->shooting = false;
    style().openStyle();
    EXPECT_FALSE(style().styleOpen());
    // A refused opening changes nothing, so the host is not notified, but it still counts as a
    // touch by the guest.
    EXPECT_EQ(host->notified, 0);
    EXPECT_EQ(host->touches, 1);

    host->shooting = true;
    Shutter& shutter = controller->shutter();
    shutter.shoot(true);
    ASSERT_TRUE(shutter.busy());
    style().openStyle();
    EXPECT_FALSE(style().styleOpen());
    // The shutter has to be free again first, or it would still refuse the editor in the countdown
    // case below.
    ASSERT_TRUE(eventually([&] { return !shutter.busy(); }));

    // A countdown gives way to the editor.
    tether().setCountdown(3);
    shutter.shoot();
    ASSERT_TRUE(shutter.countdown());
    style().openStyle();
    EXPECT_TRUE(style().styleOpen());
    // Opening the editor cancels the countdown, so no shot is taken while the guest is choosing a
    // style.
    EXPECT_FALSE(shutter.countdown());
}

TEST_F(BoothStyleTest, OpenStylePreviewsOnTheGivenPhotoElseTheNewestShotElseTheFallback) {
    const PhotoPtr given = addPhoto("given.jpg");
    const PhotoPtr older = addPhoto("older.jpg");
    const PhotoPtr newest = addPhoto("newest.jpg");
    const PhotoPtr sample = addPhoto("sample.jpg");
    struct Case {
        const char* what;
        PhotoPtr passed;
        std::vector<PhotoPtr> shots;
        PhotoPtr fallback;
        PhotoPtr shown;
    };
    // The cases go down the order of choice by taking away one source at a time. The shots are
    // listed oldest first, so the newest is the last one.
    for (const Case& c : {
             Case{"given", given, {older, newest}, sample, given},
             Case{"newest shot", nullptr, {older, newest}, sample, newest},
             Case{"fallback", nullptr, {}, sample, sample},
             Case{"none", nullptr, {}, nullptr, nullptr},
         }) {
        SCOPED_TRACE(c.what);
        host->shotList = c.shots;
        host->fallback = c.fallback;
        // Closes the editor of the case before, so each case opens anew. On the first round
        // nothing is open and the call does nothing.
        style().closeStyle();
        style().openStyle(c.passed);
        EXPECT_EQ(style().stylePhoto(), c.shown);
    }
}

TEST_F(BoothStyleTest, TheEditorSuggestsForItsPhotoAndAppliesOrDropsItsEdits) {
    const QString warm = look(kWarm);
    const PhotoPtr bright = addPhoto("bright.jpg");
    library().setQuality(*bright, {.issues = std::vector{QualityIssue::overexposed}});
    const KioskStyle applied(warm, 0.7, 0, 0, KioskStyle::initial().beauty());
    style().useStyle(applied);

    // Without an open editor both do nothing.
    style().applyStyle();
    style().closeStyle();
    EXPECT_EQ(host->notified, 0);
    EXPECT_FALSE(host->stored);

    style().openStyle(bright);
    EXPECT_EQ(style().style(), applied);
    // The shot is overexposed and the look brightens it by 0.6, so the suggestion falls to the
    // floor of 0.4. The style keeps its own strength of 0.7, since opening the editor only
    // suggests.
    EXPECT_DOUBLE_EQ(style().suggestedStrength(), 0.4);
    style().setTone({.exposure = 0.5});
    style().previewBeauty("skinWhiten", 0.3);
    // After a set tone and a dragged beauty value this changes the look as well, so closing has to
    // undo all three and clear the dragging flag.
    style().chooseLook("");
    style().closeStyle();
    EXPECT_FALSE(style().styleOpen());
    EXPECT_EQ(style().style(), applied);
    EXPECT_EQ(style().appliedStyle(), applied);
    EXPECT_FALSE(style().dragging());
    EXPECT_FALSE(host->stored);

    style().openStyle(bright);
    // Only previewed and never set, yet applyStyle() has to keep it: what the guest sees is what
    // gets applied.
    style().previewLookStrength(0.2);
    style().applyStyle();
    const KioskStyle kept = applied.copyWith({.strength = 0.2});
    EXPECT_EQ(style().appliedStyle(), kept);
    EXPECT_EQ(style().style(), kept);
    EXPECT_FALSE(style().dragging());
    EXPECT_FALSE(style().styleOpen());
    EXPECT_EQ(host->stored, kept);

    // A disposed host hears nothing more.
    host->isDisposed = true;
    // Read after the host is marked as disposed. setBeauty() notifies a live host, so an unchanged
    // count shows that the style asks disposed() first.
    const int heard = host->notified;
    style().openStyle();
    style().setBeauty("skinSmooth", 0);
    EXPECT_EQ(host->notified, heard);
}

TEST_F(BoothStyleTest, ResetReturnsToTheStartStyleWithTheFlagsOff) {
    // Leaves the editor open on a photo with a look chosen, so the reset has something to clear in
    // each of the flags checked below.
    style().openStyle(addPhoto("shot.jpg"));
    style().chooseLook(look(kWarm));
    // Differs from initial() in its contrast, so a reset that ignored its argument would be
    // caught.
    const KioskStyle start = KioskStyle::initial().copyWith({.contrast = 0.1});
    style().resetStyle(start);
    EXPECT_EQ(style().style(), start);
    EXPECT_EQ(style().appliedStyle(), start);
    // Back to 1 from the 0.5 suggested for the warm look, as the start style has no look.
    EXPECT_EQ(style().suggestedStrength(), 1);
    EXPECT_FALSE(style().customised());
    EXPECT_FALSE(style().styleOpen());
    EXPECT_EQ(style().stylePhoto(), nullptr);
}

}  // namespace
