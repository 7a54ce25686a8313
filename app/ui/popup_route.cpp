/*
 * Lets a coroutine show a dialog and wait for its result: the finish code is kept outside the
 * dialog, and it is the dialog's destruction, not its closing, that resumes the waiting coroutine.
 */
#include "app/ui/popup_route.h"

#include <QDialog>
#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "app/ui/navigator.h"

QFuture<void> goneOf(QObject* object) {
    auto gone = std::make_shared<QPromise<void>>();
    gone->start();
    QObject::connect(object, &QObject::destroyed, [gone] { gone->finish(); });
    return gone->future();
}

QCoro::Task<int> finishOf(QWidget* context, const QString& name, QDialog* dialog) {
    auto result = std::make_shared<int>(QDialog::Rejected);
    QObject::connect(dialog, &QDialog::finished, [result](int code) { *result = code; });
    QFuture<void> gone = goneOf(dialog);
    if (Navigator* navigator = Navigator::of(context)) {
        navigator->showPopup(name, dialog);
    } else {
        // The wait below ends only on destruction, so a dialog that merely hid on closing would
        // leave the coroutine suspended.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    co_await gone;
    co_return *result;
}
