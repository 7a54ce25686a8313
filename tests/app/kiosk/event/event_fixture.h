#pragma once

#include <QPainter>
#include <QPointer>
#include <chrono>
#include <memory>

#include "app/kiosk/event/event_controller.h"
#include "app/services/booth/booth.h"
#include "fake_studio.h"
#include "host/print_channel.h"
#include "print_server.h"
#include "qt_task.h"
#include "test_keyring.h"
#include "tests/app/services/controller_output_fixture.h"

// The event controller over the real application controller: the simulated camera through
// the real plug-in, the fake studio and the fake Drive on 127.0.0.1 with the studio's Drive
// lent to the booth, and printing through the host's print channel to the test's CUPS
// server ("PDF" unless a test sets another printer). The review and the live-view retries go
// by the test's steady time.
class EventTest : public ControllerOutputTest {
protected:
    void SetUp() override {
        testsupport::expectPrintServer();
        // The kiosk key lives for the run only: the shared keyring belongs to the tests that
        // hold its lock.
        testsupport::leaveKeyring();
        // The sheets' temporary folders go here, so the test sees every one left behind.
        qputenv("TMPDIR", QByteArray::fromStdString(temporary.string()));
        SettingsStore::instance().setString("print.printerUrl", testsupport::kPdfPrinter);
        studio.setDriveToken(fake.issueAccessToken(), QDateTime::currentDateTime().addSecs(3600).toMSecsSinceEpoch(),
                             "drive@studio.example");
        remake();
    }

    // A new application controller on the same home folder, as at a restart, its Drive
    // retries on the test's time. The kiosk key comes as an older settings file hands it
    // over.
    void remake() {
        close();
        settleUploads();
        controller.reset();
        testsupport::drainUiQueue();
        const nlohmann::json kiosk{{"apiBase", studio.apiBase()}, {"kioskKey", studio.kioskKey()}};
        SettingsStore::instance().setString("kiosk.settings", QString::fromStdString(kiosk.dump()));
        AppController::Options options{.makeTimer = [this] { return time.makeScheduler(); },
                                       .drive = driveOptions(),
                                       .clock = &clock};
        options.drive.makeTimer = [this] { return time.makeScheduler(); };
        controller = std::make_unique<AppController>(hub.appEnd(), std::move(options));
    }

    ~EventTest() override {
        close();
        settleUploads();
    }

    // The uploader destroyed while a request is out crashes on its answer: none is out.
    void settleUploads() {
        if (controller) {
            EXPECT_TRUE(passTimeUntil([&] { return !controller->drive().current(); }));
        }
    }

    // The program started with the camera on the bus.
    void startProgram() {
        ControllerTest::start();
    }

    // The event's Drive folders on the fake, as the studio made them.
    StudioEvent eventNamed(const std::string& name, const std::string& id = "ev-1") {
        const std::string root = fake.addFolder(name);
        return StudioEvent{.id = QString::fromStdString(id), .name = QString::fromStdString(name),
                           .folderId = QString::fromStdString(root),
                           .originalsId = QString::fromStdString(fake.addFolder("Originals", root)),
                           .editedId = QString::fromStdString(fake.addFolder("Edited", root)),
                           .printsId = QString::fromStdString(fake.addFolder("Prints", root)),
                           .account = QStringLiteral("drive@studio.example")};
    }

    // A new event controller, the last one disposed first. Live view goes over USB: the
    // capture cards' first picture would wait on the plug-in's time.
    EventController& open(EventController::Options options = {}) {
        close();
        controller->camera().setHdmiInput(QStringLiteral("off"));
        if (!options.steady) options.steady = &time.steady();
        options.ticker = false;
        events = new EventController(*controller, std::move(options));
        return *events;
    }

    // Starts the event and waits until it runs: its last step, the start of live view, may
    // go on.
    void begin(StudioEvent event, EventSetup setup = {}, int prints = 0,
               std::optional<std::filesystem::path> folder = std::nullopt) {
        const auto started = testsupport::startTask(events->start(std::move(event), std::move(setup), prints, folder));
        ASSERT_TRUE(eventually([&] { return started->done || events->liveViewStarting(); }));
        if (started->error) std::rethrow_exception(started->error);
    }

    // Disposes the controller once its jobs and its start of live view ended, as the page
    // does when it closes.
    void close() {
        if (!events) return;
        eventually([&] { return !events || (events->printing() == 0 && !events->liveViewStarting()); });
        if (events) events->dispose();
        eventually([&] { return events.isNull(); });
    }

    // Shoots on the camera until the event holds `count` shots.
    void shootUntil(std::size_t count) {
        for (std::size_t taken = events->shots().size(); taken < count; ++taken) {
            shoot("DSCF" + std::to_string(1000 + taken) + ".JPG");
            ASSERT_TRUE(passTimeUntil([&] { return events->shots().size() > taken; })) << "shot " << taken;
        }
    }

    // A small photo put into the event's folder, which the library then lists.
    PhotoPtr addShot(const std::string& name, cv::Scalar colour = cv::Scalar(40, 120, 200)) {
        const std::filesystem::path path = *events->sessionFolder() / name;
        cv::Mat picture(240, 320, CV_8UC3, colour);
        cv::randu(picture(cv::Rect(0, 0, 80, 60)), 0, 256);
        cv::imwrite(path.string(), picture);
        return library().add(path, {.select = false});
    }

    // Orders a print of the newest shots and waits until its job ended.
    const EventPrintJob& printNewest() {
        events->openPrint();
        events->clearPicks();
        const std::vector<PhotoPtr> shots = events->shots();
        for (int i = 0; i < events->needed(); ++i) events->togglePick(shots[shots.size() - 1 - std::size_t(i)]);
        const std::size_t before = events->jobs().size();
        events->printNow();
        EXPECT_EQ(events->jobs().size(), before + 1) << "ordered";
        EXPECT_TRUE(eventually([&] { return events->printing() == 0; }));
        return events->jobs().back();
    }

    // A local frame of 1200 x 1800 with `windows` transparent windows one under the other.
    SlotFrame slotFrame(int windows) {
        QImage frame(1200, 1800, QImage::Format_ARGB32);
        frame.fill(QColor(20, 20, 80));
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        std::vector<QRectF> windowRects;
        for (int i = 0; i < windows; ++i) {
            windowRects.emplace_back(100, 100 + i * 520, 1000, 480);
            painter.fillRect(windowRects.back(), Qt::transparent);
        }
        painter.end();
        const std::filesystem::path file = testsupport::makeTempDir("frame") / "frame.png";
        frame.save(QString::fromStdString(file.string()));
        return SlotFrame({.id = "f" + QString::number(windows), .name = "Frame", .category = "Other", .width = 1200,
                          .height = 1800, .slotRects = windowRects, .tilts = {}, .source = SlotFrameSource::local,
                          .imageUrl = std::nullopt, .path = QString::fromStdString(file.string())});
    }

    // What "event.current" holds now.
    std::optional<SavedEvent> stored() const { return SavedEvent::read(SettingsStore::instance()); }

    std::filesystem::path sheets() const { return *events->sessionFolder() / "Ảnh in"; }
    // The sheets written in the prints folder of the event's folder.
    QStringList sheetNames() const { return sheetNamesIn(*events->sessionFolder()); }
    static QStringList sheetNamesIn(const std::filesystem::path& sessionFolder) {
        QStringList names;
        const std::filesystem::path prints = sessionFolder / "Ảnh in";
        if (!std::filesystem::exists(prints)) return names;
        for (const QString& name : testsupport::namesIn(prints))
            if (!name.startsWith('.')) names << name;
        return names;
    }
    // Temporary sheet folders left by any sheet.
    QStringList leftovers() const {
        return QDir(QString::fromStdString(temporary.string())).entryList({"strip-*"}, QDir::AllEntries);
    }
    // The files Drive holds in the folder `parent`.
    std::vector<fake_drive::File> filesIn(const QString& parent) const {
        std::vector<fake_drive::File> found;
        for (const fake_drive::File& file : fake.uploads())
            if (std::find(file.parents.begin(), file.parents.end(), parent.toStdString()) != file.parents.end())
                found.push_back(file);
        return found;
    }
    // The bodies the studio was sent at "/stats" of the event.
    std::vector<nlohmann::json> statsSent(const std::string& id = "ev-1") const {
        std::vector<nlohmann::json> sent;
        for (const fakestudio::Request& request : studio.requests())
            if (request.target == "/api/kiosk/events/" + id + "/stats") sent.push_back(nlohmann::json::parse(request.body));
        return sent;
    }

    fakestudio::FakeStudio studio;
    const std::filesystem::path temporary = testsupport::makeTempDir("tmp");
    QWidget window;
    host::JobTiming timing{std::chrono::milliseconds(20), std::chrono::seconds(3)};
    host::PrintChannel printChannel{hub.nativeEnd(), window, timing};
    QPointer<EventController> events;
};

// The program without a camera and an event that runs in it, ready to print.
class EventPrintTest : public EventTest {
protected:
    // Two shots in the event's folder.
    void startEvent(EventSetup setup = {}, EventController::Options options = {}, int prints = 0) {
        startController();
        open(std::move(options));
        begin(event, std::move(setup), prints);
        ASSERT_TRUE(events->sessionFolder());
        addShot("a.jpg", cv::Scalar(200, 40, 40));
        addShot("b.jpg", cv::Scalar(40, 200, 40));
        ASSERT_EQ(events->shots().size(), 2u);
    }

    void usePrinter(const char* printer) {
        SettingsStore::instance().setString("print.printerUrl", printer);
        testsupport::waitForTask(controller->print().load());
    }
    void askEachTime(bool ask) {
        SettingsStore::instance().setBool("print.askEachTime", ask);
        testsupport::waitForTask(controller->print().load());
    }

    // Orders one print of the newest shot, its job still running.
    void order() {
        const std::size_t before = events->jobs().size();
        events->openPrint();
        events->printNow();
        ASSERT_EQ(events->jobs().size(), before + 1);
    }

    bool sheetOnDrive() {
        return passTimeUntil([&] { return !filesIn(*event.printsId).empty(); });
    }

    StudioEvent event = eventNamed("Lan & Minh");
    int stoppedBefore = 0;
};
