#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and wraps to a new row where the width ends, with
// `spacing` pixels between items and between rows.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures when `place` is false); answers the height used.
    int _arrange(const QRect& rect, bool place) const;

    int spacing_;
    QList<QLayoutItem*> items_;
};
