#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The splash page: white, with the brand intro at progress t (0 to 1) centred on it, or the
// start's failure in its place.
class SplashView : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(QWidget* parent = nullptr);

    qreal progress() const { return t_; }
    void setProgress(qreal t);
    // From now on the page shows "Orvela could not start:" and `error`.
    void showError(const QString& error);
    bool showsError() const { return !error_.isNull(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    qreal t_ = 0;
    QString error_;
    QLabel* errorText_;
};
