/*
 * Covers finding photo windows in a frame picture, the store that keeps frames on disk, and the
 * JSON record of a single frame. Test pictures are painted in memory: the detector gets their raw
 * bytes, the store gets them as PNG files. Local frames live in a folder beside an index.json, and
 * some tests change the index or a picture directly to see what `local()` still reports. Adding,
 * removing and readying are tasks, which a test either waits for one by one or starts together to
 * check that they take turns.
 */
#include "app/services/output/slot_frame_store.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/l10n/tr.h"
#include "app/services/output/detect_frame_slots.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Gives failed comparisons a readable form: GoogleTest finds the friend `PrintTo` through the
// argument's type and prints (x,y,w,h).
struct Box {
    int x, y, w, h;
    friend bool operator==(const Box&, const Box&) = default;
    friend void PrintTo(const Box& b, std::ostream* out) { *out << "(" << b.x << "," << b.y << "," << b.w << "," << b.h << ")"; }
};

std::vector<Box> boxesOf(const std::vector<QRect>& rects) {
    std::vector<Box> boxes;
    for (const QRect& r : rects) boxes.push_back({r.x(), r.y(), r.width(), r.height()});
    return boxes;
}

// A picture of `size` in `background`, with rectangles of `fill` (clear or white) on it.
QImage picture(QSize size, QColor background, QColor fill, const std::vector<QRect>& rects) {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(background);
    QPainter painter(&image);
    // Source mode overwrites the pixels, alpha included. Under the default mode a transparent fill
    // would leave the background as it was and no window would appear.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : rects) painter.fillRect(rect, fill);
    painter.end();
    return image;
}

// Builds a frame directly from its fields, bypassing store and JSON, so tests can have frames
// without a path or with one that the store did not create.
SlotFrame frameOf(SlotFrameSource source, QString id, std::optional<QString> imageUrl, std::optional<QString> path) {
    SlotFrame::Fields fields;
    fields.id = std::move(id);
    fields.source = source;
    fields.imageUrl = std::move(imageUrl);
    fields.path = std::move(path);
    return SlotFrame(std::move(fields));
}

// RGBA8888 takes four bytes per pixel, so rows need no padding and the detector receives exactly
// width * height * 4 bytes.
std::vector<Box> detect(const QImage& image) {
    return boxesOf(detectFrameSlots(std::span(image.constBits(), std::size_t(image.sizeInBytes())), image.width(),
                                    image.height()));
}

TEST(DetectFrameSlots, FindsWindowsInReadingOrder) {
    const QColor pink(240, 160, 190);
    struct Row {
        const char* what;
        QImage image;
        std::vector<Box> windows;
    };
    // Windows are expected row by row, left to right. In the grid the tops at 10 and 14 count as
    // one row, so the box at x = 10 comes first although it lies 4 pixels lower. The small-window
    // row has 40000 pixels, which puts the limit at 600: 20 x 20 = 400 is dropped. A clear area
    // may touch the edge; a white one may not.
    const std::vector<Row> rows = {
        {"a clear window in the middle and a clear strip along the left edge",
         picture(QSize(200, 100), pink, Qt::transparent, {QRect(80, 30, 40, 40), QRect(0, 0, 10, 100)}),
         {{0, 0, 10, 100}, {80, 30, 40, 40}}},
        {"an opaque frame's white boxes, its white margin ignored",
         [&] {
             // The pink panel leaves a white border of 5 pixels that reaches the picture's edge,
             // so only the two white boxes painted inside the panel count as windows.
             QImage image = picture(QSize(200, 100), Qt::white, pink, {QRect(5, 5, 190, 90)});
             QPainter painter(&image);
             painter.fillRect(QRect(20, 20, 60, 60), Qt::white);
             painter.fillRect(QRect(120, 20, 60, 60), Qt::white);
             return image;
         }(),
         {{20, 20, 60, 60}, {120, 20, 60, 60}}},
        {"a 2 x 2 grid whose tops differ by a few pixels",
         picture(QSize(200, 200), pink, Qt::transparent,
                 {QRect(110, 10, 80, 80), QRect(10, 14, 80, 80), QRect(10, 110, 80, 80), QRect(110, 106, 80, 80)}),
         {{10, 14, 80, 80}, {110, 10, 80, 80}, {10, 110, 80, 80}, {110, 106, 80, 80}}},
        {"a window below 1.5 % of the picture",
         picture(QSize(200, 200), pink, Qt::transparent, {QRect(10, 10, 100, 100), QRect(150, 150, 20, 20)}),
         {{10, 10, 100, 100}}},
        {"an opaque frame's near-white box that touches the edge is a margin",
         picture(QSize(200, 100), pink, Qt::white, {QRect(0, 20, 60, 60)}), {}},
    };
    for (const Row& row : rows) EXPECT_EQ(detect(row.image), row.windows) << row.what;
    // Ten bytes cannot hold a 100 x 100 picture, which needs 40000; the detector must return
    // nothing rather than read past the span.
    const std::vector<std::uint8_t> few(10, 0);
    EXPECT_TRUE(detectFrameSlots(few, 100, 100).empty());
}

class SlotFrameStoreTest : public testing::Test {
protected:
    // Names and error messages are compared as English text, and the language is shared by the
    // whole process.
    void SetUp() override { l10n::setVietnamese(false); }

    // Writes a frame picture into the test's folder and returns its path. The two default windows
    // cover 6400 and 4800 of 24000 pixels, well above the detector's limit.
    fs::path framePng(const std::string& name, std::vector<QRect> windows = {QRect(20, 20, 80, 80), QRect(120, 20, 60, 80)}) {
        const fs::path file = folder / name;
        picture(QSize(200, 120), QColor(30, 60, 90), Qt::transparent, windows).save(QString::fromStdString(file.string()));
        return file;
    }

    SlotFrame add(const fs::path& png) { return testsupport::waitForTask(store.addLocal(png)); }
    fs::path index() const { return store.localFolder() / "index.json"; }

    const fs::path folder = testsupport::makeTempDir("slotframes");
    // The store works in a subfolder, so the source pictures lie outside its own folders. `folder`
    // must stay declared first because the store's path is built from it.
    SlotFrameStore store{folder / "support"};
};

TEST_F(SlotFrameStoreTest, LocalFramesAreAddedNewestFirstAndRemoved) {
    const SlotFrame first = add(framePng("my_frame--gold.png"));
    // The name comes from the file name without its extension, with each run of underscores or
    // hyphens turned into one space.
    EXPECT_EQ(first.name(), QStringLiteral("my frame gold"));
    EXPECT_EQ(first.source(), SlotFrameSource::local);
    EXPECT_EQ(first.width(), 200);
    EXPECT_EQ(first.height(), 120);
    EXPECT_EQ(first.slotRects(), (std::vector<QRectF>{QRectF(20, 20, 80, 80), QRectF(120, 20, 60, 80)}));
    EXPECT_EQ(first.key(), QStringLiteral("local:") + first.id());
    // The frame points at a file in the store's folder, not at the picture that was handed in.
    EXPECT_EQ(fs::path(first.path()->toStdString()).parent_path(), store.localFolder());

    // Nothing is left of "__" once the separators are gone, so the name falls back to "Frame".
    const SlotFrame second = add(framePng("__.png"));
    EXPECT_EQ(second.name(), QStringLiteral("Frame"));
    std::vector<SlotFrame> local = store.local();
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0], second);
    EXPECT_EQ(local[1], first);

    // Removing runs after the adds before it; its picture goes.
    const auto removal = testsupport::startTask(store.removeLocal(second));
    ASSERT_TRUE(removal->waitUntilDone());
    EXPECT_EQ(store.local(), std::vector<SlotFrame>{first});
    EXPECT_FALSE(fs::exists(second.path()->toStdString()));

    // A frame whose file went disappears from the list.
    fs::remove(first.path()->toStdString());
    EXPECT_TRUE(store.local().empty());
}

TEST_F(SlotFrameStoreTest, AddsAndRemovesRunOneAfterAnother) {
    // All three are started before any is waited for. If they overlapped, each could read the same
    // old index and the last write would drop the others' entries.
    const auto a = testsupport::startTask(store.addLocal(framePng("a.png")));
    const auto b = testsupport::startTask(store.addLocal(framePng("b.png")));
    const auto c = testsupport::startTask(store.addLocal(framePng("c.png")));
    for (const auto& added : {a, b, c}) ASSERT_TRUE(added->waitUntilDone());
    std::vector<QString> names;
    for (const SlotFrame& frame : store.local()) names.push_back(frame.name());
    EXPECT_EQ(names, (std::vector<QString>{"c", "b", "a"}));  // none lost to another's write
}

TEST_F(SlotFrameStoreTest, RefusedFilesAndTheirMessages) {
    // The name ends in .png, so it is the content that gets the file refused.
    testsupport::writeBytes(folder / "text.png", "no picture");
    const auto notImage = testsupport::outcomeOf(store.addLocal(folder / "text.png"));
    ASSERT_TRUE(notImage->thrown<SlotFrameException>());
    EXPECT_STREQ(notImage->thrown<SlotFrameException>()->what(),
                 "This file is not an image the app can read. Choose a PNG.");
    // 15 x 15 is 225 pixels, below 1.5 % of 200 x 120, which is 360; the frame therefore has no
    // usable window.
    const auto tiny = testsupport::outcomeOf(store.addLocal(framePng("tiny.png", {QRect(10, 10, 15, 15)})));
    ASSERT_TRUE(tiny->thrown<SlotFrameException>());
    EXPECT_STREQ(tiny->thrown<SlotFrameException>()->what(),
                 "No photo windows found: the frame needs transparent windows where the photos go.");
    EXPECT_TRUE(store.local().empty());
}

TEST_F(SlotFrameStoreTest, ABadRecordCostsOnlyItselfAndABrokenIndexIsKept) {
    const SlotFrame kept = add(framePng("kept.png"));
    Json list = Json::parse(testsupport::readBytes(index()));
    // Only the width is wrong. The path names an existing file, so the record cannot be dropped
    // merely because its picture is gone.
    list.push_back({{"id", "x"}, {"width", "wide"}, {"height", 10}, {"source", "local"}, {"path", kept.path()->toStdString()}});
    testsupport::writeBytes(index(), list.dump());
    EXPECT_EQ(store.local(), std::vector<SlotFrame>{kept});

    // An index cut off in the middle reads as an empty list. The next add moves the unreadable
    // text to index.json.broken and starts afresh, so the list then holds one frame and no longer
    // "kept".
    testsupport::writeBytes(index(), "[{\"id\": \"half");
    EXPECT_TRUE(store.local().empty());
    add(framePng("next.png"));
    EXPECT_EQ(testsupport::readBytes(store.localFolder() / "index.json.broken"), "[{\"id\": \"half");
    EXPECT_EQ(store.local().size(), 1u);
}

TEST_F(SlotFrameStoreTest, RemovingDeletesOnlyPicturesOfTheLocalFolder) {
    add(framePng("a.png"));
    const fs::path outside = framePng("outside.png");
    // The frame claims to be local, but its path lies outside the store's folder, so removing it
    // must leave the file alone.
    const SlotFrame foreign =
        frameOf(SlotFrameSource::local, QStringLiteral("forged"), std::nullopt, QString::fromStdString(outside.string()));
    testsupport::waitForTask(store.removeLocal(foreign));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(store.local().size(), 1u);
}

TEST_F(SlotFrameStoreTest, ReadyFramesHaveTheirFile) {
    int downloads = 0;
    // A coroutine lambda reaches its captures through the lambda object, so the callback is held
    // in a variable that outlives the tasks using it.
    const SlotFrameStore::Download download = [&](QString url) -> QCoro::Task<QByteArray> {
        ++downloads;
        EXPECT_EQ(url, QStringLiteral("https://studio.example/f/1.png"));
        co_return QByteArray("png bytes");
    };
    // The id contains path parts; the check on the parent folder below shows that they cannot lead
    // the downloaded file out of the studio folder.
    const SlotFrame studio = frameOf(SlotFrameSource::studio, QStringLiteral("../../evil"),
                                     QStringLiteral("https://studio.example/f/1.png"), std::nullopt);
    const SlotFrame readied = testsupport::waitForTask(store.ready(studio, download));
    const fs::path file = readied.path()->toStdString();
    EXPECT_EQ(file.parent_path(), store.studioFolder());
    EXPECT_EQ(testsupport::readBytes(file), "png bytes");
    // The file from the first call is found again, so the same path comes back and the counter
    // stays at 1.
    EXPECT_EQ(testsupport::waitForTask(store.ready(studio, download)).path(), readied.path());
    EXPECT_EQ(downloads, 1);  // cached the second time

    struct Row {
        SlotFrame frame;
        const char* message;
    };
    // A studio frame needs an image address and a local one an existing file; a local frame
    // without any path gets the same message as one whose file has vanished.
    const std::vector<Row> rows = {
        {frameOf(SlotFrameSource::studio, QStringLiteral("n"), std::nullopt, std::nullopt), "The frame has no image."},
        {frameOf(SlotFrameSource::local, QStringLiteral("l"), std::nullopt,
                 QString::fromStdString((folder / "gone.png").string())),
         "The frame’s file is gone."},
        {frameOf(SlotFrameSource::local, QStringLiteral("l"), std::nullopt, std::nullopt), "The frame’s file is gone."},
    };
    for (const Row& row : rows) {
        const auto failed = testsupport::outcomeOf(store.ready(row.frame, download));
        ASSERT_TRUE(failed->thrown<SlotFrameException>()) << row.message;
        EXPECT_STREQ(failed->thrown<SlotFrameException>()->what(), row.message);
    }
    // A local frame whose picture exists comes back with its own path.
    const SlotFrame local = add(framePng("mine.png"));
    EXPECT_EQ(testsupport::waitForTask(store.ready(local, download)).path(), local.path());
}

TEST(SlotFrameJson, ReadsAndWritesTheRecord) {
    // Covers the lenient parts of reading: a numeric id becomes text, 1200.9 is cut to 1200, a
    // missing source means studio and a missing name is empty.
    const Json studio = Json::parse(R"({"id": 17, "width": 1200.9, "height": 1800,
        "slots": [{"x": 1, "y": 2, "w": 3, "h": 4}, {"x": 5, "y": 6, "w": 7, "h": 8, "tilt": 10, "tiltW": 6, "tiltH": 5},
                  {"x": 0, "y": 0, "w": 1, "h": 1, "tilt": 0, "tiltW": 6, "tiltH": 5}],
        "imageUrl": "https://s/x.png"})");
    const SlotFrame frame = SlotFrame::fromJson(studio);
    EXPECT_EQ(frame.id(), QStringLiteral("17"));
    EXPECT_EQ(frame.source(), SlotFrameSource::studio);
    EXPECT_EQ(frame.width(), 1200);
    EXPECT_EQ(frame.name(), QString());
    EXPECT_EQ(frame.slotRects()[1], QRectF(5, 6, 7, 8));
    // Tilts run parallel to the slots, one entry for each, with no value where the slot is
    // straight.
    ASSERT_EQ(frame.tilts().size(), 3u);
    EXPECT_EQ(frame.tilts()[0], std::nullopt);
    EXPECT_EQ(frame.tilts()[1], (SlotTilt{10, 6, 5}));
    EXPECT_EQ(frame.tilts()[2], std::nullopt);  // tilt 0: straight
    // Comparing the text fixes key order and number form as well: slot values are written as
    // doubles, sizes as integers, a missing path as null, and a straight slot loses its tilt keys.
    EXPECT_EQ(frame.toJson().dump(),
              R"({"id":"17","name":"","category":"","width":1200,"height":1800,"slots":[{"x":1.0,"y":2.0,"w":3.0,"h":4.0},)"
              R"({"x":5.0,"y":6.0,"w":7.0,"h":8.0,"tilt":10.0,"tiltW":6.0,"tiltH":5.0},{"x":0.0,"y":0.0,"w":1.0,"h":1.0}],)"
              R"("source":"studio","imageUrl":"https://s/x.png","path":null})");
    EXPECT_EQ(SlotFrame::fromJson(Json::parse(frame.toJson().dump())).toJson(), frame.toJson());

    // Each record breaks one rule: a width in words, no height, a coordinate as text, a numeric
    // name, and a list in place of an object. The JSON library's own errors do not derive from
    // `std::runtime_error`, so letting them through unchanged would fail here.
    for (const char* bad : {R"({"id": "a", "width": "wide", "height": 1})", R"({"id": "a", "width": 1})",
                            R"({"id": "a", "width": 1, "height": 1, "slots": [{"x": "1", "y": 0, "w": 1, "h": 1}]})",
                            R"({"id": "a", "width": 1, "height": 1, "name": 3})", R"([1])"})
        EXPECT_THROW(SlotFrame::fromJson(Json::parse(bad)), std::runtime_error) << bad;
}

}  // namespace
