#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/booth/online_orders.h"

class AppController;
class QAbstractButton;
class QPushButton;
class ThemedLabel;
struct KioskTheme;

// Asks where the studio uses one skin, its customer pages, its booths or both, and tells the
// studio server so; this booth's setting follows unless only the customer pages change, and
// the account is fetched again for the server's word. A refused or failed save leaves the
// dialog open with its text and the chosen place, for another try. Closing it while a save
// runs lets the save run to its end.
class ApplyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;

    // The places in the dialog's order.
    static constexpr std::array<OnlineOrders::ThemeTarget, 3> kTargets = {
        OnlineOrders::ThemeTarget::guest, OnlineOrders::ThemeTarget::kiosk, OnlineOrders::ThemeTarget::both};

    ApplyDialog(AppController& app, const KioskTheme& theme, QWidget* window);

    OnlineOrders::ThemeTarget target() const { return target_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }

private:
    void _choose(OnlineOrders::ThemeTarget target);
    QCoro::Task<> _save();
    void _show();

    AppController& app_;
    const KioskTheme& theme_;
    OnlineOrders::ThemeTarget target_;
    bool saving_ = false;
    std::optional<QString> error_;
    std::array<QAbstractButton*, 3> options_{};
    ThemedLabel* errorText_;
    QPushButton* save_;
};

// The dialog as the modal route "theme apply" over `parent`'s window; true once the skin was
// applied, false when the dialog was closed without.
QCoro::Task<bool> showApplyDialog(QWidget* parent, AppController& app, const KioskTheme& theme);
