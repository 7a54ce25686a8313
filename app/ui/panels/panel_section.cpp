/*
 * Stacks a title row over an inner column, where later calls append controls in call order without
 * touching the title or the optional button.
 */
#include "app/ui/panels/panel_section.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/theme/themed_label.h"

PanelSection::PanelSection(const QString& title, QAbstractButton* action, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new ThemedLabel(&TextTheme::titleSmall, this);
    title_->pixelSize(13).weight(600);
    title_->setText(title);
    row->addWidget(title_, 1);
    if (action) row->addWidget(action);
    // Joining the row to the section's own layout also makes the section the parent of the action
    // button, which then lives as long as the section.
    column->addLayout(row);
    children_ = new QVBoxLayout;
    children_->setContentsMargins(0, 0, 0, 0);
    children_->setSpacing(0);
    column->addLayout(children_);
}

void PanelSection::add(QWidget* child) { children_->addWidget(child); }

void PanelSection::setTitle(const QString& title) { title_->setText(title); }
