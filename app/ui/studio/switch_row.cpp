/*
 * Lays out title, subtitle and switch, with room for extra widgets at the front and after the
 * title. The check box holds the on/off value; setOn and isOn work on it directly.
 */
#include "app/ui/studio/switch_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

SwitchRow::SwitchRow(const QString& key, const QString& title, QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 8, 0, 8);
    row_->setSpacing(16);
    auto* texts = new QVBoxLayout;
    // Room for the marks above a Vietnamese subtitle's first line.
    texts->setSpacing(2);
    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(0);
    auto* titleLabel = new ThemedLabel(&TextTheme::bodyMedium, this);
    titleLabel->weight(500);
    titleLabel->setWordWrap(true);
    titleLabel->setText(title);
    // A row without a title shows its subtitle alone.
    titleLabel->setVisible(!title.isEmpty());
    titleRow_->addWidget(titleLabel);
    titleRow_->addStretch(1);
    texts->addLayout(titleRow_);
    subtitle_ = new ThemedLabel(&TextTheme::bodySmall, this);
    subtitle_->setWordWrap(true);
    texts->addWidget(subtitle_);
    row_->addLayout(texts, 1);
    switch_ = new QCheckBox(this);
    switch_->setObjectName(key);
    StudioTheme::setVariant(switch_, "switch");
    row_->addWidget(switch_);
    // clicked comes from the user's action, whereas toggled would also report setChecked.
    connect(switch_, &QCheckBox::clicked, this, &SwitchRow::switched);
}

void SwitchRow::setLeading(QWidget* widget) { row_->insertWidget(0, widget); }

// The stretch is the last item, so count() - 1 inserts before it: with title and stretch the index
// is 1, and later widgets line up behind earlier ones.
void SwitchRow::addAfterTitle(QWidget* widget) { titleRow_->insertWidget(titleRow_->count() - 1, widget); }

void SwitchRow::setSubtitle(const QString& text) {
    // An unchanged text spares the layouts a new pass.
    if (subtitle_->text() == text) return;
    subtitle_->setText(text);
    updateGeometry();
}

void SwitchRow::setOn(bool on) {
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(on);
}

bool SwitchRow::isOn() const { return switch_->isChecked(); }
