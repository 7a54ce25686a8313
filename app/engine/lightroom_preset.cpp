/*
 * Reads a Lightroom preset, as an XMP packet or as template text, into named text settings and
 * tone curves, and derives from them what the app can use. `parse` picks the format by its content
 * and throws when it recognises neither. Values stay text until `_n` or `_true` interprets them,
 * so an unreadable number turns into the caller's fallback rather than an error. `bake` hands the
 * whole preset to a `Pipeline` to fill a colour table, while clarity, vignette and grain are given
 * out as separate amounts.
 */
#include "app/engine/lightroom_preset.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "app/engine/lightroom_pipeline.h"
#include "app/l10n/tr.h"

namespace {

// Clamps; a value that is not a number becomes the upper bound.
double clamped(double value, double low, double high) {
    // `std::clamp` would hand a NaN straight back, as its comparisons with the limits are both
    // false.
    return std::isnan(value) ? high : std::clamp(value, low, high);
}

}  // namespace

// Overwrites a known name in place, so each name occurs once and entries keep the order in which
// they were first added.
void LightroomPreset::Settings::replace(const QString& name, const QString& value) {
    const auto at = index_.constFind(name);
    if (at != index_.constEnd()) {
        entries_[*at].second = value;
        return;
    }
    // The size before the append is the position the new entry will get, so this must come before
    // `emplace_back`.
    index_.insert(name, entries_.size());
    entries_.emplace_back(name, value);
}

void LightroomPreset::Settings::addIfAbsent(const QString& name, const QString& value) {
    if (!has(name)) replace(name, value);
}

// Returns null for an unknown name. Otherwise the pointer leads to the stored text itself, which a
// later `replace` may change or move.
const QString* LightroomPreset::Settings::find(const QString& name) const {
    const auto at = index_.constFind(name);
    return at == index_.constEnd() ? nullptr : &entries_[*at].second;
}

LightroomPreset::LightroomPreset(QString name, Settings settings, std::map<QString, Curve> curves)
    : name_(std::move(name)), settings_(std::move(settings)), curves_(std::move(curves)) {}

LightroomPreset LightroomPreset::parse(QByteArrayView bytes, const QString& path) {
    // Searched byte for byte, so the packet is found behind any binary data (a DNG's).
    const qsizetype start = bytes.indexOf(QByteArrayView("<x:xmpmeta"));
    if (start >= 0) {
        const QByteArrayView closing("</x:xmpmeta>");
        const qsizetype close = bytes.indexOf(closing, start);
        // Without a closing tag, everything up to the end of the data is taken as the packet.
        const qsizetype end = close < 0 ? bytes.size() : close + closing.size();
        return _parseXmp(QString::fromUtf8(bytes.sliced(start, end - start)), path);
    }
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QLatin1String("s = {")) || text.contains(QLatin1String("settings = {")))
        return _parseLrTemplate(text, path);
    throw std::runtime_error(l10n::tr(QStringLiteral("Not a Lightroom preset")).toStdString());
}

// Names the features the preset uses that are left out of the result; each appears at most once.
// An empty camera profile or "Adobe Standard" does not count as a profile.
QStringList LightroomPreset::ignored() const {
    QStringList names;
    if (_n(QStringLiteral("Texture")) != 0) names << QStringLiteral("Texture");
    const QString* profile = settings_.find(QStringLiteral("CameraProfile"));
    if (settings_.has(QStringLiteral("Look")) ||
        (profile && !profile->isEmpty() && *profile != QLatin1String("Adobe Standard")))
        names << QStringLiteral("Profile");
    if (settings_.has(QStringLiteral("MaskGroupBasedCorrections")) ||
        settings_.has(QStringLiteral("PaintBasedCorrections")) ||
        settings_.has(QStringLiteral("GradientBasedCorrections")))
        names << QStringLiteral("Masks");
    if (_true(QStringLiteral("LensProfileEnable")) || _true(QStringLiteral("AutoLateralCA")))
        names << QStringLiteral("Lens corrections");
    return names;
}

// The 2012 setting is used whenever it is present, even at 0; 35 gives 0.35.
double LightroomPreset::clarity() const {
    const QString name = settings_.has(QStringLiteral("Clarity2012")) ? QStringLiteral("Clarity2012")
                                                                      : QStringLiteral("Clarity");
    return clamped(_n(name) / 100, -1, 1);
}

// An amount of -40 gives 0.4, and a preset without either setting gives zero.
double LightroomPreset::vignette() const {
    const QString name = settings_.has(QStringLiteral("PostCropVignetteAmount"))
                             ? QStringLiteral("PostCropVignetteAmount")
                             : QStringLiteral("VignetteAmount");
    // Lightroom darkens with negative amounts; the look's vignette darkens with positive ones.
    return clamped(-_n(name) / 100, -1, 1);
}

// An amount of 50 gives 0.4 and 100 gives 0.8; negative amounts give 0.
double LightroomPreset::grain() const { return clamped(_n(QStringLiteral("GrainAmount")) / 100 * 0.8, 0, 1); }

Lut3d LightroomPreset::bake() const {
    // Prepared once for the whole table. The lambda only borrows it, so it must not be called
    // after `bake` returns.
    const Pipeline pipeline(*this);
    return Lut3d::generate([&pipeline](double r, double g, double b) { return pipeline.apply(r, g, b); });
}

std::optional<double> LightroomPreset::_number(QStringView text) {
    const QByteArray bytes = text.trimmed().toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // `std::from_chars` does not accept a leading plus sign.
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be a number: "12abc" stops before the end and is refused. Spellings of
    // infinity and NaN do parse, so callers have to deal with those.
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// Reads "128, 140" as (128, 140); `_number` trims the space. Anything but two finite numbers gives
// nothing.
std::optional<std::pair<double, double>> LightroomPreset::_point(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() != 2) return std::nullopt;
    const std::optional<double> x = _number(pieces[0]);
    const std::optional<double> y = _number(pieces[1]);
    // Points are sorted by x: a point off the number line could not be placed.
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    return std::pair(*x, *y);
}

QString LightroomPreset::_baseName(const QString& fileName) {
    // Accepts both kinds of path separator. With neither, the result is -1 and the part below is
    // the whole name.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString part = fileName.mid(slash + 1);
    const qsizetype dot = part.lastIndexOf(QLatin1Char('.'));
    // Cuts only the last extension, "a.b.xmp" becoming "a.b", and leaves a name that merely starts
    // with a dot whole.
    return dot > 0 ? part.left(dot) : part;
}

QString LightroomPreset::_nameOr(const QString& name, const QString& fileName) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? _baseName(fileName) : trimmed;
}

void LightroomPreset::_keepCurve(std::map<QString, Curve>& curves, const QString& name, Curve points) {
    // One point defines no curve. A list that is too short is dropped and leaves a curve already
    // stored under that name alone.
    if (points.size() >= 2) curves[name] = std::move(points);
}

// Never returns: it throws with the translated message.
void LightroomPreset::_damaged(qint64 line, const QString& error) {
    throw std::runtime_error(l10n::tr(QStringLiteral("The preset file is damaged (line {line}): {error}"),
                                      {{QStringLiteral("line"), line}, {QStringLiteral("error"), error}})
                                 .toStdString());
}

// The fallback serves for an absent setting as well as for text that is not a number; "+0.50"
// reads as 0.5.
double LightroomPreset::_n(const QString& name, double fallback) const {
    const QString* value = settings_.find(name);
    if (!value) return fallback;
    QString text = *value;
    text.remove(QLatin1Char('+'));
    return _number(text).value_or(fallback);
}

// Ignores case but not surrounding spaces; an absent setting counts as false.
bool LightroomPreset::_true(const QString& name) const {
    const QString* value = settings_.find(name);
    return value && value->toLower() == QLatin1String("true");
}
