#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/engine/lut3d.h"

// A Lightroom develop preset (XMP, also inside a DNG, or .lrtemplate) read into its settings,
// for turning it into a look: a baked colour table plus the three finish amounts.
class LightroomPreset {
public:
    // Setting names without their namespace, values as written, in the order first found.
    class Settings {
    public:
        // The value of a name already present changes; its place does not.
        void replace(const QString& name, const QString& value);
        void addIfAbsent(const QString& name, const QString& value);
        const QString* find(const QString& name) const;
        bool has(const QString& name) const { return find(name) != nullptr; }
        const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

    private:
        std::vector<std::pair<QString, QString>> entries_;
        QHash<QString, std::size_t> index_;
    };
    // (x, y) in Lightroom's 0..255 units, in file order; at least two.
    using Curve = std::vector<std::pair<double, double>>;

    // Throws std::runtime_error "Not a Lightroom preset" for bytes of neither form, and
    // "The preset file is damaged (line N): ..." for a recognised file that does not read
    // to its end. `path` names the preset when it has no name of its own.
    static LightroomPreset parse(QByteArrayView bytes, const QString& path);

    const QString& name() const { return name_; }
    const Settings& settings() const { return settings_; }
    const std::map<QString, Curve>& curves() const { return curves_; }

    // The kinds of settings a look cannot carry, as English display texts, in a fixed order.
    QStringList ignored() const;
    double clarity() const;   // -1..1
    double vignette() const;  // -1..1, positive darkens
    double grain() const;     // 0..1
    // The colour and tone settings as a 33-point table.
    Lut3d bake() const;

private:
    friend class PresetSettingsReader;
    friend class LrTemplateReader;

    LightroomPreset(QString name, Settings settings, std::map<QString, Curve> curves);

    static LightroomPreset _parseXmp(const QString& text, const QString& fileName);
    static LightroomPreset _parseLrTemplate(const QString& text, const QString& fileName);
    // A number as written (blanks around it and one leading "+" allowed), or none.
    static std::optional<double> _number(QStringView text);
    static std::optional<std::pair<double, double>> _point(const QString& text);
    static QString _baseName(const QString& fileName);
    // The name when non-blank (trimmed), else the file's base name.
    static QString _nameOr(const QString& name, const QString& fileName);
    // Stores a curve of at least two points, replacing one of the same name.
    static void _keepCurve(std::map<QString, Curve>& curves, const QString& name, Curve points);
    // The failure of a recognised file that does not read to its end.
    [[noreturn]] static void _damaged(qint64 line, const QString& error);

    // The setting as a number ("+" signs ignored), else `fallback`.
    double _n(const QString& name, double fallback = 0.0) const;
    bool _true(const QString& name) const;

    QString name_;
    Settings settings_;
    std::map<QString, Curve> curves_;
};
