#pragma once

#include <QIcon>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class QPushButton;

// A circular progress sign in the theme's accent: a turning arc while the amount is unknown,
// else an arc of the amount (0..1) on the accent's soft track.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(int side, qreal lineWidth, QWidget* parent = nullptr);

    // None: unknown, the arc turns.
    void setValue(std::optional<double> value);
    const std::optional<double>& value() const { return value_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lineWidth_;
    std::optional<double> value_;
    QVariantAnimation turn_;
};

// A spinner of 16 pixels laid over the left of a button that fits its content, where its icon
// is; the button keeps the icon's place with `blankIcon`.
Spinner* spinnerIn(QPushButton* button);
// An icon that only keeps the place of a spinner laid over it.
QIcon blankIcon(int side);
