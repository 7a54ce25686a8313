#pragma once

#include <QFuture>
#include <QString>
#include <qcoro/qcorotask.h>

class QDialog;
class QObject;
class QWidget;

// Completes when `object` is gone, as it goes: a promise that outlives it, since a wait on
// its own signals is dropped with it.
QFuture<void> goneOf(QObject* object);

// Shows `dialog` over whatever shows now, as the popup route `name` of the navigator holding
// `context` (a plain modal dialog without one); the dialog is deleted once it finishes.
// Completes with the result it finished with, Rejected when it went without finishing.
QCoro::Task<int> finishOf(QWidget* context, const QString& name, QDialog* dialog);
