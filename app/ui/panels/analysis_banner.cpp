/*
 * Shows the state of one photo's analysis as an icon with a line of text, and passes the result on
 * to a face picker. `_follow` notes the photo's revision, gets the matching run from the shared
 * cache and listens for its end; `_show` and `_showPicker` then display whatever that run holds at
 * the moment. A library change with a new revision starts this over, while one with the same
 * revision just refreshes the picker.
 */
#include "app/ui/panels/analysis_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/face_picker.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kIconSize = 18;
constexpr int kPadding = 10;
// Below this share of the picture, what was taken for a person is noise.
constexpr double kPersonShare = 0.05;

struct BannerLine {
    Icon icon;
    GlyphLabel::ColorRole color;
    QString text;
};

// The order of the checks matters: an error comes first, then a missing summary means the run is
// still going, and the counts are read after that. With no face, a people share of 0.2 gives the
// face tools line, while 0.05 or less gives "No person found", as the limit itself does not count.
BannerLine lineOf(const PendingAnalysis& analysis) {
    if (analysis.error()) return {Icon::error, &StudioColors::danger, l10n::tr("AI unavailable: {error}", {{"error", *analysis.error()}})};
    if (!analysis.summary()) return {Icon::hourglassTop, &StudioColors::textMuted, l10n::tr("Analyzing photo…")};
    const AnalysisSummary& found = *analysis.summary();
    if (found.faces == 1) return {Icon::checkCircle, &StudioColors::success, l10n::tr("1 face found")};
    if (found.faces >= 2)
        return {Icon::checkCircle, &StudioColors::success, l10n::tr("{n} faces found", {{"n", found.faces}})};
    if (found.people > kPersonShare)
        return {Icon::info, &StudioColors::warning, l10n::tr("No face found: face tools have no effect")};
    return {Icon::info, &StudioColors::warning, l10n::tr("No person found in this photo")};
}

// The returned function holds a reference to the controller, which must outlive it.
AnalyzePhoto controllerAnalysis(AppController& app) {
    return [&app](PhotoPtr photo) { return app.analyze(std::move(photo)); };
}

}  // namespace

// `photo` must not be null: `_follow` reads its revision before the constructor ends.
AnalysisBanner::AnalysisBanner(AppController& app, PhotoPtr photo, AnalyzePhoto analyze, QWidget* parent)
    : QWidget(parent),
      app_(app),
      photo_(std::move(photo)),
      analyze_(analyze ? std::move(analyze) : controllerAnalysis(app)) {
    setObjectName("analysis-banner");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    icon_ = new GlyphLabel(Icon::hourglassTop, kIconSize, &StudioColors::textMuted, true, this);
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new ThemedLabel(&TextTheme::bodySmall, this);
    text_->setObjectName("analysis-text");
    text_->color(&StudioColors::text);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    // Eraser work, its undo and a saved liquify edit raise the revision through the library.
    connect(&app.library(), &Library::changed, this, [this] {
        // A change of adjustments also arrives here, and comparing revisions avoids asking for an
        // analysis again when the pixels are the same.
        if (photo_->revision() != revision_) _follow();
        else if (picker_) picker_->refresh();
    });
    _follow();
}

QString AnalysisBanner::text() const { return text_->text(); }

void AnalysisBanner::_follow() {
    // The run is shared through the cache and may still finish later, or be handed out again.
    // Dropping the old connection keeps it from updating this card, or from doing so twice.
    if (analysis_) disconnect(analysis_.get(), nullptr, this, nullptr);
    revision_ = photo_->revision();
    analysis_ = AnalysisCache::shared().analysisOf(photo_, analyze_);
    connect(analysis_.get(), &PendingAnalysis::finished, this, [this] {
        _show();
        _showPicker();
    });
    // A run taken from the cache may have ended already and will not signal again, so its state is
    // shown at once and not just from the handler above.
    _show();
    _showPicker();
}

void AnalysisBanner::_show() {
    const BannerLine line = lineOf(*analysis_);
    icon_->setIcon(line.icon);
    icon_->setColor(line.color);
    text_->setText(line.text);
}

// Without a summary, while a run is going or after it failed, an existing picker is hidden but
// kept. The first summary creates the picker and later ones are passed to that same widget; the
// number of faces is not examined here.
void AnalysisBanner::_showPicker() {
    const std::optional<AnalysisSummary>& found = analysis_->summary();
    if (!found) {
        if (picker_) picker_->hide();
        return;
    }
    if (picker_) return picker_->setSummary(*found);
    picker_ = new FacePicker(
        photo_, *found,
        [this](Adjustments adjustments, QString label) {
            app_.library().setAdjustments(*photo_, std::move(adjustments), std::move(label));
        },
        this);
    // The cast relies on the constructor having installed a `QVBoxLayout`. The picker goes to its
    // end, below the icon and text row.
    static_cast<QVBoxLayout*>(layout())->addWidget(picker_);
}

void AnalysisBanner::changeEvent(QEvent* event) {
    // The text was translated when it was set, so it has to be built again from the analysis in
    // the new language.
    if (event->type() == QEvent::LanguageChange) _show();
    QWidget::changeEvent(event);
}

void AnalysisBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    painter.setPen(QPen(colors.line, 1));
    painter.setBrush(colors.panel);
    // The inset of half a pixel centres the one pixel border on whole pixels and keeps it inside
    // the widget, where it would otherwise be cut off or blurred.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
