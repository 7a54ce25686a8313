#pragma once

#include <QRectF>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/engine/slot_tilt.h"

enum class SlotFrameSource { studio, local };

// A frame picture with transparent windows ("slots") where photos go: a studio's frame from
// its server, or the operator's own PNG. An immutable value, identified by its key.
class SlotFrame {
public:
    struct Fields {
        QString id;
        QString name;
        QString category;
        int width = 0;
        int height = 0;
        std::vector<QRectF> slotRects;                 // photo windows in reading order, frame pixels
        std::vector<std::optional<SlotTilt>> tilts;  // beside `slotRects`, possibly shorter
        SlotFrameSource source = SlotFrameSource::studio;
        std::optional<QString> imageUrl;
        std::optional<QString> path;
    };

    explicit SlotFrame(Fields fields) : f_(std::move(fields)) {}

    const QString& id() const { return f_.id; }
    const QString& name() const { return f_.name; }
    const QString& category() const { return f_.category; }
    int width() const { return f_.width; }
    int height() const { return f_.height; }
    const std::vector<QRectF>& slotRects() const { return f_.slotRects; }
    const std::vector<std::optional<SlotTilt>>& tilts() const { return f_.tilts; }
    SlotFrameSource source() const { return f_.source; }
    const std::optional<QString>& imageUrl() const { return f_.imageUrl; }
    const std::optional<QString>& path() const { return f_.path; }

    // The source's name, ":" and the id, such as "local:lq2k7v0x9c".
    QString key() const;
    SlotFrame withPath(QString path) const;

    nlohmann::ordered_json toJson() const;
    // Throws std::runtime_error when a value has the wrong kind (the record as a whole is
    // then unusable). A missing or unknown "source" is a studio frame.
    static SlotFrame fromJson(const nlohmann::json& json);

    friend bool operator==(const SlotFrame& a, const SlotFrame& b) { return a.key() == b.key(); }

private:
    Fields f_;
};

std::size_t qHash(const SlotFrame& frame, std::size_t seed = 0);
