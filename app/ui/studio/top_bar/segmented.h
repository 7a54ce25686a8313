#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QHBoxLayout;

// A row of segments in a rounded box, one of them selected; a tap on a segment calls the
// action with its index.
class Segmented : public QWidget {
    Q_OBJECT

public:
    explicit Segmented(std::function<void(int)> choose, QWidget* parent = nullptr);

    // Segments are made on the first call and relabelled in place after it.
    void setSegments(const QStringList& labels, int selected);
    int selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> choose_;
    QHBoxLayout* row_;
    int selected_ = 0;
};
