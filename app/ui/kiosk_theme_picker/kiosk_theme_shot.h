#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>

struct KioskTheme;

// The guest screens a skin is shown by, in the picker's order, with their English labels.
struct ThemeScreen {
    const char* id;
    const char* label;
};
inline constexpr std::array<ThemeScreen, 3> kThemeScreens = {{
    {"welcome", "PIN screen"},
    {"shooting", "Shooting screen"},
    {"qr", "QR screen"},
}};

// The picture of one guest screen of a skin, the skin's preview asset filling (cropped to
// cover) a box of aspect 1.6 with rounded corners, on the surface colour inside a 1-pixel
// outline. A picture that cannot be read leaves the box with the image mark. The box is as
// large as fits the widget, centred.
class KioskThemeShot : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kAspect = 1.6;

    KioskThemeShot(const KioskTheme& theme, const QString& screen, qreal radius, QWidget* parent = nullptr);

    // Another skin's or screen's picture in the same box.
    void setShot(const KioskTheme& theme, const QString& screen);
    // False while the box shows the image mark.
    bool hasPicture() const { return !picture_.isNull(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    QImage picture_;
};

// For tests: while it lives, skins' pictures are looked up under `folder` in place of the
// program's own folder (the asset path, "assets/themes/...", is appended to it).
class ScopedThemePictures {
public:
    explicit ScopedThemePictures(QString folder);
    ~ScopedThemePictures();
    ScopedThemePictures(const ScopedThemePictures&) = delete;
    ScopedThemePictures& operator=(const ScopedThemePictures&) = delete;
};
