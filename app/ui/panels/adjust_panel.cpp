/*
 * Builds three titled sections of sliders from one table and ties them to the `Adjustments` copy
 * the panel holds. A moved slider takes that copy through the first function given to `sliders_`,
 * and the changed copy leaves through the second one to `onChanged_`. The panel does not store the
 * change itself: the holder has to bring the result back through `setAdjustments`, or the next
 * move would start from the old values.
 */
#include "app/ui/panels/adjust_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_section.h"
#include "app/ui/theme/studio_theme.h"

namespace {

struct SliderRow {
    const char* key;
    const char* label;  // English, translated when shown
    AdjustField field;
    double min, max;
    std::vector<QColor> colors;
};

// The numbers are read as 0xAARRGGBB with the alpha kept, so the leading FF is needed: 0x004A86E8
// would give a fully transparent colour.
std::vector<QColor> rgb(std::initializer_list<QRgb> colors) {
    std::vector<QColor> answer;
    for (QRgb color : colors) answer.push_back(QColor::fromRgba(color));
    return answer;
}

// `QString::number` writes the minus itself, so a sign is added for zero and above alone: 0 reads
// "+0.00 EV" and -1.5 reads "-1.50 EV".
std::optional<QString> exposureReadout(double value) {
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 2) + QStringLiteral(" EV");
}

// Equal to the slider's own default for a range of -1 to 1, (1 - -1) / 200 = 0.01, but it stays
// the same if a row's range changes.
constexpr double kColorStep = 0.01;

}  // namespace

AdjustPanel::AdjustPanel(AdjustmentsEditor onChanged, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      sliders_([this] { return adjustments_; }, [this](Adjustments changed) { onChanged_(std::move(changed)); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* reset = new QPushButton;
    reset->setObjectName("adjust-light-reset");
    followLanguage(reset, "Reset", [reset](const QString& text) { reset->setText(text); });
    reset->setFocusPolicy(Qt::TabFocus);
    StudioTheme::setVariant(reset, "text");
    connect(reset, &QPushButton::clicked, this, [this] { onChanged_(lightReset(adjustments_)); });

    // Sections and rows appear in the order of this table. A row with an empty colour list gets
    // the plain slider without step buttons.
    const struct {
        const char* title;
        QWidget* action;
        std::vector<SliderRow> rows;
    } sections[] = {
        {"Light",
         reset,
         {{"adjust-exposure", "Exposure", {&AdjustmentFields::exposure, &AdjustmentPatch::exposure}, -3, 3, {}},
          {"adjust-contrast", "Contrast", {&AdjustmentFields::contrast, &AdjustmentPatch::contrast}, -1, 1, {}},
          {"adjust-highlights", "Highlights", {&AdjustmentFields::highlights, &AdjustmentPatch::highlights}, -1, 1, {}},
          {"adjust-shadows", "Shadows", {&AdjustmentFields::shadows, &AdjustmentPatch::shadows}, -1, 1, {}}}},
        {"White balance",
         nullptr,
         {{"adjust-temperature", "Temperature", {&AdjustmentFields::temperature, &AdjustmentPatch::temperature}, -1, 1,
           rgb({0xFF4A86E8, 0xFFB8B8B8, 0xFFF2B33D})},
          {"adjust-tint", "Tint", {&AdjustmentFields::tint, &AdjustmentPatch::tint}, -1, 1,
           rgb({0xFF4CC46A, 0xFFB8B8B8, 0xFFD65BC8})}}},
        {"Color",
         nullptr,
         {{"adjust-vibrance", "Vibrance", {&AdjustmentFields::vibrance, &AdjustmentPatch::vibrance}, -1, 1,
           rgb({0xFF9A9A9A, 0xFFB9A58F, 0xFFF08A3C})},
          {"adjust-saturation", "Saturation", {&AdjustmentFields::saturation, &AdjustmentPatch::saturation}, -1, 1,
           rgb({0xFF9A9A9A, 0xFFC9A0A0, 0xFFE8453C})}}},
    };
    for (const auto& [title, action, rows] : sections) {
        PanelSection* section = translatedSection(title, action, this);
        for (const SliderRow& row : rows) {
            AdjustSlider::Options options{.min = row.min, .max = row.max};
            // The row is recognised by its member pointer, not by its key or label, so renaming
            // those leaves the EV read-out in place.
            if (row.field.value == &AdjustmentFields::exposure) options.format = exposureReadout;
            if (!row.colors.empty()) {
                options.colors = row.colors;
                options.step = kColorStep;
            }
            section->add(sliders_.add(QString::fromLatin1(row.key), row.label, row.field, std::move(options), section));
        }
        column->addWidget(section);
    }
    setAdjustments(adjustments_);
}

// The copy is stored before the sliders show it, since it is also the base of the next change and
// of "Reset".
void AdjustPanel::setAdjustments(const Adjustments& adjustments) {
    adjustments_ = adjustments;
    sliders_.show(adjustments_);
}

// Keeps the geometry, then puts the HSL bands back on top. White balance and colour values
// therefore go back to their defaults too, although the button sits in the Light section.
Adjustments AdjustPanel::lightReset(const Adjustments& adjustments) {
    return adjustments.geometryOnly().copyWith({.hsl = adjustments.fields().hsl});
}
