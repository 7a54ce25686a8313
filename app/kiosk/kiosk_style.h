#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/models/adjustments.h"

// The guest's style: a look at a strength, exposure and contrast on top of it, and the
// beauty amounts. A value; `copyWith` is the one way to change it.
class KioskStyle {
public:
    using Beauty = std::map<QString, double>;

    // Each value given replaces its field; the others are kept.
    struct Patch {
        std::optional<QString> lookId{};
        std::optional<double> strength{};
        std::optional<double> exposure{};
        std::optional<double> contrast{};
        std::optional<Beauty> beauty{};
    };

    // No look, strength 1, no tone offsets, every beauty control at its default.
    static const KioskStyle& initial();

    // No look, strength 1, no offsets and no beauty at all (`initial` is the guest's start).
    KioskStyle() = default;
    KioskStyle(QString lookId, double strength, double exposure, double contrast, Beauty beauty);

    // Empty: no look.
    const QString& lookId() const { return lookId_; }
    double strength() const { return strength_; }
    double exposure() const { return exposure_; }
    double contrast() const { return contrast_; }
    const Beauty& beauty() const { return beauty_; }
    // The amount of a beauty control; 0 when the map has none.
    double beautyOf(const QString& id) const;

    KioskStyle copyWith(const Patch& patch) const;

    friend bool operator==(const KioskStyle&, const KioskStyle&) = default;

private:
    QString lookId_;
    double strength_ = 1;
    double exposure_ = 0;
    double contrast_ = 0;
    Beauty beauty_;
};

// One beauty control the guest can set: which edit field it reads and writes.
struct KioskBeauty {
    QString id;
    // English; shown through l10n::tr.
    QString label;
    std::function<double(const Adjustments&)> read;
    std::function<Adjustments(const Adjustments&, double)> write;
    double defaultAmount;

    // Smooth skin, lighten skin, brighten eyes, whiten teeth, in this order.
    static const std::vector<KioskBeauty>& all();
};
