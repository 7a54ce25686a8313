/*
 * Shows who is signed in to the studio account and opens the account dialog when clicked.
 * _refresh() turns the account's state into a cached name, initial and warning flag, and
 * paintEvent() draws only from those. It therefore has to run whenever its sources change: on the
 * account's and the kiosk settings' signals, on a language change, and once at construction.
 */
#include "app/ui/studio/top_bar/account_button.h"

#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kIconSize = 24;
constexpr qreal kAvatar = 26;
constexpr qreal kDot = 8;

// The first grapheme of `text` (a letter with its marks, a whole emoji) in capitals.
QString initialOf(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Cutting at a grapheme boundary rather than after one QChar keeps a surrogate pair or a
    // letter with a combining accent whole: "anna" gives "A".
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end < 0 ? text.size() : end).toUpper();
}

}  // namespace

AccountButton::AccountButton(AppController& app, QWidget* parent) : QAbstractButton(parent), app_(app) {
    setObjectName("top-bar-account");
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &AccountButton::_press);
    connect(&app_.account(), &KioskAccount::changed, this, &AccountButton::_refresh);
    connect(&app_.kiosk(), &KioskSettings::changed, this, &AccountButton::_refresh);
    // The signals report only later changes, so the first state is read here.
    _refresh();
}

void AccountButton::_refresh() {
    const std::optional<BoothAccount>& account = app_.account().account();
    // Cleared first, so a name from an earlier account does not outlive a sign-out.
    name_.clear();
    if (account) {
        // An empty account name counts as none, and the email takes its place.
        if (account->accountName && !account->accountName->isEmpty())
            name_ = *account->accountName;
        else if (account->accountEmail)
            name_ = *account->accountEmail;
    }
    initial_ = name_.isEmpty() ? QString() : initialOf(name_);
    // Independent of the name, so the warning dot can also appear on the plain icon.
    warns_ = app_.account().problem().has_value();
    setToolTip(name_.isEmpty() ? l10n::tr(QStringLiteral("Studio account: not signed in"))
                               : l10n::tr(QStringLiteral("Studio account: {name}"), {{"name", name_}}));
    // Without the kiosk's dialog in the program a press has nothing to open.
    setCursor(KioskCalls::showAccountDialog ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void AccountButton::_press() {
    // The callback may be unset, in which case a click does nothing and _refresh() shows the plain
    // arrow cursor.
    if (KioskCalls::showAccountDialog) KioskCalls::showAccountDialog(this, app_);
}

QSize AccountButton::sizeHint() const { return {kSide, kSide}; }

void AccountButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    const QRectF middle(QPointF(width() / 2.0 - kAvatar / 2, height() / 2.0 - kAvatar / 2), QSizeF(kAvatar, kAvatar));
    // No initial means no name to show, so the generic account glyph is drawn instead of the
    // filled circle.
    if (initial_.isEmpty()) {
        painter.setPen(colors.text);
        painter.setFont(iconFont(kIconSize));
        painter.drawText(rect(), Qt::AlignCenter, iconText(Icon::accountCircle));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accent);
        painter.drawEllipse(middle);
        QFont font = StudioTheme::text(this).labelLarge.font;
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(middle, Qt::AlignCenter, initial_);
    }
    if (warns_) {
        // The dot sticks out of the circle's box by 1 pixel at the top and right: in a 40 by 40
        // button the circle spans 7 to 33, and the dot 26 to 34 across and 6 to 14 down.
        const QRectF dot(middle.right() - kDot + 1, middle.top() - 1, kDot, kDot);
        // An outline in the background colour sets the dot apart from the circle.
        painter.setPen(QPen(colors.background, 1.5));
        painter.setBrush(colors.warning);
        painter.drawEllipse(dot);
    }
}

void AccountButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The tooltip is stored already translated, so it has to be built again in the new language.
    if (event->type() == QEvent::LanguageChange) _refresh();
}
