#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class ThemedLabel;

// A dense one-line field of whole numbers under its caption: only the digits 0 to 9 go in,
// and every change of its text goes to `changed` at once, with no step to confirm it. The
// field keeps what was typed; a note below says when the value in force differs from it.
class IntField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int maxDigits = 0;     // 0: no limit
        bool obscured = false; // one dot per digit
    };

    IntField(const QString& key, const QString& firstText, Options options,
             std::function<void(const QString&)> changed, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    // Empty hides the note; `danger` shows it in the error colour.
    void setNote(const QString& note, bool danger = false);
    QString text() const;

private:
    ThemedLabel* caption_;
    QLineEdit* edit_;
    ThemedLabel* note_;
};
