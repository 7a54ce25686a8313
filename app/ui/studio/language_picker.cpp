/*
 * Fills a row of segments from a fixed list of languages and writes a tap to the shared
 * `Language`, whose change signal then rebuilds the row.
 */
#include "app/ui/studio/language_picker.h"

#include <QVBoxLayout>
#include <array>

#include "app/l10n/tr.h"
#include "app/services/settings/language.h"
#include "app/ui/studio/segment_row.h"

namespace {

// The order on screen; a segment's index is also the index into this array, both when drawn and
// when tapped.
constexpr std::array kLanguages = {AppLanguage::system, AppLanguage::en, AppLanguage::vi};

}  // namespace

LanguagePicker::LanguagePicker(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    segments_ = new SegmentRow(QStringLiteral("settings-language"), SegmentRow::Mark::none,
                               [](int index) { Language::instance().set(kLanguages[std::size_t(index)]); }, this);
    column->addWidget(segments_);
    connect(&Language::instance(), &Language::changed, this, &LanguagePicker::_show);
    _show();
}

void LanguagePicker::_show() {
    std::vector<SegmentRow::Segment> segments;
    std::optional<int> selected;
    for (std::size_t index = 0; index < kLanguages.size(); ++index) {
        const AppLanguage language = kLanguages[index];
        // Only the system entry's label goes through translation, so it has to be built again
        // after each change.
        segments.push_back({language == AppLanguage::system ? l10n::tr(label(language)) : label(language)});
        // Stays empty if the current language is not in the list.
        if (Language::instance().language() == language) selected = int(index);
    }
    segments_->setSegments(segments, selected);
}
