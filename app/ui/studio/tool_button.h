#pragma once

#include <QAbstractButton>
#include <QMenu>
#include <functional>
#include <optional>

#include "app/ui/theme/icons.h"

// A text button of the status bar: an icon (or a small chip of text) before its label, in
// the accent colour while active.
class StudioToolButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit StudioToolButton(std::optional<Icon> icon, QWidget* parent = nullptr);

    void setActive(bool active);
    bool active() const { return active_; }
    // Drawn in place of the icon.
    void setChip(QString chip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF _leadSize() const;

    std::optional<Icon> icon_;
    QString chip_;
    bool active_ = false;
};

// A tool button whose tap opens a menu of values, one checked; active while the value is
// not the first.
class MenuButton : public StudioToolButton {
    Q_OBJECT

public:
    MenuButton(std::optional<Icon> icon, std::function<void(int)> choose, QWidget* parent = nullptr);

    // The entries' labels and the index of the current value.
    void setEntries(const QStringList& labels, int current);
    QMenu* menu() const { return menu_; }

private:
    QMenu* menu_;
    std::function<void(int)> choose_;
};
