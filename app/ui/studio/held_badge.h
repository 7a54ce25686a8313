#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <functional>
#include <vector>

#include "app/models/quality_issue.h"

class QPainter;
struct StudioColors;

// The round warning badge of a photo the quality filter holds back from upload.
namespace held_badge {

// The badge's diameter, and the space round it that still takes a tap.
inline constexpr qreal kSide = 15;
inline constexpr qreal kTapMargin = 3;

// "Not uploaded: {reasons}", the issues' labels lower-cased, joined with ", ".
QString label(const std::vector<QualityIssue>& issues);
// The badge filling `circle`; the widget and the thumbnails draw it alike.
void paint(QPainter& painter, const QRectF& circle, const StudioColors& colors);

}  // namespace held_badge

// The held badge as a control of its own: a tap calls the action.
class HeldBadge : public QAbstractButton {
    Q_OBJECT

public:
    HeldBadge(std::vector<QualityIssue> issues, std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<QualityIssue> issues_;
};
