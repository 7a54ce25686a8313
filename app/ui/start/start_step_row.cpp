/*
 * Lays out one row and fills it from a StartStep. The constructor builds the widgets once, without
 * texts; setStep() then overwrites icon, texts and button on each call, so nothing of the previous
 * step is left over. Presses are only passed on as acted(), and what they do is up to the
 * receiver.
 */
#include "app/ui/start/start_step_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kIconSize = 24;
constexpr int kPadding = 16;
constexpr int kSpacing = 12;

}  // namespace

StartStepRow::StartStepRow(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    auto* row = new QHBoxLayout(this);
    // One more above for the line along the top edge.
    row->setContentsMargins(0, kPadding + 1, 0, kPadding);
    row->setSpacing(kSpacing);
    icon_ = new GlyphLabel(Icon::radioButtonUnchecked, kIconSize, &StudioColors::warning);
    row->addWidget(icon_, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ThemedLabel(&TextTheme::titleSmall);
    detail_ = new ThemedLabel(&TextTheme::bodySmall);
    warning_ = new ThemedLabel(&TextTheme::bodySmall);
    warning_->color(&StudioColors::warning);
    // Plain text, since details carry names, emails and error messages that could hold markup
    // characters.
    for (ThemedLabel* label : {title_, detail_, warning_}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    // The stretch gives the texts the spare width, which keeps the button at the right edge.
    row->addLayout(texts, 1);

    action_ = new QPushButton;
    // For example, the key step-pin gives step-pin-action.
    action_->setObjectName(key + QStringLiteral("-action"));
    action_->setCursor(Qt::PointingHandCursor);
    connect(action_, &QPushButton::clicked, this, &StartStepRow::acted);
    row->addWidget(action_, 0, Qt::AlignTop);
}

void StartStepRow::setStep(const StartStep& step, bool offered) {
    switch (step.state()) {
    case StepState::done:
        icon_->setIcon(Icon::checkCircle);
        icon_->setColor(&StudioColors::success);
        break;
    case StepState::doneWithWarning:
        icon_->setIcon(Icon::error);
        icon_->setColor(&StudioColors::warning);
        break;
    case StepState::todo:
        icon_->setIcon(Icon::radioButtonUnchecked);
        icon_->setColor(&StudioColors::warning);
        break;
    }
    icon_->setObjectName(step.warning ? QStringLiteral("step-warning") : QString());
    title_->setText(step.title);
    detail_->setText(step.detail);
    warning_->setText(step.warning.value_or(QString()));
    // Hidden when there is none, so the layout leaves no blank line.
    warning_->setVisible(step.warning.has_value());
    action_->setText(step.actionLabel);
    action_->setEnabled(step.actionEnabled);
    action_->setVisible(step.action != StepAction::none && offered);
}

void StartStepRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // One pixel high, in the room the extra top margin leaves.
    painter.fillRect(QRect(0, 0, width(), 1), StudioTheme::colors(this).line);
}
