#include "app/services/quality_filter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "qt_task.h"

namespace {

using Issues = std::vector<QualityIssue>;

// The filter loaded from a settings file of this test's own.
class QualityFilterTest : public testing::Test {
protected:
    QualityFilter& load() {
        testsupport::waitForTask(filter.load(store));
        return filter;
    }

    SettingsStore store{SettingsStore::defaultFile()};
    QualityFilter filter;
};

TEST_F(QualityFilterTest, WithoutTheKeysItIsOnAndEveryIssueCounts) {
    QSignalSpy changed(&filter, &QualityFilter::changed);
    load();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(filter.enabled());
    EXPECT_EQ(filter.checks(), Issues(kQualityIssues.begin(), kQualityIssues.end()));
}

TEST_F(QualityFilterTest, StoredValuesReplaceTheDefaultsAndUnknownNamesAreSkipped) {
    store.setBool("quality.enabled", false);
    store.setStringList("quality.checks", {"shake", "sideways", "blurry"});
    load();
    EXPECT_FALSE(filter.enabled());
    EXPECT_EQ(filter.checks(), (Issues{QualityIssue::shake, QualityIssue::blurry}));
}

struct BlockingCase {
    const char* name;
    bool enabled;
    std::vector<std::string> checks;
    std::optional<Issues> issues;
    bool uploadAnyway;
    Issues expected;
};

class Blocking : public QualityFilterTest, public testing::WithParamInterface<BlockingCase> {};

TEST_P(Blocking, HoldsBackThePhotosIssuesThatCount) {
    const BlockingCase& c = GetParam();
    store.setBool("quality.enabled", c.enabled);
    QStringList checks;
    for (const std::string& name : c.checks) checks << QString::fromStdString(name);
    store.setStringList("quality.checks", checks);
    load();
    const Photo photo("/shots/a.jpg", {}, {.issues = c.issues, .uploadAnyway = c.uploadAnyway});
    EXPECT_EQ(filter.blocking(photo), c.expected);
    EXPECT_EQ(filter.holds(photo), !c.expected.empty());
}

const std::vector<std::string> kAll = {"blurry", "shake", "eyesClosed", "overexposed", "underexposed"};

INSTANTIATE_TEST_SUITE_P(
    Photos, Blocking,
    testing::Values(
        BlockingCase{"counted", true, kAll, Issues{QualityIssue::shake, QualityIssue::eyesClosed}, false,
                     {QualityIssue::shake, QualityIssue::eyesClosed}},
        BlockingCase{"onlyBlurryCounts", true, {"blurry"}, Issues{QualityIssue::shake, QualityIssue::blurry}, false,
                     {QualityIssue::blurry}},
        BlockingCase{"releasedByTheUser", true, kAll, Issues{QualityIssue::blurry}, true, {}},
        BlockingCase{"neverJudged", true, kAll, std::nullopt, false, {}},
        BlockingCase{"judgedClean", true, kAll, Issues{}, false, {}},
        BlockingCase{"filterOff", false, kAll, Issues{QualityIssue::blurry}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
