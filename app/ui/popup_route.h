#pragma once

#include <QFuture>
#include <QString>
#include <qcoro/qcorotask.h>

class QDialog;
class QObject;
class QWidget;

// Completes when `object` is gone, as it goes. A wait on the object's own signals would never
// end for a dialog that deletes itself on closing: Qt drops a queued call whose receiver has
// been deleted, and such a dialog goes before the call comes.
QFuture<void> whenGone(QObject* object);

// Opens `dialog` modally over whatever `context` shows: as the navigator's popup route `name`
// when `context` has a navigator, else on its own; either way the dialog is deleted once it has
// finished. Completes when it is gone, with the result it finished with (Rejected when it went
// without finishing).
QCoro::Task<int> openPopup(QWidget* context, const QString& name, QDialog* dialog);
