/*
 * Lays checkable buttons side by side in a painted box and reports taps by index. The selection
 * belongs to the caller: a tap only calls the action, and the highlight moves when the caller
 * passes the new index to setSegments.
 */
#include "app/ui/studio/top_bar/segmented.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kInset = 3;
constexpr int kPadding = 12;
constexpr int kHeight = 30;

// Used for both measuring and painting, so the hinted width matches the drawn text.
QFont segmentFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(13);
    return font;
}

// One segment: filled with the panel colour while selected.
class Segment : public QAbstractButton {
public:
    explicit Segment(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(segmentFont(this));
        // The box's inset comes off above and below: 30 - 2 * 3 = 24 high, and the text gets 12 on
        // either side.
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kPadding, kHeight - 2 * kInset};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme& theme = StudioTheme::of(this);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colors.panel);
            // One less than the box's radius, as the segment sits inside its rounded corners.
            painter.drawRoundedRect(QRectF(rect()), theme.metrics.surfaceRadius - 1, theme.metrics.surfaceRadius - 1);
        }
        painter.setPen(isChecked() ? theme.colors.text : theme.colors.textMuted);
        painter.setFont(segmentFont(this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

Segmented::Segmented(std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent), choose_(std::move(choose)), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(kInset, kInset, kInset, kInset);
    row_->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Segments are matched to labels by position and none is removed, so the number of labels has to
// stay the same between calls.
void Segmented::setSegments(const QStringList& labels, int selected) {
    selected_ = selected;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QLayoutItem* item = row_->itemAt(int(i));
        auto* segment = item ? static_cast<Segment*>(item->widget()) : nullptr;
        if (!segment) {
            segment = new Segment(this);
            // Qt has already flipped the tapped segment when clicked arrives. With 0 selected, a
            // tap on 1 checks 1, and the loop then checks 0 again and clears 1.
            connect(segment, &QAbstractButton::clicked, this, [this, i] {
                // A tap never clears the selected segment: the caller's state decides.
                for (int k = 0; k < row_->count(); ++k)
                    static_cast<QAbstractButton*>(row_->itemAt(k)->widget())->setChecked(k == selected_);
                // Called last, so a setSegments made from inside the action is not overwritten by
                // the loop.
                choose_(int(i));
            });
            row_->addWidget(segment);
        }
        segment->setText(labels[i]);
        segment->setChecked(i == selected);
        segment->updateGeometry();
    }
}

void Segmented::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = StudioTheme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.background);
    painter.drawRoundedRect(QRectF(rect()), theme.metrics.surfaceRadius, theme.metrics.surfaceRadius);
}
