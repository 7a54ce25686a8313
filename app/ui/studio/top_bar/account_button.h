#pragma once

#include <QAbstractButton>
#include <QString>

class AppController;

// The studio account's avatar and problems; a press opens its dialog. Without a name the
// person icon, else the name's first letter in white on an accent circle; a warning dot
// while the kiosk has a problem to tell.
class AccountButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSide = 36;

    explicit AccountButton(AppController& app, QWidget* parent = nullptr);

    // The account's name, else its e-mail; empty without either.
    const QString& name() const { return name_; }
    // The name's first grapheme in capitals; empty without a name.
    const QString& initial() const { return initial_; }
    bool warns() const { return warns_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _press();

    AppController& app_;
    QString name_;
    QString initial_;
    bool warns_ = false;
};
