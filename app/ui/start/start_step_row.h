#pragma once

#include <QWidget>

#include "app/ui/start/start_checklist.h"

class GlyphLabel;
class QPushButton;
class ThemedLabel;

// One setup step of the selfbooth start page: its status icon, title, detail and warning, and
// the button that fixes it. The row carries the step's key; `acted` tells a press of its button.
class StartStepRow : public QWidget {
    Q_OBJECT
public:
    explicit StartStepRow(const QString& key, QWidget* parent = nullptr);

    // Shows `step`; its button only when the step has an action and `offered` holds (the
    // screen behind it is part of the program).
    void setStep(const StartStep& step, bool offered);

signals:
    void acted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlyphLabel* icon_;
    ThemedLabel* title_;
    ThemedLabel* detail_;
    ThemedLabel* warning_;
    QPushButton* action_;
};
