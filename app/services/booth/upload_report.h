#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/services/booth/upload_counts.h"
#include "app/services/settings/settings_store.h"
#include "app/support/single_shot_scheduler.h"

// What the report works with; tests give their own.
struct UploadReportOptions {
    using TimerFactory = std::function<std::unique_ptr<SingleShotScheduler>()>;

    // The program's store when null.
    SettingsStore* settings = nullptr;
    // The timers of the pass and of the retry; Qt timers when empty.
    TimerFactory makeTimer = nullptr;
};

// Tells the studio server how far each order's uploads have got, so that the studio's order
// page shows it long after the guest left: the photos of each order, counted by their state
// in the Drive uploader, posted whenever the counts change, until all are uploaded. Open
// orders are kept under "kiosk.uploads", so a restart reports them again. `changed` comes
// with every change of the uploader and every photo tracked. UI thread only.
class UploadReport : public QObject {
    Q_OBJECT
public:
    using Report = std::function<QCoro::Task<>(QString orderId, UploadCounts counts)>;
    using TimerFactory = UploadReportOptions::TimerFactory;

    static constexpr std::chrono::seconds passDelay{3};
    static constexpr std::chrono::seconds retryDelay{15};
    static constexpr std::size_t maxSettled = 20;

    using Options = UploadReportOptions;

    // `drive` must outlive the report.
    UploadReport(DriveUploader& drive, Report report, Options options = {}, QObject* parent = nullptr);
    ~UploadReport() override;

    // A photo of the order's session queued for Drive.
    void track(const QString& orderId, const std::filesystem::path& path);
    UploadCounts countsOf(const QString& orderId) const;
    // The open orders of the last run; read up to the first entry that is no list of texts.
    QCoro::Task<> load();

signals:
    void changed();

private:
    void _changed();
    QCoro::Task<> _report();
    void _settle(const QString& orderId);
    void _save();
    bool _settled(const QString& orderId) const;
    SettingsStore& _settings() const;

    DriveUploader& drive_;
    Report report_;
    Options options_;
    std::unique_ptr<SingleShotScheduler> pass_;
    std::unique_ptr<SingleShotScheduler> retry_;

    std::map<QString, QStringList> photos_;
    std::map<QString, UploadCounts> reported_;
    std::deque<QString> settled_;
    bool reporting_ = false;
};
