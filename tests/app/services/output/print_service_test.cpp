/*
 * Runs the print service against a scripted host joined to it by an in-process message hub. A
 * print leaves the service as an argument map, which the fixture's handler records in `calls`; the
 * reply travels back into the service's getters and the settings store. Tests queue replies in
 * `answers` before they print, then read the recorded arguments through `sent`. The service saves
 * nothing until a store has been loaded, so the tests load before they check what is stored. The
 * last test needs no host and covers the table of paper sizes with their labels.
 */
#include "app/services/output/print_service.h"

#include <QSignalSpy>
#include <deque>
#include <gtest/gtest.h>

#include "app/channels/channel_exceptions.h"
#include "app/channels/qt_task_poster.h"
#include "app/l10n/tr.h"
#include "channels/method_channel.h"
#include "qt_task.h"
#include "test_environment.h"

using channels::EncodableMap;
using channels::EncodableValue;
using namespace testsupport;

namespace {

// Seven bytes: the base64 check further down writes that length out by hand, so a longer or
// shorter value here needs the 7 there changed too.
const std::vector<uint8_t> kDevMode = {'{', '"', 'a', '"', ':', '1', '}'};

// Stands in for the host's print channel: records each call's arguments and answers with
// the next of `answers` (a success map by default).
class PrintServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // The channel object is a temporary, so the handler has to stay registered on the hub
        // after it is gone. A later registration under the same channel name takes its place,
        // which two tests below rely on.
        channels::MethodChannel(hub.nativeEnd(), "orvela/print")
            .setMethodCallHandler([this](const channels::MethodCall& call, std::unique_ptr<channels::MethodResult> result) {
                EXPECT_EQ(call.method, "print");
                // Arguments that are not a map are recorded as an empty one, so `calls` still has
                // one entry per call and `sent` reports its keys as missing.
                calls.push_back(call.arguments.as<EncodableMap>() ? *call.arguments.as<EncodableMap>() : EncodableMap{});
                if (answers.empty()) {
                    result->success(printedOn("PDF"));
                    return;
                }
                // The answer leaves the queue before it runs, so it serves one call only; when the
                // queue is empty the default reply applies again.
                auto answer = std::move(answers.front());
                answers.pop_front();
                answer(*result);
            });
    }

    // An empty `devmode` plays a host that printed but returned no driver settings.
    static EncodableMap printedOn(const std::string& printer, std::vector<uint8_t> devmode = kDevMode) {
        return {{"printer", printer}, {"devmode", devmode}, {"info", "gdi page 1200x1800"}};
    }

    // The values go into the store first because the service picks them up during `load`; the wait
    // ensures that it has finished before the test goes on.
    void loadWith(const std::vector<std::pair<QString, QString>>& texts) {
        for (const auto& [key, value] : texts) store.setString(key, value);
        waitForTask(service.load(store));
    }

    // Gives true when the host replied with a map and false when it replied with null, which is
    // how a cancelled dialog arrives. A failed print throws instead.
    bool printOnce(std::optional<int> copies = std::nullopt) { return waitForTask(service.printImage("/photos/a.jpg", copies)); }

    // `SIZE_MAX` selects the latest call, and at least one must have been recorded. An absent key
    // yields a text marker rather than null, so an `isNull()` check passes only when the key was
    // really sent with a null value.
    const EncodableValue& sent(const char* key, size_t call = SIZE_MAX) {
        static const EncodableValue missing("(missing)");
        const EncodableMap& arguments = call == SIZE_MAX ? calls.back() : calls.at(call);
        const EncodableValue* value = channels::findKey(arguments, key);
        return value ? *value : missing;
    }

    // Members are built from top to bottom and destroyed in reverse, so the hub exists before the
    // service takes its end and is still there when the service goes.
    channels::MessageHub hub{qtTaskPoster()};
    SettingsStore store{makeTempDir("print") / "settings.json"};
    PrintService service{hub.appEnd()};
    std::vector<EncodableMap> calls;
    std::deque<std::function<void(channels::MethodResult&)>> answers;
};

TEST_F(PrintServiceTest, DefaultsAndWhatLoadMakesOfStoredValues) {
    QSignalSpy notified(&service, &PrintService::changed);
    waitForTask(service.load(store));
    EXPECT_EQ(notified.size(), 1);
    EXPECT_EQ(service.size(), PrintSize::in4x6);
    EXPECT_EQ(service.copies(), 1);
    EXPECT_FALSE(service.autoPrint());
    EXPECT_FALSE(service.askEachTime());
    EXPECT_EQ(service.printerUrl(), std::nullopt);
    EXPECT_EQ(service.printerName(), std::nullopt);
    EXPECT_EQ(service.engine(), "xps");
    EXPECT_EQ(service.busy(), 0);

    struct Case {
        QString key;
        EncodableValue stored;
        std::function<bool(const PrintService&)> holds;
    };
    // Numbers are pulled into 1 to 99 (150 gives 99, 0 gives 1), while 2.5 is no whole number and
    // leaves the default 1. Names match by exact case: "A5" falls back to in4x6. The "XPS" row
    // alone could pass by case folding, but "GDI" ending as "xps" shows that an unknown engine
    // becomes the default.
    const Case cases[] = {
        {"print.size", "a5", [](auto& s) { return s.size() == PrintSize::a5; }},
        {"print.size", "A5", [](auto& s) { return s.size() == PrintSize::in4x6; }},
        {"print.copies", int64_t(150), [](auto& s) { return s.copies() == 99; }},
        {"print.copies", int64_t(0), [](auto& s) { return s.copies() == 1; }},
        {"print.copies", 2.5, [](auto& s) { return s.copies() == 1; }},
        {"print.auto", true, [](auto& s) { return s.autoPrint(); }},
        {"print.askEachTime", true, [](auto& s) { return s.askEachTime(); }},
        {"print.printerUrl", "PDF", [](auto& s) { return s.printerUrl() == "PDF"; }},
        {"print.printerName", "PDF printer", [](auto& s) { return s.printerName() == "PDF printer"; }},
        {"print.engine.2", "gdi", [](auto& s) { return s.engine() == "gdi"; }},
        {"print.engine.2", "XPS", [](auto& s) { return s.engine() == "xps"; }},
        {"print.engine.2", "GDI", [](auto& s) { return s.engine() == "xps"; }},
    };
    for (const Case& c : cases) {
        // Each row has its own store and service, so a value from an earlier row cannot make a
        // later one pass.
        SettingsStore one(makeTempDir("print") / "settings.json");
        // `as` gives null for a type the value does not hold, so one of the four setters runs per
        // row and the value is stored with its own type.
        if (const auto* text = c.stored.as<std::string>()) one.setString(c.key, QString::fromStdString(*text));
        if (const auto* number = c.stored.as<int64_t>()) one.setInt(c.key, *number);
        if (const auto* real = c.stored.as<double>()) one.setDouble(c.key, *real);
        if (const auto* flag = c.stored.as<bool>()) one.setBool(c.key, *flag);
        PrintService loaded(hub.appEnd());
        waitForTask(loaded.load(one));
        EXPECT_TRUE(c.holds(loaded)) << c.key.toStdString();
    }
}

TEST_F(PrintServiceTest, UpdateKeepsCopiesInRangeAndSavesEveryKey) {
    {
        service.update({.copies = 5});
        EXPECT_EQ(service.copies(), 5);
        EXPECT_FALSE(store.contains("print.copies")) << "nothing is saved before load";
    }
    waitForTask(service.load(store));
    // Created after the load so that the load's own notification is not counted; the four updates
    // in the loop account for the 4 expected below.
    QSignalSpy notified(&service, &PrintService::changed);
    // The store must receive the corrected number, not the given one: -3 is saved as 1 and 150 as
    // 99.
    const std::pair<int, int> copies[] = {{0, 1}, {150, 99}, {-3, 1}, {42, 42}};
    for (const auto& [given, kept] : copies) {
        service.update({.copies = given});
        EXPECT_EQ(service.copies(), kept) << given;
        EXPECT_EQ(store.getInt("print.copies"), kept);
    }
    EXPECT_EQ(notified.size(), 4);
    // Fields left out keep their values. Designated initialisers have to follow the order in which
    // the struct declares its fields, so they cannot be rearranged here.
    service.update({.askEachTime = true, .autoPrint = true, .engine = QString("gdi"), .size = PrintSize::a4});
    EXPECT_EQ(store.getString("print.size"), "a4");
    EXPECT_EQ(store.getBool("print.auto"), true);
    EXPECT_EQ(store.getBool("print.askEachTime"), true);
    EXPECT_EQ(store.getString("print.engine.2"), "gdi");
    EXPECT_FALSE(store.contains("print.printerUrl")) << "none is no key";
    EXPECT_FALSE(store.contains("print.driver.2"));
    // `update` does not check the engine name, unlike `load`, which turned a stored "XPS" into
    // "xps".
    service.update({.engine = QString("XPS")});
    EXPECT_EQ(service.engine(), "XPS") << "taken as it is";
}

TEST_F(PrintServiceTest, WithoutAPrinterEveryPrintAsksAndNamesNone) {
    waitForTask(service.load(store));
    EXPECT_TRUE(printOnce());
    EXPECT_EQ(sent("path"), EncodableValue("/photos/a.jpg"));
    // With no printer chosen the name is empty and the dialog is requested, even though
    // `askEachTime` is false.
    EXPECT_EQ(sent("printer"), EncodableValue(""));
    // Paper goes to the host in inches, while the size table holds points: 288 / 72 = 4 and 432 /
    // 72 = 6.
    EXPECT_EQ(sent("paperWidth"), EncodableValue(4.0));
    EXPECT_EQ(sent("paperHeight"), EncodableValue(6.0));
    EXPECT_EQ(sent("copies"), EncodableValue(int32_t(1)));
    EXPECT_EQ(sent("dialog"), EncodableValue(true));
    EXPECT_TRUE(sent("devmode").isNull());
    EXPECT_EQ(sent("engine"), EncodableValue("xps"));
    EXPECT_EQ(service.info(), "gdi page 1200x1800");
    // The settings the host used come back with the next print of the size, whichever
    // printer the dialog picks then.
    EXPECT_TRUE(printOnce());
    EXPECT_EQ(sent("dialog"), EncodableValue(true));
    EXPECT_EQ(sent("devmode"), EncodableValue(kDevMode));
    // The settings are kept as base64 text, together with the printer that answered and the paper
    // size, because those two decide whether they may be sent again.
    EXPECT_EQ(store.getString("print.driver.2"), QByteArray(reinterpret_cast<const char*>(kDevMode.data()), 7).toBase64());
    EXPECT_EQ(store.getString("print.driverPrinter.2"), "PDF");
    EXPECT_EQ(store.getString("print.driverSize.2"), "in4x6");
}

TEST_F(PrintServiceTest, SavedSettingsGoAgainOnlyForTheSameSizeAndPrinter) {
    loadWith({{"print.printerUrl", "PDF"}});
    EXPECT_TRUE(printOnce());
    EXPECT_EQ(sent("printer"), EncodableValue("PDF"));
    EXPECT_EQ(sent("dialog"), EncodableValue(false));
    EXPECT_TRUE(sent("devmode").isNull()) << "nothing saved yet";
    EXPECT_TRUE(printOnce());
    EXPECT_EQ(sent("devmode"), EncodableValue(kDevMode));

    // The printer still matches, but the saved settings belong to in4x6, so this print must go
    // without them.
    service.update({.size = PrintSize::a4});
    EXPECT_TRUE(printOnce());
    EXPECT_TRUE(sent("devmode").isNull()) << "made for another size";
    // Stops the test before the dereferences below if either value is not a double.
    ASSERT_TRUE(sent("paperWidth").as<double>() && sent("paperHeight").as<double>());
    // A4 is 210 by 297 mm, turned into inches by 25.4 mm each: about 8.27 by 11.69.
    EXPECT_DOUBLE_EQ(*sent("paperWidth").as<double>(), 210 / 25.4);
    EXPECT_DOUBLE_EQ(*sent("paperHeight").as<double>(), 297 / 25.4);

    service.update({.askEachTime = true});
    EXPECT_TRUE(printOnce());
    EXPECT_EQ(sent("dialog"), EncodableValue(true));
}

TEST_F(PrintServiceTest, AnotherPrinterGetsNoSettingsMadeForTheFirst) {
    // The saved settings name "PDF" while the chosen printer is "Stopped", so size matches and
    // printer does not.
    loadWith({{"print.printerUrl", "Stopped"},
              {"print.driver.2", "e30="},
              {"print.driverPrinter.2", "PDF"},
              {"print.driverSize.2", "in4x6"}});
    // Three prints follow. The first answer brings no settings, so those of "PDF" stay and the
    // second print again sends null. The second answer brings settings from "Stopped", which
    // replace the saved ones, and the third print sends them.
    answers.push_back([](channels::MethodResult& result) { result.success(printedOn("Stopped", {})); });
    answers.push_back([](channels::MethodResult& result) { result.success(printedOn("Stopped")); });
    EXPECT_TRUE(printOnce());
    EXPECT_TRUE(sent("devmode").isNull());
    EXPECT_EQ(store.getString("print.driverPrinter.2"), "PDF") << "an answer without settings keeps the saved ones";
    EXPECT_TRUE(printOnce());
    EXPECT_TRUE(sent("devmode").isNull());
    EXPECT_TRUE(printOnce());
    EXPECT_EQ(sent("devmode"), EncodableValue(kDevMode)) << "the new printer's own";
}

TEST_F(PrintServiceTest, CopiesSentWithinOneToNinetyNine) {
    waitForTask(service.load(store));
    service.update({.copies = 3});
    // No number means the service's own 3; a given number overrides it for that print and is
    // limited in the same way, so 0 is sent as 1 and 150 as 99.
    const std::pair<std::optional<int>, int32_t> cases[] = {{std::nullopt, 3}, {0, 1}, {150, 99}, {-1, 1}, {7, 7}};
    for (const auto& [given, sentCopies] : cases) {
        printOnce(given);
        EXPECT_EQ(sent("copies"), EncodableValue(sentCopies)) << given.value_or(-100);
    }
}

TEST_F(PrintServiceTest, AFailedPrintKeepsTheHostsTextAndInfoLine) {
    waitForTask(service.load(store));
    // The error's message ends up in `lastError` and its details in `info`, so the host's
    // diagnostic line survives a failed print.
    answers.push_back([](channels::MethodResult& result) {
        result.error("print", "Cannot read the photo (/photos/a.jpg)", std::string("gdi page 1200x1800 | xps failed"));
    });
    // `outcomeOf` keeps the exception for inspection, since the failure must reach the caller as
    // well as the service's own state.
    const auto outcome = outcomeOf(service.printImage("/photos/a.jpg"));
    const auto error = outcome->thrown<PlatformException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Cannot read the photo (/photos/a.jpg)");
    EXPECT_EQ(service.lastError(), "Cannot read the photo (/photos/a.jpg)");
    EXPECT_EQ(service.info(), "gdi page 1200x1800 | xps failed");
    EXPECT_EQ(service.busy(), 0);

    EXPECT_TRUE(printOnce());
    EXPECT_EQ(service.lastError(), std::nullopt) << "cleared by the next print";
}

TEST_F(PrintServiceTest, ACancelledDialogChangesNothing) {
    waitForTask(service.load(store));
    // Success without a value is the host's sign for a cancelled dialog: the print gives false and
    // neither settings nor info are touched.
    answers.push_back([](channels::MethodResult& result) { result.success(); });
    EXPECT_FALSE(printOnce());
    EXPECT_FALSE(store.contains("print.driver.2"));
    EXPECT_EQ(service.info(), std::nullopt);
}

TEST_F(PrintServiceTest, WithoutTheHostThePrintFails) {
    // An empty handler removes the one from `SetUp`, so nobody answers on the channel and the call
    // ends in `MissingPluginException`.
    channels::MethodChannel(hub.nativeEnd(), "orvela/print").setMethodCallHandler({});
    waitForTask(service.load(store));
    const auto outcome = outcomeOf(service.printImage("/photos/a.jpg"));
    EXPECT_TRUE(outcome->thrown<MissingPluginException>());
    ASSERT_TRUE(service.lastError());
    EXPECT_FALSE(service.lastError()->isEmpty());
    EXPECT_EQ(service.busy(), 0);
}

TEST_F(PrintServiceTest, OverlappingPrintsAreCountedInBusy) {
    // Holding the results back keeps both prints unanswered until the test replies, which is what
    // makes them overlap.
    std::vector<std::unique_ptr<channels::MethodResult>> held;
    channels::MethodChannel(hub.nativeEnd(), "orvela/print")
        .setMethodCallHandler([&](const channels::MethodCall&, std::unique_ptr<channels::MethodResult> result) {
            held.push_back(std::move(result));
        });
    waitForTask(service.load(store));
    const auto first = startTask(service.printImage("/photos/a.jpg"));
    const auto second = startTask(service.printImage("/photos/b.jpg"));
    // Both prints count from the moment they start; the loop below then runs events until the
    // handler holds both results.
    EXPECT_EQ(service.busy(), 2);
    while (held.size() < 2) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    held[0]->success(printedOn("PDF"));
    ASSERT_TRUE(first->waitUntilDone());
    EXPECT_EQ(service.busy(), 1);
    // A null reply ends the print as false, yet it must lower the count just like a successful
    // one.
    held[1]->success();
    ASSERT_TRUE(second->waitUntilDone());
    EXPECT_EQ(service.busy(), 0);
    EXPECT_EQ(first->value, true);
    EXPECT_EQ(second->value, false);
}

TEST(PrintSize, SizesInPointsAndTheirLabels) {
    // The label language is one setting for the whole process, so it is set before any label is
    // read.
    l10n::setVietnamese(false);
    // Sizes are in points, 72 to the inch: 4 in is 288, and A6's 105 mm is 105 / 25.4 * 72, about
    // 297.64. The order counts too, as entries are compared by index.
    const std::vector<std::tuple<PrintSize, const char*, double, double, const char*>> expected = {
        {PrintSize::in4x6, "in4x6", 288, 432, "4×6 in (10×15 cm)"},
        {PrintSize::in2x6, "in2x6", 144, 432, "2×6 in strip"},
        {PrintSize::in5x7, "in5x7", 360, 504, "5×7 in (13×18 cm)"},
        {PrintSize::a6, "a6", 297.6377952755906, 419.52755905511816, "A6"},
        {PrintSize::a5, "a5", 419.52755905511816, 595.2755905511812, "A5"},
        {PrintSize::a4, "a4", 595.2755905511812, 841.8897637795277, "A4"},
    };
    ASSERT_EQ(printSizes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [size, name, width, height, label] = expected[i];
        EXPECT_EQ(printSizes()[i].size, size);
        EXPECT_EQ(printSizes()[i].name, name);
        EXPECT_DOUBLE_EQ(printSizes()[i].width, width) << name;
        EXPECT_DOUBLE_EQ(printSizes()[i].height, height) << name;
        EXPECT_EQ(printSizeLabel(size), QString::fromUtf8(label));
        EXPECT_EQ(printSizeNamed(name), size);
    }
    l10n::setVietnamese(true);
    EXPECT_EQ(printSizeLabel(PrintSize::in2x6), QString::fromUtf8("Dải 2×6 in"));
}

}  // namespace
