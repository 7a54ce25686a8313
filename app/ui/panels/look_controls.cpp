/*
 * Builds the look block and keeps it a mirror of two sources: the photo (its look, strength and
 * adjustments) and the preset store (the user's looks and the look for new shots). User actions
 * write to the library or the store, and `refresh` reads both back into the texts, the slider, the
 * switch and the buttons. The slider is set silently there, or reading would turn into another
 * write. Export and import pick their files first, then go on as coroutines that hold the panel
 * through a QPointer, because it may be destroyed before the work ends, and report in a toast.
 */
#include "app/ui/panels/look_controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_toast.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kSideSpace = 16;
constexpr int kStrengthSteps = 1000;
constexpr qreal kButtonIcon = 16;
constexpr qreal kAutoIcon = 18;

// A whole percent without the sign, halves rounded away from zero: 0.375 gives 37.5 and so "38".
QString percentOf(double strength) { return QString::number(std::lround(strength * 100)); }

// Only a count of 1 takes the singular text; 0 goes with the plural one.
QString importedText(int count) {
    return count == 1 ? l10n::tr("Imported 1 look into My looks")
                      : l10n::tr("Imported {n} looks into My looks", {{"n", QString::number(count)}});
}

// The toast after a Lightroom import: what was made, what was left out, what was not a preset.
QString lightroomImportText(const LookImport& result) {
    // Joins just the parts that have something to say: two looks made and one setting dropped give
    // "Imported 2 looks into My looks. Not carried over: ...". Three empty lists give an empty
    // text.
    QStringList parts;
    if (!result.imported.empty()) parts << importedText(int(result.imported.size()));
    if (!result.ignored.isEmpty()) {
        QStringList settings;
        // The setting names serve as translation keys, so each is translated before the join.
        for (const QString& setting : result.ignored) settings << l10n::tr(setting);
        parts << l10n::tr("Not carried over: {settings}", {{"settings", settings.join(QStringLiteral(", "))}});
    }
    if (!result.failed.isEmpty())
        parts << l10n::tr("Not a preset: {files}", {{"files", result.failed.join(QStringLiteral(", "))}});
    return parts.join(QStringLiteral(". "));
}

// A text button with a glyph that takes the accent colour of every new theme.
class GlyphTextButton : public QPushButton {
public:
    GlyphTextButton(Icon icon, QWidget* parent) : QPushButton(parent), glyph_(icon) {
        setIconSize({int(kButtonIcon), int(kButtonIcon)});
        _showGlyph();
    }

protected:
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        // The accent colour is handed over when the icon is made, so a new palette needs a new
        // icon; a repaint alone would keep the old colour.
        if (event->type() == QEvent::PaletteChange) _showGlyph();
    }

private:
    void _showGlyph() { setIcon(glyphIcon(glyph_, kButtonIcon, StudioTheme::colors(this).accent)); }

    Icon glyph_;
};

QPushButton* textButton(const char* objectName, const char* english, Icon icon, QWidget* parent) {
    auto* button = new GlyphTextButton(icon, parent);
    button->setObjectName(objectName);
    StudioTheme::setVariant(button, "text");
    clickOnEnter(button);
    // Without a text of its own: its owner names it.
    if (english)
        followLanguage(button, english, [button](const QString& text) {
            button->setText(text);
            button->setAccessibleName(text);
        });
    return button;
}

// A divider line across the block, in the theme's line colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), StudioTheme::colors(this).line); }
};

}  // namespace

// True once the adjustments differ from what the look's recipe gives at the photo's strength. The
// recipe starts from the photo's present adjustments, so whatever it carries over from them
// compares equal and does not count as an edit.
bool editedAfterLook(const Photo& photo, const Preset& look) {
    return !(photo.adjustments() == Library::lookRecipe(photo.adjustments(), &look, photo.intensity()));
}

LookControls::LookControls(AppController& app, PhotoPtr photo, QWidget* parent)
    : QWidget(parent), app_(app), photo_(std::move(photo)) {
    setObjectName("look-controls");
    auto* column = new QVBoxLayout(this);
    // The extra pixel at the top is the room for the line that paintEvent draws there.
    column->setContentsMargins(kSideSpace, 12 + 1, kSideSpace, 16);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleLabel_ = new ThemedLabel(&TextTheme::titleSmall, this);
    titleLabel_->setObjectName("look-title");
    // With a minimum of 1 and an ignored width hint, a long look name cannot widen the panel;
    // `_showTitle` cuts the text to the width the layout leaves.
    titleLabel_->setMinimumWidth(1);
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(titleLabel_, 1);
    percent_ = new ThemedLabel(&TextTheme::bodySmall, this);
    percent_->setObjectName("look-percent");
    titleRow->addWidget(percent_);
    column->addLayout(titleRow);

    strength_ = new QSlider(Qt::Horizontal, this);
    strength_->setObjectName("look-strength");
    // Steps of a thousandth: a strength of 0.375 sits at 375, and the handler below turns 375 back
    // into 0.375.
    strength_->setRange(0, kStrengthSteps);
    followLanguage(strength_, "Look strength", [this](const QString& text) { strength_->setAccessibleName(text); });
    connect(strength_, &QSlider::valueChanged, this, [this](int value) {
        const std::optional<Preset> look = _look();
        if (photo_ && look) app_.library().applyLook(*photo_, &*look, double(value) / kStrengthSteps);
    });
    column->addSpacing(8);
    column->addWidget(strength_);
    column->addSpacing(12);
    column->addWidget(new Divider(this));
    column->addSpacing(8);

    auto* autoRow = new QHBoxLayout;
    autoRow->setSpacing(8);
    auto* camera = new IconButton(Icon::photoCamera, kAutoIcon, this);
    // Takes neither focus nor mouse, so the button serves as a plain glyph before the title.
    camera->setFocusPolicy(Qt::NoFocus);
    camera->setAttribute(Qt::WA_TransparentForMouseEvents);
    autoRow->addWidget(camera);
    auto* autoTitle = new ThemedLabel(&TextTheme::titleSmall, this);
    followLanguage(autoTitle, "Apply to new shots", [autoTitle](const QString& text) { autoTitle->setText(text); });
    autoRow->addWidget(autoTitle, 1);
    autoSwitch_ = new QCheckBox(this);
    autoSwitch_->setObjectName("look-auto-switch");
    StudioTheme::setVariant(autoSwitch_, "switch");
    followLanguage(autoSwitch_, "Apply to new shots",
                   [this](const QString& text) { autoSwitch_->setAccessibleName(text); });
    // setChecked does not emit `clicked`, so `refresh` can set the switch without running
    // `_switchAuto`.
    connect(autoSwitch_, &QCheckBox::clicked, this, &LookControls::_switchAuto);
    autoRow->addWidget(autoSwitch_);
    column->addLayout(autoRow);
    autoLine_ = new ThemedLabel(&TextTheme::bodySmall, this);
    autoLine_->setObjectName("look-auto-line");
    autoLine_->setWordWrap(true);
    column->addWidget(autoLine_);
    // Created without a text: `refresh` names it after the photo's look, and hides it when there
    // is nothing to offer.
    useForNewShots_ = textButton("look-use-for-new-shots", nullptr, Icon::autoAwesome, this);
    connect(useForNewShots_, &QPushButton::clicked, this, [this] {
        if (photo_ && photo_->lookId()) app_.presets().setAuto(true, photo_->intensity(), photo_->lookId());
    });
    column->addSpacing(8);
    column->addWidget(useForNewShots_, 0, Qt::AlignLeft);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(0, buttons);
    QPushButton* lightroom = textButton("look-import-lightroom", "Import Lightroom presets…", Icon::palette, buttons);
    connect(lightroom, &QPushButton::clicked, this, &LookControls::_importLightroom);
    QPushButton* importLooks = textButton("look-import", "Import looks…", Icon::fileOpen, buttons);
    connect(importLooks, &QPushButton::clicked, this, &LookControls::_importLooks);
    exportLooks_ = textButton("look-export", "Export my looks…", Icon::save, buttons);
    connect(exportLooks_, &QPushButton::clicked, this, &LookControls::_exportLooks);
    for (QWidget* button : {lightroom, importLooks, exportLooks_}) flow->addWidget(button);
    column->addSpacing(8);
    column->addWidget(buttons);

    // followLanguage calls `refresh` at once, so this has to come after the creation of the last
    // widget that `refresh` touches.
    followLanguage(this, [this] { refresh(); });
    refresh();
}

void LookControls::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    refresh();
}

// Empty without a photo or without a look on it. A look in hand therefore also means that photo_
// is not null, which `refresh` relies on.
std::optional<Preset> LookControls::_look() const {
    if (!photo_ || !photo_->lookId()) return std::nullopt;
    return app_.presets().byId(photo_->lookId());
}

void LookControls::refresh() {
    const std::optional<Preset> look = _look();
    const PresetStore& presets = app_.presets();
    if (!look) {
        title_ = l10n::tr("No look");
    } else {
        title_ = editedAfterLook(*photo_, *look) ? l10n::tr("{name} · edited", {{"name", look->name()}}) : look->name();
    }
    _showTitle();
    percent_->setVisible(bool(look));
    strength_->setVisible(bool(look));
    if (look) {
        percent_->setText(percentOf(photo_->intensity()) + QLatin1Char('%'));
        // Without the blocker a new value would emit valueChanged, and its handler would apply the
        // look to the photo during a mere refresh.
        const QSignalBlocker quiet(strength_);
        strength_->setValue(int(std::lround(photo_->intensity() * kStrengthSteps)));
    }

    const std::optional<Preset> autoLook = presets.autoLook();
    // Needs both: an enabled store that has no look for new shots still shows the switch as off.
    autoSwitch_->setChecked(presets.autoEnabled() && autoLook);
    autoLine_->setText(autoLook ? l10n::tr("{name} at {percent}%", {{"name", autoLook->name()},
                                                                    {"percent", percentOf(presets.autoIntensity())}})
                                : l10n::tr("Off — pick a look, then turn this on."));
    // No offer when this look at this strength is already the one for new shots. The strengths are
    // compared exactly, so 0.8 against 0.801 still brings the button up.
    const bool offerUse =
        look && !(autoLook && autoLook->id() == look->id() && presets.autoIntensity() == photo_->intensity());
    useForNewShots_->setVisible(offerUse);
    if (offerUse) {
        const QString text = l10n::tr("Use “{name}” for new shots", {{"name", look->name()}});
        useForNewShots_->setText(text);
        useForNewShots_->setAccessibleName(text);
    }
    exportLooks_->setEnabled(!presets.userLooks().empty());
}

void LookControls::_showTitle() {
    // title_ keeps the full text because the label holds only the cut one, from which a wider
    // panel could not get the rest back. Screen readers get the full text too.
    titleLabel_->setText(titleLabel_->fontMetrics().elidedText(title_, Qt::ElideRight, titleLabel_->width()));
    titleLabel_->setAccessibleName(title_);
}

void LookControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _showTitle();
}

void LookControls::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(QRect(0, 0, width(), 1), StudioTheme::colors(this).line);
}

// Turning on keeps the store's own look if it has one. Otherwise it offers the photo's look and
// strength, each left out when there is none.
void LookControls::_switchAuto(bool on) {
    PresetStore& presets = app_.presets();
    if (!on) {
        presets.setAuto(false);
    } else if (presets.autoLook()) {
        presets.setAuto(true);
    } else {
        const bool hasLook = photo_ && photo_->lookId();
        presets.setAuto(true, photo_ ? std::optional(photo_->intensity()) : std::nullopt,
                        hasLook ? photo_->lookId() : std::nullopt);
    }
    // The click has already flipped the switch. Reading the store back corrects it, for example to
    // off again when there is still no look for new shots.
    refresh();
}

void LookControls::_exportLooks() {
    const std::optional<std::filesystem::path> file =
        pickSaveLocation(this, l10n::tr("Orvela looks.json"), {{l10n::tr("Orvela looks"), {"json"}}});
    if (!file) return;
    // The lambda captures nothing, because its temporary object is gone after this statement while
    // the coroutine may still wait. Parameters live in the coroutine itself: the path is held by
    // value, but `app` is a reference, so the controller has to outlive the work.
    [](AppController& app, QPointer<LookControls> controls, QString path) -> QCoro::Task<> {
        QString text;
        try {
            auto exporting = app.presets().exportMine(path);
            const int count = co_await exporting;
            text = count == 1 ? l10n::tr("Exported 1 look")
                              : l10n::tr("Exported {n} looks", {{"n", QString::number(count)}});
        } catch (const std::exception& error) {
            text = l10n::tr("Could not export: {error}", {{"error", QString::fromUtf8(error.what())}});
        }
        // Null if the panel was destroyed during the wait; the export is then finished without a
        // toast.
        if (controls) showPanelToast(controls, text);
    }(app_, this, QString::fromStdString(file->string()));
}

void LookControls::_importLooks() {
    const std::optional<std::filesystem::path> file = pickFile(this, {{l10n::tr("Orvela looks"), {"json"}}});
    if (!file) return;
    [](AppController& app, QPointer<LookControls> controls, QString path) -> QCoro::Task<> {
        QString text;
        try {
            auto importing = app.presets().importFrom(path);
            text = importedText(co_await importing);
        } catch (const std::exception& error) {
            text = l10n::tr("Could not import: {error}", {{"error", QString::fromUtf8(error.what())}});
        }
        if (controls) showPanelToast(controls, text);
    }(app_, this, QString::fromStdString(file->string()));
}

void LookControls::_importLightroom() {
    const std::vector<std::filesystem::path> files =
        pickFiles(this, {{l10n::tr("Lightroom presets"), {"xmp", "lrtemplate", "dng", "cube"}}});
    // No files, as after a cancelled dialog, start no import and show no toast.
    if (files.empty()) return;
    QStringList paths;
    for (const std::filesystem::path& file : files) paths << QString::fromStdString(file.string());
    [](AppController& app, QPointer<LookControls> controls, QStringList paths) -> QCoro::Task<> {
        LookImport result;
        try {
            auto importing = app.presets().importLightroom(paths);
            result = co_await importing;
        } catch (const std::exception& error) {
            if (controls)
                showPanelToast(controls,
                               l10n::tr("Could not import: {error}", {{"error", QString::fromUtf8(error.what())}}));
            // After a throw `result` holds nothing to report or apply, so the failure toast is the
            // last step.
            co_return;
        }
        // The panel is used directly from here on, its photo included: the look goes on the photo
        // shown when the import ends, which may not be the one shown at the click.
        if (!controls) co_return;
        showPanelToast(controls, lightroomImportText(result));
        // The operator sees the first imported look at once.
        if (!result.imported.empty() && controls->photo_)
            app.library().applyLook(*controls->photo_, &result.imported.front(), 1.0);
    }(app_, this, std::move(paths));
}
