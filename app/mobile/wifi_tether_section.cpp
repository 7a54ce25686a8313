#include "app/mobile/wifi_tether_section.h"

#include <QEvent>
#include <algorithm>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kSheetPadding = 24;
constexpr int kStepNumberWidth = 22;

ThemedLabel* wrapped(ThemedLabel::Style style, const QString& text, QWidget* parent = nullptr) {
    auto* label = new ThemedLabel(style, parent);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// A step of the sheet: its number in a narrow column, then its title, text and example.
QWidget* step(int number, const QString& title, ThemedLabel* text, const QString& example = QString()) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* numberLabel = wrapped(&TextTheme::titleSmall, QString::number(number));
    numberLabel->setFixedWidth(kStepNumberWidth);
    layout->addWidget(numberLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wrapped(&TextTheme::titleSmall, title));
    column->addSpacing(2);
    column->addWidget(text);
    if (!example.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(wrapped(&TextTheme::bodySmall, example));
    }
    layout->addLayout(column, 1);
    return row;
}

}  // namespace

QFont logFont() {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    setLogicalPixelSize(mono, 11);
    return mono;
}

WifiTetherView wifiTetherView(AppController& app) {
    const WifiTether& tether = app.wifiTether();
    return {
        .status = tether.status(),
        .message = tether.error(),
        .camera = tether.camera(),
        .address = tether.address(),
        .log = tether.log(),
        .enabled = tether.enabled(),
        .usbCamera = app.camera().cameraName(),
    };
}

WifiStatusLook wifiStatusLook(const WifiTetherView& view) {
    WifiStatusLook look;
    switch (view.status) {
        case WifiTetherStatus::off:
            look = {l10n::tr("Off"), &StudioColors::textMuted, nullptr};
            break;
        case WifiTetherStatus::searching:
            look = {l10n::tr("Waiting for the camera…"), &StudioColors::warning, nullptr};
            break;
        case WifiTetherStatus::connecting:
            look = {view.message.value_or(l10n::tr("Connecting to the camera…")), &StudioColors::warning, nullptr};
            break;
        case WifiTetherStatus::ready:
            look = {l10n::tr("{camera} connected — shoot away", {{"camera", view.camera.value_or(l10n::tr("Camera"))}}),
                    &StudioColors::success, nullptr};
            break;
        case WifiTetherStatus::failed:
            look = {view.message.value_or(l10n::tr("Connection lost, retrying…")), &StudioColors::danger, nullptr};
            break;
    }
    // Switched off, the icon takes the default icon colour whatever the status says.
    look.iconColor = view.enabled ? look.color : &StudioColors::text;
    return look;
}

WifiTetherSection::WifiTetherSection(AppController& app, QWidget* parent)
    : SwitchRow(QStringLiteral("wifi-switch"), l10n::tr("Connect over Wi-Fi"), parent), app_(app) {
    setObjectName("wifi-tether-section");
    icon_ = new GlyphLabel(Icon::wifi, 20, &StudioColors::text, false, this);
    setLeading(icon_);
    info_ = new IconButton(Icon::info, 20, this);
    info_->setObjectName("wifi-info");
    info_->setToolTip(l10n::tr("How to connect"));
    addAfterTitle(info_);
    subtitle().pixelSize(12);

    connect(info_, &QAbstractButton::clicked, this, &WifiTetherSection::openConnectInfo);
    connect(this, &SwitchRow::switched, this, [this](bool on) { app_.setWifiTether(on); });
    const auto refresh = [this] { display(wifiTetherView(app_)); };
    connect(&app.wifiTether(), &WifiTether::changed, this, refresh);
    connect(&app.camera(), &CameraService::changed, this, refresh);
    display(wifiTetherView(app));
}

void WifiTetherSection::display(const WifiTetherView& view) {
    const WifiStatusLook look = wifiStatusLook(view);
    icon_->setColor(look.iconColor);
    subtitle().color(look.color);
    setSubtitle(look.text);
    setOn(view.enabled);
    info_->setColor(StudioTheme::colors(this).textMuted);
}

void WifiTetherSection::changeEvent(QEvent* event) {
    SwitchRow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) info_->setColor(StudioTheme::colors(this).textMuted);
}

void WifiTetherSection::openConnectInfo() {
    BottomSheet::present(this, QStringLiteral("connect_info"), new ConnectInfoSheet(app_, window()));
}

ConnectInfoBody::ConnectInfoBody(QWidget* parent) : QWidget(parent) {
    setObjectName("connect-info");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
    column_->setSpacing(16);
    column_->addWidget(wrapped(&TextTheme::titleLarge, l10n::tr("Connect over Wi-Fi")));
    cameraStep_ = wrapped(&TextTheme::bodyMedium, QString());
    column_->addWidget(step(1, l10n::tr("Same Wi-Fi"), cameraStep_,
                            l10n::tr("Fujifilm: SET UP › CONNECTION SETTING › NETWORK SETTING › ACCESS POINT SETTING.")));
    column_->addWidget(step(2, l10n::tr("Turn on wireless tethering"),
                            wrapped(&TextTheme::bodyMedium, l10n::tr("Set the camera's PC connection mode to wireless "
                                                                     "tethered shooting.")),
                            l10n::tr("Fujifilm: SET UP › CONNECTION SETTING › PC CONNECTION MODE › WIRELESS TETHER "
                                     "SHOOTING FIXED.")));
    column_->addWidget(step(3, l10n::tr("Keep Orvela open"),
                            wrapped(&TextTheme::bodyMedium,
                                    l10n::tr("The camera connects by itself and every shot arrives here."))));
    address_ = wrapped(&TextTheme::bodySmall, QString());
    address_->setObjectName("connect-info-address");
    column_->addWidget(address_);

    logBox_ = new QWidget(this);
    logBox_->setObjectName("connect-info-log");
    logBox_->setAttribute(Qt::WA_StyledBackground);
    logBox_->setAutoFillBackground(true);
    auto* boxLayout = new QVBoxLayout(logBox_);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    logLines_ = new QLabel(logBox_);
    logLines_->setTextFormat(Qt::PlainText);
    logLines_->setWordWrap(true);
    boxLayout->addWidget(logLines_);
    column_->addWidget(logBox_);
    column_->addStretch(1);
}

void ConnectInfoBody::display(const WifiTetherView& view) {
    const QString camera = view.camera.value_or(view.usbCamera.value_or(l10n::tr("the camera")));
    cameraStep_->setText(l10n::tr(
        "Join {camera} to the same network as this phone: your router, or this phone's hotspot.", {{"camera", camera}}));
    // The step may take another line: its row's height is asked again.
    cameraStep_->parentWidget()->updateGeometry();
    address_->setVisible(view.address.has_value());
    if (view.address) address_->setText(l10n::tr("This phone: {address}", {{"address", *view.address}}));
    logBox_->setVisible(!view.log.isEmpty());
    logLines_->setText(view.log.mid(std::max<qsizetype>(0, view.log.size() - kLogLines)).join('\n'));
    logLines_->setFont(logFont());
    // The box's colours follow the theme in effect now.
    const StudioColors& colors = StudioTheme::colors(this);
    QPalette box = logBox_->palette();
    box.setColor(QPalette::Window, colors.panel);
    logBox_->setPalette(box);
    QPalette lines = logLines_->palette();
    lines.setColor(QPalette::WindowText, colors.textMuted);
    logLines_->setPalette(lines);
}

ConnectInfoSheet::ConnectInfoSheet(AppController& app, QWidget* window)
    : ConnectInfoSheet(app, window, new ConnectInfoBody) {}

ConnectInfoSheet::ConnectInfoSheet(AppController& app, QWidget* window, ConnectInfoBody* body)
    : BottomSheet(window, body), app_(app), body_(body) {
    setObjectName("connect-info-sheet");
    connect(&app.wifiTether(), &WifiTether::changed, this, &ConnectInfoSheet::_refresh);
    connect(&app.camera(), &CameraService::changed, this, &ConnectInfoSheet::_refresh);
    _refresh();
}

void ConnectInfoSheet::_refresh() {
    body_->display(wifiTetherView(app_));
    refit();
}
