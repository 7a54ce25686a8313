#include "app/engine/lightroom_preset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <string>

#include "app/l10n/tr.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;
using testing::StartsWith;
using Points = LightroomPreset::Curve;

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(LIGHTROOM_PRESETS_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The whole literal, NUL bytes included.
template <std::size_t N>
QByteArray withNuls(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// A packet of one description holding `attributes`, with `body` inside it.
QByteArray xmp(const QString& attributes, const QString& body = {}) {
    return QStringLiteral(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="r">)"
                          R"(<rdf:Description xmlns:crs="c" %1>%2</rdf:Description></rdf:RDF></x:xmpmeta>)")
        .arg(attributes, body)
        .toUtf8();
}

QString setting(const LightroomPreset& preset, const char* name) {
    const QString* value = preset.settings().find(QString::fromLatin1(name));
    return value ? *value : QStringLiteral("<absent>");
}

std::string failureOf(const QByteArray& bytes, const QString& path = QStringLiteral("p.xmp")) {
    try {
        LightroomPreset::parse(bytes, path);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

class LightroomPresetTest : public testing::Test {
protected:
    void SetUp() override { l10n::setVietnamese(false); }
};

// Every form a preset comes in, read through its hand-written fixture.
struct ReadCase {
    const char* what;
    std::function<QByteArray()> bytes;
    QString path;
    QString name;
    std::vector<std::pair<const char*, const char*>> settings;  // "<absent>" for a missing one
    std::map<QString, Points> curves;
    QStringList ignored;
};

TEST_F(LightroomPresetTest, ReadsEveryFormIntoItsSettings) {
    const auto dng = [] {
        // A raw file's header and picture bytes around the packet, NUL bytes included.
        return withNuls("II*\0\x08\0\0\0\xff\xd8\xff\xe1\0\x10<x:xmp") + fixture(QStringLiteral("attributes.xmp")) +
               withNuls("\0\xff\xd9 crs:Exposure2012=\"4\"");
    };
    const std::vector<ReadCase> cases = {
        {"XMP as attributes", [] { return fixture(QStringLiteral("attributes.xmp")); }, QStringLiteral("a.xmp"),
         QStringLiteral("Warm Matte"),
         {{"Exposure2012", "+0.50"}, {"Tint", "+12"}, {"ColorGradeBalance", "+10"}, {"Sharpness", "40"}, {"Name", "Warm Matte"}},
         {}, {}},
        {"XMP as elements: attributes win, comments are no settings, entities and CDATA decoded",
         [] { return fixture(QStringLiteral("elements.xmp")); }, QStringLiteral("e.xmp"),
         QStringLiteral("Film & Fade \u2013 \"soft\""),
         {{"Exposure2012", "-0.25"}, {"Saturation", "+10"}, {"CameraProfile", "Camera Portrait"},
          {"MaskGroupBasedCorrections", ""}, {"What", "Mask/Paint"}, {"Name", ""}},
         {{QStringLiteral("ToneCurvePV2012"), {{0, 20}, {128, 140}, {255, 240}}},
          {QStringLiteral("ToneCurvePV2012Green"), {{0, 0}, {255, 255}}}},
         {QStringLiteral("Profile"), QStringLiteral("Masks")}},
        {"a packet after other bytes, in a DNG-like file", dng, QStringLiteral("/shots/IMG_1.dng"),
         QStringLiteral("Warm Matte"), {{"Exposure2012", "+0.50"}}, {}, {}},
        {"the name from a profile block's crs:Name", [] { return fixture(QStringLiteral("profile_name.xmp")); },
         QStringLiteral("p.xmp"), QStringLiteral("Vivid Profile"),
         {{"CameraProfile", "Adobe Standard"}, {"Look", ""}, {"LensProfileEnable", "1"}}, {}, {QStringLiteral("Profile")}},
        {"no name: the file's", [] { return fixture(QStringLiteral("Warm Fade.soft.xmp")); },
         QStringLiteral("C:\\presets/Warm Fade.soft.xmp"), QStringLiteral("Warm Fade.soft"),
         {{"IncrementalTemperature", "+15"}, {"Name", "<absent>"}}, {},
         {QStringLiteral("Texture"), QStringLiteral("Lens corrections")}},
        {".lrtemplate: nested tables, a number over a text, booleans, nil",
         [] { return fixture(QStringLiteral("film.lrtemplate")); }, QStringLiteral("film.lrtemplate"),
         QStringLiteral("Film Look"),
         {{"Exposure2012", "0.35"}, {"Contrast2012", "15"}, {"Saturation", "-10"}, {"Vibrance", "1e1"},
          {"ConvertToGrayscale", "False"}, {"LensProfileEnable", "True"}, {"Look", "<absent>"},
          {"GrainAmount", "50"}, {"Description", "it's \"quoted\""}, {"version", "0"}},
         {{QStringLiteral("ToneCurvePV2012"), {{0, 0}, {64, 50}, {255, 255}}}},
         {QStringLiteral("Lens corrections")}},
        {".lrtemplate whose title is a call: no title", [] { return fixture(QStringLiteral("Soft Light.lrtemplate")); },
         QStringLiteral("/x/Soft Light.lrtemplate"), QStringLiteral("Soft Light"),
         {{"Shadows2012", "30"}, {"title", "<absent>"}}, {}, {}},
        {"one-point and malformed curves are absent",
         [] {
             return xmp({}, QStringLiteral("<crs:ToneCurvePV2012Red><rdf:Seq><rdf:li>1, 2</rdf:li></rdf:Seq>"
                                           "</crs:ToneCurvePV2012Red><crs:ToneCurvePV2012Blue><rdf:Seq>"
                                           "<rdf:li>1, 2, 3</rdf:li><rdf:li>4</rdf:li><rdf:li>nan, 5</rdf:li>"
                                           "<rdf:li>9, 9</rdf:li></rdf:Seq></crs:ToneCurvePV2012Blue>"));
         },
         QStringLiteral("c.xmp"), QStringLiteral("c"), {}, {}, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LightroomPreset preset = LightroomPreset::parse(c.bytes(), c.path);
        EXPECT_EQ(preset.name(), c.name);
        for (const auto& [name, value] : c.settings) EXPECT_EQ(setting(preset, name), QString::fromUtf8(value)) << name;
        EXPECT_EQ(preset.curves(), c.curves);
        EXPECT_EQ(preset.ignored(), c.ignored);
    }
}

TEST_F(LightroomPresetTest, SettingsKeepTheOrderTheyWereFirstFoundIn) {
    const LightroomPreset preset = LightroomPreset::parse(
        xmp(QStringLiteral(R"(crs:B="1" crs:A="2")"), QStringLiteral("<crs:C>3</crs:C><crs:B>4</crs:B>")), QStringLiteral("o"));
    EXPECT_THAT(preset.settings().entries(), ElementsAre(Pair(QStringLiteral("B"), QStringLiteral("1")),
                                                         Pair(QStringLiteral("A"), QStringLiteral("2")),
                                                         Pair(QStringLiteral("C"), QStringLiteral("3"))));
}

TEST_F(LightroomPresetTest, DamagedAndForeignFilesFailWithTheirMessages) {
    const QByteArray attributes = fixture(QStringLiteral("attributes.xmp"));
    const struct {
        const char* what;
        QByteArray bytes;
        std::string message;
    } cases[] = {
        {"no preset at all", "Exposure2012 = 1\nname: nothing", "Not a Lightroom preset"},
        {"an empty file", "", "Not a Lightroom preset"},
        {"an unclosed packet", attributes.left(attributes.indexOf("</rdf:RDF>")),
         "The preset file is damaged (line 46): Premature end of document."},
        {"a packet that is no XML", xmp(QStringLiteral(R"(crs:A="1" crs:A="2")")), "The preset file is damaged (line 1): "},
        {"an entity XML does not know", xmp({}, QStringLiteral("<crs:Name>&nbsp;</crs:Name>")),
         "The preset file is damaged (line 1): "},
        {"an unclosed table", "s = {\n  title = \"T\",\n  value = { Exposure2012 = 1,\n",
         "The preset file is damaged (line 4): the text ends before a value"},
        {"a function", "s = {\n  value = function() return 1 end,\n}",
         "The preset file is damaged (line 2): a value was expected"},
        {"an unclosed text", "s = { title = \"T }\n", "The preset file is damaged (line 1): a text is not closed"},
        {"10,000 nested tables", "s = " + QByteArray(10000, '{') + QByteArray(10000, '}'),
         "The preset file is damaged (line 1): tables are nested too deeply"},
        {"a statement that is no assignment", "s = {}\nprint(s)", "The preset file is damaged (line 2): \"=\" was expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(failureOf(c.bytes), StartsWith(c.message));
    }
}

TEST_F(LightroomPresetTest, TablesNestedToTheLimitRead) {
    const QByteArray deep = "s = " + QByteArray(63, '{') + "{ Exposure2012 = 1 }" + QByteArray(63, '}');
    EXPECT_EQ(setting(LightroomPreset::parse(deep, QStringLiteral("d")), "Exposure2012"), QStringLiteral("1"));
}

TEST_F(LightroomPresetTest, FinishAmountsFollowTheirSettings) {
    const struct {
        QString attributes;
        double clarity, vignette, grain;
    } cases[] = {
        {{}, 0, 0, 0},
        {QStringLiteral(R"(crs:PostCropVignetteAmount="-40" crs:GrainAmount="50" crs:Clarity2012="150")"), 1, 0.4, 0.4},
        {QStringLiteral(R"(crs:VignetteAmount="30" crs:Clarity="-20" crs:GrainAmount="+200")"), -0.2, -0.3, 1},
        // The current setting is used whenever it is present, even when it does not read.
        {QStringLiteral(R"(crs:Clarity2012="soft" crs:Clarity="50" crs:PostCropVignetteAmount="" crs:VignetteAmount="-60")"), 0, 0, 0},
        {QStringLiteral(R"(crs:Clarity2012="nan" crs:GrainAmount="-nan" crs:VignetteAmount="-inf")"), 1, 1, 1},
        {QStringLiteral(R"(crs:Clarity2012="+-+25")"), -0.25, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        const LightroomPreset preset = LightroomPreset::parse(xmp(c.attributes), QStringLiteral("f"));
        EXPECT_DOUBLE_EQ(preset.clarity(), c.clarity);
        EXPECT_DOUBLE_EQ(preset.vignette(), c.vignette);
        EXPECT_DOUBLE_EQ(preset.grain(), c.grain);
    }
}

TEST_F(LightroomPresetTest, IgnoredNamesComeOnceInTheirOrder) {
    const struct {
        QString attributes;
        QString body;
        QStringList ignored;
    } cases[] = {
        {QStringLiteral(R"(crs:Texture="0" crs:CameraProfile="Adobe Standard" crs:LensProfileEnable="1")"), {}, {}},
        {QStringLiteral(R"(crs:CameraProfile="")"), {}, {}},
        {QStringLiteral(R"(crs:Texture="-5")"), {}, {QStringLiteral("Texture")}},
        {QStringLiteral(R"(crs:CameraProfile="Camera Neutral")"), {}, {QStringLiteral("Profile")}},
        {QStringLiteral(R"(crs:Look="")"), {}, {QStringLiteral("Profile")}},
        {{}, QStringLiteral("<crs:PaintBasedCorrections><rdf:Seq/></crs:PaintBasedCorrections>"), {QStringLiteral("Masks")}},
        {QStringLiteral(R"(crs:GradientBasedCorrections="x" crs:AutoLateralCA="TRUE")"), {},
         {QStringLiteral("Masks"), QStringLiteral("Lens corrections")}},
        {QStringLiteral(R"(crs:AutoLateralCA="True" crs:LensProfileEnable="true" crs:Texture="1" crs:Look="L")"),
         QStringLiteral("<crs:MaskGroupBasedCorrections/>"),
         {QStringLiteral("Texture"), QStringLiteral("Profile"), QStringLiteral("Masks"), QStringLiteral("Lens corrections")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        EXPECT_EQ(LightroomPreset::parse(xmp(c.attributes, c.body), QStringLiteral("i")).ignored(), c.ignored);
    }
}

TEST_F(LightroomPresetTest, MessagesAndIgnoredNamesHaveVietnameseEntries) {
    l10n::setVietnamese(true);
    EXPECT_THAT(failureOf("plain text"), testing::Not(HasSubstr("Lightroom preset")));
    EXPECT_THAT(failureOf("s = { x = function }"), testing::Not(HasSubstr("damaged")));
    for (const char* name : {"Texture", "Profile", "Masks", "Lens corrections"})
        EXPECT_NE(l10n::tr(QString::fromLatin1(name)), QString::fromLatin1(name)) << name;
}

}  // namespace
