/*
 * Checks how Library keeps a folder's edits in a JSON record beside the photos, from a change
 * through the delayed save to the next opening. A change makes a save due, the save writes a
 * temporary file and renames it over the record, and a second library or a direct read of the
 * record shows what landed. The tests reach into this path by replacing the rename step, by
 * blocking the thread pool that reads folders, or by placing files before the folder is opened.
 * Each test opens its folder itself, since the setup only makes the images.
 */
#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>

#include "app/models/adjustments.h"
#include "app/support/atomic_writer.h"
#include "library_fixture.h"
#include "tests/app/support/log_capture.h"
#include "tests/app/support/write_failures.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The identity edit's JSON text (the model's golden test pins it) without its closing
// brace: a photo's record entry goes on with the library's own fields.
std::string identityHead() {
    std::string text = Adjustments().jsonText();
    text.pop_back();
    return text;
}

// Hands a failure back as an error code instead of throwing, because that is how a rename step
// reports its result.
std::error_code renameForReal(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}

// Counts the record writes that reach their rename step.
class CountingRenames {
public:
    int count() const { return count_; }

private:
    // Declared before step_, whose function writes to it: members are destroyed in reverse order,
    // so the step is gone before the counter is.
    int count_ = 0;
    atomic_writer::ScopedRenameStep step_{[this](const fs::path& from, const fs::path& to) {
        ++count_;
        return renameForReal(from, to);
    }};
};

// Keeps Qt's shared thread pool, where folders are read and files copied, busy until
// released, so that a test can act while a read has not yet begun.
class HeldThreadPool {
public:
    HeldThreadPool() : threads_(pool().maxThreadCount()) {
        // With one thread allowed, the waiting task takes up the whole pool, and whatever is
        // started next stays queued until release.
        pool().setMaxThreadCount(1);
        pool().start([this] { released_.acquire(); });
    }
    ~HeldThreadPool() {
        // Must come before waitForDone, which would otherwise wait forever for the blocked task.
        // Waiting before the members go also keeps the semaphore alive for as long as the task
        // uses it.
        release();
        pool().waitForDone();
        pool().setMaxThreadCount(threads_);
    }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    void release() {
        // Only the first call frees the task, so a test may release early and the destructor can
        // still call this again.
        if (!isReleased_.exchange(true)) released_.release();
    }

private:
    static QThreadPool& pool() { return *QThreadPool::globalInstance(); }

    const int threads_;
    QSemaphore released_;
    std::atomic<bool> isReleased_ = false;
};

class LibraryRecord : public LibraryFixture {
protected:
    // Leaves the folder unopened, so that a test can first add a record, a link or stray files.
    // Tests that index photos() count on a.jpg coming before b.png.
    void SetUp() override {
        makeImage(folder, "a.jpg", 0);
        makeImage(folder, "b.png", 10);
    }

    // The photos' stored values, as the record on disk holds them.
    static edit_record::ReadResult stored(const fs::path& dir) { return edit_record::_readSidecar(recordOf(dir)); }
};

TEST_F(LibraryRecord, OneRatingChangeWritesExactlyThatPhoto) {
    open(folder);
    EXPECT_FALSE(fs::exists(recordOf(folder))) << "browsing writes nothing";
    library.setRating(*photo("a.jpg"), 3);
    passSaveDelay();
    // The entry holds the full recipe and all the library's fields though only the rating changed,
    // while the untouched b.png gets no member at all.
    EXPECT_EQ(testsupport::readBytes(recordOf(folder)),
              R"({"a.jpg":)" + identityHead() + R"(,"look":null,"intensity":1.0,"rating":3,"marked":false}})");
}

TEST_F(LibraryRecord, ReopeningRestoresEveryStoredValue) {
    open(folder);
    // No look is chosen here; the call serves to store an intensity other than the default 1.0.
    library.applyLook(*photo("a.jpg"), nullptr, 0.6);
    library.setAdjustments(*photo("a.jpg"), Adjustments({.exposure = 0.4}), "Exposure");
    library.setQuality(*photo("a.jpg"), {.issues = std::vector{QualityIssue::blurry}, .uploadAnyway = true});
    library.toggleMark(*photo("b.png"));
    passSaveDelay();

    Library reader(time.makeScheduler(), time);
    testsupport::waitForTask(reader.openFolder((folder)));
    ASSERT_EQ(reader.photos().size(), 2u);
    const Photo& a = *reader.photos()[0];
    EXPECT_EQ(a.adjustments(), Adjustments({.exposure = 0.4}));
    EXPECT_EQ(a.intensity(), 0.6);
    EXPECT_EQ(a.issues(), std::vector{QualityIssue::blurry});
    EXPECT_TRUE(a.uploadAnyway());
    EXPECT_TRUE(reader.photos()[1]->marked());
}

TEST_F(LibraryRecord, ABurstOfChangesIsWrittenOnceHalfASecondAfterItsLast) {
    CountingRenames writes;
    open(folder);
    library.setRating(*photo("a.jpg"), 3);
    time.advance(300ms);
    library.toggleMark(*photo("a.jpg"));
    // This is 799 ms after the rating but 499 ms after the mark. A delay counted from the first
    // change would have fired at 500 ms, so the later change must have started it anew.
    time.advance(499ms);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(fs::exists(recordOf(folder)));
    time.advance(1ms);
    // Waits for the write that the timer has just started. The count of 1 shows that it adds no
    // second one.
    library.saveNow();
    EXPECT_EQ(writes.count(), 1);
    const EditRecordEntry a = stored(folder).entries.value("a.jpg");
    EXPECT_EQ(a.rating, 3);
    EXPECT_TRUE(a.marked);
}

TEST_F(LibraryRecord, OpeningAnotherFolderWritesThePendingSaveIntoTheOldOne) {
    CountingRenames writes;
    const fs::path other = testsupport::makeTempDir("other");
    // The same file name in both folders would show a rating that was saved into the wrong one.
    makeImage(other, "a.jpg");
    open(folder);
    library.setRating(*photo("a.jpg"), 2);
    time.advance(100ms);
    open(other);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(stored(folder).entries.value("a.jpg").rating, 2);
    EXPECT_FALSE(fs::exists(recordOf(other)));
    time.advance(1s);
    library.saveNow();
    EXPECT_EQ(writes.count(), 1) << "the flushed save does not fire again";
    EXPECT_FALSE(fs::exists(recordOf(other)));
}

TEST_F(LibraryRecord, AChangeMadeWhileAFolderIsReadIsNeitherLostNorCarriedAcross) {
    struct Case {
        const char* what;
        bool sameFolder;
        int ratingAfterOpen;
    };
    // Read again, the folder must show the rating of 4 set during the read. In another folder
    // a.jpg is a different photo, so it keeps 0.
    const Case cases[] = {
        {"the open folder read again", true, 4},
        {"another folder", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testsupport::makeTempDir("photos");
        makeImage(dir, "a.jpg");
        const fs::path next = c.sameFolder ? dir : testsupport::makeTempDir("other");
        if (!c.sameFolder) makeImage(next, "a.jpg");
        open(dir);
        // Has to stand before the opening starts: the read then waits in the queue, and the rating
        // below falls between the request and the read. The check that the opening is not done
        // confirms this order.
        HeldThreadPool held;
        const auto opening = testsupport::startTask(library.openFolder((next)));
        library.setRating(*photo("a.jpg"), 4);
        ASSERT_FALSE(opening->done);
        held.release();
        ASSERT_TRUE(opening->waitUntilDone());
        ASSERT_FALSE(opening->error);
        EXPECT_EQ(library.folder(), (next));
        EXPECT_EQ(photo("a.jpg")->rating(), c.ratingAfterOpen);
        // The clock has not moved, so it was the opening itself that wrote the pending change into
        // the folder it was made in.
        EXPECT_EQ(stored(dir).entries.value("a.jpg").rating, 4);

        // The mark makes a save due in the folder now open; the rating written along with it comes
        // from memory, which shows that it was not just left over on disk.
        library.toggleMark(*photo("a.jpg"));
        passSaveDelay();
        EXPECT_EQ(stored(next).entries.value("a.jpg").rating, c.ratingAfterOpen) << "the next save keeps it";
    }
}

TEST_F(LibraryRecord, AFailedRenameLeavesTheOldRecordByteForByte) {
    open(folder);
    library.setRating(*photo("a.jpg"), 2);
    passSaveDelay();
    const std::string before = testsupport::readBytes(recordOf(folder));
    {
        std::string completeTemporary;
        // Reads the temporary file at the moment of the rename and then fails. The new rating is
        // already in it, so the old record is only ever replaced by a finished file.
        atomic_writer::ScopedRenameStep failing([&](const fs::path& from, const fs::path&) {
            completeTemporary = testsupport::readBytes(from);
            return std::make_error_code(std::errc::io_error);
        });
        library.setRating(*photo("a.jpg"), 5);
        time.advance(500ms);
        EXPECT_THROW(library.saveNow(), std::runtime_error) << "the failed write is tried again";
        EXPECT_NE(completeTemporary.find(R"("rating":5,)"), std::string::npos);
    }
    EXPECT_EQ(testsupport::readBytes(recordOf(folder)), before);
    // No temporary file is left behind after the failed tries.
    EXPECT_EQ(testsupport::namesIn(folder), (QStringList{".caprivo.json", "a.jpg", "b.png"}));

    library.toggleMark(*photo("b.png"));
    passSaveDelay();
    EXPECT_EQ(stored(folder).entries.value("a.jpg").rating, 5) << "the next save writes everything again";
}

TEST_F(LibraryRecord, UndoingBackToNothingStoredRemovesTheMember) {
    open(folder);
    const Photo& a = *photo("a.jpg");
    // Begins the history at the untouched recipe, so that the undo below leads back to Original
    // and not to a saved edit.
    library.historyOf(a);
    library.setAdjustments(*photo("a.jpg"), Adjustments({.exposure = 0.4}), "Exposure");
    passSaveDelay();
    EXPECT_TRUE(stored(folder).entries.contains("a.jpg"));
    library.undo(*photo("a.jpg"));
    passSaveDelay();
    EXPECT_EQ(testsupport::readBytes(recordOf(folder)), "{}");
}

TEST_F(LibraryRecord, DamagedRecordLoadsWhatItCanAndIsKeptAsideBeforeTheFirstRewrite) {
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, int> ratings;
        // Whether the first save must first copy the old text to a backup. That holds for text
        // that does not parse, bytes that are not UTF-8, a number too large for a double and a
        // rating of the wrong type. An empty file has nothing to keep, and issues of the wrong
        // type are ignored without a copy.
        bool keptAside;
    };
    const Case cases[] = {
        {"top value an array", R"([{"a.jpg":{"rating":2}}])", {{"a.jpg", 0}, {"b.png", 0}}, true},
        {"a number no double holds", R"({"a.jpg":{"rating":2},"b.png":{"exposure":1e400}})",
         {{"a.jpg", 2}, {"b.png", 0}}, true},
        {"a name that is not UTF-8", "{\"\xff.jpg\":{\"rating\":4},\"a.jpg\":{\"rating\":2}}",
         {{"a.jpg", 2}, {"b.png", 0}}, true},
        {"a key inside a member not UTF-8", "{\"a.jpg\":{\"rating\":2},\"b.png\":{\"\xe9t\xe9\":1}}",
         {{"a.jpg", 2}, {"b.png", 0}}, true},
        {"empty", "", {{"a.jpg", 0}, {"b.png", 0}}, false},
        {"a rating as text", R"({"a.jpg":{"rating":"3"}})", {{"a.jpg", 0}, {"b.png", 0}}, true},
        {"issues not an array", R"({"a.jpg":{"issues":"blurry","rating":2}})", {{"a.jpg", 2}, {"b.png", 0}}, false},
        {"one bad member among good ones", R"({"a.jpg":{"rating":2},"b.png":{"rating":"x"}})",
         {{"a.jpg", 2}, {"b.png", 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testsupport::makeTempDir("damaged");
        makeImage(dir, "a.jpg", 0);
        makeImage(dir, "b.png", 10);
        testsupport::writeBytes(recordOf(dir), c.text);
        open(dir);
        for (const auto& [name, rating] : c.ratings) EXPECT_EQ(photo(name)->rating(), rating) << name;
        EXPECT_EQ(photo("a.jpg")->issues(), std::nullopt);
        EXPECT_EQ(testsupport::readBytes(recordOf(dir)), c.text) << "opening writes nothing";

        library.toggleMark(*photo("b.png"));
        passSaveDelay();
        // Adds the ending to the whole file name; replacing the extension would give a different
        // name.
        const fs::path aside = fs::path(recordOf(dir)).concat(".bak");
        EXPECT_EQ(fs::exists(aside), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(testsupport::readBytes(aside), c.text);
        }
        const auto rewritten = stored(dir);
        EXPECT_FALSE(rewritten.damaged);
        EXPECT_TRUE(rewritten.entries.value("b.png").marked);
        // The rating read from the damaged text must outlive the rewrite, though only b.png was
        // changed.
        EXPECT_EQ(rewritten.entries.value("a.jpg").rating, c.ratings.at("a.jpg"));
    }
}

TEST_F(LibraryRecord, KeptAsideCopyTakesAFreeNameAndIsMadeOnce) {
    testsupport::writeBytes(fs::path(recordOf(folder)).concat(".bak"), "older copy");
    testsupport::writeBytes(recordOf(folder), "{not json");
    open(folder);
    library.setRating(*photo("a.jpg"), 1);
    passSaveDelay();
    // By this second save the record is sound again, so no further copy is made; the list of names
    // below would show one.
    library.setRating(*photo("a.jpg"), 2);
    passSaveDelay();
    EXPECT_EQ(testsupport::readBytes(fs::path(recordOf(folder)).concat(".bak")), "older copy");
    EXPECT_EQ(testsupport::readBytes(folder / ".caprivo.json-1.bak"), "{not json");
    EXPECT_EQ(testsupport::namesIn(folder),
              (QStringList{".caprivo.json", ".caprivo.json-1.bak", ".caprivo.json.bak", "a.jpg", "b.png"}));
}

TEST_F(LibraryRecord, AFolderThatCannotBeOpenedLeavesTheLibraryWhereItWas) {
    open(folder);
    const auto before = library.photos();
    library.setRating(*photo("a.jpg"), 2);
    const fs::path blocker = testsupport::makeTempDir("blocker") / "file";
    // A plain file stands where a folder is needed, so the path below it cannot be opened.
    testsupport::writeBytes(blocker, "x");
    EXPECT_THROW(open(blocker / "photos"), fs::filesystem_error);
    EXPECT_EQ(library.folder(), (folder));
    EXPECT_EQ(library.photos(), before);
    EXPECT_EQ(stored(folder).entries.value("a.jpg").rating, 2) << "the pending save went to its own folder first";
}

TEST_F(LibraryRecord, APendingSaveThatCannotBeWrittenStopsTheSwitchAndStaysDue) {
    const fs::path other = testsupport::makeTempDir("other");
    open(folder);
    library.setRating(*photo("a.jpg"), 2);
    {
        atomic_writer::ScopedRenameStep failing(
            [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::no_space_on_device); });
        EXPECT_THROW(open(other), std::runtime_error);
    }
    EXPECT_EQ(library.folder(), (folder));
    EXPECT_EQ(library.photos().size(), 2u);
    // Nothing has changed since the failed switch, so this write shows that the rating was still
    // waiting to be saved.
    passSaveDelay();
    EXPECT_EQ(stored(folder).entries.value("a.jpg").rating, 2);
}

TEST_F(LibraryRecord, QuittingWritesTheLastChangesAtOnce) {
    open(folder);
    library.setRating(*photo("a.jpg"), 4);
    // Calls the application's signal by name, without ending the test program. The direct
    // connection runs it before the call returns, and as the clock never moves, the save timer
    // cannot be what writes.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(stored(folder).entries.value("a.jpg").rating, 4);
}

TEST_F(LibraryRecord, ATimedWriteThatFailedIsWrittenAtQuit) {
    open(folder);
    testsupport::LogCapture log;
    // The rename fails while the test holds the failure; it waits until the write has met it.
    std::atomic<bool> failing = true;
    QSemaphore met;
    atomic_writer::ScopedRenameStep step([&](const fs::path& from, const fs::path& to) {
        if (!failing) return renameForReal(from, to);
        met.release();
        return std::make_error_code(std::errc::no_space_on_device);
    });
    library.setRating(*photo("a.jpg"), 3);
    time.advance(500ms);
    // Waits until the timed write has run into the failure. If the flag were cleared sooner, that
    // write could succeed and leave nothing for quitting to do.
    met.acquire();
    failing = false;
    EXPECT_FALSE(fs::exists(recordOf(folder)));

    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(stored(folder).entries.value("a.jpg").rating, 3);
    EXPECT_EQ(log.lines().filter("could not write the edit record").size(), 1);
}

TEST_F(LibraryRecord, AFailedWriteStaysDueUntilItLandsAndIsLoggedOncePerRunOfFailures) {
    for (const testsupport::WriteFailure& failure : testsupport::writeFailures()) {
        SCOPED_TRACE(failure.what);
        const fs::path dir = testsupport::makeTempDir("failing");
        makeImage(dir, "a.jpg", 0);
        makeImage(dir, "b.png", 10);
        open(dir);
        // Made anew for each kind of failure, so the counts below start from zero.
        testsupport::LogCapture log;
        failure.start(recordOf(dir));
        library.setRating(*photo("a.jpg"), 3);
        time.advance(500ms);
        EXPECT_THROW(library.saveNow(), std::exception);
        library.toggleMark(*photo("b.png"));
        time.advance(5s);
        EXPECT_THROW(library.saveNow(), std::exception);
        // Several tries have failed by now, the timed ones and both calls of saveNow, but they
        // belong to one run and give one line.
        EXPECT_EQ(log.lines().filter("could not write the edit record").size(), 1);
        failure.lift(recordOf(dir));

        time.advance(5s);  // the next try, with nothing changed since
        library.saveNow();
        const auto record = stored(dir);
        EXPECT_EQ(record.entries.value("a.jpg").rating, 3);
        EXPECT_TRUE(record.entries.value("b.png").marked);
        EXPECT_EQ(testsupport::namesIn(dir), (QStringList{".caprivo.json", "a.jpg", "b.png"}));

        failure.start(recordOf(dir));
        library.setRating(*photo("a.jpg"), 1);
        EXPECT_THROW(library.saveNow(), std::exception);
        failure.lift(recordOf(dir));
        EXPECT_EQ(log.lines().filter("could not write the edit record").size(), 2) << "a success ends a run";
        // Lands the rating of 1, so that no save is still due when the next round opens its own
        // folder.
        library.saveNow();
    }
}

TEST_F(LibraryRecord, ALinkedRecordStaysALink) {
    const fs::path real = testsupport::makeTempDir("synced") / "record.json";
    testsupport::writeBytes(real, R"({"a.jpg":{"rating":2}})");
    // A rename onto the link itself would put a plain file in its place and leave the target
    // stale. The write has to go to the target, and the second save shows that the link is still
    // followed after the first.
    fs::create_symlink(real, recordOf(folder));
    open(folder);
    EXPECT_EQ(photo("a.jpg")->rating(), 2);
    library.setRating(*photo("b.png"), 4);
    passSaveDelay();
    library.toggleMark(*photo("b.png"));
    passSaveDelay();
    EXPECT_TRUE(fs::is_symlink(recordOf(folder)));
    EXPECT_EQ(edit_record::_readSidecar(real).entries.value("b.png").rating, 4);
}

TEST_F(LibraryRecord, OpeningAFolderRemovesTemporaryFilesOfADeadWriteOnly) {
    // The writer's temporary name is "." + the record's name + "." + hex digits + ".tmp".
    testsupport::writeBytes(folder / "..caprivo.json.5e0c2d7a.tmp", R"({"a.jpg":)");
    // Has one leading dot where the writer's name has two, so it is not taken for a leftover.
    testsupport::writeBytes(folder / ".caprivo.json.5e0c2d7a.tmp", "someone else's");
    // The part before .tmp is not made of hex digits, so this one stays as well.
    testsupport::writeBytes(folder / "..caprivo.json.old.tmp", "someone else's");
    open(folder);
    library.saveNow();  // the clean-up runs behind the record's writes
    EXPECT_EQ(testsupport::namesIn(folder),
              (QStringList{"..caprivo.json.old.tmp", ".caprivo.json.5e0c2d7a.tmp", "a.jpg", "b.png"}));
}

// Names from a card written in a legacy code page: their bytes are no UTF-8.
TEST_F(LibraryRecord, NamesThatAreNotUtf8KeepTheirBytesAndTheirOwnMembers) {
    const fs::path dir = testsupport::makeTempDir("card");
    const std::map<std::string, cv::Scalar> colours = {
        {"\xff.jpg", cv::Scalar(250, 0, 0)}, {"\xfe.jpg", cv::Scalar(0, 250, 0)}, {"ok.jpg", cv::Scalar(0, 0, 250)}};
    for (const auto& [name, colour] : colours) {
        std::vector<uchar> bytes;
        // PNG keeps the pixels exactly, so the colour can be compared without tolerance and tells
        // which file was read. The .jpg names do no harm, as OpenCV picks the decoder by content.
        cv::imencode(".png", cv::Mat(4, 4, CV_8UC3, colour), bytes);
        testsupport::writeBytes(dir / name, std::string(bytes.begin(), bytes.end()));
    }
    open(dir);
    ASSERT_EQ(library.photos().size(), 3u);
    for (const auto& [name, colour] : colours) {
        const PhotoPtr p = photo(name);
        ASSERT_TRUE(p) << name;
        const cv::Mat preview = cv::imread(p->path().string());
        ASSERT_FALSE(preview.empty()) << name;
        EXPECT_EQ(cv::Scalar(preview.at<cv::Vec3b>(0, 0)), colour) << name;
    }
    // A byte that is not UTF-8 is shown as the replacement character. The other such name would
    // look the same, so the shown name cannot serve as the key.
    EXPECT_EQ(photo("\xff.jpg")->displayName(), QString::fromUtf8("\uFFFD.jpg"));

    library.setRating(*photo("\xff.jpg"), 1);
    library.setRating(*photo("\xfe.jpg"), 2);
    library.setRating(*photo("ok.jpg"), 3);
    passSaveDelay();
    // Three members mean that the two unreadable names were not merged into one.
    EXPECT_EQ(stored(dir).entries.size(), 3);

    Library reopened(time.makeScheduler(), time);
    testsupport::waitForTask(reopened.openFolder(dir));
    std::map<std::string, int> ratings;
    for (const PhotoPtr& p : reopened.photos()) ratings[p->path().filename()] = p->rating();
    EXPECT_EQ(ratings, (std::map<std::string, int>{{"\xff.jpg", 1}, {"\xfe.jpg", 2}, {"ok.jpg", 3}}));
}

}  // namespace
