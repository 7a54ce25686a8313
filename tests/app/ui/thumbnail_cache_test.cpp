#include "app/ui/thumbnail_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <QFuture>
#include <QPromise>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qt_task.h"

namespace {

using Jpeg = ThumbnailCache::Jpeg;
using testing::ElementsAre;
using testsupport::outcomeOf;
using testsupport::startTask;
using testsupport::waitForTask;

QCoro::Task<Jpeg> settled(QFuture<Jpeg> future) { co_return co_await future; }

Jpeg bytesOf(const std::string& text) { return Jpeg(text.begin(), text.end()); }

// Stands in for the engine: records every render it is asked for and answers each when the
// test says so.
class Renders {
public:
    struct Render {
        std::string path;
        Adjustments adjustments;
        int size;
        std::shared_ptr<QPromise<Jpeg>> answer;
    };

    ThumbnailCache::Renderer renderer() {
        return [this](std::string path, Adjustments adjustments, int size) {
            auto answer = std::make_shared<QPromise<Jpeg>>();
            answer->start();
            asked.push_back({std::move(path), std::move(adjustments), size, answer});
            return settled(answer->future());
        };
    }

    // Answers render `index` with bytes naming its path; the cache sees it once the event loop
    // has run.
    void succeed(std::size_t index) {
        asked.at(index).answer->addResult(bytesOf("jpeg of " + asked.at(index).path));
        asked.at(index).answer->finish();
    }
    void fail(std::size_t index, const std::string& message) {
        asked.at(index).answer->setException(std::make_exception_ptr(std::runtime_error(message)));
        asked.at(index).answer->finish();
    }

    std::vector<std::string> paths() const {
        std::vector<std::string> paths;
        for (const Render& render : asked) paths.push_back(render.path);
        return paths;
    }
    std::size_t countOf(const std::string& path) const {
        const std::vector<std::string> all = paths();
        return std::size_t(std::count(all.begin(), all.end(), path));
    }

    std::vector<Render> asked;
};

// A renderer that answers at once, for tests about which keys are remembered.
ThumbnailCache::Renderer instant(std::vector<std::string>& rendered) {
    return [&rendered](std::string path, Adjustments, int) -> QCoro::Task<Jpeg> {
        rendered.push_back(path);
        return settled(QtFuture::makeReadyFuture(bytesOf(path)));
    };
}

std::string tile(int n) { return "/photos/" + std::to_string(n) + ".jpg"; }

TEST(ThumbnailCache, ConcurrentCallersShareOneRender) {
    Renders renders;
    ThumbnailCache cache({}, renders.renderer());
    const Adjustments warm({.temperature = 0.3});
    const auto first = startTask(settled(cache.get("/photos/a.jpg", "look 1", warm)));
    const auto second = startTask(settled(cache.get("/photos/a.jpg", "look 1", warm)));
    ASSERT_EQ(renders.asked.size(), 1u);
    EXPECT_EQ(renders.asked[0].size, 360);
    EXPECT_EQ(renders.asked[0].adjustments, warm);

    renders.succeed(0);
    ASSERT_TRUE(first->waitUntilDone());
    ASSERT_TRUE(second->waitUntilDone());
    EXPECT_EQ(first->value, bytesOf("jpeg of /photos/a.jpg"));
    EXPECT_EQ(second->value, bytesOf("jpeg of /photos/a.jpg"));
    // Finished, it is still the same result, without a render.
    EXPECT_EQ(waitForTask(settled(cache.get("/photos/a.jpg", "look 1", warm))),
              bytesOf("jpeg of /photos/a.jpg"));
    EXPECT_EQ(renders.asked.size(), 1u);
}

TEST(ThumbnailCache, EachVariantIsItsOwnPictureEvenForEqualRecipes) {
    std::vector<std::string> rendered;
    ThumbnailCache cache({.size = 1600}, instant(rendered));
    cache.get("/photos/a.jpg", "look 1", Adjustments());
    cache.get("/photos/a.jpg", "look 2", Adjustments());
    EXPECT_THAT(rendered, ElementsAre("/photos/a.jpg", "/photos/a.jpg"));
}

TEST(ThumbnailCache, The121stKeyForgetsTheLeastRecentlyUsedOne) {
    std::vector<std::string> rendered;
    ThumbnailCache cache({}, instant(rendered));
    const auto ask = [&](int n) { cache.get(tile(n), "", Adjustments()); };
    const auto renderCountOf = [&](int n) {
        return std::count(rendered.begin(), rendered.end(), tile(n));
    };

    for (int n = 0; n <= 120; ++n) ask(n);
    ask(2);
    EXPECT_EQ(renderCountOf(2), 1);
    ask(0);
    EXPECT_EQ(renderCountOf(0), 2);
}

TEST(ThumbnailCache, AKeyAskedForAgainSurvives119NewerKeys) {
    std::vector<std::string> rendered;
    ThumbnailCache cache({}, instant(rendered));
    const auto ask = [&](int n) { cache.get(tile(n), "", Adjustments()); };
    const auto renderCountOf = [&](int n) {
        return std::count(rendered.begin(), rendered.end(), tile(n));
    };

    for (int n = 0; n < 120; ++n) ask(n);
    ask(0);                                  // a hit makes tile 0 the most recently used
    for (int n = 120; n < 239; ++n) ask(n);  // 119 newer keys forget tiles 1 to 119
    ask(0);
    EXPECT_EQ(renderCountOf(0), 1);
    ask(119);
    EXPECT_EQ(renderCountOf(119), 2);
}

TEST(ThumbnailCache, ConcurrencyOneRendersOneAfterTheOtherInRequestOrder) {
    Renders renders;
    ThumbnailCache cache({.concurrency = 1}, renders.renderer());
    std::vector<QFuture<Jpeg>> results;
    for (int n = 0; n < 10; ++n) results.push_back(cache.get(tile(n), "", Adjustments()));
    for (std::size_t n = 0; n < 10; ++n) {
        ASSERT_EQ(renders.asked.size(), n + 1) << "one render at a time";
        renders.succeed(n);
        EXPECT_EQ(waitForTask(settled(results[n])), bytesOf("jpeg of " + tile(int(n))));
    }
    EXPECT_THAT(renders.paths(), ElementsAre(tile(0), tile(1), tile(2), tile(3), tile(4), tile(5),
                                             tile(6), tile(7), tile(8), tile(9)));
}

TEST(ThumbnailCache, AtMostConcurrencyRendersRunAndAFinishedOneFreesItsSlot) {
    Renders renders;
    ThumbnailCache cache({}, renders.renderer());
    std::vector<QFuture<Jpeg>> results;
    for (int n = 0; n < 5; ++n) results.push_back(cache.get(tile(n), "", Adjustments()));
    EXPECT_EQ(renders.asked.size(), 3u);
    renders.fail(1, "no pixels");
    EXPECT_FALSE(outcomeOf(settled(results[1]))->value);
    EXPECT_THAT(renders.paths(), ElementsAre(tile(0), tile(1), tile(2), tile(3)));
}

TEST(ThumbnailCache, AFailureReachesEveryHolderAndIsForgotten) {
    Renders renders;
    ThumbnailCache cache({}, renders.renderer());
    const auto first = startTask(settled(cache.get("/photos/a.jpg", "v", Adjustments())));
    const auto second = startTask(settled(cache.get("/photos/a.jpg", "v", Adjustments())));
    renders.fail(0, "Unsupported or unreadable image");
    ASSERT_TRUE(first->waitUntilDone());
    ASSERT_TRUE(second->waitUntilDone());
    for (const auto& outcome : {first, second}) {
        const auto error = outcome->thrown<std::runtime_error>();
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "Unsupported or unreadable image");
    }

    const QFuture<Jpeg> again = cache.get("/photos/a.jpg", "v", Adjustments());
    ASSERT_EQ(renders.asked.size(), 2u);
    renders.succeed(1);
    EXPECT_EQ(waitForTask(settled(again)), bytesOf("jpeg of /photos/a.jpg"));
}

TEST(ThumbnailCache, AForgottenKeysLateFailureLeavesItsNewerRequest) {
    Renders renders;
    ThumbnailCache cache({.capacity = 1}, renders.renderer());
    const QFuture<Jpeg> old = cache.get("/photos/a.jpg", "", Adjustments());
    cache.get("/photos/b.jpg", "", Adjustments());  // forgets a, whose render goes on
    const QFuture<Jpeg> newer = cache.get("/photos/a.jpg", "", Adjustments());
    ASSERT_EQ(renders.countOf("/photos/a.jpg"), 2u);

    renders.fail(0, "late");
    EXPECT_FALSE(outcomeOf(settled(old))->value);
    cache.get("/photos/a.jpg", "", Adjustments());
    EXPECT_EQ(renders.countOf("/photos/a.jpg"), 2u);
    renders.succeed(2);
    EXPECT_EQ(waitForTask(settled(newer)), bytesOf("jpeg of /photos/a.jpg"));
}

TEST(ThumbnailCache, ADroppedCacheStartsNoMoreRendersAndTheRunningOneStillDelivers) {
    Renders renders;
    auto cache = std::make_unique<ThumbnailCache>(ThumbnailCache::Options{.concurrency = 1},
                                                  renders.renderer());
    const QFuture<Jpeg> running = cache->get(tile(1), "", Adjustments());
    cache->get(tile(2), "", Adjustments());
    cache.reset();
    renders.succeed(0);
    EXPECT_EQ(waitForTask(settled(running)), bytesOf("jpeg of " + tile(1)));
    EXPECT_THAT(renders.paths(), ElementsAre(tile(1)));
}

}  // namespace
