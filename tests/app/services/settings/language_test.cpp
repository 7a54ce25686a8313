#include "app/services/settings/language.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "qt_task.h"
#include "test_environment.h"

using namespace testsupport;

namespace {

Language::SystemLanguage systemSpeaks(QLocale::Language language) {
    return [language] { return language; };
}

class LanguageTest : public testing::Test {
protected:
    SettingsStore store{makeTempDir("language") / "settings.json"};
};

TEST_F(LanguageTest, WithoutAStoredChoiceTheInterfaceIsVietnameseWhateverTheSystemSpeaks) {
    Language language(systemSpeaks(QLocale::English));
    QSignalSpy notified(&language, &Language::changed);
    waitForTask(language.load(store));
    EXPECT_EQ(language.language(), AppLanguage::vi);
    EXPECT_TRUE(language.isVietnamese());
    EXPECT_EQ(language.locale().language(), QLocale::Vietnamese);
    EXPECT_EQ(notified.size(), 1);
}

TEST_F(LanguageTest, OnlyAStoredMemberNameIsTaken) {
    const std::pair<const char*, AppLanguage> cases[] = {
        {"en", AppLanguage::en}, {"system", AppLanguage::system}, {"vi", AppLanguage::vi},
        {"EN", AppLanguage::vi}, {"english", AppLanguage::vi},   {"", AppLanguage::vi},
    };
    for (const auto& [stored, expected] : cases) {
        store.setString("language", stored);
        Language language(systemSpeaks(QLocale::English));
        waitForTask(language.load(store));
        EXPECT_EQ(language.language(), expected) << stored;
    }
}

TEST_F(LanguageTest, SystemIsVietnameseOnlyWhenTheSystemSpeaksVietnamese) {
    store.setString("language", "system");
    const std::pair<QLocale::Language, bool> cases[] = {
        {QLocale::Vietnamese, true}, {QLocale::English, false}, {QLocale::French, false}};
    for (const auto& [system, vietnamese] : cases) {
        Language language(systemSpeaks(system));
        waitForTask(language.load(store));
        EXPECT_EQ(language.isVietnamese(), vietnamese) << system;
        EXPECT_EQ(language.locale().language(), vietnamese ? QLocale::Vietnamese : QLocale::English);
    }
}

TEST_F(LanguageTest, AChoiceIsStoredOnceLoadedAndTheSameChoiceDoesNothing) {
    Language language(systemSpeaks(QLocale::English));
    QSignalSpy notified(&language, &Language::changed);
    language.set(AppLanguage::en);
    EXPECT_EQ(notified.size(), 1);
    EXPECT_FALSE(store.contains("language"));

    waitForTask(language.load(store));
    language.set(AppLanguage::system);
    EXPECT_EQ(notified.size(), 3);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(store.file()).getString("language"), "system");

    QSignalSpy written(&store, &SettingsStore::changed);
    language.set(AppLanguage::system);
    EXPECT_EQ(notified.size(), 3);
    EXPECT_EQ(written.size(), 0);
}

TEST(LanguageLabelTest, EachLanguageIsNamedInItsOwnLanguage) {
    EXPECT_EQ(label(AppLanguage::system), "System");
    EXPECT_EQ(label(AppLanguage::en), "English");
    EXPECT_EQ(label(AppLanguage::vi), "Tiếng Việt");
}

// A label that sets its text when built and again on every language change, as screens do.
class SettingsTitle : public QLabel {
public:
    using QLabel::QLabel;
    void retranslate() { setText(l10n::tr("Settings")); }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QLabel::changeEvent(event);
    }
};

TEST(LanguageChangeTest, EveryVisibleTextChangesAtTheNextFrameAlsoInWidgetsThatDoNotListen) {
    Language::instance().set(AppLanguage::vi);
    QWidget window;
    auto* title = new SettingsTitle;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget;
    layout->addWidget(panel);
    auto* nested = new SettingsTitle(panel);
    for (SettingsTitle* label : {title, nested}) label->retranslate();
    layout->addWidget(title);
    window.show();
    QWidget otherWindow;
    auto* other = new SettingsTitle(&otherWindow);
    other->retranslate();
    ASSERT_EQ(title->text(), "Cài đặt");

    Language::instance().set(AppLanguage::en);
    QCoreApplication::processEvents();

    for (SettingsTitle* label : {title, nested, other}) EXPECT_EQ(label->text(), "Settings");
}

}  // namespace
