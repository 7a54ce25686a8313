/*
 * Shows one photo's per-band hue, saturation and luminance shifts and sends out edits to them. The
 * panel holds a copy of the adjustments and the chosen band, and _show draws the swatches, the
 * band's name and the sliders from those two. A slider move or the reset builds a complete new
 * Adjustments and hands it to onChanged_; the held copy changes only through setAdjustments, so
 * the owner has to pass the result back for the next edit to build on it. Choosing a band changes
 * what is shown, not the photo.
 */
#include "app/ui/panels/hsl_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/panel_section.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kSwatchSide = 26;
constexpr int kSwatchGap = 8;
constexpr qreal kRing = 2;
constexpr qreal kDot = 6;

// The hue is given in degrees and scaled to the 0 to 1 that QColor expects, so 90 becomes 0.25.
// Saturation and value are already fractions.
QColor hsv(double hue, double saturation, double value) {
    return QColor::fromHsvF(float(hue / 360), float(saturation), float(value));
}

// The swatches in rows that wrap at the panel's width.
class SwatchRow : public QWidget {
public:
    explicit SwatchRow(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height depends on the width, so a layout can leave room for a second row when the
        // swatches wrap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void add(QWidget* swatch) { swatches_.push_back(swatch); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounds the row count up. With 8 swatches at width 200, perRow gives 208 / 34 = 6, the
        // rows are (8 + 6 - 1) / 6 = 2, and the height is 2 * 26 + 8 = 60.
        const int rows = (int(swatches_.size()) + perRow(width) - 1) / perRow(width);
        return rows * kSwatchSide + (rows - 1) * kSwatchGap;
    }
    // The preferred width holds the swatches in a single row: 8 of them take 8 * 26 + 7 * 8 = 264.
    QSize sizeHint() const override {
        const int n = int(swatches_.size());
        return {n * kSwatchSide + (n - 1) * kSwatchGap, kSwatchSide};
    }
    // One swatch is the least, so the row never keeps the panel from getting narrower; the rest
    // wrap.
    QSize minimumSizeHint() const override { return {kSwatchSide, kSwatchSide}; }

protected:
    // Places the swatches by hand on a pitch of 34, in the order they were added. With 6 columns,
    // index 7 falls in column 1 of row 1, at (34, 34). Swatches are placed only here, so one added
    // after the last resize has no place until the next.
    void resizeEvent(QResizeEvent*) override {
        const int columns = perRow(width());
        for (int i = 0; i < int(swatches_.size()); ++i) {
            swatches_[i]->setGeometry((i % columns) * (kSwatchSide + kSwatchGap),
                                      (i / columns) * (kSwatchSide + kSwatchGap), kSwatchSide, kSwatchSide);
        }
    }

private:
    // The last swatch of a row needs no gap after it, hence the gap added to the width: 264 gives
    // 272 / 34 = 8, while 263 gives 7. The floor of 1 keeps the divisions by perRow valid at any
    // narrow width.
    static int perRow(int width) { return std::max(1, (width + kSwatchGap) / (kSwatchSide + kSwatchGap)); }

    // Plain pointers: HslPanel creates the swatches as Qt children of this row, which deletes
    // them.
    std::vector<QWidget*> swatches_;
};

// The read-out of the hue shift: whole degrees, halves away from zero.
std::optional<QString> degrees(double value) { return QString::number(std::lround(value)) + QStringLiteral("°"); }

// The three tracks of a band: its hues either side, grey to its colour, dark to light.
struct BandTracks {
    std::vector<QColor> hue, saturation, luminance;
};

// The 30 degrees either side match the -30 to 30 range of the hue slider, so the two belong
// together. The luminance track has the swatch's own colour in its middle, where a shift of zero
// lies.
BandTracks tracksOf(HslBand band) {
    const double hue = centreHue(band);
    const QColor swatch = HslPanel::swatchColor(band);
    return {AdjustSlider::hues(hue, 30), AdjustSlider::amount(swatch),
            {hsv(hue, 0.8, 0.3), swatch, hsv(hue, 0.25, 1.0)}};
}

}  // namespace

BandSwatch::BandSwatch(HslBand band, QWidget* parent) : QAbstractButton(parent), band_(band) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The object name comes from the band's name, not its translated label, so it stays the same
    // in every language.
    setObjectName(QStringLiteral("hsl-swatch-") + QString::fromUtf8(name(band).data(), qsizetype(name(band).size())));
    retranslate();
}

// Selection and shift are flags for painting only. The panel sets them in _show; a click does not
// change them here.
void BandSwatch::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void BandSwatch::setShifted(bool shifted) {
    shifted_ = shifted;
    update();
}

void BandSwatch::retranslate() {
    setToolTip(label(band_));
    setAccessibleName(label(band_));
}

QSize BandSwatch::sizeHint() const { return {kSwatchSide, kSwatchSide}; }

// Paints from the bottom up: the filled disc, then the rings, then the dot, which must come last
// to stay visible on the disc.
void BandSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(HslPanel::swatchColor(band_));
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so a ring 2 wide drawn 1 inside the edge just touches the edge
    // instead of being cut off by the widget.
    const qreal half = kRing / 2;
    if (hasFocus()) {
        // Focus rings the swatch in the accent colour; the selection's white ring moves inside it.
        painter.setPen(QPen(StudioTheme::colors(this).accent, kRing));
        painter.drawEllipse(circle.adjusted(half, half, -half, -half));
        // The accent ring covers the outer 2, so the white one is inset by 2 + 1 = 3 and lies
        // directly against it.
        if (selected_) {
            painter.setPen(QPen(Qt::white, kRing));
            painter.drawEllipse(circle.adjusted(kRing + half, kRing + half, -kRing - half, -kRing - half));
        }
    } else if (selected_) {
        painter.setPen(QPen(Qt::white, kRing));
        painter.drawEllipse(circle.adjusted(half, half, -half, -half));
    }
    if (shifted_) {
        painter.setPen(Qt::white);
        painter.setFont(iconFont(kDot, true));
        painter.drawText(circle, Qt::AlignCenter, iconText(Icon::circle));
    }
}

// The widgets have to exist before _retranslate and _show run at the end, since both use them
// without a null check.
HslPanel::HslPanel(const Adjustments& adjustments, AdjustmentsEditor onChanged, QWidget* parent)
    : QWidget(parent), adjustments_(adjustments), onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    resetAll_ = new QPushButton(this);
    resetAll_->setObjectName("hsl-reset-all");
    StudioTheme::setVariant(resetAll_, "text");
    // Only the HSL map is replaced, by an empty one; copyWith carries the other adjustments over.
    connect(resetAll_, &QPushButton::clicked, this, [this] { onChanged_(adjustments_.copyWith({.hsl = HslMap{}})); });
    section_ = new PanelSection({}, resetAll_, this);
    column->addWidget(section_);

    auto* swatchRow = new SwatchRow(this);
    for (HslBand band : kHslBands) {
        auto* swatch = new BandSwatch(band, swatchRow);
        connect(swatch, &QAbstractButton::clicked, this, [this, band] { selectBand(band); });
        swatchRow->add(swatch);
        // The band's enum value is the index, so the values must stay below the array's size of 8.
        swatches_[std::size_t(band)] = swatch;
    }
    section_->add(swatchRow);
    bandName_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    bandName_->pixelSize(12).weight(500);
    bandName_->setContentsMargins(0, 12, 0, 0);
    section_->add(bandName_);

    // band_ still has its initial value here. _show sets the tracks anew whenever the band or the
    // adjustments change.
    BandTracks tracks = tracksOf(band_);
    // Each slider's callback sends a patch with its own field alone, which leaves the band's other
    // two shifts as they are.
    hue_ = _addShift("hsl-hue", {.label = l10n::tr(QStringLiteral("Hue")),
                                 .min = -30,
                                 .max = 30,
                                 .onChanged = [this](double v) { _change({.hue = v}); },
                                 .format = degrees,
                                 .colors = std::move(tracks.hue),
                                 .step = 1});
    saturation_ = _addShift("hsl-saturation", {.label = l10n::tr(QStringLiteral("Saturation")),
                                               .min = -1,
                                               .max = 1,
                                               .onChanged = [this](double v) { _change({.saturation = v}); },
                                               .colors = std::move(tracks.saturation),
                                               .step = 0.01});
    luminance_ = _addShift("hsl-luminance", {.label = l10n::tr(QStringLiteral("Luminance")),
                                             .min = -1,
                                             .max = 1,
                                             .onChanged = [this](double v) { _change({.luminance = v}); },
                                             .colors = std::move(tracks.luminance),
                                             .step = 0.01});
    _retranslate();
    _show();
}

// The one definition of a band's colour, used by the swatch's disc and by the slider tracks, so
// that they agree.
QColor HslPanel::swatchColor(HslBand band) { return hsv(centreHue(band), 0.8, 0.9); }

void HslPanel::setAdjustments(const Adjustments& adjustments) {
    adjustments_ = adjustments;
    _show();
}

void HslPanel::selectBand(HslBand band) {
    band_ = band;
    _show();
}

void HslPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

// Sets the band's name too, because a language change does not run _show.
void HslPanel::_retranslate() {
    section_->setTitle(l10n::tr(QStringLiteral("HSL")));
    resetAll_->setText(l10n::tr(QStringLiteral("Reset all")));
    resetAll_->setAccessibleName(resetAll_->text());
    for (BandSwatch* swatch : swatches_) swatch->retranslate();
    bandName_->setText(label(band_));
    hue_->setLabel(l10n::tr(QStringLiteral("Hue")));
    saturation_->setLabel(l10n::tr(QStringLiteral("Saturation")));
    luminance_->setLabel(l10n::tr(QStringLiteral("Luminance")));
}

// Brings each widget in line with adjustments_ and band_. The dots follow every band's shift,
// while the sliders follow the chosen band's alone.
void HslPanel::_show() {
    for (BandSwatch* swatch : swatches_) {
        swatch->setSelected(swatch->band() == band_);
        swatch->setShifted(!adjustments_.hslFor(swatch->band()).isZero());
    }
    bandName_->setText(label(band_));
    BandTracks tracks = tracksOf(band_);
    hue_->setColors(std::move(tracks.hue));
    saturation_->setColors(std::move(tracks.saturation));
    luminance_->setColors(std::move(tracks.luminance));
    const HslAdjust shift = adjustments_.hslFor(band_);
    hue_->setValue(shift.hue());
    saturation_->setValue(shift.saturation());
    luminance_->setValue(shift.luminance());
}

// Sliders stack in the section in the order of the calls, and section_ must have been created
// before the first.
AdjustSlider* HslPanel::_addShift(const char* key, AdjustSlider::Options options) {
    auto* slider = new AdjustSlider(std::move(options), this);
    slider->setObjectName(QLatin1String(key));
    section_->add(slider);
    return slider;
}

// Merges the patch into the chosen band's held shift. With hue 10 and saturation 0.2 held, moving
// luminance to 0.1 sends out 10, 0.2 and 0.1. adjustments_ itself is not touched.
void HslPanel::_change(const HslAdjust::Patch& patch) {
    onChanged_(adjustments_.withHsl(band_, adjustments_.hslFor(band_).copyWith(patch)));
}
