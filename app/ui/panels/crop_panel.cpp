/*
 * Builds the ratio chips and the rotate and flip buttons, and turns a click on one of them into a
 * changed copy of adjustments_. A click goes through _change to the onChanged callback and alters
 * nothing here. The controls move only when setAdjustments is called with the result, which also
 * becomes the base of the next click. The constructor ends with that same call, so the controls
 * start out matching the default adjustments.
 */
#include "app/ui/panels/crop_panel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/panels/live_text.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/panels/panel_section.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kChipGap = 8;
constexpr int kUnderChips = 6;
constexpr int kHintSize = 11;
constexpr int kButtonSide = 36;
constexpr qreal kButtonIcon = 20;

// `turns` quarter turns as 0 to 3; a stored count may be negative or above 3.
std::int64_t quarterTurns(std::int64_t turns) { return (turns % 4 + 4) % 4; }

// Labelled with the translation of `english`, in the language of the moment.
OutlinedIconButton* button(Icon icon, const char* english, QWidget* parent) {
    // The parent owns the button. It is built without a label, which the callback below supplies.
    auto* answer = new OutlinedIconButton(icon, kButtonIcon, kButtonSide, parent);
    followLanguage(answer, english, [answer](const QString& text) { answer->setLabel(text); });
    return answer;
}

}  // namespace

CropPanel::CropPanel(AdjustmentsEditor onChanged, QWidget* parent) : QWidget(parent), onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelSection* ratio = translatedSection("Aspect ratio", nullptr, this);
    auto* chips = new QWidget(ratio);
    auto* chipFlow = new FlowLayout(kChipGap, chips);
    // Each chip is kept with its ratio in ratios_, because setAdjustments has to find the chip
    // that matches the stored crop.
    for (CropRatio crop : kCropRatios) {
        QToolButton* chip = makeChip(QString(), true, chips);
        followLanguage(chip, [chip, crop] { setChipLabel(chip, label(crop)); });
        // The length is passed along with the data, so the name does not have to end in a null
        // character.
        chip->setObjectName(QStringLiteral("crop-ratio-") + QString::fromUtf8(name(crop).data(), qsizetype(name(crop).size())));
        connect(chip, &QToolButton::clicked, this, [this, crop] { _change({.crop = crop}); });
        chipFlow->addWidget(chip);
        ratios_.emplace_back(chip, crop);
    }
    ratio->add(chips);
    auto* hint = new ThemedLabel(&TextTheme::bodySmall, ratio);
    hint->pixelSize(kHintSize);
    hint->setWordWrap(true);
    hint->setContentsMargins(0, kUnderChips, 0, 0);
    followLanguage(hint, "Centered crop that follows the photo orientation (4:5 on a landscape shot becomes 5:4).",
                   [hint](const QString& text) { hint->setText(text); });
    ratio->add(hint);
    column->addWidget(ratio);

    PanelSection* turns = translatedSection("Rotate & flip", nullptr, this);
    auto* buttons = new QWidget(turns);
    auto* buttonFlow = new FlowLayout(kChipGap, buttons);
    auto* left = button(Icon::rotateLeft, "Rotate left", buttons);
    left->setObjectName("crop-rotate-left");
    // A left turn adds 3 rather than taking 1 away, so the result stays within 0 to 3: 0 becomes
    // 3, and a stored -1 counts as 3 and becomes 2.
    connect(left, &QAbstractButton::clicked, this,
            [this] { _change({.rotation = (quarterTurns(adjustments_.fields().rotation) + 3) % 4}); });
    auto* right = button(Icon::rotateRight, "Rotate right", buttons);
    right->setObjectName("crop-rotate-right");
    // The remainder wraps the last turn round to none: 3 becomes 0, and a stored 5 counts as 1 and
    // becomes 2.
    connect(right, &QAbstractButton::clicked, this,
            [this] { _change({.rotation = (quarterTurns(adjustments_.fields().rotation) + 1) % 4}); });
    flipH_ = button(Icon::flip, "Flip horizontal", buttons);
    flipH_->setObjectName("crop-flip-horizontal");
    connect(flipH_, &QAbstractButton::clicked, this,
            [this] { _change({.flipHorizontal = !adjustments_.fields().flipH}); });
    flipV_ = button(Icon::flip, "Flip vertical", buttons);
    flipV_->setObjectName("crop-flip-vertical");
    // Both flip buttons use the same icon, and the turn tells this one from the horizontal one.
    flipV_->setTurn(90);
    connect(flipV_, &QAbstractButton::clicked, this,
            [this] { _change({.flipVertical = !adjustments_.fields().flipV}); });
    for (QWidget* button : {static_cast<QWidget*>(left), static_cast<QWidget*>(right), static_cast<QWidget*>(flipH_),
                            static_cast<QWidget*>(flipV_)})
        buttonFlow->addWidget(button);
    turns->add(buttons);
    column->addWidget(turns);
    // This has to come last, since it goes through ratios_ and uses flipH_ and flipV_, which are
    // set above.
    setAdjustments(adjustments_);
}

void CropPanel::setAdjustments(const Adjustments& adjustments) {
    adjustments_ = adjustments;
    const AdjustmentFields& fields = adjustments_.fields();
    // A free crop frame is no ratio of the chips.
    const bool framed = fields.frame.size() == 4;
    // With a frame of four values no chip is checked, even if crop still holds one of their
    // ratios. setChecked does not emit clicked, so showing adjustments never leads back into
    // _change.
    for (const auto& [chip, crop] : ratios_) chip->setChecked(!framed && fields.crop == crop);
    flipH_->setSelected(fields.flipH);
    flipV_->setSelected(fields.flipV);
}

// The patch is applied to what was last shown. Two right turns from 0 without a setAdjustments
// between them would both hand on 1, not 1 and then 2.
void CropPanel::_change(const AdjustmentPatch& patch) { onChanged_(adjustments_.copyWith(patch)); }
