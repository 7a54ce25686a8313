/*
 * Lays out the settings as one scrolling column and ties each segment row to the service that
 * holds its value. A tap writes to the service only; the service's changed signal then runs the
 * matching _show method, which reads the value back and hands it to the row as the selection.
 * Texts are set in _retranslate alone, both at the end of construction and on a language change.
 * The arrays at the top map segment indexes to stored values, so their order is what links a tap
 * to its setting.
 */
#include "app/ui/studio/settings_dialog.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <array>
#include <qcoro/qcorosignal.h>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/popup_route.h"
#include "app/ui/studio/hdmi_input_picker.h"
#include "app/ui/studio/language_picker.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/scrolling_dialog.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kMaxWidth = 480;
constexpr int kMaxHeight = 640;

struct AppearanceChoice {
    ThemeMode mode;
    const char* label;
    Icon icon;
    const char* hint;
};

// The position here is the segment's index in both directions: a tap on index 2 sets
// ThemeMode::dark, and _showAppearance walks the same array to find the selected index. Labels and
// hints are source texts, translated each time they are shown.
constexpr std::array<AppearanceChoice, 3> kAppearances = {{
    {ThemeMode::system, "System", Icon::contrast, "Follows the system's light or dark mode."},
    {ThemeMode::light, "Light", Icon::lightMode, "White, like the phone app."},
    {ThemeMode::dark, "Dark", Icon::darkMode, "Black around the photo, easier on the eyes in a dim studio."},
}};

// Seconds by segment index: a tap on index 2 stores 5, and 0 is labelled "Off".
constexpr std::array kCountdowns = {0, 3, 5, 10};

// _showStartMode counts on this order: it selects index 1 for the editor and lists its two labels
// in the same sequence, so all three must change together.
constexpr std::array<const char*, 2> kStartModes = {KioskSettings::selfbooth, KioskSettings::editor};

ThemedLabel* wrapped(ThemedLabel::Style style, QWidget* parent) {
    auto* label = new ThemedLabel(style, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Widgets are added from top to bottom, because the column's order is the order on screen. The
// segment rows have no buttons and the headings no text until _retranslate at the end, which
// touches nearly all members and so must come after they are made.
SettingsDialog::SettingsDialog(AppController& app, Navigator* navigator, QWidget* window)
    : QDialog(window), app_(app), navigator_(navigator) {
    setObjectName(QStringLiteral("settings-dialog"));
    setModal(true);
    setMaximumSize(kMaxWidth, kMaxHeight);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(window));
    setAutoFillBackground(true);

    const ScrollingDialogColumn body = makeScrollingDialogColumn(this, QStringLiteral("settings-close"));
    scroll_ = body.scroll;
    QWidget* content = body.content;
    QVBoxLayout* column = body.column;
    title_ = body.title;
    close_ = body.close;
    // Rejecting loses nothing, since each choice was already written when it was tapped.
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);

    // Adds an empty heading and the gap under it; the returned label is kept so that _retranslate
    // can give it its text.
    const auto section = [&] {
        auto* label = new ThemedLabel(&TextTheme::labelSmall, content);
        column->addWidget(label);
        column->addSpacing(8);
        return label;
    };

    appearanceTitle_ = section();
    // The callback leaves the row's selection alone; that follows when the appearance service
    // emits changed.
    appearance_ = new SegmentRow(
        QStringLiteral("settings-appearance"), SegmentRow::Mark::none,
        [this](int index) { app_.appearance().setMode(kAppearances[std::size_t(index)].mode); }, content);
    column->addWidget(appearance_);
    column->addSpacing(4);
    appearanceHint_ = wrapped(&TextTheme::bodySmall, content);
    appearanceHint_->setObjectName(QStringLiteral("settings-appearance-hint"));
    column->addWidget(appearanceHint_);
    column->addSpacing(24);

    captureTitle_ = section();
    countdownTitle_ = wrapped(&TextTheme::bodySmall, content);
    column->addWidget(countdownTitle_);
    column->addSpacing(4);
    countdown_ = new SegmentRow(
        QStringLiteral("settings-countdown"), SegmentRow::Mark::none,
        [this](int index) { app_.tetherSettings().setCountdown(kCountdowns[std::size_t(index)]); }, content);
    column->addWidget(countdown_);
    column->addSpacing(16);
    // This picker and the language picker below are not kept as members, so nothing in
    // _retranslate or the _show methods reaches them.
    column->addWidget(new HdmiInputPicker(app_, content));
    column->addSpacing(24);

    languageTitle_ = section();
    column->addWidget(new LanguagePicker(content));
    column->addSpacing(24);

    kioskTitle_ = section();
    kioskText_ = wrapped(&TextTheme::bodySmall, content);
    column->addWidget(kioskText_);
    // The hook may be unset; the section then goes straight from its text to the start mode.
    if (KioskCalls::kioskActions) {
        column->addSpacing(8);
        QWidget* actions = KioskCalls::kioskActions(app_, true, content);
        actions->setObjectName(QStringLiteral("settings-kiosk-actions"));
        column->addWidget(actions);
    }
    column->addSpacing(16);
    startModeTitle_ = wrapped(&TextTheme::bodySmall, content);
    column->addWidget(startModeTitle_);
    column->addSpacing(4);
    startMode_ = new SegmentRow(
        QStringLiteral("settings-start-mode"), SegmentRow::Mark::check,
        [this](int index) { _chooseStartMode(QString::fromLatin1(kStartModes[std::size_t(index)])); }, content);
    column->addWidget(startMode_);
    // Takes up spare height, so the sections stay together at the top when the viewport is taller
    // than they are.
    column->addStretch(1);

    // The theme was installed on this dialog itself, so a changed appearance has to be installed
    // here again. It goes in before _showAppearance, whose row reads the theme's colours when it
    // makes its icons.
    connect(&app_.appearance(), &Appearance::changed, this, [this] {
        const Brightness brightness = app_.appearance().isDark() ? Brightness::dark : Brightness::light;
        StudioTheme::install(this, buildTheme(brightness, false));
        _showAppearance();
    });
    connect(&app_.tetherSettings(), &TetherSettings::changed, this, &SettingsDialog::_showCountdown);
    connect(&app_.kiosk(), &KioskSettings::changed, this, &SettingsDialog::_showStartMode);
    _retranslate();
}

// Sizes the dialog on shows the program asks for; one from the window system, such as a restore
// after minimising, keeps the current size. Content needing 500 px gives a dialog 480 by 500,
// while content needing 900 px stops at 640 and scrolls.
void SettingsDialog::showEvent(QShowEvent* event) {
    // As tall as the content in the theme's fonts, up to the limit; beyond it the list scrolls.
    // Measured beside a scroll bar: a bar shown for a moment while the dialog grows would
    // otherwise wrap the texts onto more lines and stay.
    if (!event->spontaneous()) {
        const int width = kMaxWidth - scroll_->verticalScrollBar()->sizeHint().width();
        resize(kMaxWidth, std::min(kMaxHeight, scroll_->widget()->heightForWidth(width)));
    }
    QDialog::showEvent(event);
}

void SettingsDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QDialog::changeEvent(event);
}

// Runs on a tap on either segment, the selected one included, so confirming the mode already shown
// also stores it and leaves the dialog.
void SettingsDialog::_chooseStartMode(const QString& mode) {
    app_.kiosk().update({.startMode = mode});
    // The start gate has taken the new mode: what stands over its screen goes, this dialog too.
    if (navigator_) {
        // navigator_ is a QPointer: it reads null both when none was given and when the navigator
        // has been destroyed since, and the dialog then closes only itself.
        navigator_->popToRoot();
    } else {
        accept();
    }
}

// The hint changes in the same pass that finds the selected segment, so the two describe the same
// mode.
void SettingsDialog::_showAppearance() {
    std::vector<SegmentRow::Segment> segments;
    std::optional<int> selected;
    for (std::size_t index = 0; index < kAppearances.size(); ++index) {
        const AppearanceChoice& choice = kAppearances[index];
        segments.push_back({l10n::tr(QString::fromLatin1(choice.label)), choice.icon});
        if (choice.mode == app_.appearance().mode()) {
            selected = int(index);
            appearanceHint_->setText(l10n::tr(QString::fromLatin1(choice.hint)));
        }
    }
    appearance_->setSegments(segments, selected);
}

// With 5 stored, index 2 is selected; with 7 stored nothing matches and the selection stays empty.
void SettingsDialog::_showCountdown() {
    std::vector<SegmentRow::Segment> segments;
    std::optional<int> selected;
    for (std::size_t index = 0; index < kCountdowns.size(); ++index) {
        const int seconds = kCountdowns[index];
        segments.push_back({seconds == 0 ? l10n::tr(QStringLiteral("Off"))
                                         : l10n::tr(QStringLiteral("{n} s"), {{QStringLiteral("n"), seconds}})});
        // A stored countdown of another length shows no segment.
        if (seconds == app_.tetherSettings().countdown()) selected = int(index);
    }
    countdown_->setSegments(segments, selected);
}

void SettingsDialog::_showStartMode() {
    // Every mode but the editor's, none chosen yet included, counts as the selfbooth.
    const int selected = app_.kiosk().startMode() == QLatin1String(KioskSettings::editor) ? 1 : 0;
    startMode_->setSegments({{l10n::tr(QStringLiteral("Selfbooth"))}, {l10n::tr(QStringLiteral("Photo editor"))}},
                            selected);
}

// The first run, from the constructor, also makes the segment buttons through the three _show
// calls; later runs relabel them in place.
void SettingsDialog::_retranslate() {
    setWindowTitle(l10n::tr(QStringLiteral("Settings")));
    title_->setText(windowTitle());
    const QString close = l10n::tr(QStringLiteral("Close"));
    close_->setToolTip(close);
    close_->setAccessibleName(close);
    appearanceTitle_->setText(l10n::tr(QStringLiteral("APPEARANCE")));
    captureTitle_->setText(l10n::tr(QStringLiteral("CAPTURE")));
    countdownTitle_->setText(l10n::tr(QStringLiteral("Countdown before the Shoot button fires the camera")));
    // The accessible names are read back from the visible titles, so each must be set after its
    // title's text.
    countdown_->setAccessibleName(countdownTitle_->text());
    languageTitle_->setText(l10n::tr(QStringLiteral("LANGUAGE")));
    kioskTitle_->setText(l10n::tr(QStringLiteral("CUSTOMER KIOSK")));
    kioskText_->setText(l10n::tr(QStringLiteral(
        "A touch screen for self-portrait customers: they enter the PIN of an order made at the counter.")));
    startModeTitle_->setText(l10n::tr(QStringLiteral("The app opens into")));
    startMode_->setAccessibleName(startModeTitle_->text());
    appearance_->setAccessibleName(appearanceTitle_->text());
    _showAppearance();
    _showCountdown();
    _showStartMode();
}

// The navigator is looked up from `parent` and passed on as well, so that a new start mode can pop
// this route with the others; it may be null.
QCoro::Task<> showSettingsDialog(QWidget* parent, AppController& app) {
    co_await openPopup(parent, QStringLiteral("settings"), new SettingsDialog(app, Navigator::of(parent), parent->window()));
}
