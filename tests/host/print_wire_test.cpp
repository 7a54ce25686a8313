/*
 * Drives the print channel from the calling side and checks its answers, its errors and the jobs
 * it leaves in the print queue. Calls go through a method channel client; the fixture supplies
 * photos, argument maps and ways to read the answer, while the job count and the newest PDF show
 * what was really printed. Tests that open the print dialog need a DialogAnswer made before the
 * call, because the dialog waits for an operator. The last test checks the guard around printer
 * driver calls without a channel.
 */
#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/channels/channel_exceptions.h"
#include "host/host_window.h"
#include "print_fixture.h"

namespace host {
namespace {

using channels::EncodableList;
using channels::EncodableMap;
using channels::EncodableValue;
using testsupport::kPdfPrinter;

// Answers the print dialog as soon as it shows, as an operator would.
class DialogAnswer {
public:
    explicit DialogAnswer(bool accept) {
        // The timer is the sender and a member, so the connection ends with this object and the
        // captured pointer can't outlive it. The timer keeps firing while the dialog runs its own
        // event loop, which is what lets the answer arrive during a print call.
        QObject::connect(&timer_, &QTimer::timeout, [this, accept] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QPrintDialog*>(widget);
                // A dialog may exist before it is shown or after it was answered; only a visible
                // one gets an answer.
                if (!dialog || !dialog->isVisible()) continue;
                shown = true;
                accept ? dialog->accept() : dialog->reject();
            }
        });
        timer_.start(10);
    }
    bool shown = false;

private:
    QTimer timer_;
};

// An empty map is enough to prove that the window registered a handler: the handler answers with
// its own "args" error, whereas a channel nobody serves would give a MissingPluginException.
TEST(PrintChannel, TheWindowServesIt) {
    channels::MessageHub hub(qtTaskPoster());
    HostWindow window(hub.nativeEnd(), {});
    const MethodChannelClient client(hub.appEnd(), "orvela/print");
    const auto outcome = testsupport::outcomeOf(client.invoke("print", EncodableMap{}));
    const auto error = outcome->thrown<PlatformException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "args");
}

// A list in place of the argument map is treated like an unknown method, not like a map with
// missing keys, which gives the "args" error instead.
TEST_F(PrintChannelTest, OtherMethodsAndArgumentsAreNotImplemented) {
    const auto other = testsupport::outcomeOf(client_.invoke("scan", EncodableMap{}));
    EXPECT_TRUE(other->thrown<MissingPluginException>());
    const auto list = testsupport::outcomeOf(client_.invoke("print", EncodableList{EncodableValue("x.jpg")}));
    EXPECT_TRUE(list->thrown<MissingPluginException>());
}

TEST_F(PrintChannelTest, PathAndPaperSizeAreNeededWithTheirTypes) {
    const std::string photo = quarteredPhoto(60, 40).string();
    // Types are matched strictly: the integer 4 is refused as a paper width where 4.0 is taken,
    // and so are a height sent as text and a path sent as bytes.
    const EncodableMap cases[] = {
        {},
        {{"paperWidth", 4.0}, {"paperHeight", 6.0}},
        {{"path", photo}, {"paperWidth", 4}, {"paperHeight", 6.0}},
        {{"path", photo}, {"paperWidth", 4.0}},
        {{"path", photo}, {"paperWidth", 4.0}, {"paperHeight", "6"}},
        {{"path", std::vector<uint8_t>{'a'}}, {"paperWidth", 4.0}, {"paperHeight", 6.0}},
    };
    // Counting before the loop means that a job started by any of the refused calls makes the
    // final comparison fail.
    const int before = testsupport::jobCount(nullptr);
    for (const EncodableMap& arguments : cases) {
        const auto outcome = testsupport::outcomeOf(client_.invoke("print", arguments));
        const auto error = outcome->thrown<PlatformException>();
        ASSERT_TRUE(error) << arguments.size();
        EXPECT_EQ(error->code(), "args");
        EXPECT_EQ(error->message(), "path, paperWidth and paperHeight are needed");
        EXPECT_TRUE(error->details().isNull());
    }
    EXPECT_EQ(testsupport::jobCount(nullptr), before) << "no job";
}

TEST_F(PrintChannelTest, CopiesAndEngineAsTheyAreSent) {
    const auto photo = quarteredPhoto(60, 40);
    struct Case {
        const char* name;
        EncodableValue copies;
        const char* engine;
        int pages;
        const char* label;
    };
    // Counts below 1 and values that aren't integers print one copy, so 2.0 gives one page, not
    // two. The 64-bit value 4294967296 + 2 keeps only its low 32 bits and prints 2. Engine names
    // are compared with their case, so "XPS" runs as gdi. The space after each label makes the
    // check match the whole word.
    const Case cases[] = {
        {"none", EncodableValue(), "xps", 1, "xps "},
        {"zero", 0, "gdi", 1, "gdi "},
        {"negative", -4, "gdi", 1, "gdi "},
        {"64-bit, truncated to 32 bits", int64_t((1LL << 32) + 2), "xps", 2, "xps "},
        {"a real is no count", 2.0, "gdi", 1, "gdi "},
        {"XPS in capitals is the banded path", 1, "XPS", 1, "gdi "},
        {"no engine is the banded path", 1, "", 1, "gdi "},
    };
    for (const Case& c : cases) {
        EncodableMap arguments = printOf(photo, 4, 6, c.engine);
        // A null count stands for a call without the key, so it is left out of the map rather than
        // sent as null.
        if (!c.copies.isNull()) arguments[EncodableValue("copies")] = c.copies;
        if (!*c.engine) arguments.erase(EncodableValue("engine"));
        const EncodableValue answer = print(arguments);
        EXPECT_TRUE(infoOf(answer).starts_with(c.label)) << c.name << ": " << infoOf(answer);
        EXPECT_EQ(testsupport::readPdf(newestPdf()).pages, c.pages) << c.name;
    }
}

TEST_F(PrintChannelTest, ACancelledDialogAnswersNullAndPrintsNothing) {
    EncodableMap arguments = printOf(quarteredPhoto(60, 40), 4, 6);
    arguments[EncodableValue("dialog")] = true;
    const int before = testsupport::jobCount(nullptr);
    // The answering object has to exist before print is called, since nothing else would close the
    // dialog.
    DialogAnswer cancel(false);
    EXPECT_TRUE(print(arguments).isNull());
    // Without this check a null answer that came about without any dialog would pass as a
    // cancelled one.
    EXPECT_TRUE(cancel.shown);
    EXPECT_EQ(testsupport::jobCount(nullptr), before);
}

TEST_F(PrintChannelTest, TheDialogsChoiceIsPrinted) {
    EncodableMap arguments = printOf(quarteredPhoto(60, 40), 4, 6);
    arguments[EncodableValue("dialog")] = true;
    DialogAnswer accept(true);
    const EncodableValue answer = print(arguments);
    EXPECT_TRUE(accept.shown);
    // The answer names the printer twice, once by itself and once inside the returned settings,
    // and the two must agree.
    EXPECT_EQ(*channels::findKey(answer, "printer"), EncodableValue(kPdfPrinter));
    EXPECT_EQ(settingsOf(answer).printer, kPdfPrinter);
}

TEST_F(PrintChannelTest, WithoutAPrinterTheDefaultOneIsUsed) {
    EncodableMap arguments = printOf(quarteredPhoto(60, 40), 4, 6);
    arguments[EncodableValue("printer")] = "";
    EXPECT_EQ(*channels::findKey(print(arguments), "printer"), EncodableValue(kPdfPrinter));
}

TEST_F(PrintChannelTest, CallsAtOnceRunAJobEachAndGetAnAnswerEach) {
    const auto photo = quarteredPhoto(60, 40);
    const int before = testsupport::jobCount(kPdfPrinter);
    // All three calls are started before any is waited for, so they overlap. Their answers are
    // told apart by what each call sent: paper 4 x 6, paper 2 x 6, and the xps engine. A mixed-up
    // answer would show the wrong one.
    const auto first = startPrint(printOf(photo, 4, 6, "gdi"));
    const auto second = startPrint(printOf(photo, 2, 6, "gdi"));
    const auto third = startPrint(printOf(photo, 4, 6, "xps"));
    ASSERT_TRUE(first->waitUntilDone() && second->waitUntilDone() && third->waitUntilDone());
    ASSERT_FALSE(first->error || second->error || third->error);
    EXPECT_TRUE(infoOf(*first->value).ends_with("paperIn 4x6")) << infoOf(*first->value);
    EXPECT_TRUE(infoOf(*second->value).ends_with("paperIn 2x6")) << infoOf(*second->value);
    EXPECT_TRUE(infoOf(*third->value).starts_with("xps ")) << infoOf(*third->value);
    EXPECT_EQ(testsupport::jobCount(kPdfPrinter), before + 3);
}

// The settings a print answers with, and how given ones are taken.
TEST_F(PrintChannelTest, SettingsChosenForThePaperOrTakenFromTheLastPrint) {
    const auto landscape = quarteredPhoto(300, 200);
    const auto portrait = quarteredPhoto(300, 400);
    const auto strip = quarteredPhoto(100, 300);
    const PrintSettings a4{kPdfPrinter, "iso_a4_210x297mm", 21000, 29700, false, 300, "color"};
    // Gives the A4 settings under another printer's name, so that the printer name is the only
    // difference between settings that are taken and settings that are ignored.
    const auto a4For = [&](const char* printer) {
        PrintSettings settings = a4;
        settings.printer = printer;
        return DevModeBytes(settings);
    };
    // Each of these values is one the printer doesn't offer, apart from landscape, which is
    // expected to survive while resolution, colour and paper fall back to 300, "color" and letter.
    PrintSettings unsupported = a4;
    unsupported.resolution = 7;
    unsupported.colorMode = "sepia";
    unsupported.media = "custom_9000x9000in_9000x9000in";
    unsupported.landscape = true;
    const std::string broken = "{\"printer\": \"PDF\"";

    struct Case {
        const char* name;
        std::filesystem::path photo;
        double paperWidth, paperHeight;
        EncodableValue devmode;
        const char* media;
        bool landscape;
        int resolution;
        const char* infoPaper;
    };
    // 8.26772 x 11.6929 inches is 210 x 297 mm and finds the listed A4, which stays portrait even
    // for a landscape photo. A custom paper is named with its short side first, so 6 x 4 also
    // gives custom_4x6in, and takes its orientation from the photo, or from the paper sent if the
    // photo is a strip. Settings that are taken win over the paper size: A4 is used although 4 x 6
    // was sent.
    const Case cases[] = {
        {"a listed paper", landscape, 8.26772, 11.6929, {}, "iso_a4_210x297mm", false, 300,
         " paper iso_a4_210x297mm \"210 x 297 mm (Borderless)\" orientation 1 devmode "},
        {"custom, the photo's orientation", landscape, 4, 6, {}, "custom_4x6in_4x6in", true, 300,
         " paper custom_4x6in_4x6in \"4 x 6 \" (Borderless)\" orientation 2 devmode "},
        {"custom, a portrait photo on paper sent landscape", portrait, 6, 4, {}, "custom_4x6in_4x6in", false, 300,
         " orientation 1 "},
        {"custom, a strip takes the paper's orientation", strip, 6, 4, {}, "custom_4x6in_4x6in", true, 300,
         " orientation 2 "},
        {"settings of the printer are taken as they are", landscape, 4, 6, a4For(kPdfPrinter), "iso_a4_210x297mm", false,
         300, " paper iso_a4_210x297mm "},
        {"another printer's settings are ignored", landscape, 4, 6, a4For(testsupport::kStoppedPrinter),
         "custom_4x6in_4x6in", true, 300, " paper custom_4x6in_4x6in "},
        {"broken settings are ignored", landscape, 4, 6, DevMode(broken.begin(), broken.end()), "custom_4x6in_4x6in",
         true, 300, " paper custom_4x6in_4x6in "},
        {"what the printer no longer takes falls back to its defaults", landscape, 4, 6, DevModeBytes(unsupported),
         "na_letter_8.5x11in", true, 300, " paper na_letter_8.5x11in "},
    };
    for (const Case& c : cases) {
        EncodableMap arguments = printOf(c.photo, c.paperWidth, c.paperHeight);
        // A null devmode means that no earlier settings are sent, so the program has to choose
        // them itself.
        if (!c.devmode.isNull()) arguments[EncodableValue("devmode")] = c.devmode;
        const EncodableValue answer = print(arguments);
        const PrintSettings settings = settingsOf(answer);
        EXPECT_EQ(settings.printer, kPdfPrinter) << c.name;
        EXPECT_EQ(settings.media, c.media) << c.name;
        EXPECT_EQ(settings.landscape, c.landscape) << c.name;
        EXPECT_EQ(settings.resolution, c.resolution) << c.name;
        EXPECT_EQ(settings.colorMode, "color") << c.name;
        EXPECT_EQ(settings.copies, 1) << c.name;
        EXPECT_NE(infoOf(answer).find(c.infoPaper), std::string::npos) << c.name << ": " << infoOf(answer);
    }
}

TEST(PrintChannel, DriverFailuresBecomeTheirCrashText) {
    // No value means that the call returned normally. A thrown std::exception gives its own text,
    // and anything else, such as the int below, gives a fixed one.
    EXPECT_EQ(GuardDriverCall([] {}), std::nullopt);
    const auto crash = GuardDriverCall([] { throw std::runtime_error("filter gone"); });
    ASSERT_TRUE(crash);
    EXPECT_EQ(DescribeDriverCrash("its settings", *crash), "The printer driver crashed in its settings (filter gone)");
    EXPECT_EQ(GuardDriverCall([] { throw 3; }), "unknown exception");
}

}  // namespace
}  // namespace host
