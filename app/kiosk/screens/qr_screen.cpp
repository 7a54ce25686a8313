/*
 * Shows the QR step: the order's link as a code, the order's code, the state of its uploads and
 * the seconds left. Changes of the controller and of the upload report both lead to `rebuildSoon`,
 * so a burst of them costs one build. `build` places the same pieces in a column or in two halves,
 * and `_information` hands a snapshot of the counts to a `QrUploadLine`, which is replaced, not
 * updated, at the next build. Controller and report are held by reference and must outlive the
 * screen.
 */
#include "app/kiosk/screens/qr_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/qr_code.h"
#include "app/l10n/tr.h"
#include "app/services/booth/upload_report.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kMargin = 56;
constexpr int kGap = 26;
constexpr int kQrGap = 18;
constexpr int kSideWidth = 480;
constexpr int kSideGap = 56;
constexpr int kLandscapeCode = 420;
constexpr int kPortraitCode = 640;
constexpr int kQuietZone = 24;
constexpr int kQrBorder = 2;
constexpr qreal kTitleSize = 44;
constexpr qreal kCodeLineSize = 24;
constexpr qreal kUploadSize = 20;
constexpr int kCheckIcon = 28;
constexpr int kBarHeight = 8;
constexpr int kUploadGap = 8;
// Has two spaces on each side of the dot. Plain text keeps them as they are, but rich text needs
// the `pre` span that `_figures` puts around it.
const QString kSeparator = QStringLiteral("  ·  ");

// Starts out as plain text. A caller that switches the label to rich text has to escape what it
// inserts.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent,
                    std::optional<QColor> color = std::nullopt) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style, color.value_or(style.color));
    return label;
}

// Shared by the finished line and the running figures, so the text keeps its size when the last
// photo arrives.
TextStyle uploadStyle(const QWidget* widget) {
    TextStyle style = KioskType::body(widget);
    style.size = kUploadSize;
    return style;
}

// The share of the order's photos on Drive: green on the line colour, rounded ends.
class UploadBar : public QWidget {
public:
    // Clamped so that the fill can neither run past the track nor get a negative width, whatever
    // share is passed in.
    UploadBar(double share, QWidget* parent) : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)) {
        setObjectName(QStringLiteral("kiosk-qr-upload-bar"));
        setFixedHeight(kBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = kBarHeight / 2.0;
        painter.setBrush(colors.line);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // Leaves the track bare at 0; the minimum width below would otherwise show a dot before
        // the first photo is up.
        if (share_ <= 0) return;
        painter.setBrush(colors.success);
        // Never narrower than the bar is high, so the rounded ends still form a full circle. One
        // photo of 400 on a bar 480 wide would be 1.2 pixels and is drawn 8 wide.
        painter.drawRoundedRect(QRectF(0, 0, std::max(qreal(kBarHeight), width() * share_), height()), radius, radius);
    }

private:
    double share_;
};

}  // namespace

OnlineQrScreen::OnlineQrScreen(const KioskController& kiosk, const UploadReport& uploads, std::function<void()> staff,
                               QWidget* parent)
    : KioskScreen(parent), kiosk_(kiosk), uploads_(uploads), staff_(std::move(staff)) {
    setObjectName(QStringLiteral("kiosk-qr"));
    // The controller notifies on each tick of this step, the report on each upload's change.
    connect(&kiosk_, &KioskController::changed, this, &OnlineQrScreen::rebuildSoon);
    connect(&uploads_, &UploadReport::changed, this, &OnlineQrScreen::rebuildSoon);
    // Comes after the members are set and both signals are connected, since `build` reads the
    // controller and the report straight away.
    rebuild();
}

// Drops the fraction of a second and adds one: 59,999 ms gives 60, 1,000 ms gives 2 and 999 ms
// gives 1. Negative time is raised to 0 first and so also gives 1.
qlonglong OnlineQrScreen::countdownSeconds(std::chrono::milliseconds left) {
    return std::chrono::duration_cast<std::chrono::seconds>(std::max(left, {})).count() + 1;
}

QWidget* OnlineQrScreen::build(bool portrait) {
    auto* arrangement = new QWidget(this);
    auto* title = styledLabel(l10n::tr(QStringLiteral("Scan to download your photos and choose a print frame")),
                              [&] {
                                  TextStyle style = KioskType::title(this);
                                  style.size = kTitleSize;
                                  return style;
                              }(),
                              this);
    title->setWordWrap(true);
    auto* logo = new KioskLogo(staff_, this);
    if (portrait) {
        auto* column = new QVBoxLayout(arrangement);
        column->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin);
        column->setSpacing(kGap);
        column->addWidget(logo, 0, Qt::AlignLeft);
        column->addStretch(1);
        // Centred in portrait only; in landscape the title keeps its left edge in line with the
        // logo and the lines below it.
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addWidget(_qrBlock(true), 0, Qt::AlignHCenter);
        column->addWidget(_information(), 0, Qt::AlignHCenter);
        column->addStretch(1);
        return arrangement;
    }
    auto* row = new QHBoxLayout(arrangement);
    row->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin / 2);
    row->setSpacing(kSideGap);
    auto* left = new QVBoxLayout;
    left->setSpacing(kGap);
    left->addStretch(1);
    left->addWidget(logo, 0, Qt::AlignLeft);
    left->addWidget(title);
    left->addWidget(_information());
    left->addStretch(1);
    row->addLayout(left, 1);
    QWidget* block = _qrBlock(false);
    // Has to hold the framed code: 420 plus 26 on each side makes 472, within 480. A larger
    // landscape code needs a wider side.
    block->setFixedWidth(kSideWidth);
    row->addWidget(block, 0, Qt::AlignVCenter);
    return arrangement;
}

QWidget* OnlineQrScreen::_qrBlock(bool portrait) {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kQrGap);
    const std::optional<OnlineOrder>& order = kiosk_.order();
    // Without an order, or with an order that has no link yet, the box is left out, so `QrCode` is
    // not handed an empty address.
    if (order && !order->orderUrl.isEmpty()) {
        // The white around the code is the reader's quiet zone.
        auto* box = new QFrame(block);
        box->setObjectName(QStringLiteral("kiosk-online-qr"));
        // The code is only painted, so the address is given as text here for assistive tools.
        box->setAccessibleName(order->orderUrl);
        box->setStyleSheet(QStringLiteral("#kiosk-online-qr { background: white; border: %1px solid %2; }")
                               .arg(kQrBorder)
                               .arg(StudioTheme::colors(this).text.name()));
        auto* boxLayout = new QVBoxLayout(box);
        // The border's width is added to the quiet zone, 24 + 2 = 26 on each side, so that the
        // border does not eat into the white the reader needs.
        boxLayout->setContentsMargins(kQuietZone + kQrBorder, kQuietZone + kQrBorder, kQuietZone + kQrBorder,
                                      kQuietZone + kQrBorder);
        boxLayout->addWidget(new QrCode(order->orderUrl, portrait ? kPortraitCode : kLandscapeCode, box));
        column->addWidget(box, 0, Qt::AlignHCenter);
    }
    auto* scan = styledLabel(l10n::tr(QStringLiteral("Scan the code with your phone camera")), KioskType::small(this), block);
    scan->setAlignment(Qt::AlignCenter);
    column->addWidget(scan);
    return block;
}

// The code and the uploads need an order; the countdown is shown without one too.
QWidget* OnlineQrScreen::_information() {
    const StudioColors& colors = StudioTheme::colors(this);
    auto* lines = new QWidget(this);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    if (const std::optional<OnlineOrder>& order = kiosk_.order()) {
        TextStyle style = KioskType::body(this);
        style.size = kCodeLineSize;
        auto* code = styledLabel(QString(), style, lines, colors.textMuted);
        code->setObjectName(QStringLiteral("kiosk-online-code"));
        // Rich text lets the code alone stand in bold. The `arg` call below takes its three values
        // together and fills them in one pass, so a "%2" inside the order's code stays text.
        code->setTextFormat(Qt::RichText);
        // The code comes from the server: escaped, shown as it is.
        code->setText(QStringLiteral("%1 <b style=\"color: %2\">%3</b>")
                          .arg(l10n::tr(QStringLiteral("Order")).toHtmlEscaped(), colors.text.name(),
                               order->code.toHtmlEscaped()));
        column->addWidget(code);
        column->addWidget(new QrUploadLine(uploads_.countsOf(order->id), lines));
    }
    auto* countdown = styledLabel(
        l10n::tr(QStringLiteral("Back to the start in {n} s"), {{"n", countdownSeconds(kiosk_.qrLeft())}}),
        KioskType::small(this), lines);
    countdown->setObjectName(QStringLiteral("kiosk-qr-countdown"));
    column->addWidget(countdown);
    return lines;
}

QrUploadLine::QrUploadLine(const UploadCounts& counts, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kiosk-qr-uploads"));
    // Runs exactly one of the two, as each installs its own layout on this widget and a widget
    // holds only one. An order with no photos yet is not done: 0 of 0 goes to the figures.
    if (allDone(counts)) {
        _allDone(counts);
    } else {
        _figures(counts);
    }
}

// Leaves `share_` empty, which tells callers that no bar is shown.
void QrUploadLine::_allDone(const UploadCounts& counts) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* check = new QLabel(iconText(Icon::checkCircle), this);
    check->setObjectName(QStringLiteral("kiosk-qr-uploads-done"));
    check->setFont(iconFont(kCheckIcon, true));
    check->setStyleSheet(QStringLiteral("color: %1;").arg(StudioTheme::colors(this).success.name()));
    row->addWidget(check);
    auto* text = styledLabel(l10n::tr(QStringLiteral("All {n} photos are on the page."), {{"n", counts.shots}}),
                             uploadStyle(this), this);
    text->setObjectName(QStringLiteral("kiosk-qr-uploads-text"));
    row->addWidget(text, 1);
    setAccessibleName(text->text());
}

void QrUploadLine::_figures(const UploadCounts& counts) {
    const StudioColors& colors = StudioTheme::colors(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kUploadGap);
    // Each part as it reads and as it shows: some in bold and in their colour.
    QStringList plain;
    QStringList shown;
    // Fills both lists in step: `plain` becomes the accessible name, `shown` the visible markup.
    // With 12 taken, 9 uploaded, 2 uploading and 1 failed, each ends up with four parts.
    const auto part = [&](const QString& text, std::optional<QColor> bold = std::nullopt) {
        plain << text;
        shown << (bold ? QStringLiteral("<b style=\"color: %1\">%2</b>").arg(bold->name(), text.toHtmlEscaped())
                       : text.toHtmlEscaped());
    };
    part(l10n::tr(QStringLiteral("{n} photos taken"), {{"n", counts.shots}}));
    part(l10n::tr(QStringLiteral("{n} on Drive"), {{"n", counts.uploaded}}), colors.success);
    // Uploading and failed are named only when above 0, while the photos taken and those on Drive
    // are listed even at 0.
    if (counts.uploading > 0) part(l10n::tr(QStringLiteral("{n} uploading"), {{"n", counts.uploading}}));
    if (counts.failed > 0) part(l10n::tr(QStringLiteral("{n} failed, retrying"), {{"n", counts.failed}}), colors.warning);
    auto* figures = styledLabel(QString(), uploadStyle(this), this);
    figures->setObjectName(QStringLiteral("kiosk-qr-uploads-text"));
    figures->setTextFormat(Qt::RichText);
    figures->setWordWrap(true);
    // Rich text folds runs of spaces; the separator keeps its own.
    figures->setText(shown.join(QStringLiteral("<span style=\"white-space: pre\">%1</span>").arg(kSeparator)));
    setAccessibleName(plain.join(kSeparator));
    column->addWidget(figures);
    // With no photos there is nothing to divide by, so the bar is left out and `share_` stays
    // empty.
    if (counts.shots > 0) {
        // Converted before the division, as whole numbers would give 0 for any unfinished order: 9
        // of 12 has to give 0.75.
        share_ = double(counts.uploaded) / counts.shots;
        column->addWidget(new UploadBar(*share_, this));
    }
    auto* rest = styledLabel(l10n::tr(QStringLiteral("The rest keep uploading after you leave; they appear on the page "
                                                     "within a few minutes.")),
                             KioskType::small(this), this);
    rest->setWordWrap(true);
    column->addWidget(rest);
}
