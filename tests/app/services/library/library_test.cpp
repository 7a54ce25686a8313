#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/l10n/tr.h"
#include "app/services/looks/built_in_looks.h"
#include "app/services/looks/preset.h"
#include "library_fixture.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

class LibraryTest : public LibraryFixture {
protected:
    void SetUp() override { connect(); }

    void connect() {
        QObject::connect(&library, &Library::changed, [this] { ++notifications; });
    }

    int notifications = 0;
};

TEST_F(LibraryTest, OpeningListsTheFolderImagesNewestFirstWithTheirStoredValues) {
    makeImage(folder, "old.JPG", 30);
    makeImage(folder, "new.png", 0);
    makeImage(folder, "mid.TIFF", 10);
    makeImage(folder, "side.webp", 20);
    testsupport::writeBytes(folder / "notes.txt", "not a photo");
    fs::create_directory(folder / "sub");
    makeImage(folder / "sub", "inner.jpg");
    fs::create_directory(folder / "looks.jpg");
    testsupport::writeBytes(recordOf(folder), R"({"mid.TIFF":{"rating":2,"look":"film-warm","intensity":0.5}})");

    open(folder);
    EXPECT_EQ(library.folder(), (folder));
    EXPECT_EQ(names(library.photos()), (Names{"new.png", "mid.TIFF", "side.webp", "old.JPG"}));
    EXPECT_EQ(library.selectedPath(), (folder / "new.png"));
    EXPECT_EQ(library.selected(), library.photos().front());
    EXPECT_EQ(notifications, 1);

    const Photo& mid = *photo("mid.TIFF");
    EXPECT_EQ(mid.rating(), 2);
    EXPECT_EQ(mid.lookId(), "film-warm");
    EXPECT_EQ(mid.intensity(), 0.5);

    const Photo& plain = *photo("new.png");
    EXPECT_TRUE(plain.adjustments().isIdentity());
    EXPECT_EQ(plain.intensity(), 1.0);
    EXPECT_EQ(plain.lookId(), std::nullopt);
    EXPECT_EQ(plain.rating(), 0);
    EXPECT_FALSE(plain.marked());
    EXPECT_EQ(plain.issues(), std::nullopt);
    EXPECT_FALSE(plain.uploadAnyway());
    EXPECT_EQ(plain.revision(), 0);
    EXPECT_EQ(plain.modified(), QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(LibraryTest, AFileDatedBeyondWhatTheSystemCanHoldIsListedAtTheEpoch) {
    makeImage(folder, "now.jpg", 0);
    const fs::path future = makeImage(folder, "future.jpg", 0);
    // 2600-01-01: past what a file time of nanoseconds in 64 bits can hold.
    const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = 19'880'899'200, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, future.c_str(), times, 0), 0);
    open(folder);
    EXPECT_EQ(names(library.photos()), (Names{"now.jpg", "future.jpg"}));
    EXPECT_EQ(photo("future.jpg")->modified(), QDateTime::fromMSecsSinceEpoch(0));
}

TEST_F(LibraryTest, AFolderWhoseNameIsNotUtf8OpensItself) {
    const fs::path card = folder / "DCIM \xc1nh";
    fs::create_directory(card);
    makeImage(card, "a.jpg");
    open(card);
    EXPECT_EQ(library.folder(), card);
    EXPECT_EQ(names(library.photos()), (Names{"a.jpg"}));
    EXPECT_EQ(testsupport::namesIn(folder).size(), 1) << "no new folder beside it";
}

TEST_F(LibraryTest, AFolderThatDoesNotExistIsCreatedAndOpensEmpty) {
    const fs::path missing = folder / "new" / "deeper";
    open(missing);
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_TRUE(library.photos().empty());
    EXPECT_EQ(library.selectedPath(), std::nullopt);
    EXPECT_TRUE(library.batchTargets().empty());
    EXPECT_FALSE(fs::exists(recordOf(missing)));
}

TEST_F(LibraryTest, OpeningReplacesListSelectionAndTicksButKeepsTheView) {
    makeImage(folder, "a.jpg");
    open(folder);
    library.toggleChecked((folder / "a.jpg"));
    library.setView({.sort = PhotoSort::name, .format = PhotoFormat::jpeg});
    const fs::path other = testsupport::makeTempDir("other");
    makeImage(other, "b.jpg");
    open(other);
    EXPECT_EQ(names(library.photos()), (Names{"b.jpg"}));
    EXPECT_TRUE(library.checked().empty());
    EXPECT_EQ(library.sort(), PhotoSort::name);
    EXPECT_EQ(library.filter(), PhotoFilter::all);
    EXPECT_EQ(library.format(), PhotoFormat::jpeg);
}

TEST_F(LibraryTest, VisibleFiltersAndSortsThePhotos) {
    makeImage(folder, "b.jpg", 0);
    makeImage(folder, "A.jpeg", 10);
    makeImage(folder, "c.png", 20);
    makeImage(folder, "d.webp", 30);
    makeImage(folder, "e.bmp", 40);
    makeImage(folder, "f.tif", 50);
    open(folder);
    library.setRating(*photo("b.jpg"), 3);
    library.toggleMark(*photo("A.jpeg"));
    library.setAdjustments(*photo("c.png"), Adjustments({.exposure = 0.3}), "Exposure");
    library.sourceChanged(*photo("d.webp"));

    struct Case {
        PhotoFormat format;
        PhotoFilter filter;
        PhotoSort sort;
        Names shown;
    };
    const Case cases[] = {
        {PhotoFormat::all, PhotoFilter::all, PhotoSort::newest, {"b.jpg", "A.jpeg", "c.png", "d.webp", "e.bmp", "f.tif"}},
        {PhotoFormat::all, PhotoFilter::all, PhotoSort::oldest, {"f.tif", "e.bmp", "d.webp", "c.png", "A.jpeg", "b.jpg"}},
        {PhotoFormat::all, PhotoFilter::all, PhotoSort::name, {"A.jpeg", "b.jpg", "c.png", "d.webp", "e.bmp", "f.tif"}},
        {PhotoFormat::jpeg, PhotoFilter::all, PhotoSort::newest, {"b.jpg", "A.jpeg"}},
        {PhotoFormat::other, PhotoFilter::all, PhotoSort::newest, {"c.png", "d.webp", "e.bmp", "f.tif"}},
        {PhotoFormat::all, PhotoFilter::rated, PhotoSort::newest, {"b.jpg"}},
        {PhotoFormat::all, PhotoFilter::marked, PhotoSort::newest, {"A.jpeg"}},
        // A photo whose pixels changed counts as edited and as not edited.
        {PhotoFormat::all, PhotoFilter::edited, PhotoSort::newest, {"c.png", "d.webp"}},
        {PhotoFormat::all, PhotoFilter::unedited, PhotoSort::newest, {"b.jpg", "A.jpeg", "d.webp", "e.bmp", "f.tif"}},
        {PhotoFormat::other, PhotoFilter::unedited, PhotoSort::name, {"d.webp", "e.bmp", "f.tif"}},
    };
    for (const Case& c : cases) {
        library.setView({.sort = c.sort, .filter = c.filter, .format = c.format});
        EXPECT_EQ(names(library.visible()), c.shown)
            << label(c.format).toStdString() << " / " << label(c.filter).toStdString() << " / "
            << label(c.sort).toStdString();
    }
    EXPECT_EQ(library.photos().size(), 6u);
}

TEST_F(LibraryTest, RatingTheSameAgainClearsIt) {
    makeImage(folder, "a.jpg");
    open(folder);
    Photo& a = *photo("a.jpg");
    library.setRating(a, 3);
    EXPECT_EQ(a.rating(), 3);
    library.setRating(a, 3);
    EXPECT_EQ(a.rating(), 0);
    library.setRating(a, 5);
    EXPECT_EQ(a.rating(), 5);
    library.toggleMark(a);
    EXPECT_TRUE(a.marked());
    library.toggleMark(a);
    EXPECT_FALSE(a.marked());
    EXPECT_EQ(notifications, 1 + 5);
}

TEST_F(LibraryTest, QualityKeepsWhatIsNotGiven) {
    makeImage(folder, "a.jpg");
    open(folder);
    Photo& a = *photo("a.jpg");
    library.setQuality(a, {.issues = std::vector{QualityIssue::shake}});
    library.setQuality(a, {.uploadAnyway = true});
    EXPECT_EQ(a.issues(), std::vector{QualityIssue::shake});
    EXPECT_TRUE(a.uploadAnyway());
    library.setQuality(a, {.issues = std::vector<QualityIssue>{}});
    EXPECT_EQ(a.issues(), std::vector<QualityIssue>{});
    EXPECT_TRUE(a.uploadAnyway());
}

TEST_F(LibraryTest, SourceChangesRaiseTheRevisionAndAreNotStored) {
    makeImage(folder, "a.jpg");
    open(folder);
    library.sourceChanged(*photo("a.jpg"));
    library.sourceChanged(*photo("a.jpg"));
    EXPECT_EQ(photo("a.jpg")->revision(), 2);
    passSaveDelay();
    EXPECT_FALSE(fs::exists(recordOf(folder)));
}

TEST_F(LibraryTest, AddingPutsAFreshPhotoInFrontAndReplacesOneWithTheSamePath) {
    makeImage(folder, "a.jpg", 10);
    makeImage(folder, "b.jpg", 20);
    open(folder);
    library.setRating(*photo("b.jpg"), 4);
    passSaveDelay();

    time.advance(std::chrono::minutes(1));
    const PhotoPtr added = library.add((folder / "b.jpg"), {.select = false});
    EXPECT_EQ(names(library.photos()), (Names{"b.jpg", "a.jpg"}));
    EXPECT_EQ(library.photos().front(), added);
    EXPECT_EQ(added->rating(), 0);
    EXPECT_EQ(added->modified(), time.now());
    EXPECT_EQ(library.selectedPath(), (folder / "a.jpg")) << "a selection stays when not asked to select";
    passSaveDelay();
    EXPECT_FALSE(edit_record::_readSidecar(recordOf(folder)).entries.contains("b.jpg"))
        << "the replaced photo's stored values do not come back";

    makeImage(folder, "c.jpg");
    const PhotoPtr edited = library.add((folder / "c.jpg"),
                                        {.adjustments = Adjustments({.exposure = 0.2}), .lookId = "natural-clean"});
    EXPECT_EQ(library.selectedPath(), (folder / "c.jpg"));
    EXPECT_EQ(edited->lookId(), "natural-clean");
    passSaveDelay();
    EXPECT_TRUE(edit_record::_readSidecar(recordOf(folder)).entries.contains("c.jpg"));
}

TEST_F(LibraryTest, AddingWithoutSelectingSelectsWhenNothingIsSelected) {
    open(folder);
    makeImage(folder, "a.jpg");
    library.add((folder / "a.jpg"), {.select = false});
    EXPECT_EQ(library.selectedPath(), (folder / "a.jpg"));
    passSaveDelay();
    EXPECT_FALSE(fs::exists(recordOf(folder))) << "a new photo without an edit is not saved";
}

TEST_F(LibraryTest, BatchAndSyncTargetsFollowLibraryOrder) {
    makeImage(folder, "a.jpg", 0);
    makeImage(folder, "b.jpg", 10);
    makeImage(folder, "c.jpg", 20);
    open(folder);
    EXPECT_EQ(names(library.batchTargets()), (Names{"a.jpg"})) << "nothing ticked: the selected photo";
    library.toggleChecked((folder / "c.jpg"));
    library.toggleChecked((folder / "a.jpg"));
    library.toggleChecked((folder / "b.jpg"));
    library.toggleChecked((folder / "b.jpg"));
    library.toggleChecked((folder / "gone.jpg"));
    EXPECT_EQ(library.checked(), (std::vector<fs::path>{folder / "c.jpg", folder / "a.jpg", folder / "gone.jpg"}));
    EXPECT_EQ(names(library.batchTargets()), (Names{"a.jpg", "c.jpg"}));
    EXPECT_EQ(names(library.syncTargets(*photo("a.jpg"))), (Names{"c.jpg"}));
}

TEST_F(LibraryTest, SyncingCopiesEditAndLookButKeepsEachTargetsLiquifyAndMarks) {
    makeImage(folder, "a.jpg", 0);
    makeImage(folder, "b.jpg", 10);
    makeImage(folder, "c.jpg", 20);
    open(folder);
    Photo& source = *photo("a.jpg");
    library.applyLook(source, &builtInLooks().front(), 0.5);
    library.setAdjustments(source, source.adjustments().copyWith({.crop = CropRatio::r1x1, .liquify = true}), "Crop");
    library.setAdjustments(*photo("c.jpg"), Adjustments({.liquify = true}), "Liquify");
    library.setRating(*photo("b.jpg"), 2);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) library.toggleChecked((folder / name));
    const int before = notifications;

    EXPECT_EQ(library.syncEffects(source), 2);
    EXPECT_EQ(notifications, before + 1);
    const Photo& b = *photo("b.jpg");
    const Photo& c = *photo("c.jpg");
    EXPECT_EQ(b.adjustments(), source.adjustments().copyWith({.liquify = false}));
    EXPECT_EQ(c.adjustments(), source.adjustments());
    EXPECT_EQ(b.lookId(), "natural-clean");
    EXPECT_EQ(b.intensity(), 0.5);
    EXPECT_EQ(b.rating(), 2);
    EXPECT_EQ(library.historyOf(b).back().label(), l10n::tr("Synced from {name}", {{"name", "a.jpg"}}));
    EXPECT_EQ(library.historyOf(b).back().label(), "Đồng bộ từ a.jpg");
}

TEST_F(LibraryTest, SyncingWithoutTargetsStillSavesAndNotifies) {
    makeImage(folder, "a.jpg");
    open(folder);
    library.toggleChecked((folder / "a.jpg"));
    const int before = notifications;
    EXPECT_EQ(library.syncEffects(*photo("a.jpg")), 0);
    EXPECT_EQ(notifications, before + 1);
    passSaveDelay();
    EXPECT_EQ(testsupport::readBytes(recordOf(folder)), "{}");
}

TEST_F(LibraryTest, ApplyingALookKeepsOrReplacesTheFraming) {
    const Adjustments framed({.exposure = 0.5,
                              .saturation = -0.2,
                              .crop = CropRatio::r4x5,
                              .frame = {0.1, 0.1, 0.8, 0.8},
                              .faces = {0.5, 0.4},
                              .rotation = 1,
                              .flipH = true,
                              .skinSmooth = 0.6,
                              .angle = 3.5,
                              .liquify = true,
                              .perspectiveV = 0.2});
    const Preset& clean = builtInLooks().front();
    const Preset squareLook("mine-1", "Square", PresetCategory::mine,
                            Adjustments({.exposure = 0.2, .crop = CropRatio::r1x1, .angle = 1.0}));
    struct Case {
        const char* what;
        const Preset* look;
        Adjustments expected;
        QString label;
    };
    const Case cases[] = {
        {"no look: only the framing stays", nullptr, framed.geometryOnly(), l10n::tr("Original look")},
        {"a look without a crop keeps the photo's crop, rotation and flips",
         &clean,
         clean.adjustments().scaled(0.5).copyWith({.crop = CropRatio::r4x5,
                                                   .frame = std::vector{0.1, 0.1, 0.8, 0.8},
                                                   .rotation = 1,
                                                   .flipHorizontal = true}),
         l10n::tr("Look: {name}", {{"name", clean.name()}})},
        {"a look with its own crop replaces the recipe whole", &squareLook, squareLook.adjustments().scaled(0.5),
         l10n::tr("Look: {name}", {{"name", "Square"}})},
    };
    makeImage(folder, "a.jpg");
    open(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Photo& a = *photo("a.jpg");
        library.setAdjustments(a, framed, "Setup");
        library.applyLook(a, c.look, 0.5);
        EXPECT_EQ(a.adjustments(), c.expected);
        EXPECT_EQ(a.lookId(), c.look ? std::optional(c.look->id()) : std::nullopt);
        EXPECT_EQ(a.intensity(), 0.5);
        EXPECT_EQ(library.historyOf(a).back().label(), c.label);
    }
    EXPECT_EQ(l10n::tr("Look: {name}", {{"name", clean.name()}}), "Màu: Trong trẻo");
}

TEST_F(LibraryTest, ImportCopiesImagesUnderFreeNamesAndSkipsTheRest) {
    const fs::path source = testsupport::makeTempDir("card");
    const fs::path a = makeImage(source, "a.jpg");
    const fs::path upper = makeImage(source, "B.PNG");
    fs::create_directory(source / "DCIM.jpg");
    testsupport::writeBytes(source / "notes.txt", "x");
    makeImage(folder, "a.jpg", 10);
    makeImage(folder, "a-1.jpg", 20);
    open(folder);

    testsupport::waitForTask(library.importFiles({(a), (source / "DCIM.jpg"), (source / "notes.txt"), (upper)}));
    EXPECT_EQ(testsupport::namesIn(folder), (QStringList{"B.PNG", "a-1.jpg", "a-2.jpg", "a.jpg"}));
    EXPECT_EQ(testsupport::readBytes(folder / "a-2.jpg"), testsupport::readBytes(a));
    EXPECT_EQ(names(library.photos()), (Names{"B.PNG", "a-2.jpg", "a.jpg", "a-1.jpg"}));
    EXPECT_EQ(library.selectedPath(), (folder / "B.PNG"));
    EXPECT_TRUE(fs::exists(a)) << "the source stays";
}

TEST_F(LibraryTest, ImportingAFileOfTheFolderItselfKeepsWhatIsStoredForIt) {
    makeImage(folder, "a.jpg", 0);
    makeImage(folder, "b.jpg", 10);
    open(folder);
    Photo& b = *photo("b.jpg");
    library.setAdjustments(b, Adjustments({.exposure = 0.3}), "Exposure");
    library.setRating(b, 4);
    library.toggleMark(b);
    library.setQuality(b, {.issues = std::vector{QualityIssue::blurry}});
    const PhotoPtr before = photo("b.jpg");

    testsupport::waitForTask(library.importFiles({(folder / "." / "b.jpg")}));
    EXPECT_EQ(testsupport::namesIn(folder), (QStringList{"a.jpg", "b.jpg"})) << "nothing copied";
    EXPECT_EQ(names(library.photos()), (Names{"b.jpg", "a.jpg"}));
    EXPECT_EQ(library.photos().front(), before);
    EXPECT_EQ(library.selectedPath(), (folder / "b.jpg"));
    EXPECT_EQ(before->adjustments(), Adjustments({.exposure = 0.3}));
    EXPECT_EQ(before->rating(), 4);
    EXPECT_TRUE(before->marked());
    EXPECT_EQ(before->issues(), std::vector{QualityIssue::blurry});
}

TEST_F(LibraryTest, AFailingCopyEndsTheImportAndKeepsWhatCameBefore) {
    const fs::path source = testsupport::makeTempDir("card");
    const fs::path a = makeImage(source, "a.jpg");
    open(folder);
    EXPECT_THROW(testsupport::waitForTask(library.importFiles({(a), (source / "gone.jpg"), (a)})),
                 fs::filesystem_error);
    EXPECT_EQ(names(library.photos()), (Names{"a.jpg"}));
    EXPECT_EQ(testsupport::namesIn(folder), (QStringList{"a.jpg"}));
}

TEST_F(LibraryTest, ImportWithoutAnOpenFolderDoesNothing) {
    const fs::path a = makeImage(folder, "a.jpg");
    testsupport::waitForTask(library.importFiles({(a)}));
    EXPECT_TRUE(library.photos().empty());
    EXPECT_EQ(notifications, 0);
}

}  // namespace
