#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/engine/strip_layout.h"
#include "app/kiosk/event/frame_choices.h"
#include "app/kiosk/kiosk_style.h"
#include "app/models/photo.h"
#include "app/services/output/booth_frames.h"
#include "app/services/output/slot_frame.h"

// How one event selfbooth runs: the frames guests may print in, the print limit, the caption
// of its prints and the look every shot gets. An immutable value; the running event keeps
// it in the settings, so its JSON form is a stored format.
class EventSetup {
public:
    struct Fields {
        BoothFrameStyle frame = *BoothFrameStyle::byId("clean_white");
        // Wins over `frame` when set.
        std::optional<SlotFrame> slotFrame{};
        // In the order staff chose them; see `choices`.
        std::vector<FrameChoice> frames{};
        // None: no limit. Any int, negative included, so a difference with a count of prints
        // needs 64 bits.
        std::optional<int> printLimit{};
        QString caption{};
        bool textTop = false;
        quint32 textColor = 0xFF1A1A1A;  // 0xAARRGGBB
        double textSize = 1;
        // Empty: no look.
        QString lookId{};
        double lookStrength = 1;
        double exposure = 0;
        double contrast = 0;
        KioskStyle::Beauty beauty{};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    // What `_copy` changes: the frame (with it the slot frame, none clearing it) and the look.
    struct Patch {
        std::optional<BoothFrameStyle> frame{};
        std::optional<SlotFrame> slotFrame{};
        std::optional<KioskStyle> style{};
    };

    EventSetup() = default;
    explicit EventSetup(Fields fields) : f_(std::move(fields)) {}

    const BoothFrameStyle& frame() const { return f_.frame; }
    const std::optional<SlotFrame>& slotFrame() const { return f_.slotFrame; }
    const std::vector<FrameChoice>& frames() const { return f_.frames; }
    const std::optional<int>& printLimit() const { return f_.printLimit; }
    const QString& caption() const { return f_.caption; }
    bool textTop() const { return f_.textTop; }
    quint32 textColor() const { return f_.textColor; }
    double textSize() const { return f_.textSize; }
    const QString& lookId() const { return f_.lookId; }
    double lookStrength() const { return f_.lookStrength; }
    double exposure() const { return f_.exposure; }
    double contrast() const { return f_.contrast; }
    const KioskStyle::Beauty& beauty() const { return f_.beauty; }
    const Fields& fields() const { return f_; }

    // The frame in use: the slot frame's choice when one is set, else the built-in frame's
    // without layout.
    FrameChoice current() const;
    // The frames to list: `frames`, or `current` alone when there are none.
    std::vector<FrameChoice> choices() const;
    // The caption of slot frames; none when the caption is blank.
    std::optional<FrameText> frameText() const;
    // The look every shot gets.
    KioskStyle style() const;

    // A frame in the patch replaces both the frame and the slot frame; a style replaces the
    // whole look, its empty look id and empty beauty included (an empty id is the choice of
    // no look); everything else is carried over.
    EventSetup _copy(const Patch& patch) const;

    // Thirteen keys, always all of them, in the fields' order.
    nlohmann::ordered_json toJson() const;
    // Absent keys take the defaults; a value of the wrong type for a key fails the whole
    // read with JsonTypeError (an error of the slot frame's reader passes on as it is).
    // Unknown frame ids, layouts, choices and beauty values that are no number are left out.
    static EventSetup fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const EventSetup&, const EventSetup&) = default;

private:
    Fields f_;
};

// The screen the event page shows; its name is what usage reporting is told.
enum class EventStep { shooting, print };
QString nameOf(EventStep step);

enum class EventPrintState { composing, printing, done, failed };
// Composing or printing.
bool inProgress(EventPrintState state);

// One print a guest ordered, with everything it is made of taken at the order, so that a
// frame or picks changed meanwhile don't reach it.
struct EventPrintJob {
    StripLayout layout;
    // The picked photos in slot order.
    std::vector<PhotoPtr> photos;
    BoothFrameStyle frame;
    std::optional<SlotFrame> slotFrame{};
    // The strip's caption; none when blank.
    std::optional<QString> caption{};
    std::optional<FrameText> frameText{};
    EventPrintState state = EventPrintState::composing;
    // Why it failed, shown to staff.
    std::optional<QString> error{};
};
