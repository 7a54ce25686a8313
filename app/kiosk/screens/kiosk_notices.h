#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// The running countdown's number in a circle: the Christmas bauble, the lifted look's inked
// disc, or a dark glass disc everywhere else.
class KioskCountdown : public QWidget {
    Q_OBJECT
public:
    explicit KioskCountdown(int number, qreal size = 128, QWidget* parent = nullptr);

    void setNumber(int number);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    qreal size_;
};

// The notice of a camera that is not there, with the staff's way to wake it; dark over a
// live-view area.
class NoCameraNotice : public QWidget {
    Q_OBJECT
public:
    explicit NoCameraNotice(bool dark, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _restyle();
    void _retranslate();

    bool dark_;
    QLabel* icon_ = nullptr;
    QLabel* first_ = nullptr;
    QLabel* second_ = nullptr;
};

// The notice of a camera that gives no live picture: the guest's way on, the staff's fix
// for the camera's error when one is known, and the error itself.
class NoLivePictureNotice : public QWidget {
    Q_OBJECT
public:
    explicit NoLivePictureNotice(std::optional<QString> error, QWidget* parent = nullptr);

    // The staff's fix for a camera's live-view error text, translated, or none.
    static std::optional<QString> hint(const QString& error);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _restyle();
    void _retranslate();

    std::optional<QString> error_;
    QLabel* guest_ = nullptr;
    QLabel* fix_ = nullptr;
    QLabel* shownError_ = nullptr;
};
