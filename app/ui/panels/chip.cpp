#include "app/ui/panels/chip.h"

#include "app/ui/panels/enter_clicks.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kChipHeight = 32;

// Checked only by its panel.
class ChoiceChip : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

void styleChip(QToolButton* chip, const QString& label, bool choice) {
    setChipLabel(chip, label);
    chip->setCheckable(choice);
    chip->setFocusPolicy(Qt::TabFocus);
    clickOnEnter(chip);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(kChipHeight);
    StudioTheme::setVariant(chip, "chip");
}

}  // namespace

QToolButton* makeChip(const QString& label, bool choice, QWidget* parent) {
    QToolButton* chip = choice ? new ChoiceChip(parent) : new QToolButton(parent);
    styleChip(chip, label, choice);
    return chip;
}

void styleActionChip(QToolButton* chip, const QString& label) { styleChip(chip, label, false); }

void setChipLabel(QToolButton* chip, const QString& label) {
    // A label is plain text: an "&" in it ("Resume & profile", a look's name) is no shortcut mark.
    chip->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    chip->setAccessibleName(label);
}
