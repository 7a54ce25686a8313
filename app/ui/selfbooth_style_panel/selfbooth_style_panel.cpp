/*
 * Builds a scrollable column of settings controls and keeps it in step with the kiosk settings,
 * the tether settings and the preset store. Data runs in a loop: a control's handler writes to the
 * settings, their changed signal calls _show, and _show fills the controls from what is stored. A
 * change of the presets or of the language goes through _build instead, which replaces the whole
 * body and ends in _show. Control pointers are therefore valid only until the next _build, and
 * handlers reach the settings through the panel and not through state of their own.
 */
#include "app/ui/selfbooth_style_panel/selfbooth_style_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <array>

#include "app/kiosk/kiosk_style.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/selfbooth_style_panel/style_controls.h"
#include "app/ui/studio/drop_down.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/studio/switch_row.h"

namespace {

constexpr int kSideMargin = 24;
constexpr int kSectionSpace = 24;
constexpr int kPickSpacing = 8;
constexpr int kLevelSpace = 6;

// In seconds, 0 for no countdown. A segment's index is an index into this array, both when _show
// makes the segments and when a tap is stored.
constexpr std::array kCountdowns = {0, 3, 5, 10};

ThemedLabel* hint(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(&TextTheme::bodySmall, parent);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

SwitchRow* toggle(const char* key, const QString& title, const QString& subtitle, QWidget* parent) {
    auto* row = new SwitchRow(QString::fromLatin1(key), title, parent);
    row->setSubtitle(subtitle);
    return row;
}

}  // namespace

SelfboothStylePanel::SelfboothStylePanel(AppController& app, QWidget* parent) : QScrollArea(parent), app_(app) {
    // Comes before the connections because _show uses the controls without checking them, and they
    // are null until built.
    _build();
    connect(&app_.kiosk(), &KioskSettings::changed, this, &SelfboothStylePanel::_show);
    connect(&app_.tetherSettings(), &TetherSettings::changed, this, &SelfboothStylePanel::_show);
    // New, renamed or removed looks change the chips themselves.
    connect(&app_.presets(), &PresetStore::changed, this, &SelfboothStylePanel::_build);
}

void SelfboothStylePanel::changeEvent(QEvent* event) {
    // Made anew once the change has reached every widget, none of them gone on its way.
    if (event->type() == QEvent::LanguageChange)
        QMetaObject::invokeMethod(this, &SelfboothStylePanel::_build, Qt::QueuedConnection);
    QScrollArea::changeEvent(event);
}

// Reading filters and does not write: an id whose look has left the store stays in the settings
// until the next _toggleOffer. The empty id, which stands for the original colours, is skipped, so
// callers handle only real looks.
QStringList SelfboothStylePanel::_offered() const {
    QStringList offered;
    for (const QString& id : app_.kiosk().lookIds())
        if (!id.isEmpty() && app_.presets().byId(id)) offered << id;
    return offered;
}

// The stored id may name a look that is no longer offered; an empty result then selects the
// "Original" entry in _show.
QString SelfboothStylePanel::_shownStart(const QStringList& offered) const {
    const QString& start = app_.kiosk().defaultLookId();
    return offered.contains(start) ? start : QString();
}

// Works from the filtered offer, so ids the store no longer knows drop out with this write.
// Nothing is changed on the chip itself; it follows when _show runs.
void SelfboothStylePanel::_toggleOffer(const QString& id) {
    const QStringList offered = _offered();
    const QString start = _shownStart(offered);
    QStringList offer = offered;
    if (offer.contains(id))
        offer.removeAll(id);
    else
        offer << id;
    // The empty id goes back in front, since _offered left it out. Taking off the starting look
    // also resets the start: with a and b offered and a as the start, tapping a stores the empty
    // id and b, with an empty start. Tapping b instead keeps a as the start.
    app_.kiosk().update({.lookIds = QStringList{QString()} + offer,
                         .defaultLookId = offer.contains(start) ? start : QString()});
}

// Can run many times in the panel's life. Each run creates every control again and overwrites the
// pointers kept in the fields, so a pointer saved elsewhere would dangle afterwards.
void SelfboothStylePanel::_build() {
    const PanelColumn made = makePanelColumn(this, "selfbooth-style-panel");
    QWidget* body = made.body;
    QVBoxLayout* column = made.column;
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);

    column->addWidget(new StyleSection(l10n::tr(QStringLiteral("Filters")), body));
    column->addWidget(hint(l10n::tr(QStringLiteral("Tap the filters customers may use; tap again to take one off.")), body));
    column->addSpacing(12);
    auto* picks = new QWidget(body);
    auto* flow = new FlowLayout(kPickSpacing, picks);
    flow->setContentsMargins(0, 0, 0, 0);
    // The old chips go away with the old body, so their pointers must not stay in the list that
    // _show walks.
    picks_.clear();
    const QStringList offered = _offered();
    for (const Preset& look : app_.presets().all()) {
        // The id is copied into the handler, which runs long after this loop's reference to the
        // preset has ended.
        const QString id = look.id();
        // Made as it is, so that only later changes fade.
        auto* pick = new StylePick(look.name(), offered.contains(id), [this, id] { _toggleOffer(id); }, picks);
        pick->setObjectName(QStringLiteral("style-offer-") + id);
        flow->addWidget(pick);
        picks_.emplace_back(id, pick);
    }
    column->addWidget(picks);
    column->addSpacing(16);

    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(12);
    auto* startTitle = new ThemedLabel(&TextTheme::bodyMedium, body);
    startTitle->setText(l10n::tr(QStringLiteral("Each session starts with")));
    startRow->addWidget(startTitle);
    start_ = new DropDown(body);
    start_->setObjectName(QStringLiteral("style-default"));
    start_->setAccessibleName(startTitle->text());
    start_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // QComboBox emits activated only when the user picks an entry, not when code sets the index,
    // so filling the list in _show does not write to the settings.
    connect(start_, &QComboBox::activated, this, [this](int index) {
        app_.kiosk().update({.defaultLookId = index < 0 ? QString() : start_->itemData(index).toString()});
    });
    startRow->addWidget(start_, 1);
    column->addLayout(startRow);
    column->addSpacing(8);
    noFilterHint_ = hint(l10n::tr(QStringLiteral("No filter added: customers shoot with the original colours only.")), body);
    noFilterHint_->setObjectName(QStringLiteral("style-no-filter"));
    column->addWidget(noFilterHint_);
    column->addSpacing(kSectionSpace);

    column->addWidget(new StyleSection(l10n::tr(QStringLiteral("Beauty")), body));
    column->addWidget(hint(l10n::tr(QStringLiteral("Where each session starts; customers can still change it.")), body));
    column->addSpacing(8);
    // Filled again in the order of KioskBeauty::all(), because _show pairs levels and beauties by
    // index alone.
    levels_.clear();
    for (const KioskBeauty& beauty : KioskBeauty::all()) {
        const QString id = beauty.id;
        auto* level = new StyleLevel(l10n::tr(beauty.label), beauty.defaultAmount, [this, id](double amount) {
            // The setting is stored as one whole map, so the present map is copied and a single
            // entry replaced; passing only this entry would lose the other levels.
            QMap<QString, double> levels = app_.kiosk().defaultBeauty();
            levels[id] = amount;
            app_.kiosk().update({.defaultBeauty = levels});
        }, body);
        level->setObjectName(QStringLiteral("style-beauty-") + id);
        column->addWidget(level);
        column->addSpacing(kLevelSpace);
        levels_.push_back(level);
    }
    column->addSpacing(kSectionSpace);

    column->addWidget(new StyleSection(l10n::tr(QStringLiteral("Shooting setup")), body));
    remote_ = toggle("start-remote-shutter", l10n::tr(QStringLiteral("Shoot with a remote")),
                     l10n::tr(QStringLiteral(
                         "Hides the shutter button on the shooting screen, and shots go at once without the countdown.")),
                     body);
    connect(remote_, &SwitchRow::switched, this, [this](bool on) { app_.kiosk().update({.remoteShutter = on}); });
    column->addWidget(remote_);
    column->addSpacing(8);
    // Left without text here, as the wording and colour depend on the remote switch and are set in
    // _show.
    countdownTitle_ = new ThemedLabel(&TextTheme::bodyMedium, body);
    column->addWidget(countdownTitle_);
    column->addSpacing(4);
    countdown_ = new SegmentRow(
        QStringLiteral("style-countdown"), SegmentRow::Mark::none,
        [this](int index) { app_.tetherSettings().setCountdown(kCountdowns[std::size_t(index)]); }, body);
    column->addWidget(countdown_);
    column->addSpacing(8);
    mirror_ = toggle("style-mirror", l10n::tr(QStringLiteral("Mirror the photos")),
                     l10n::tr(QStringLiteral("Customers see themselves as in a mirror, on screen and in the photos.")),
                     body);
    connect(mirror_, &SwitchRow::switched, this, [this](bool on) { app_.tetherSettings().setMirror(on); });
    column->addWidget(mirror_);
    video_ = toggle("style-record-video", l10n::tr(QStringLiteral("Make a video of the photos for the customer")),
                    l10n::tr(QStringLiteral(
                        "A short video of the session’s photos, uploaded to the order’s Video folder on Drive.")),
                    body);
    connect(video_, &SwitchRow::switched, this, [this](bool on) { app_.kiosk().update({.recordVideo = on}); });
    column->addWidget(video_);
    column->addStretch(1);
    // Setting a new widget makes the scroll area delete the one it held, and with it the controls
    // of the previous build.
    setWidget(body);
    // Needed after every build: the drop-down has no entries, the countdown no segments and the
    // switches no state until this runs.
    _show();
}

// Reads everything afresh, so it may run at any time after a build, whichever setting changed. It
// relies on picks_ and levels_ matching the body now in place.
void SelfboothStylePanel::_show() {
    const KioskSettings& kiosk = app_.kiosk();
    const TetherSettings& tether = app_.tetherSettings();
    const QStringList offered = _offered();
    const QString start = _shownStart(offered);

    for (const auto& [id, pick] : picks_) pick->setChosen(offered.contains(id));

    {
        // Clearing and refilling passes through other current entries, and each would otherwise be
        // announced by currentIndexChanged.
        const QSignalBlocker quiet(start_);
        start_->clear();
        start_->addItem(l10n::tr(QStringLiteral("Original")), QString());
        // The look is used without a null check because _offered kept only ids the store can find.
        for (const QString& id : offered) start_->addItem(app_.presets().byId(id)->name(), id);
        // "Original" takes row 0, so looks sit one row below their place in the offer: the second
        // look has index 1 and row 2. An empty start is not found, and -1 + 1 gives row 0.
        start_->setCurrentIndex(int(offered.indexOf(start)) + 1);
    }
    noFilterHint_->setVisible(offered.isEmpty());

    const std::vector<KioskBeauty>& beauties = KioskBeauty::all();
    // A beauty with no stored level shows its default amount.
    for (std::size_t i = 0; i < beauties.size(); ++i)
        levels_[i]->setLevel(kiosk.defaultBeauty().value(beauties[i].id, beauties[i].defaultAmount));

    const bool remote = kiosk.remoteShutter();
    remote_->setOn(remote);
    countdownTitle_->setText(remote ? l10n::tr(QStringLiteral("Countdown (off with a remote)"))
                                    : l10n::tr(QStringLiteral("Countdown")));
    countdownTitle_->color(remote ? &StudioColors::textMuted : &StudioColors::text);
    countdown_->setAccessibleName(countdownTitle_->text());
    std::vector<SegmentRow::Segment> segments;
    // Stays empty when no entry matches: a stored countdown of 5 selects index 2, one of 7 selects
    // nothing.
    std::optional<int> selected;
    for (std::size_t index = 0; index < kCountdowns.size(); ++index) {
        const int seconds = kCountdowns[index];
        segments.push_back({seconds == 0 ? l10n::tr(QStringLiteral("Off"))
                                         : l10n::tr(QStringLiteral("{n} s"), {{QStringLiteral("n"), seconds}})});
        // A countdown of another length, set elsewhere, shows no segment.
        if (seconds == tether.countdown()) selected = int(index);
    }
    countdown_->setSegments(segments, selected);
    // Only the control is switched off; the stored countdown is left as it is and is shown again
    // once the remote is turned off.
    countdown_->setEnabled(!remote);
    mirror_->setOn(tether.mirror());
    video_->setOn(kiosk.recordVideo());
}
