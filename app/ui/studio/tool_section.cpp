/*
 * Builds the collapsible blocks of the tool panels and the explanatory text under their controls.
 * A section stacks a header row over a content widget; a click on the header calls toggle(), which
 * flips open_, shows or hides the content at once and animates only the chevron. Controls handed
 * to add() land in the content widget and so disappear with it.
 */
#include "app/ui/studio/tool_section.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kChevronSize = 22;
constexpr int kTurnMs = 150;
constexpr qreal kResetSize = 18;

// The chevron, pointing down at 0 degrees and right at -90.
class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent) {
        setFixedSize(qCeil(kChevronSize), qCeil(kChevronSize));
        // Lets clicks on the chevron reach the header beneath, which does the toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setAngle(qreal degrees) {
        angle_ = degrees;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Moves the origin to the centre and back, so the glyph turns in place instead of around
        // the widget's top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(angle_);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.setFont(iconFont(kChevronSize));
        painter.setPen(StudioTheme::colors(this).text);
        painter.drawText(rect(), Qt::AlignCenter, iconText(Icon::expandMore));
    }

private:
    qreal angle_ = 0;
};

// The header row; a press anywhere on it toggles its section.
class SectionHeader : public QWidget {
public:
    SectionHeader(ToolSection* section, QWidget* parent) : QWidget(parent), section_(section) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the header, so dragging off it before letting go cancels
        // the toggle. Clicks on the reset button are taken by that button and do not arrive here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) section_->toggle();
    }

private:
    ToolSection* section_;
};

qreal angleOf(bool open) { return open ? 0 : -90; }

}  // namespace

ToolSection::ToolSection(const QString& title, bool startsOpen, QWidget* parent)
    : ToolSection(title, startsOpen, {}, parent) {}

ToolSection::ToolSection(const QString& title, bool startsOpen, std::function<void()> reset, QWidget* parent)
    : QWidget(parent), open_(startsOpen) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    auto* header = new SectionHeader(this, this);
    header->setObjectName("tool-section-header");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    auto* chevron = new Chevron(header);
    // Set directly, so a new section shows its state without a turn.
    chevron->setAngle(angleOf(open_));
    chevron_ = chevron;
    row->addWidget(chevron);
    auto* label = new ThemedLabel(&TextTheme::titleSmall, header);
    label->setText(title);
    // The stretch gives the title all spare width, which pushes the reset button to the right
    // edge.
    row->addWidget(label, 1);
    if (reset) {
        auto* button = new IconButton(Icon::restartAlt, kResetSize, header);
        button->setObjectName("tool-section-reset");
        button->setToolTip(l10n::tr("Reset section"));
        // The button shows only an icon, so assistive tools get their name for it from the
        // tooltip.
        button->setAccessibleName(button->toolTip());
        // Reachable with Tab, while a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QAbstractButton::clicked, this, std::move(reset));
        row->addWidget(button);
    }
    column->addWidget(header);

    content_ = new QWidget(this);
    contentColumn_ = new QVBoxLayout(content_);
    contentColumn_->setContentsMargins(0, 4, 0, 0);
    contentColumn_->setSpacing(0);
    content_->setVisible(open_);
    column->addWidget(content_);

    turn_.setDuration(kTurnMs);
    connect(&turn_, &QVariantAnimation::valueChanged, this,
            [chevron](const QVariant& angle) { chevron->setAngle(angle.toReal()); });
}

// The layout makes the child a child of content_, which then owns it.
void ToolSection::add(QWidget* child) { contentColumn_->addWidget(child); }

void ToolSection::toggle() {
    open_ = !open_;
    content_->setVisible(open_);
    // start() does nothing on a running animation, so a turn still under way is stopped first.
    turn_.stop();
    // open_ is already flipped here: closing runs from angleOf(true), 0, to angleOf(false), -90.
    turn_.setStartValue(angleOf(!open_));
    turn_.setEndValue(angleOf(open_));
    turn_.start();
}

Hint::Hint(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    label_ = new ThemedLabel(&TextTheme::bodySmall, this);
    // Lets a long text grow downwards instead of widening the panel.
    label_->setWordWrap(true);
    label_->setText(text);
    column->addWidget(label_);
}

void Hint::setText(const QString& text) { label_->setText(text); }

QString Hint::text() const { return label_->text(); }
