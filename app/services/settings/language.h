#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "app/services/settings/settings_store.h"

// The interface language the user chose; `system` follows the operating system.
enum class AppLanguage { system, en, vi };

// "System", "English" or "Tiếng Việt": the picker shows "System" translated and each
// language's name in its own language.
QString label(AppLanguage language);

// The interface language of the whole program, kept under the setting "language".
// Without a stored choice the interface is Vietnamese.
class Language : public QObject {
    Q_OBJECT
public:
    // The operating system's current language.
    using SystemLanguage = std::function<QLocale::Language()>;

    // The program's one instance, created on first use.
    static Language& instance();

    explicit Language(SystemLanguage systemLanguage = [] { return QLocale::system().language(); },
                      QObject* parent = nullptr);

    AppLanguage language() const { return language_; }

    // Keeps `store`, takes the stored choice when it names a language (else the current one
    // stays), then notifies.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    // A new choice is stored (once loaded), notified, and every widget is told to set its
    // texts again.
    void set(AppLanguage language);

    bool isVietnamese() const;
    // "vi" when the interface is Vietnamese, else "en".
    QLocale locale() const;

signals:
    void changed();

private:
    void retranslateWidgets() const;

    SystemLanguage systemLanguage_;
    AppLanguage language_ = AppLanguage::vi;
    SettingsStore* store_ = nullptr;
};
