#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

// The picture of an update, 16:9 on the panel colour, cropped to fill: a local file read at
// once, or an http(s) picture loaded from the network. A picture larger than 8 MiB, one that
// cannot be had or decoded, or any other address shows the placeholder.
class UpdatePicture : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 8 << 20;

    explicit UpdatePicture(const QUrl& image, QWidget* parent = nullptr);

    bool hasPicture() const { return !picture_.isNull(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {560, heightForWidth(560)}; }

    // The decoded picture, or a null image for the placeholder.
    void setPicture(QImage picture);

signals:
    // The network picture arrived or failed.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
