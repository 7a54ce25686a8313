#include "app/ui/panels/panel_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/panels/live_text.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kTitleSize = 13;
constexpr int kTitleWeight = 600;
constexpr int kUnderTitle = 6;
constexpr int kAfterSection = 16;

}  // namespace

PanelSection::PanelSection(const QString& title, QWidget* action, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kAfterSection);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* label = new ThemedLabel(&TextTheme::titleSmall, this);
    label->pixelSize(kTitleSize).weight(kTitleWeight);
    label->setObjectName("panel-section-title");
    label->setText(title);
    titleRow->addWidget(label, 1);
    title_ = label;
    if (action) {
        action->setParent(this);
        titleRow->addWidget(action);
    }
    column->addLayout(titleRow);
    column->addSpacing(kUnderTitle);
    children_ = new QVBoxLayout;
    children_->setContentsMargins(0, 0, 0, 0);
    children_->setSpacing(0);
    column->addLayout(children_);
}

void PanelSection::add(QWidget* child) { children_->addWidget(child); }

void PanelSection::setTitle(const QString& title) { title_->setText(title); }

PanelSection* translatedSection(const char* english, QWidget* action, QWidget* parent) {
    auto* section = new PanelSection(QString(), action, parent);
    followLanguage(section, english, [section](const QString& title) { section->setTitle(title); });
    return section;
}
