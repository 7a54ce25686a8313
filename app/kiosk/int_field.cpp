/*
 * Builds a column of a caption label, a line edit that takes digits, and a note label that stays
 * hidden until it has text. Typing goes straight from the line edit to the `changed` callback,
 * while the caption and the note are set from outside and leave the typed text alone.
 */
#include "app/kiosk/int_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/ui/theme/themed_label.h"

IntField::IntField(const QString& key, const QString& firstText, Options options,
                   std::function<void(const QString&)> changed, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    caption_ = new ThemedLabel(&TextTheme::bodySmall, this);
    caption_->color(&StudioColors::text);
    caption_->setWordWrap(true);
    column->addWidget(caption_);

    edit_ = new QLineEdit(firstText, this);
    edit_->setObjectName(key);
    // Signs, spaces and letters never reach the text, pasted ones neither.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    if (options.maxDigits > 0) edit_->setMaxLength(options.maxDigits);
    if (options.obscured) edit_->setEchoMode(QLineEdit::Password);
    // Connected after the first text and the length limit are set, so building the field calls
    // `changed` for neither. A setup step moved below this line could report a change nobody
    // typed.
    connect(edit_, &QLineEdit::textChanged, this, [changed = std::move(changed)](const QString& text) { changed(text); });
    column->addWidget(edit_);

    note_ = new ThemedLabel(&TextTheme::bodySmall, this);
    note_->setObjectName(key + QStringLiteral("-note"));
    note_->setWordWrap(true);
    note_->hide();
    column->addWidget(note_);
}

void IntField::setCaption(const QString& caption) {
    caption_->setText(caption);
    // The caption is a separate label, so the edit needs the name itself for screen readers.
    edit_->setAccessibleName(caption);
}

void IntField::setNote(const QString& note, bool danger) {
    note_->color(danger ? &StudioColors::danger : &StudioColors::textMuted);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

QString IntField::text() const { return edit_->text(); }
