#pragma once

#include <QWidget>
#include <vector>

// The top bar of the start pages: the brand lockup on the left, the page's actions on the
// right in the order given, a line along the bottom edge.
class StartTopBar : public QWidget {
    Q_OBJECT
public:
    explicit StartTopBar(const std::vector<QWidget*>& actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
