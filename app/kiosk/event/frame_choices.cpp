/*
 * Gives each frame a guest can print in its key, name and short code, and searches and sorts lists
 * of them. A choice is made by ofBuiltIn or ofSlot, so exactly one of builtIn_ and slot_ is set;
 * the methods test slot_ and otherwise read builtIn_ unchecked. The key ties the parts together:
 * codes() maps by it, RecentFrames stores it and byRecent looks it up. Search and codes share
 * foldMarks, so Vietnamese names can be typed and abbreviated in plain letters.
 */
#include "app/kiosk/event/frame_choices.h"

#include <QHash>
#include <algorithm>

#include "app/l10n/tr.h"
#include "app/services/settings/settings_store.h"

namespace {

const QString kRecentKey = QStringLiteral("event.recentFrames");

// A string_view needn't end in a null, so the length is passed along.
QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The precomposed lower-case Vietnamese letters, each run with the base letter it folds to.
struct FoldRun {
    // Read up to the terminating null, one UTF-16 unit per letter, so a letter that needs two
    // units can't be listed here.
    const char16_t* letters;
    char16_t base;
};
constexpr FoldRun kFoldRuns[] = {
    {u"àáạảãâầấậẩẫăằắặẳẵ", u'a'}, {u"èéẹẻẽêềếệểễ", u'e'}, {u"ìíịỉĩ", u'i'},
    {u"òóọỏõôồốộổỗơờớợởỡ", u'o'}, {u"ùúụủũưừứựửữ", u'u'}, {u"ỳýỵỷỹ", u'y'},
    {u"đ", u'd'},
};

const QHash<char16_t, char16_t>& foldTable() {
    // Built on the first call and then shared; the initialisation of a local static is
    // thread-safe.
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> built;
        for (const FoldRun& run : kFoldRuns)
            for (const char16_t* letter = run.letters; *letter; ++letter) built.insert(*letter, run.base);
        return built;
    }();
    return table;
}

bool isCodeCharacter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString foldMarks(const QString& text) {
    // Lower-casing has to come first, as the table holds lower-case letters only: "Đ" becomes "đ"
    // and then "d". Each unit is replaced by one unit, so the length stays the same from here on.
    QString folded = text.toLower();
    const QHash<char16_t, char16_t>& table = foldTable();
    for (QChar& unit : folded)
        if (const auto found = table.constFind(unit.unicode()); found != table.cend()) unit = QChar(*found);
    return folded;
}

FrameChoice FrameChoice::ofBuiltIn(BoothFrameStyle style, std::optional<StripLayout> layout) {
    FrameChoice choice;
    choice.builtIn_ = style;
    choice.layout_ = layout;
    return choice;
}

FrameChoice FrameChoice::ofSlot(SlotFrame frame) {
    FrameChoice choice;
    choice.slot_ = std::move(frame);
    return choice;
}

// Built from the style's id and the layout's name rather than their translated labels, so a stored
// key still matches after a change of language. The style clean_white without a layout gives
// "builtin:clean_white".
QString FrameChoice::key() const {
    if (slot_) return slot_->key();
    QString key = QStringLiteral("builtin:") + textOf(builtIn_->id);
    if (layout_) key += QLatin1Char(':') + textOf(layout_->name());
    return key;
}

QString FrameChoice::name() const {
    if (slot_) return slot_->name();
    const QString label = l10n::tr(QString::fromUtf8(builtIn_->label));
    return layout_ ? label + QStringLiteral(" · ") + layoutName(*layout_) : label;
}

QString FrameChoice::category() const {
    return slot_ ? frameCategoryLabel(slot_->category()) : label(builtIn_->group());
}

FrameGroup FrameChoice::group() const {
    return slot_ ? frameGroupOfCategory(slot_->category().toStdString()) : builtIn_->group();
}

// A slot frame or a fixed layout leaves exactly one possible count; only an open built-in choice
// passes on the caller's set.
std::set<int> FrameChoice::photoCounts(const std::set<int>& builtInCounts) const {
    if (slot_) return {int(slot_->slotRects().size())};
    if (layout_) return {layout_->cellsPerPanel()};
    return builtInCounts;
}

// The name and category are compared with inner spaces kept, the code without them: "hty 2" finds
// the code "HTY2" because it is looked up there as "hty2".
bool FrameChoice::matches(const QString& query, const QString& code) const {
    const QString wanted = foldMarks(query.trimmed());
    if (wanted.isEmpty()) return true;
    if (foldMarks(name()).contains(wanted) || foldMarks(category()).contains(wanted)) return true;
    QString unspaced = wanted;
    unspaced.remove(QLatin1Char(' '));
    return foldMarks(code).contains(unspaced);
}

// Must not be called on a slot-frame choice, where builtIn_ is empty.
FrameChoice FrameChoice::inLayout(StripLayout layout) const { return ofBuiltIn(*builtIn_, layout); }

QString FrameChoice::layoutName(const StripLayout& layout) {
    if (layout == StripLayout::single4x6) return l10n::tr(QStringLiteral("1 photo"));
    if (layout == StripLayout::pair4x6) return l10n::tr(QStringLiteral("2 photos"));
    if (layout == StripLayout::stack4x6x3) return l10n::tr(QStringLiteral("3 photos"));
    if (layout == StripLayout::strip2x6x3) return l10n::tr(QStringLiteral("3 photos, strip"));
    if (layout == StripLayout::double2x6x4) return l10n::tr(QStringLiteral("4 photos, strip"));
    if (layout == StripLayout::grid4x6) return l10n::tr(QStringLiteral("4 photos, grid"));
    return layout.label();
}

std::vector<FrameChoice> FrameChoice::all(const std::vector<SlotFrame>& studio, const std::vector<SlotFrame>& local) {
    std::vector<FrameChoice> choices;
    for (const SlotFrame& frame : studio) choices.push_back(ofSlot(frame));
    for (const SlotFrame& frame : local) choices.push_back(ofSlot(frame));
    for (const BoothFrameStyle& style : kBoothFrameStyles) choices.push_back(ofBuiltIn(style));
    return choices;
}

QString FrameChoice::codeOf(const QString& name) {
    // Marks are folded before the scan, since only A to Z and 0 to 9 count as code characters:
    // "Đám Cưới" gives "DC", where an unfolded "Đ" would break the word.
    const QString upper = foldMarks(name).toUpper();
    QString letters;
    QString digits;
    for (qsizetype at = 0; at < upper.size();) {
        if (!isCodeCharacter(upper[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < upper.size() && isCodeCharacter(upper[end])) ++end;
        const QStringView word = QStringView(upper).sliced(at, end - at);
        // A word that begins with a digit adds no letter. Letters and digits are gathered apart
        // and joined at the end, so "2 Hearts" gives "H2".
        if (!isDigit(word.front())) letters += word.front();
        const auto firstDigit = std::find_if(word.begin(), word.end(), isDigit);
        // Takes only the word's first run of digits: "Y2K" adds 2, and "A1B2" adds 1.
        for (auto digit = firstDigit; digit != word.end() && isDigit(*digit); ++digit) digits += *digit;
        at = end;
    }
    const QString code = letters + digits;
    return code.isEmpty() ? QStringLiteral("K") : code;
}

// Three choices that share the code "HTY2" get "HTY2", "HTY2-2" and "HTY2-3". A plain code never
// contains a hyphen, so a numbered one can't clash with it. The numbers follow the list's order,
// so another order can give a frame another code.
std::map<QString, QString> FrameChoice::codes(const std::vector<FrameChoice>& choices) {
    QHash<QString, int> seen;
    std::map<QString, QString> codes;
    for (const FrameChoice& choice : choices) {
        const QString code = codeOf(choice.name());
        const int before = seen.value(code);
        codes[choice.key()] = before == 0 ? code : code + QLatin1Char('-') + QString::number(before + 1);
        seen[code] = before + 1;
    }
    return codes;
}

// With choices A B C D and the recent keys C, A, the result is C A B D. Recent keys that match no
// choice are ignored, and the stable sort keeps choices with equal keys in their given order.
std::vector<FrameChoice> FrameChoice::byRecent(const std::vector<FrameChoice>& choices, const QStringList& recent) {
    QHash<QString, qsizetype> position;
    for (qsizetype at = 0; at < recent.size(); ++at) position[recent[at]] = at;
    std::vector<FrameChoice> ordered;
    std::vector<FrameChoice> others;
    for (const FrameChoice& choice : choices) (position.contains(choice.key()) ? ordered : others).push_back(choice);
    std::stable_sort(ordered.begin(), ordered.end(), [&](const FrameChoice& a, const FrameChoice& b) {
        return position.value(a.key()) < position.value(b.key());
    });
    ordered.insert(ordered.end(), others.begin(), others.end());
    return ordered;
}

RecentFrames::RecentFrames(SettingsStore& store) : store_(store) {}

QStringList RecentFrames::load() const { return store_.getStringList(kRecentKey).value_or(QStringList{}); }

QStringList RecentFrames::used(const QString& key) {
    // The key goes in front and older copies of it are skipped, so using a listed frame again
    // moves it up without lengthening the list. A new key on a full list of 20 pushes out the last
    // one.
    QStringList keys{key};
    for (const QString& stored : load())
        if (stored != key) keys << stored;
    keys = keys.mid(0, kMaxKeys);
    store_.setStringList(kRecentKey, keys);
    return keys;
}
