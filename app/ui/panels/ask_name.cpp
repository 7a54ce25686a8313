/*
 * Turns a name dialog into something a coroutine can await. askName shares a QPromise with the
 * NameDialog it opens and waits on the promise's future. Saving, closing and destroying the dialog
 * all lead to _answer, which fulfils the promise the first time and ignores later calls.
 */
#include "app/ui/panels/ask_name.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "app/l10n/tr.h"
#include "app/ui/navigator.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kDialogWidth = 360;

using Answer = std::shared_ptr<QPromise<std::optional<QString>>>;

// Answers however it ends: saved, cancelled, dismissed, or deleted with its window. The
// answer outlives the dialog, which deletes itself as it closes.
class NameDialog : public QDialog {
public:
    NameDialog(const QString& title, const QString& initial, Answer answer, QWidget* parent)
        : QDialog(parent), answer_(std::move(answer)) {
        answer_->start();
        setObjectName("ask-name");
        setWindowTitle(title);
        setFixedWidth(kDialogWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto* heading = new ThemedLabel(&TextTheme::titleLarge, this);
        heading->setWordWrap(true);
        heading->setText(title);
        column->addWidget(heading);

        auto* caption = new ThemedLabel(&TextTheme::bodySmall, this);
        caption->setText(l10n::tr("Name"));
        field_ = new QLineEdit(initial, this);
        field_->setObjectName("ask-name-field");
        field_->setAccessibleName(caption->text());
        caption->setBuddy(field_);
        column->addWidget(caption);
        column->addWidget(field_);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        actions->addStretch(1);
        auto* cancel = new QPushButton(l10n::tr("Cancel"), this);
        cancel->setObjectName("ask-name-cancel");
        // Off on both buttons: a QDialog would otherwise click an auto-default button on Enter, on
        // top of the save that returnPressed starts.
        cancel->setAutoDefault(false);
        StudioTheme::setVariant(cancel, "text");
        auto* save = new QPushButton(l10n::tr("Save"), this);
        save->setObjectName("ask-name-save");
        save->setAutoDefault(false);
        StudioTheme::setVariant(save, "filled");
        actions->addWidget(cancel);
        actions->addWidget(save);
        column->addLayout(actions);

        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(save, &QPushButton::clicked, this, &NameDialog::_save);
        connect(field_, &QLineEdit::returnPressed, this, &NameDialog::_save);
        // accept() emits finished too, but by then _save has answered, so this gives none just for
        // a rejected dialog.
        connect(this, &QDialog::finished, this, [this] { _answer(std::nullopt); });
        field_->setFocus();
        field_->selectAll();
    }
    // A dialog deleted while still open has not emitted finished; without this answer the waiting
    // coroutine would get no result.
    ~NameDialog() override { _answer(std::nullopt); }

private:
    void _save() {
        // Must come before accept(), whose finished signal answers none. Saving "Ann" thus gives
        // "Ann", and the none from finished and from the destructor is dropped. A blank field
        // answers none and closes the dialog as well.
        _answer(nameFrom(field_->text()));
        accept();
    }

    // The first answer holds.
    void _answer(std::optional<QString> name) {
        if (answered_) return;
        answered_ = true;
        answer_->addResult(std::move(name));
        answer_->finish();
    }

    Answer answer_;
    QLineEdit* field_;
    bool answered_ = false;
};

}  // namespace

std::optional<QString> nameFrom(const QString& typed) {
    // "  Warm look " becomes "Warm look"; three spaces become none.
    QString name = typed.trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

QCoro::Task<std::optional<QString>> askName(QWidget* context, QString title, QString initial) {
    auto answer = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> answered = answer->future();
    // The parent is the window, not `context`, which is not used after the wait begins.
    auto* dialog = new NameDialog(title, initial, answer, context->window());
    if (Navigator* navigator = Navigator::of(context)) {
        navigator->showPopup(QString(), dialog);
    } else {
        // The dialog has to delete itself here, as no navigator takes it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    co_return co_await answered;
}
