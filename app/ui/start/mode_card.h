#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "app/ui/theme/icons.h"

class QLabel;
class ThemedLabel;

// One start mode to pick: its icon and a radio mark, title, description and bullet lines.
// English texts; shown translated. A press anywhere on it emits `picked`.
class ModeCard : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        const char* title;
        const char* description;
        std::vector<const char*> bullets;
    };

    ModeCard(const QString& mode, Icon icon, Texts texts, QWidget* parent = nullptr);

    const QString& mode() const { return mode_; }
    void setSelected(bool selected);
    void retranslate();

signals:
    void picked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    QString mode_;
    Texts texts_;
    bool selected_ = false;
    QLabel* icon_;
    QLabel* radio_;
    ThemedLabel* title_;
    ThemedLabel* description_;
    std::vector<ThemedLabel*> bullets_;
};
