/*
 * Hangs the studio's name on a page as a child object, which widgets further down find by climbing
 * their parents and put into brand texts and the wordmark.
 */
#include "app/kiosk/kiosk_studio.h"

#include <QWidget>

#include "app/kiosk/kiosk_skin.h"
#include "app/l10n/tr.h"

KioskStudio::KioskStudio(QWidget* page) : QObject(page) {}

void KioskStudio::set(QWidget* page, const QString& name) {
    // Direct children only, so a carrier on a nested widget is not mistaken for this page's own.
    KioskStudio* studio = page->findChild<KioskStudio*>(QString(), Qt::FindDirectChildrenOnly);
    if (!studio) studio = new KioskStudio(page);
    // A new carrier starts with an empty name, so setting an empty one first creates it without a
    // signal.
    if (studio->name_ == name) return;
    studio->name_ = name;
    emit studio->changed();
}

KioskStudio* KioskStudio::find(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* studio = widget->findChild<KioskStudio*>(QString(), Qt::FindDirectChildrenOnly)) return studio;
    return nullptr;
}

QString KioskStudio::of(const QWidget* widget) {
    const KioskStudio* studio = find(widget);
    // A name of blanks alone trims to empty and so counts as none.
    const QString name = studio ? studio->name_.trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Orvela") : name;
}

QString brandText(const QWidget* widget, const QString& text) {
    return l10n::tr(text, {{QStringLiteral("studio"), KioskStudio::of(widget)}});
}

QString wordmarkOf(const QWidget* widget) {
    const std::optional<QString>& wordmark = skinOf(widget).wordmark;
    return wordmark ? brandText(widget, *wordmark) : KioskStudio::of(widget);
}
