#pragma once

#include <QAbstractButton>
#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/models/adjustments.h"
#include "app/models/photo.h"
#include "app/ui/thumbnail_cache.h"

class BoothStyle;
class KioskController;
class KioskHeader;
class KioskRenderedPhoto;
class KioskSecondaryButton;
class PresetStore;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;
class Spinner;

// The guest's photo as large as it can be, from one of two sources: while live, renders of
// its own at 900 px, one at a time and always of the latest recipe; otherwise the shared
// cache's 1600-px render of the recipe. A new image replaces the shown one only once it is
// ready; a failed render keeps what is shown.
class StyleBigPhoto : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLiveSize = 900;

    StyleBigPhoto(PhotoPtr photo, ThumbnailCache& cache, ThumbnailCache::Renderer live, QWidget* parent = nullptr);

    void setRecipe(Adjustments recipe, bool live);
    const QImage& image() const { return image_; }
    bool rendering() const { return rendering_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _load();
    void _renderLive();
    void _show(const ThumbnailCache::Jpeg& jpeg);
    static QCoro::Task<> _awaitCached(QPointer<StyleBigPhoto> self, QFuture<ThumbnailCache::Jpeg> rendering, QString key);
    static QCoro::Task<> _liveLoop(QPointer<StyleBigPhoto> self);

    ThumbnailCache& cache_;
    ThumbnailCache::Renderer live_;
    PhotoPtr photo_;
    Adjustments recipe_;
    bool liveOn_ = false;
    bool loaded_ = false;
    QImage image_;
    std::optional<QString> awaitedKey_;
    bool rendering_ = false;
    bool again_ = false;
    Spinner* spinner_ = nullptr;
};

// The big photo the guest holds to see the original: the unedited framing while held, else
// the styled recipe, with a label of which one shows and a hint while not held.
class StyleComparePreview : public QWidget {
    Q_OBJECT
public:
    // One preview per photo: another photo gets a new one, not held and showing nothing yet.
    StyleComparePreview(PhotoPtr photo, ThumbnailCache& cache, ThumbnailCache::Renderer live, QWidget* parent = nullptr);

    const PhotoPtr& photo() const { return photo_; }
    void setPreview(Adjustments styled, bool dragging, bool edited);
    bool holding() const { return holding_; }
    StyleBigPhoto* bigPhoto() const { return big_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _hold(bool holding);
    void _refresh();
    void _place();

    StyleBigPhoto* big_;
    QLabel* label_;
    QWidget* hint_;
    QLabel* hintText_;
    PhotoPtr photo_;
    Adjustments styled_;
    bool dragging_ = false;
    bool edited_ = false;
    bool holding_ = false;
};

// One look offered to the guest: the photo at the look's full strength and its name, framed
// while chosen.
class StyleLookTile : public QAbstractButton {
    Q_OBJECT
public:
    StyleLookTile(QString lookId, QString name, ThumbnailCache& cache, QWidget* parent = nullptr);

    const QString& lookId() const { return lookId_; }
    bool chosen() const { return chosen_; }
    // No photo: a plain square.
    void setTile(const PhotoPtr& photo, const Adjustments& recipe, bool chosen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect _thumbnail() const;

    QString lookId_;
    ThumbnailCache& cache_;
    KioskRenderedPhoto* photo_ = nullptr;
    bool chosen_ = false;
};

// The style's controls: the look tiles with the strength and tone sliders on one tab, the
// beauty sliders on the other. Every control calls the booth style; what they show is read
// back from it on each `refresh`.
class StyleLookControls : public QWidget {
    Q_OBJECT
public:
    StyleLookControls(BoothStyle& style, ThumbnailCache& tiles, QWidget* parent = nullptr);

    void setColumns(int columns);
    // `looks` are the offered look ids, the empty one for "Original".
    void refresh(const std::vector<QString>& looks, const PhotoPtr& photo);
    bool beautyOpen() const { return beautyOpen_; }
    // A value as the tone sliders write it: whole, halves away from zero, "+" above 0.
    static QString signedText(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Slider {
        QSlider* slider = nullptr;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
        double minimum = 0;
        int steps = 0;
        double at(int position) const;
        void show(double value, const QString& text);
    };

    QWidget* _slider(const QString& key, const QString& label, double minimum, int steps, std::function<void(double)> preview,
                     std::function<void(double)> set, Slider& row);
    void _openTab(bool beauty);
    void _restyle();
    void _placeTiles();

    BoothStyle& style_;
    ThumbnailCache& tiles_;
    int columns_ = 5;
    bool beautyOpen_ = false;
    QPushButton* toneTab_ = nullptr;
    QPushButton* beautyTab_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QListWidget* grid_ = nullptr;
    std::vector<StyleLookTile*> shownTiles_;
    std::vector<QString> shownLooks_;
    Slider strength_;
    Slider exposure_;
    Slider contrast_;
    std::vector<Slider> beauty_;
    QPushButton* suggested_ = nullptr;
};

// The guest's style editor on a booth's style: the photo to hold and compare, the look
// controls, the host's action row and, at the style step, the sample button. It keeps no style
// of its own: `refresh` redraws it from the booth style.
class StyleEditor : public QWidget {
    Q_OBJECT
public:
    // The style step's new sample photo.
    struct Sample {
        std::function<void()> take;
        std::function<bool()> taking;
    };
    struct Options {
        std::optional<Sample> sample{};
        // The live renders of the big photo; the photo engine's when null.
        ThumbnailCache::Renderer live{};
    };

    StyleEditor(BoothStyle& style, ThumbnailCache& tiles, ThumbnailCache& big, std::vector<QWidget*> actions,
                Options options, QWidget* parent = nullptr);

    void refresh();

    // The looks offered of `ids`, in their order: the empty id always, another only while
    // the studio has its look.
    static std::vector<QString> offeredLooks(const QStringList& ids, const PresetStore& presets);
    // What a look's tile shows: the look at full strength in the photo's framing, or the
    // framing alone for no look or a look that is gone.
    static Adjustments withLook(const Photo& photo, const QString& lookId, const PresetStore& presets);

    StyleLookControls* controls() const { return controls_; }
    // None while there is no photo.
    StyleComparePreview* preview() const { return preview_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _place();
    void _restyleEmpty();

    BoothStyle& style_;
    ThumbnailCache& big_;
    ThumbnailCache::Renderer live_;
    std::optional<Sample> sample_;
    QWidget* area_;
    QWidget* empty_;
    Spinner* emptySpinner_;
    QLabel* emptyIcon_;
    QLabel* emptyText_;
    StyleComparePreview* preview_ = nullptr;
    KioskSecondaryButton* sampleButton_ = nullptr;
    Spinner* sampleSpinner_ = nullptr;
    StyleLookControls* controls_;
    QWidget* actions_;
};

// The kiosk's style step: the stage header over the editor on the sample photo, with
// "Start shooting". Follows the controller's changes itself.
class StyleScreen : public QWidget {
    Q_OBJECT
public:
    StyleScreen(KioskController& kiosk, ThumbnailCache& tiles, ThumbnailCache& big, QWidget* parent = nullptr);

    StyleEditor* editor() const { return editor_; }
    void refresh();

private:
    KioskController& kiosk_;
    KioskHeader* header_;
    StyleEditor* editor_;
};

// The sheet "Filters & edits for the next photos" over a shooting screen while the booth's
// style editor is open: the editor between a title row and "Cancel" / "Apply to next photos".
// The host calls `refresh` on each change of its controller and takes the sheet away once the
// editor closed.
class StylePanel : public QWidget {
    Q_OBJECT
public:
    StylePanel(BoothStyle& style, ThumbnailCache& tiles, ThumbnailCache& big, QWidget* parent = nullptr);

    StyleEditor* editor() const { return editor_; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _restyle();

    QLabel* icon_;
    QLabel* title_;
    StyleEditor* editor_;
};
