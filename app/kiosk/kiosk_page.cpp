#include "app/kiosk/kiosk_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/staff_pin_lock.h"
#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kStaffPinMargin = 24;
constexpr int kStaffPinKeyHeight = 64;
constexpr qreal kCloseIconSize = 22;
constexpr int kCloseSide = 36;
// The countdown of a locked pad moves once a second.
constexpr std::chrono::milliseconds kWaitRefresh{1'000};

}  // namespace

StaffPinDialog::StaffPinDialog(QString pin, QWidget* parent, StaffPinLock* lock, const TimerFactory& timer)
    : QDialog(parent),
      pin_(std::move(pin)),
      lock_(lock ? *lock : StaffPinLock::program()),
      wait_(timer ? timer() : std::make_unique<TimerScheduler>()) {
    setObjectName(QStringLiteral("staff-pin-dialog"));
    setModal(true);
    StudioTheme::install(this, buildTheme(Brightness::light, false));
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kStaffPinMargin, kStaffPinMargin, kStaffPinMargin, kStaffPinMargin);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    title_ = new ThemedLabel(&TextTheme::titleLarge, this);
    header->addWidget(title_, 1);
    close_ = new IconButton(Icon::close, kCloseIconSize, this);
    close_->setObjectName(QStringLiteral("staff-pin-close"));
    close_->setFixedSize(kCloseSide, kCloseSide);
    close_->setFocusPolicy(Qt::TabFocus);
    connect(close_, &QAbstractButton::clicked, this, [this] { done(closedResult); });
    header->addWidget(close_);
    column->addLayout(header);
    column->addSpacing(20);

    dots_ = new PinDots(int(pin_.size()), this);
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    note_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    note_->setObjectName(QStringLiteral("staff-pin-note"));
    note_->color(&StudioColors::warning);
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addSpacing(12);

    pad_ = new PinPad({.digit = [this](const QString& digit) { _digit(digit); },
                       .clear = [this] { _clear(); },
                       .back = [this] { _back(); }},
                      kStaffPinKeyHeight, this);
    column->addWidget(pad_, 0, Qt::AlignHCenter);
    // The note's line keeps its height, so nothing moves when it fills or empties.
    note_->setFixedWidth(pad_->sizeHint().width());
    note_->setMinimumHeight(2 * note_->fontMetrics().lineSpacing());

    _retranslate();
    _show();
}

StaffPinDialog::~StaffPinDialog() = default;

std::optional<bool> StaffPinDialog::outcome() const {
    if (result() == QDialog::Accepted) return true;
    if (result() == closedResult) return false;
    return std::nullopt;
}

void StaffPinDialog::_digit(const QString& digit) {
    if (lock_.waitLeft() > std::chrono::milliseconds{} || typed_.size() >= pin_.size()) return;
    typed_ += digit;
    wrong_ = false;
    if (typed_.size() == pin_.size()) {
        if (typed_ == pin_) {
            lock_.pass();
            accept();
            return;
        }
        typed_.clear();
        wrong_ = true;
        lock_.miss();
    }
    _show();
}

void StaffPinDialog::_clear() {
    typed_.clear();
    _show();
}

void StaffPinDialog::_back() {
    typed_.chop(1);
    _show();
}

void StaffPinDialog::_show() {
    dots_->setFilled(int(typed_.size()));
    const std::chrono::milliseconds left = lock_.waitLeft();
    const bool locked = left > std::chrono::milliseconds{};
    pad_->setEnabled(!locked);
    if (locked) {
        // Shown as the whole seconds still to wait, rounded up, so it never reads 00:00.
        const auto shown = std::chrono::ceil<std::chrono::seconds>(left);
        note_->setText(l10n::tr(QStringLiteral("Too many tries. Wait {time}."), {{"time", kioskClock(shown)}}));
        if (!wait_.running()) wait_.start(kWaitRefresh, [this] { _show(); });
        return;
    }
    wait_.stop();
    note_->setText(wrong_ ? l10n::tr(QStringLiteral("Wrong PIN")) : QString());
}

void StaffPinDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        _show();
    }
    QDialog::changeEvent(event);
}

void StaffPinDialog::_retranslate() {
    title_->setText(l10n::tr(QStringLiteral("Staff PIN")));
    close_->setToolTip(l10n::tr(QStringLiteral("Close")));
    close_->setAccessibleName(close_->toolTip());
    setWindowTitle(title_->text());
}
