#pragma once

#include <QAbstractButton>
#include <QTest>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "app/l10n/tr.h"
#include "app/ui/panels/analysis_banner.h"
#include "app/ui/panels/face_picker.h"
#include "app/ui/panels/smart_tools_panel.h"
#include "app/ui/panels/studio_rail.h"
#include "studio_fixture.h"
#include "test_models.h"

// The studio window with the "AI Tools" panel open on photos the test writes, over the real
// worker pool; the AI networks are the synthetic ones, finding the faces the test names.
class SmartToolsTest : public StudioTest {
protected:
    // Photos the analysis reads at 640 x 480 and detects faces on at a quarter of that.
    static constexpr int kPhotoWidth = 640;
    static constexpr int kPhotoHeight = 480;
    static inline const cv::Size kDetection{kPhotoWidth / 4, kPhotoHeight / 4};

    // The workers again, on networks whose detector finds `faces` (boxes in pixels of kDetection).
    void startEngine(const std::vector<testmodels::DetectedFace>& faces) {
        delete EngineWorkerPool::current();
        EngineWorkerPool::start(testmodels::writeModels(testsupport::makeTempDir("models"), kDetection, faces).string());
    }

    // The segmenter's background (blue) with a person per face: a face-skin (green) oval over
    // clothes (red), each face drawn in the box the detector reports.
    static cv::Mat people(const std::vector<testmodels::DetectedFace>& faces) {
        cv::Mat image(kPhotoHeight, kPhotoWidth, CV_8UC3, cv::Scalar(255, 0, 0));
        const double scale = double(kPhotoWidth) / kDetection.width;
        for (const testmodels::DetectedFace& face : faces) {
            const cv::Point centre(int((face.x + face.w / 2) * scale), int((face.y + face.h / 2) * scale));
            const cv::Size radii(int(face.w * scale / 2), int(face.h * scale / 2));
            cv::rectangle(image, cv::Point(centre.x - 2 * radii.width, centre.y + radii.height),
                          cv::Point(centre.x + 2 * radii.width, kPhotoHeight), cv::Scalar(0, 0, 255), cv::FILLED);
            cv::ellipse(image, centre, radii, 0, 0, 360, cv::Scalar(0, 255, 0), cv::FILLED);
        }
        return image;
    }

    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PhotoPtr select(const std::string& name) {
        library().select(folder / name);
        settle();
        return library().selected();
    }

    void openTools() {
        QTest::mouseClick(find<StudioRail>("studio-rail")->buttonFor(StudioPanel::smart), Qt::LeftButton);
        settle();
    }

    SmartToolsPanel* tools() const { return page->findChild<SmartToolsPanel*>(); }

    // The control of the panel named `key` (inside `section` when given).
    template <typename T = QAbstractButton>
    T* control(const QString& key, const char* section = nullptr) const {
        QWidget* within = section ? tools()->findChild<QWidget*>(QStringLiteral("section-") + section) : tools();
        return within ? within->findChild<T*>(key) : nullptr;
    }

    bool analysed() const {
        return eventually([&] {
            AnalysisBanner* banner = tools()->banner();
            return banner && banner->text() != l10n::tr("Analyzing photo…");
        });
    }

    std::vector<QString> labels(const Photo& photo) {
        std::vector<QString> found;
        for (const HistoryEntry& entry : library().historyOf(photo)) found.push_back(entry.label());
        return found;
    }
};
