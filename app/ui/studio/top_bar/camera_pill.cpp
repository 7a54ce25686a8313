/*
 * Maps a camera status to a dot colour and a text, and shows both in a rounded pill.
 * cameraPillLook returns a colour role, not a colour, so showCamera resolves it against the theme
 * in force at that call. The result is stored in dotColor_, which the dot widget reads by
 * reference. A compact pill is built without a text label, and text_ then stays null.
 */
#include "app/ui/studio/top_bar/camera_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "app/l10n/tr.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kHeight = 30;
constexpr int kDot = 8;
constexpr qreal kIconSize = 16;

// The status dot in the pill's current dot colour.
class Dot : public QWidget {
public:
    explicit Dot(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(kDot, kDot); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    // A reference, so the colour passed in has to outlive each paint; a temporary would dangle.
    const QColor& color_;
};

// The status text, cut with an ellipsis when the bar leaves the pill less room than it needs:
// the dot still tells the state, the folder and the commands keep theirs.
class StatusText : public QLabel {
public:
    using QLabel::QLabel;

    // A minimum width of 0 lets the layout squeeze the label below its text; the height stays the
    // label's own.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // Measured in whole pixels as the size was: a text that got its width is drawn whole.
        const bool whole = width() >= fontMetrics().horizontalAdvance(text());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         whole ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

}  // namespace

CameraPillLook cameraPillLook(CameraStatus status, const std::optional<QString>& cameraName) {
    switch (status) {
        case CameraStatus::unsupported: return {&StudioColors::textMuted, l10n::tr("No tethering")};
        case CameraStatus::waiting: return {&StudioColors::textMuted, l10n::tr("No camera")};
        case CameraStatus::connecting: return {&StudioColors::warning, l10n::tr("Connecting…")};
        // A missing name and an empty one both fall back to the generic text, so the dereference
        // is reached only with a name present.
        case CameraStatus::ready:
            return {&StudioColors::success,
                    cameraName.value_or(QString()).isEmpty() ? l10n::tr("Camera") : *cameraName};
        case CameraStatus::failed: return {&StudioColors::danger, l10n::tr("Camera error")};
    }
    return {&StudioColors::textMuted, QString()};
}

CameraPill::CameraPill(bool compact, QWidget* parent) : QFrame(parent), compact_(compact) {
    setFixedHeight(kHeight);
    setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    // With the text, margins, dot and gaps take 10 + 8 + 6 + 6 + 12 = 42 pixels beside the icon;
    // the status text gets what is left.
    row->setContentsMargins(10, 0, compact ? 10 : 12, 0);
    row->setSpacing(6);
    // dotColor_ holds no status colour until the first showCamera; CompactTopBar gets there
    // through refresh at the end of its constructor.
    dot_ = new Dot(dotColor_, this);
    icon_ = new QLabel(iconText(Icon::photoCamera), this);
    icon_->setFont(iconFont(kIconSize));
    row->addWidget(dot_);
    row->addWidget(icon_);
    if (!compact) {
        text_ = new StatusText(this);
        text_->setObjectName("camera-pill-text");
        // The size hint must measure the same literal characters that StatusText paints; a camera
        // name with tags could otherwise be measured as rich text.
        text_->setTextFormat(Qt::PlainText);
        row->addWidget(text_);
    }
}

void CameraPill::showCamera(const CameraService& camera) {
    const StudioColors& colors = StudioTheme::colors(this);
    const CameraPillLook look = cameraPillLook(camera.status(), camera.cameraName());
    dotColor_ = colors.*look.dot;
    // The dot sees the new colour through its reference but gets no notice of it, so the repaint
    // is asked for here.
    dot_->update();
    setToolTip(l10n::tr("Tethered capture"));
    if (text_) text_->setText(look.text);
}

void CameraPill::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the pill and let go elsewhere is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}

void CameraPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    painter.setPen(colors.line);
    painter.setBrush(colors.panel);
    // Half a pixel in on each side puts the one-pixel outline on whole pixels: a height of 30
    // becomes 29, with a corner radius of 14.5.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}
