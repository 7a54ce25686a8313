#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "app/ui/theme/themed_label.h"

class QSlider;

// The controls of the style settings, shared by the selfbooth's style panel and the event
// setup. Each shows what its owner gives it and reports the operator's changes; what they
// show next is again only what the owner says.

// A section heading with a little space under it.
class StyleSection : public ThemedLabel {
    Q_OBJECT
public:
    explicit StyleSection(const QString& title, QWidget* parent = nullptr);
};

// One row: the label, a slider over 0 to 1 in steps of 0.05, and the level as a percentage.
class StyleLevel : public QWidget {
    Q_OBJECT
public:
    StyleLevel(const QString& label, double level, std::function<void(double)> changed, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Shows `level` without telling it; the percentage is exact, the slider at its nearest step.
    void setLevel(double level);
    QSlider& slider() const { return *slider_; }
    const ThemedLabel& percent() const { return *percent_; }

private:
    ThemedLabel* label_;
    QSlider* slider_;
    ThemedLabel* percent_;
};

// A chip that is chosen or not: chosen, filled in strong ink with a check mark before its
// label. It does not choose itself when tapped.
class StylePick : public QAbstractButton {
    Q_OBJECT
public:
    StylePick(const QString& label, bool chosen, std::function<void()> tapped, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // A change fades between the two looks.
    void setChosen(bool chosen);
    bool chosen() const { return chosen_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    bool chosen_;
    // 0 not chosen to 1 chosen, on the way between while fading.
    qreal fill_;
    QVariantAnimation fade_;
};
