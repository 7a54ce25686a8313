/*
 * Builds the skin picker and carries a choice from a press to either the kiosk's setting or the
 * apply dialog. A tile press goes to `_focus`, a screen segment to `_chooseScreen`; the two halves
 * of that state, `focused_` and `screen_`, together pick the large picture. `_show` derives the
 * marks, texts and button from the focused skin, the kiosk settings and the account, and runs
 * again whenever one of them changes. `_use` then branches on whether the account reports places
 * for the skin, and the dialog is accepted once something was applied.
 */
#include "app/ui/kiosk_theme_picker/kiosk_theme_picker.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/kiosk_account.h"
#include "app/ui/kiosk_theme_picker/apply_dialog.h"
#include "app/ui/kiosk_theme_picker/kiosk_theme_shot.h"
#include "app/ui/kiosk_theme_picker/theme_tile.h"
#include "app/ui/kiosk_theme_picker/theme_use.h"
#include "app/ui/popup_route.h"
#include "app/ui/studio/dialog_header.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kMargin = 24;
constexpr int kWindowMargin = 24;
constexpr qreal kPreviewRadius = 4;
constexpr int kUseHeight = 44;

// Holds the large picture at the largest size of its aspect that fits, centred.
class PreviewFrame : public QWidget {
public:
    explicit PreviewFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("theme-preview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Only stores the pointer: the frame has no layout, so the picture gets its place at the next
    // resize. Call it before the frame is first laid out.
    void hold(QWidget* shot) { shot_ = shot; }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (!shot_) return;
        // The width is limited by the height times the aspect. A frame of 1000 by 500 gives
        // min(1000, 800) = 800 wide and 500 high, placed at x = 100, y = 0.
        const int width = std::min(this->width(), qRound(height() * KioskThemeShot::kAspect));
        const int height = qRound(width / KioskThemeShot::kAspect);
        shot_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    }

private:
    QWidget* shot_ = nullptr;
};

// The index of a segment is the index of its screen in `kThemeScreens`; `_chooseScreen` relies on
// this to turn a press back into a screen id.
std::vector<SegmentRow::Segment> screenSegments() {
    std::vector<SegmentRow::Segment> segments;
    for (const ThemeScreen& screen : kThemeScreens) segments.push_back({l10n::tr(QString::fromLatin1(screen.label))});
    return segments;
}

}  // namespace

// Starts on the skin in effect now, so the staff first see what the booth shows, and on the first
// guest screen. `focused_` is a pointer into the built-in skins and is not owned, so those must
// outlive the dialog.
ThemePicker::ThemePicker(AppController& app, QWidget* window)
    : QDialog(window), app_(app),
      focused_(&KioskTheme::current(app.kiosk().themeId(), app.account().account())),
      screen_(QString::fromLatin1(kThemeScreens[0].id)) {
    setObjectName(QStringLiteral("theme-picker"));
    setModal(true);
    setMaximumSize(kMaxWidth, kMaxHeight);
    // Leaves a margin on each side of the window, up to the largest size: over a window of 1280 by
    // 720 the dialog gets min(1080, 1232) = 1080 by min(720, 672) = 672.
    resize(std::min(kMaxWidth, window->width() - 2 * kWindowMargin),
           std::min(kMaxHeight, window->height() - 2 * kWindowMargin));
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(window));
    setAutoFillBackground(true);
    const QString title = l10n::tr(QStringLiteral("Selfbooth look"));
    setWindowTitle(title);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new DialogHeader(Icon::palette, title, this));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(kMargin, 8, kMargin, kMargin);
    body->setSpacing(kMargin);
    outer->addLayout(body, 1);

    auto* list = new QScrollArea(this);
    list->setObjectName(QStringLiteral("theme-list"));
    list->setFixedWidth(kListWidth);
    list->setFrameShape(QFrame::NoFrame);
    // The tile column takes the width of the viewport, and the tiles' pictures derive their height
    // from it; the list then scrolls downwards only.
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tiles = new QWidget(list);
    auto* tileColumn = new QVBoxLayout(tiles);
    tileColumn->setContentsMargins(0, 0, 0, 0);
    tileColumn->setSpacing(12);
    for (const KioskTheme& theme : KioskTheme::all()) {
        auto* tile = new ThemeTile(theme, tiles);
        // The lambda keeps a reference to the skin itself, not to the loop's variable, so it stays
        // good after the loop as long as the skin does.
        connect(tile, &QAbstractButton::clicked, this, [this, &theme] { _focus(theme); });
        tiles_.push_back(tile);
        tileColumn->addWidget(tile);
    }
    tileColumn->addWidget(new CustomCard(QUrl(QStringLiteral(ORVELA_MAKER_CONTACT_URL)), tiles));
    tileColumn->addStretch(1);
    list->setWidget(tiles);
    body->addWidget(list);

    auto* side = new QVBoxLayout;
    side->setSpacing(16);
    screens_ = new SegmentRow(QStringLiteral("theme-screen"), SegmentRow::Mark::none,
                              [this](int index) { _chooseScreen(index); }, this);
    screens_->setSegments(screenSegments(), 0);
    // Names each segment after its screen id, for example "theme-screen-qr", so it can be found
    // without its translated label.
    for (std::size_t index = 0; index < kThemeScreens.size(); ++index)
        screens_->segment(int(index))->setObjectName(QStringLiteral("theme-screen-") +
                                                     QString::fromLatin1(kThemeScreens[index].id));
    side->addWidget(screens_, 0, Qt::AlignLeft);
    auto* frame = new PreviewFrame(this);
    // The frame is the parent and owns the picture; `hold` only tells it which child to place.
    preview_ = new KioskThemeShot(*focused_, screen_, kPreviewRadius, frame);
    frame->hold(preview_);
    side->addWidget(frame, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kMargin);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    name_ = new ThemedLabel(&TextTheme::titleMedium, this);
    name_->setObjectName(QStringLiteral("theme-name"));
    description_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    description_->setObjectName(QStringLiteral("theme-description"));
    description_->setWordWrap(true);
    where_ = new ThemedLabel(&TextTheme::bodySmall, this);
    where_->setObjectName(QStringLiteral("theme-where"));
    where_->color(&StudioColors::textMuted);
    for (QWidget* text : {static_cast<QWidget*>(name_), static_cast<QWidget*>(description_),
                          static_cast<QWidget*>(where_)})
        texts->addWidget(text);
    bottom->addLayout(texts, 1);
    use_ = new QPushButton(this);
    use_->setObjectName(QStringLiteral("theme-use"));
    StudioTheme::setVariant(use_, "filled");
    use_->setFixedHeight(kUseHeight);
    use_->setCursor(Qt::PointingHandCursor);
    connect(use_, &QPushButton::clicked, this, &ThemePicker::_use);
    bottom->addWidget(use_, 0, Qt::AlignBottom);
    side->addLayout(bottom);
    body->addLayout(side, 1);

    // Both sources feed the same method because a skin's marks depend on the setting and the
    // account together. With `this` as the receiver, the connections end with the dialog.
    connect(&app_.account(), &KioskAccount::changed, this, &ThemePicker::_show);
    connect(&app_.kiosk(), &KioskSettings::changed, this, &ThemePicker::_show);
    // Has to come last: it writes to the tiles, the labels and the button, which all exist only by
    // now.
    _show();
}

// Changes what is looked at and nothing else; the setting is written in `_use`. The chosen screen
// is kept, so two skins can be compared on the same one.
void ThemePicker::_focus(const KioskTheme& theme) {
    focused_ = &theme;
    preview_->setShot(theme, screen_);
    _show();
}

// `index` comes from the segment row and must be within `kThemeScreens`, as it is used unchecked.
// The segments are set again to move the selection; texts and marks do not depend on the screen,
// so `_show` is not needed.
void ThemePicker::_chooseScreen(int index) {
    screen_ = QString::fromLatin1(kThemeScreens[std::size_t(index)].id);
    screens_->setSegments(screenSegments(), index);
    preview_->setShot(*focused_, screen_);
}

void ThemePicker::_use() {
    // Worked out afresh at the press from the present setting and account, by the same rule
    // `_show` uses for the button's text.
    const ThemeUse use = ThemeUse::of(*focused_, app_.kiosk().themeId(), app_.account().account());
    if (use.places) {
        // The task is not awaited: it runs on by itself while the apply dialog is open, and closes
        // the picker when it is done.
        _apply(*focused_);
        return;
    }
    // Nothing goes to the studio server: the skin is this booth's alone.
    app_.kiosk().update({.themeId = focused_->id});
    // This path has no answer to wait for, so the picker closes right after the update.
    accept();
}

// `theme` is a reference that lives on across the wait, so it must name a lasting skin and not a
// temporary. When the apply dialog is closed without applying, the picker stays open on the same
// skin.
QCoro::Task<> ThemePicker::_apply(const KioskTheme& theme) {
    // The picker can be destroyed while the apply dialog is awaited. The guarded pointer turns
    // null then, and `accept` is not called on a dead object.
    QPointer<ThemePicker> self(this);
    auto asked = showApplyDialog(this, app_, theme);
    const bool applied = co_await asked;
    if (applied && self) accept();
}

// Rebuilds everything that depends on the setting, the account or the focused skin, without
// changing any of them, so it can be called at any time after construction.
void ThemePicker::_show() {
    const QString& themeId = app_.kiosk().themeId();
    const std::optional<BoothAccount>& account = app_.account().account();
    // Every tile is refreshed, not just the focused one: a change of focus or of the skin in use
    // alters the old tile as well as the new.
    for (ThemeTile* tile : tiles_)
        tile->setShown(&tile->theme() == focused_, ThemeUse::of(tile->theme(), themeId, account).inUse());

    const ThemeUse use = ThemeUse::of(*focused_, themeId, account);
    name_->setText(focused_->name());
    description_->setText(focused_->description());
    where_->setText(use.placesLine());
    // Hidden when no places are reported, so that the empty line takes no room in the layout.
    where_->setVisible(use.places.has_value());
    const bool settingOnly = !use.places;
    // With places reported, use in either place counts: a skin on the customer pages alone already
    // reads "Change where it’s used".
    const bool inUse = use.boothTheme || use.customerPagesTheme;
    if (settingOnly) {
        use_->setText(use.boothTheme ? l10n::tr(QStringLiteral("In use")) : l10n::tr(QStringLiteral("Use this look")));
        // Without places the booth's setting is all there is to change, so the button is dead for
        // the skin the booth already has. With places it stays enabled, since the skin may still
        // be moved to another place.
        use_->setEnabled(!use.boothTheme);
    } else {
        use_->setText(inUse ? l10n::tr(QStringLiteral("Change where it’s used")) : l10n::tr(QStringLiteral("Use this look")));
        use_->setEnabled(true);
    }
}

// The dialog's parent is the window of `context`, while the navigator is looked for from `context`
// itself. Nothing touches `context` after the wait, so it may be gone by then.
QCoro::Task<> showKioskThemePicker(QWidget* context, AppController& app) {
    auto shown = openPopup(context, QStringLiteral("theme picker"), new ThemePicker(app, context->window()));
    co_await shown;
}
