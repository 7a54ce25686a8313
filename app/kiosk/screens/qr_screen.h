#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "app/kiosk/screens/kiosk_screen.h"
#include "app/services/booth/upload_counts.h"

class KioskController;
class UploadReport;

// How far an order's photos have got to Drive: the all-done line with its check mark once
// every photo is there, else the figures, the bar of the share on Drive and a word that the
// rest go on uploading.
class QrUploadLine : public QWidget {
    Q_OBJECT
public:
    explicit QrUploadLine(const UploadCounts& counts, QWidget* parent = nullptr);

    static bool allDone(const UploadCounts& counts) { return counts.shots >= 1 && counts.uploaded >= counts.shots; }
    // The share of the photos on Drive that the bar shows; none without a bar.
    const std::optional<double>& share() const { return share_; }

private:
    void _allDone(const UploadCounts& counts);
    void _figures(const UploadCounts& counts);

    std::optional<double> share_;
};

// The classic skin's screen of the QR step, after the guest's session: the QR code of the
// order's page, the order's code, how far its photos have got to Drive and the countdown back
// to the start. It only reads.
class OnlineQrScreen : public KioskScreen {
    Q_OBJECT
public:
    // `staff` is the page's staff access, called on a long press on the logo.
    OnlineQrScreen(const KioskController& kiosk, const UploadReport& uploads, std::function<void()> staff,
                   QWidget* parent = nullptr);

    // The seconds the countdown shows: 60 down to 1 in a 60-second QR step, never 0.
    static qlonglong countdownSeconds(std::chrono::milliseconds left);

protected:
    QWidget* build(bool portrait) override;

private:
    QWidget* _qrBlock(bool portrait);
    QWidget* _information();

    const KioskController& kiosk_;
    const UploadReport& uploads_;
    std::function<void()> staff_;
};
