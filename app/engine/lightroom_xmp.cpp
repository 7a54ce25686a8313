// Reading the XMP form of a preset: the packet as XML, settings in the "crs" namespace.
#include <QXmlStreamReader>
#include <vector>

#include "app/engine/lightroom_preset.h"

namespace {

const QString kPrefix = QStringLiteral("crs:");
const QString kCurvePrefix = QStringLiteral("ToneCurvePV2012");

// The setting name of a "crs:" qualified name, or empty.
QString settingName(QStringView qualifiedName) {
    return qualifiedName.startsWith(kPrefix) ? qualifiedName.mid(kPrefix.size()).toString() : QString();
}

struct OpenElement {
    QString setting;  // empty for an element of another namespace
    QString text;
    bool hasChildren = false;
};

}  // namespace

// Namespaces are matched by their "crs:" prefix, as presets write it, so namespace processing
// stays off and a packet with an undeclared prefix still reads.
LightroomPreset LightroomPreset::_parseXmp(const QString& text, const QString& fileName) {
    Settings settings;
    // Elements fill in only what no attribute gave, wherever in the packet the attribute is.
    Settings elements;
    std::map<QString, Curve> curves;
    std::optional<QString> listedName;

    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<OpenElement> open;
    // The innermost curve element and the points read in it so far.
    std::vector<std::pair<std::size_t, Curve>> openCurves;
    // The depth of the open "crs:Name" element, -1 outside one.
    qsizetype openName = -1;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (!open.empty()) open.back().hasChildren = true;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString name = settingName(attribute.qualifiedName());
                if (!name.isEmpty()) settings.replace(name, attribute.value().toString());
            }
            OpenElement element;
            element.setting = settingName(reader.qualifiedName());
            if (element.setting.startsWith(kCurvePrefix)) openCurves.emplace_back(open.size(), Curve{});
            if (element.setting == QLatin1String("Name") && openName < 0) openName = qsizetype(open.size());
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty()) open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const OpenElement element = std::move(open.back());
            open.pop_back();
            const std::size_t depth = open.size();
            if (reader.qualifiedName() == QLatin1String("rdf:li") && !element.hasChildren) {
                if (!openCurves.empty()) {
                    if (const auto point = _point(element.text)) openCurves.back().second.push_back(*point);
                }
                if (openName >= 0 && !listedName) listedName = element.text;
            }
            if (!element.setting.isEmpty())
                elements.addIfAbsent(element.setting, element.hasChildren ? QString() : element.text.trimmed());
            if (!openCurves.empty() && openCurves.back().first == depth) {
                _keepCurve(curves, element.setting, std::move(openCurves.back().second));
                openCurves.pop_back();
            }
            if (openName == qsizetype(depth)) openName = -1;
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) _damaged(reader.lineNumber(), reader.errorString());

    for (const auto& [name, value] : elements.entries()) settings.addIfAbsent(name, value);
    const QString* settingName = settings.find(QStringLiteral("Name"));
    const QString name = listedName ? *listedName : settingName ? *settingName : QString();
    return LightroomPreset(_nameOr(name, fileName), std::move(settings), std::move(curves));
}
