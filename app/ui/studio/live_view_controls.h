#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;

// The round Mirror, Grid and Stop buttons laid over the live view. They hold no state: the
// host says what mirror and grid are, and acts on the taps.
class LiveViewControls : public QWidget {
    Q_OBJECT

public:
    static constexpr int kButtonSide = 40;

    LiveViewControls(std::function<void()> onMirror, std::function<void()> onGrid, std::function<void()> onStop,
                     QWidget* parent = nullptr);

    void setState(bool mirror, bool grid);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    QAbstractButton* mirror_;
    QAbstractButton* grid_;
    QAbstractButton* stop_;
};
