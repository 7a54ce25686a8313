#include "app/ui/panels/chip.h"

#include <QKeyEvent>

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

// Enter acts on a chip as Space does: a chip reached by Tab looks like a button to press.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (!key->isAutoRepeat()) static_cast<QToolButton*>(watched)->click();
        return true;
    }
};

void styleChip(QToolButton* chip, const QString& label, bool choice) {
    setChipLabel(chip, label);
    chip->setCheckable(choice);
    chip->setFocusPolicy(Qt::TabFocus);
    chip->installEventFilter(new EnterPresses(chip));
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
    chip->setText(label);
    chip->setAccessibleName(label);
}
