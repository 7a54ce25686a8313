#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The studio's name, carried from the kiosk page down to its screens: the page sets it (the
// studio name of the booth's account, empty without one) and the screens read it.
class KioskStudio : public QObject {
    Q_OBJECT
public:
    // Puts `name` on `page`, replacing the name it carried; `changed` follows when it differs.
    static void set(QWidget* page, const QString& name);
    // The carrier at `widget` or its nearest ancestor that has one, to follow; null when none.
    static KioskStudio* find(const QWidget* widget);
    // The name there without surrounding blanks; "Orvela" when that is empty or none is set.
    static QString of(const QWidget* widget);

    const QString& name() const { return name_; }

signals:
    void changed();

private:
    explicit KioskStudio(QWidget* page);

    QString name_;
};

// `text` through l10n::tr with "{studio}" filled with KioskStudio::of(widget).
QString brandText(const QWidget* widget, const QString& text);
// The skin's wordmark through brandText, or the studio's name when the skin has none.
QString wordmarkOf(const QWidget* widget);
