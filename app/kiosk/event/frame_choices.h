#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/engine/strip_layout.h"
#include "app/services/output/booth_frames.h"
#include "app/services/output/slot_frame.h"

class SettingsStore;

// A frame guests may print an event's shots in: a built-in frame style, possibly fixed to one
// layout, or a slot frame from the studio or from this computer. An immutable value.
class FrameChoice {
public:
    static FrameChoice ofBuiltIn(BoothFrameStyle style, std::optional<StripLayout> layout = std::nullopt);
    static FrameChoice ofSlot(SlotFrame frame);

    // Set on a built-in choice only.
    const std::optional<BoothFrameStyle>& builtIn() const { return builtIn_; }
    // Set on a slot-frame choice only.
    const std::optional<SlotFrame>& slot() const { return slot_; }
    // A built-in choice's fixed layout; none when the guest picks one.
    const std::optional<StripLayout>& layout() const { return layout_; }

    // The identity across lists, prints and restarts: the slot frame's own key, else
    // "builtin:" + style id, and ":" + the layout's name when it has one.
    QString key() const;
    // A slot frame's name as stored; a style's label in the interface language, with
    // " · " and `layoutName` when fixed to a layout.
    QString name() const;
    QString category() const;
    FrameGroup group() const;
    // How many photos a print in this frame takes; `builtInCounts` (copied) for a built-in
    // choice without layout.
    std::set<int> photoCounts(const std::set<int>& builtInCounts) const;
    // The search test: `query` in the name, the category or `code` (spaces of the query
    // ignored there), all folded by `foldMarks`; an empty query matches.
    bool matches(const QString& query, const QString& code) const;
    // The same style fixed to `layout`; built-in choices only.
    FrameChoice inLayout(StripLayout layout) const;

    // The short layout label of frame lists, in the interface language.
    static QString layoutName(const StripLayout& layout);
    // What the event setup offers: the studio's frames, the local ones, then each built-in
    // style without layout, in their fixed order.
    static std::vector<FrameChoice> all(const std::vector<SlotFrame>& studio, const std::vector<SlotFrame>& local);
    // The initials of a name's words and then each word's first digits ("High Teen Y2K":
    // "HTY2"); "K" when nothing is left.
    static QString codeOf(const QString& name);
    // Each choice's key to its code, made unique in the list's order by "-2", "-3", …
    static std::map<QString, QString> codes(const std::vector<FrameChoice>& choices);
    // The recently used choices first, most recent first, then the others in their order.
    static std::vector<FrameChoice> byRecent(const std::vector<FrameChoice>& choices, const QStringList& recent);

    friend bool operator==(const FrameChoice&, const FrameChoice&) = default;

private:
    FrameChoice() = default;

    std::optional<BoothFrameStyle> builtIn_;
    std::optional<SlotFrame> slot_;
    std::optional<StripLayout> layout_;
};

// The text as frame searches compare it: lower-cased, the precomposed Vietnamese letters
// made their base letter ("Đám Cưới": "dam cuoi"); nothing else changed.
QString foldMarks(const QString& text);

// The keys of the frames printed lately, most recent first, at most 20, under
// "event.recentFrames".
class RecentFrames {
public:
    static constexpr qsizetype kMaxKeys = 20;

    // The store must outlive this.
    explicit RecentFrames(SettingsStore& store);

    // Empty when nothing is stored.
    QStringList load() const;
    // Puts `key` first, once; stores and returns the new list.
    QStringList used(const QString& key);

private:
    SettingsStore& store_;
};
