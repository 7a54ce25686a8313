#pragma once

#include <QString>
#include <QToolButton>

// A chip of a panel: a choice chip (checkable: shown selected while checked) or an action
// chip, reached by Tab and named by its label. A choice chip does not check itself when
// pressed: its panel shows what was stored.
QToolButton* makeChip(const QString& label, bool choice, QWidget* parent);
// Gives an action chip of a class of its own the chips' look and behaviour.
void styleActionChip(QToolButton* chip, const QString& label);
// The chip's text and accessible name.
void setChipLabel(QToolButton* chip, const QString& label);
