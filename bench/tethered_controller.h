#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/channels/qt_task_poster.h"
#include "app/services/app_controller.h"
#include "app/services/settings/settings_store.h"
#include "bench_waits.h"
#include "channels/plugin_registrar.h"
#include "ptp/ptp_codes.h"
#include "qt_task.h"
#include "sim_camera_rig.h"
#include "tethra_plugin.h"

// The application's controller with the simulated Fujifilm camera behind the real plug-in, as
// the controller's tests drive it: shots go into `folder`, the working folder. Made once the
// camera is listed.
class TetheredController {
public:
    explicit TetheredController(const std::filesystem::path& folder) {
        rig_.plug(fuji_);
        tethra::TethraPlugin::RegisterWithRegistrar(registrar_, rig_.make());
        controller_ = std::make_unique<AppController>(hub_.appEnd());
        SettingsStore::instance().setString("workingFolder", QString::fromStdString(folder.string()));
        testsupport::waitForTask(controller_->init());
        benchwaits::runUntil(
            [&] { return logged([](const QString& line) { return line.startsWith("Camera lists "); }); });
    }

    AppController& controller() { return *controller_; }
    tethra::simcam::SimCamera& camera() { return *fuji_; }

    // Puts a shot called `name` on the camera, not yet announced; answers its handle.
    std::uint32_t addShot(const std::string& name, std::shared_ptr<const tethra::simcam::Bytes> bytes) {
        tethra::simcam::SimObject object;
        object.filename.assign(name.begin(), name.end());
        object.bytes = std::move(bytes);
        return fuji_->addObject(object);
    }

    // Serves the loop until the plug-in is done with the shot: its camera copy deleted, or kept
    // when the rename came before the plug-in's own check of the file.
    void awaitShotDone(std::uint32_t handle, const std::string& name) {
        const QString shown = QString::fromStdString(name);
        benchwaits::runUntil([&] {
            return !fuji_->hasObject(handle) || logged([&](const QString& line) {
                return line.contains(shown) && line.endsWith("kept on the camera");
            });
        });
    }

    // Ends the controller while the loop still serves what it leaves behind.
    ~TetheredController() {
        controller_.reset();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

private:
    template <class Match>
    bool logged(Match match) {
        for (const QString& line : controller_->camera().log())
            if (match(line)) return true;
        return false;
    }

    tethra::testing::SimCameraRig rig_{tethra::SteadyClock()};
    std::shared_ptr<tethra::simcam::SimCamera> fuji_ = rig_.makeCamera();
    channels::MessageHub hub_{qtTaskPoster()};
    channels::PluginRegistrar registrar_{hub_.nativeEnd(), qtTaskPoster()};
    std::unique_ptr<AppController> controller_;
};
