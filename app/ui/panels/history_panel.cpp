/*
 * Lists a photo's edit steps and restores the one that is pressed. The library keeps the history
 * oldest first and the rows run newest first, so both `refresh` and the click handler convert
 * between the two orders. A press only calls `restore`; the rows change when the library's
 * `changed` signal brings `refresh`, which reuses the rows it has and adds or drops them at the
 * end. `HistoryRow` paints what `setStep` last gave it and knows nothing of the photo.
 */
#include "app/ui/panels/history_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kSideSpace = 8;
constexpr int kTopSpace = 4;
constexpr int kRowPadding = 12;
constexpr int kRadioSide = 18;
constexpr int kRadioGap = 12;
constexpr int kOneLineHeight = 40;
constexpr int kTwoLineHeight = 48;
constexpr qreal kCornerRadius = 6;
constexpr qreal kSelectedFill = 0.10;

QString timeOf(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

// "Faces: all" is looked up as "Faces" and "all" and joined again; a label without the separator
// is looked up whole.
QString historyTitle(const QString& label) {
    const QString separator = QStringLiteral(": ");
    QStringList pieces = label.split(separator);
    for (QString& piece : pieces) piece = l10n::tr(piece);
    return pieces.join(separator);
}

HistoryPanel::HistoryPanel(AppController& app, PhotoPtr photo, QWidget* parent) : QScrollArea(parent), app_(app) {
    const auto [body, column] = makePanelColumn(this, "history-panel");
    column_ = column;
    column_->setContentsMargins(kSideSpace, kTopSpace, kSideSpace, kSideSpace);
    column_->addStretch(1);
    setWidget(body);
    connect(&app.library(), &Library::changed, this, &HistoryPanel::refresh);
    photo_ = std::move(photo);
    followLanguage(this, [this] { refresh(); });
}

void HistoryPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    refresh();
}

void HistoryPanel::refresh() {
    // Stands for the history when there is no photo, so the loops below remove every row without a
    // special case.
    static const std::vector<HistoryEntry> none;
    const std::vector<HistoryEntry>& history = photo_ ? app_.library().historyOf(*photo_) : none;
    const int current = photo_ ? app_.library().historyIndexOf(*photo_) : -1;
    const int count = int(history.size());
    while (int(rows_.size()) > count) {
        delete rows_.back();
        rows_.pop_back();
    }
    while (int(rows_.size()) < count) {
        auto* row = new HistoryRow(widget());
        const int shown = int(rows_.size());
        // `shown` stays true for the row's life, because rows leave only from the back. The step
        // it means shifts as the history grows, so it is worked out at the click: with 5 steps row
        // 0 restores step 4 and row 4 restores step 0.
        connect(row, &QAbstractButton::clicked, this, [this, shown] {
            if (!photo_) return;
            const int steps = int(app_.library().historyOf(*photo_).size());
            app_.library().restore(*photo_, steps - 1 - shown);
        });
        // Goes in after the existing rows and before the stretch, which keeps the list at the top.
        column_->insertWidget(shown, row);
        rows_.push_back(row);
    }
    for (int shown = 0; shown < count; ++shown) {
        const int index = count - 1 - shown;
        const HistoryEntry& entry = history[std::size_t(index)];
        // With 5 steps and the photo at step 2, steps 4 and 3 are undone, 2 is current, and 1 and
        // 0 are done.
        const HistoryRow::State state = index == current  ? HistoryRow::State::current
                                        : index > current ? HistoryRow::State::undone
                                                          : HistoryRow::State::done;
        rows_[std::size_t(shown)]->setStep(historyTitle(entry.label()), index == 0 ? QString() : timeOf(entry.time()),
                                        state);
    }
}

HistoryRow::HistoryRow(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("history-row");
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clickOnEnter(this);
}

void HistoryRow::setStep(const QString& title, const QString& time, State state) {
    // The height depends only on whether there is a time, so the layout is asked again just when
    // that changes.
    const bool reshaped = time.isEmpty() != time_.isEmpty();
    setText(title);
    setAccessibleName(title);
    time_ = time;
    state_ = state;
    if (reshaped) updateGeometry();
    update();
}

// The width of 0 asks for nothing; the expanding size policy fills the column, and long titles are
// cut in `paintEvent`.
QSize HistoryRow::sizeHint() const { return {0, time_.isEmpty() ? kOneLineHeight : kTwoLineHeight}; }

void HistoryRow::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    const TextTheme& type = StudioTheme::text(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (state_ == State::current) {
        QColor fill = colors.accent;
        fill.setAlphaF(float(kSelectedFill));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    }
    // Drawn apart from the selected fill, so a row that is both current and focused shows both.
    if (hasFocus()) {
        painter.setPen(QPen(colors.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    }
    const QColor ink = state_ == State::current ? colors.accent
                       : state_ == State::undone ? colors.textMuted
                                                 : colors.text;
    const QRect radio(kRowPadding, (height() - kRadioSide) / 2, kRadioSide, kRadioSide);
    glyphIcon(state_ == State::current ? Icon::radioButtonChecked : Icon::radioButtonUnchecked, kRadioSide, ink)
        .paint(&painter, radio);
    // `right()` is the last pixel inside the mark, so the + 1 gives its true edge: 12 + 18 + 12
    // puts the text at 42.
    const int left = radio.right() + 1 + kRadioGap;
    const QRect texts(left, 0, width() - left - kRowPadding, height());
    const QFont titleFont = type.bodyMedium.font;
    const QFont timeFont = type.bodySmall.font;
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics timeMetrics(timeFont);
    // The title and time are centred as one block, so a row without a time has its title in the
    // middle.
    const int lines = titleMetrics.height() + (time_.isEmpty() ? 0 : timeMetrics.height());
    const int top = (height() - lines) / 2;
    painter.setFont(titleFont);
    painter.setPen(ink);
    painter.drawText(QRect(texts.left(), top, texts.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, texts.width()));
    if (time_.isEmpty()) return;
    painter.setFont(timeFont);
    painter.setPen(colors.textMuted);
    painter.drawText(QRect(texts.left(), top + titleMetrics.height(), texts.width(), timeMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, time_);
}
