#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <optional>

// A circular progress sign in the theme's accent: a turning arc while the amount is unknown,
// else an arc of the amount (0..1) on the accent's soft track.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(int side, qreal lineWidth, QWidget* parent = nullptr);

    // None: unknown, the arc turns.
    void setValue(std::optional<double> value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lineWidth_;
    std::optional<double> value_;
    QVariantAnimation turn_;
};
