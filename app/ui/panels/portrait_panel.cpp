/*
 * Turns a table of sections and sliders into the portrait controls and ties them to one photo's
 * adjustments. A control reads the photo's present values, builds a changed copy and sends it
 * through the photo's editor; subject chips write to the library directly instead. The controls
 * are brought up to date by `refresh`, which runs on the library's change signal and after a new
 * photo is set. With no photo, default adjustments are shown and edits are dropped. The
 * constructor must build the finish chips and strength slider before the first refresh, which uses
 * them.
 */
#include "app/ui/panels/portrait_panel.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/analysis_banner.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/panels/portrait_retouch.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kChipGap = 8;
constexpr int kUnderBanner = 12;
constexpr int kBeforeFinish = 8;
constexpr int kUnderCaption = 4;
constexpr int kChipIcon = 16;
const QColor kHairBrown = QColor::fromRgba(0xFF8B4A2B);

using Reset = std::function<Adjustments(const Adjustments&)>;

// One slider of the table. A row that gives no options runs from 0 to 1.
struct SliderRow {
    const char* key;
    const char* label;  // English, translated when shown
    AdjustField field;
    AdjustSlider::Options options = {.min = 0, .max = 1};
};

// One section of the panel: its sliders in the order shown, and how to reset them. A field added
// to `sliders` must be added to `reset` by hand too, as nothing derives one from the other.
struct SectionRow {
    const char* title;  // English
    std::vector<SliderRow> sliders;
    // The section's "Reset section": its fields put back.
    Reset reset;
    // The skin finish choice follows the sliders.
    bool withFinish = false;
};

std::optional<QString> degreesReadout(double value) {
    return QString::number(std::lround(value)) + QStringLiteral("°");
}

// Pairs the member that holds a value with the patch member that changes it, so that one name
// cannot be matched with another by mistake. `PORTRAIT_FIELD(shine)` gives
// `&AdjustmentFields::shine` and `&AdjustmentPatch::shine`.
#define PORTRAIT_FIELD(name) AdjustField{&AdjustmentFields::name, &AdjustmentPatch::name}

// The table behind the panel, built on the first call and kept until the program ends. The section
// reset actions hold references to its rows, so it must stay static and unchanged. Hair colour
// runs from -60 to 60 and its intensity from -1 to 1, both with 0 in the middle; the other rows
// use 0 to 1. The names in each patch must follow the order in which the patch declares its
// fields, or the code does not compile.
const std::vector<SectionRow>& sections() {
    static const std::vector<SectionRow> rows = {
        {"Blemishes",
         {{"portrait-blemish", "Blemish removal", PORTRAIT_FIELD(blemish)},
          {"portrait-evenTone", "Light & shadow smoothing", PORTRAIT_FIELD(evenTone)},
          {"portrait-shine", "Shine removal", PORTRAIT_FIELD(shine)}},
         [](const Adjustments& a) { return a.copyWith({.blemish = 0.0, .shine = 0.0, .evenTone = 0.0}); }},
        {"Skin",
         {{"portrait-skinSmooth", "Smooth skin", PORTRAIT_FIELD(skinSmooth)},
          {"portrait-textureKeep", "Texture retention", PORTRAIT_FIELD(textureKeep)},
          {"portrait-stubble", "Remove stubble", PORTRAIT_FIELD(stubble)},
          {"portrait-tattoo", "Fade tattoos (auto)", PORTRAIT_FIELD(tattoo)}},
         [](const Adjustments& a) {
             // Texture retention goes back to 0.5, not 0, the same value "Reset all" gives it.
             // After the Female preset, for example, this section's reset moves it from 0.45 to
             // 0.5.
             return a.copyWith({.skinSmooth = 0.0, .textureKeep = 0.5, .stubble = 0.0, .tattoo = 0.0});
         }},
        {"Wrinkles",
         {{"portrait-foreheadWrinkle", "Forehead lines", PORTRAIT_FIELD(foreheadWrinkle)},
          {"portrait-eyeWrinkle", "Eye wrinkles", PORTRAIT_FIELD(eyeWrinkle)},
          {"portrait-eyeBags", "Eye bag removal", PORTRAIT_FIELD(eyeBags)},
          {"portrait-nasolabial", "Nasolabial folds", PORTRAIT_FIELD(nasolabial)},
          {"portrait-neckLines", "Neck lines", PORTRAIT_FIELD(neckLines)},
          {"portrait-lipLines", "Lip lines", PORTRAIT_FIELD(lipLines)}},
         [](const Adjustments& a) {
             return a.copyWith({.eyeBags = 0.0,
                                .foreheadWrinkle = 0.0,
                                .eyeWrinkle = 0.0,
                                .nasolabial = 0.0,
                                .neckLines = 0.0,
                                .lipLines = 0.0});
         }},
        {"Skin tone",
         {{"portrait-skinUnify", "Unify skin tone", PORTRAIT_FIELD(skinUnify)},
          {"portrait-skinWhiten", "Lighten skin", PORTRAIT_FIELD(skinWhiten)}},
         [](const Adjustments& a) {
             // The finish and its strength are cleared here as well, because their controls sit
             // inside this section.
             return a.copyWith({.skinUnify = 0.0, .skinWhiten = 0.0, .skinTexture = 0, .skinTextureAmount = 0.0});
         },
         true},
        {"Eyes",
         {{"portrait-eyeBrighten", "Brighten eyes", PORTRAIT_FIELD(eyeBrighten)},
          {"portrait-eyeWhiten", "Whiten eyes", PORTRAIT_FIELD(eyeWhiten)},
          {"portrait-eyeEnlarge", "Enlarge eyes", PORTRAIT_FIELD(eyeEnlarge)},
          {"portrait-redEye", "Remove red-eye", PORTRAIT_FIELD(redEye)},
          {"portrait-catchlight", "Catchlights", PORTRAIT_FIELD(catchlight)}},
         // The iris edits have no slider here but are eye work all the same.
         [](const Adjustments& a) {
             return a.copyWith({.eyeBrighten = 0.0,
                                .eyeWhiten = 0.0,
                                .eyeEnlarge = 0.0,
                                .redEye = 0.0,
                                .irisHue = 0.0,
                                .irisBright = 0.0,
                                .catchlight = 0.0});
         }},
        {"Teeth",
         {{"portrait-teethWhiten", "Whiten teeth", PORTRAIT_FIELD(teethWhiten)}},
         [](const Adjustments& a) { return a.copyWith({.teethWhiten = 0.0}); }},
        {"Hair",
         {{"portrait-hairHue", "Hair color", PORTRAIT_FIELD(hairHue),
           {.min = -60,
            .max = 60,
            .format = degreesReadout,
            .colors = AdjustSlider::hues(25, 60, 0.6, 0.6),
            .step = 1.0}},
          {"portrait-hairSaturation", "Hair color intensity", PORTRAIT_FIELD(hairSaturation),
           {.min = -1, .max = 1, .colors = AdjustSlider::amount(kHairBrown), .step = 0.01}},
          {"portrait-hairGloss", "Hair gloss", PORTRAIT_FIELD(hairGloss)},
          {"portrait-whiteHair", "Cover grey hair", PORTRAIT_FIELD(whiteHair)}},
         [](const Adjustments& a) {
             // For hue and intensity, 0 is the middle of the slider, not its left end.
             return a.copyWith({.hairHue = 0.0, .hairSaturation = 0.0, .hairGloss = 0.0, .whiteHair = 0.0});
         }},
        {"Face shape",
         {{"portrait-faceSlim", "Slim face", PORTRAIT_FIELD(faceSlim)},
          {"portrait-noseSlim", "Slim nose", PORTRAIT_FIELD(noseSlim)},
          {"portrait-cheekPlump", "Fuller cheeks", PORTRAIT_FIELD(cheekPlump)},
          {"portrait-smile", "Smile", PORTRAIT_FIELD(smile)},
          {"portrait-doubleChin", "Reduce double chin", PORTRAIT_FIELD(doubleChin)}},
         [](const Adjustments& a) {
             return a.copyWith(
                 {.faceSlim = 0.0, .noseSlim = 0.0, .cheekPlump = 0.0, .smile = 0.0, .doubleChin = 0.0});
         }},
    };
    return rows;
}

#undef PORTRAIT_FIELD

// A finish chip: its label and the number stored in `skinTexture` when it is picked. 0 stands for
// no finish, which `withFinish` and `refresh` both rely on.
struct Finish {
    const char* label;  // English
    std::int64_t texture;
};
constexpr Finish kFinishes[] = {{"None", 0}, {"Matte", 1}, {"Satin", 2}, {"Dewy", 3}};
// The strength a finish starts at when none was set.
constexpr double kFirstFinishStrength = 0.6;

// The choice of a skin finish: none clears its strength too; a finish keeps a strength set
// before, or starts at the first one.
Adjustments withFinish(const Adjustments& adjustments, std::int64_t texture) {
    // Clearing the strength here means a finish picked after "None" starts at 0.6 again. Matte set
    // to 0.3 stays at 0.3 on a change to Satin, but going through "None" gives Satin 0.6.
    if (texture == 0) return adjustments.copyWith({.skinTexture = 0, .skinTextureAmount = 0.0});
    // A strength of exactly 0 counts as not set, even if the user dragged the slider there:
    // picking another finish then raises it to 0.6.
    const double amount = adjustments.fields().skinTextureAmount;
    return adjustments.copyWith(
        {.skinTexture = texture, .skinTextureAmount = amount == 0 ? kFirstFinishStrength : amount});
}

}  // namespace

// Builds the controls once, then lets `setPhoto` fill them. The two callbacks given to `sliders_`
// look up the photo and editor each time they run, so the sliders keep working after a change of
// photo without being rebuilt.
PortraitPanel::PortraitPanel(AppController& app, PhotoPtr photo, QWidget* parent)
    : QScrollArea(parent),
      app_(app),
      sliders_([this] { return _current(); }, [this](Adjustments changed) { _edit(std::move(changed)); }) {
    const auto [body, column] = makePanelColumn(this, "portrait-panel");
    column_ = column;
    // The banner's place: it is made for each photo.
    column_->addSpacing(kUnderBanner);

    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(kChipGap, chips);
    for (Subject subject : kSubjects) {
        QToolButton* chip = makeChip(QString(), false, chips);
        const char* english = englishLabel(subject);
        followLanguage(chip, english, [chip](const QString& text) { setChipLabel(chip, text); });
        // Built from the English label, so the object name stays the same whatever the interface
        // language.
        chip->setObjectName(QStringLiteral("portrait-subject-") + QString::fromLatin1(english));
        // Goes past `_edit` so that the history step can name the subject, as in "Portrait:
        // Female". For the same reason it has to test for a missing photo itself.
        connect(chip, &QToolButton::clicked, this, [this, subject, english] {
            if (photo_)
                app_.library().setAdjustments(*photo_, apply(subject, _current()),
                                              QStringLiteral("Portrait: ") + QString::fromLatin1(english));
        });
        flow->addWidget(chip);
    }
    resetAll_ = makeChip(QString(), false, chips);
    followLanguage(resetAll_, "Reset all", [this](const QString& text) { setChipLabel(resetAll_, text); });
    resetAll_->setObjectName("portrait-reset-all");
    resetAll_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    resetAll_->setIconSize({kChipIcon, kChipIcon});
    // Starts from the values at the time of the click, so edits outside the portrait fields are
    // kept.
    connect(resetAll_, &QToolButton::clicked, this, [this] { _edit(resetPortrait(_current())); });
    flow->addWidget(resetAll_);
    column_->addWidget(chips);

    auto* hint = new Hint(QString(), body);
    followLanguage(hint, "Pick the kind of subject for a natural starting point, then fine-tune.",
                   [hint](const QString& text) { hint->setText(text); });
    column_->addWidget(hint);

    // `row` must be a reference into the static table: the reset action holds on to it and uses it
    // long after this loop ends.
    for (const SectionRow& row : sections()) {
        auto* section = new ToolSection(
            l10n::tr(QString::fromUtf8(row.title)), true, [this, &row] { _edit(row.reset(_current())); }, body);
        for (const SliderRow& slider : row.sliders)
            section->add(sliders_.add(slider.key, slider.label, slider.field, slider.options, section));
        // Exactly one row must set this flag. With none, `finishStrength_` would never be
        // assigned, yet `refresh` uses it; with two, only the last strength slider would be shown
        // and hidden.
        if (row.withFinish) section->add(_finishChoice(section));
        column_->addWidget(section);
    }
    column_->addStretch(1);
    setWidget(body);
    _showResetIcon();

    connect(&app.library(), &Library::changed, this, &PortraitPanel::refresh);
    // Comes last: `refresh` needs the finish controls, and `_showBanner` takes its parent from
    // `widget()`, which is set just above.
    setPhoto(std::move(photo));
}

// Builds the finish chips and the strength slider, and records them in `finishes_` and
// `finishStrength_` for `refresh`. The slider joins `sliders_` like those of the table.
QWidget* PortraitPanel::_finishChoice(QWidget* parent) {
    auto* choice = new QWidget(parent);
    auto* column = new QVBoxLayout(choice);
    column->setContentsMargins(0, kBeforeFinish, 0, 0);
    column->setSpacing(0);
    auto* caption = new ThemedLabel(&TextTheme::labelSmall, choice);
    followLanguage(caption, "Skin finish", [caption](const QString& text) { caption->setText(text); });
    caption->setContentsMargins(0, 0, 0, kUnderCaption);
    column->addWidget(caption);
    auto* chips = new QWidget(choice);
    auto* flow = new FlowLayout(kChipGap, chips);
    for (const Finish& finish : kFinishes) {
        QToolButton* chip = makeChip(QString(), true, chips);
        followLanguage(chip, finish.label, [chip](const QString& text) { setChipLabel(chip, text); });
        chip->setObjectName(QStringLiteral("portrait-finish-") + QString::fromLatin1(finish.label));
        connect(chip, &QToolButton::clicked, this,
                [this, texture = finish.texture] { _edit(withFinish(_current(), texture)); });
        flow->addWidget(chip);
        finishes_.emplace_back(chip, finish.texture);
    }
    column->addWidget(chips);
    finishStrength_ = sliders_.add("portrait-skinTextureAmount", "Finish strength",
                                   {&AdjustmentFields::skinTextureAmount, &AdjustmentPatch::skinTextureAmount},
                                   {.min = 0, .max = 1}, choice);
    column->addWidget(finishStrength_);
    return choice;
}

// The editor is made anew along with the photo, so that later edits do not go to the one shown
// before. A null photo leaves a default editor, which `_edit` tests for, and no banner.
void PortraitPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    edit_ = photo_ ? editorFor(app_, photo_, QStringLiteral("Portrait")) : AdjustmentsEditor();
    _showBanner();
    refresh();
}

void PortraitPanel::_showBanner() {
    if (banner_) {
        column_->removeWidget(banner_);
        // The old banner is destroyed only once control is back in the event loop, so it leaves
        // the layout first to free the top place for the new one.
        banner_->deleteLater();
        banner_ = nullptr;
    }
    if (!photo_) return;
    banner_ = new AnalysisBanner(app_, photo_, {}, widget());
    // Index 0 keeps the banner above the spacing that the constructor added first.
    column_->insertWidget(0, banner_);
}

// Copies the photo's values into the controls. `setChecked` does not emit `clicked`, so marking
// the chosen finish here does not start another edit.
void PortraitPanel::refresh() {
    const Adjustments adjustments = _current();
    const std::int64_t texture = adjustments.fields().skinTexture;
    for (const auto& [chip, finish] : finishes_) chip->setChecked(finish == texture);
    // Depends on the finish, not the strength: the slider stays in view when its value is 0 and a
    // finish is chosen.
    finishStrength_->setVisible(texture != 0);
    sliders_.show(adjustments);
}

void PortraitPanel::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // The icon is made with the text colour of the moment, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange) _showResetIcon();
}

void PortraitPanel::_showResetIcon() {
    resetAll_->setIcon(glyphIcon(Icon::restartAlt, kChipIcon, StudioTheme::colors(this).text));
}

// Read afresh for each edit, so that a change builds on the photo's latest values and not on what
// the controls last showed.
Adjustments PortraitPanel::_current() const { return photo_ ? photo_->adjustments() : Adjustments(); }

void PortraitPanel::_edit(Adjustments adjustments) {
    if (edit_) edit_(std::move(adjustments));
}
