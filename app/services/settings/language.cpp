#include "app/services/settings/language.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/l10n/tr.h"
#include "app/models/enum_names.h"

namespace {

constexpr std::array<std::string_view, 3> languageNames = {"system", "en", "vi"};

const QString languageKey = QStringLiteral("language");

}  // namespace

QString label(AppLanguage language) {
    switch (language) {
    case AppLanguage::system: return QStringLiteral("System");
    case AppLanguage::en: return QStringLiteral("English");
    case AppLanguage::vi: return QStringLiteral("Tiếng Việt");
    }
    return {};
}

Language& Language::instance() {
    static Language language;
    return language;
}

Language::Language(SystemLanguage systemLanguage, QObject* parent)
    : QObject(parent), systemLanguage_(std::move(systemLanguage)) {}

QCoro::Task<> Language::load(SettingsStore& store) {
    store_ = &store;
    if (const auto stored = store.getString(languageKey))
        language_ = models::memberNamed<AppLanguage>(languageNames, stored->toStdString()).value_or(language_);
    l10n::setVietnamese(isVietnamese());
    emit changed();
    co_return;
}

void Language::set(AppLanguage language) {
    if (language == language_) return;
    language_ = language;
    if (store_) store_->setString(languageKey, QString::fromUtf8(models::memberName(languageNames, language)));
    l10n::setVietnamese(isVietnamese());
    emit changed();
    retranslateWidgets();
}

bool Language::isVietnamese() const {
    switch (language_) {
    case AppLanguage::vi: return true;
    case AppLanguage::en: return false;
    case AppLanguage::system: return systemLanguage_() == QLocale::Vietnamese;
    }
    return false;
}

QLocale Language::locale() const { return QLocale(isVietnamese() ? QLocale::Vietnamese : QLocale::English); }

// Every widget sets its texts again from its LanguageChange handler: a widget passes the
// event on to its children, so telling the top-level ones reaches all of them, also the
// ones that do not listen to this service. Posted, the texts change at the next frame.
void Language::retranslateWidgets() const {
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::postEvent(window, new QEvent(QEvent::LanguageChange));
}
