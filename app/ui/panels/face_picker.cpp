/*
 * Shows a chip for all faces and a cropped tile per face, and turns each press into new face
 * targets for the photo's edit. The widgets decide nothing: a press goes to `_choose`, which hands
 * a changed copy of the edit to the callback, and the marks move only when `refresh` reads the
 * photo's adjustments again. `_load` decodes the photo off the UI thread into `picture_`, which
 * all tiles draw from by reference. `loadingKey_` and `pictureKey_` name the pixels awaited and
 * those last dealt with, so repeated refreshes start no second decode. `_build` makes the tiles
 * anew for each summary; with fewer than two faces there are none, and `refresh` returns at once.
 */
#include "app/ui/panels/face_picker.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/engine/ai/photo_analysis.h"
#include "app/l10n/tr.h"
#include "app/support/off_thread.h"
#include "app/support/regular_file.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kItemSize = 48;
constexpr int kItemGap = 8;
constexpr int kAllPadding = 12;
constexpr qreal kOuterRadius = 2;
constexpr qreal kInnerRadius = 1;
constexpr qreal kNumberPoints = 10;
// The crop's window is this many times the face's larger side.
constexpr double kWindow = 1.5;

// The photo's pixels at the picker's width, upright as the analysis saw them.
QImage decodedAtPickerWidth(const std::filesystem::path& path) {
    const std::string bytes = regular_file::read(path);
    // The reader pulls from the buffer and the buffer from `data`, so all three stay alive until
    // `read` has returned.
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // `size` is the stored size, before the turn. The Rotate90 bit is also set for the 270 degree
    // turn and the mirrored quarter turns, so this one test finds each case where width and height
    // swap.
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    if (size.isValid() && size.width() > 0) {
        // The product is taken in 64 bits so that a large height cannot overflow, and the result
        // is at least 1 because a very wide strip would round down to 0. A photo stored 4000 x
        // 3000 with a quarter turn is 3000 x 4000 upright: the height is 4000 * 800 / 3000 = 1066,
        // and the reader is asked for 1066 x 800.
        const int height = std::max(1, int(qint64(size.height()) * FacePicker::kDecodeWidth / size.width()));
        // The reader scales before it turns.
        const QSize scaled(FacePicker::kDecodeWidth, height);
        reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? scaled.transposed()
                                                                                            : scaled);
    }
    QImage image = reader.read();
    // A failed read gives a null image, not an exception. Throwing here sends it down the same
    // path as an exception from reading the file, to the handler in `_load`.
    if (image.isNull()) throw std::runtime_error(reader.errorString().toStdString());
    return image;
}

// The revision is part of the key so that new pixels under an unchanged path still count as a
// different picture.
QString pixelsKey(const Photo& photo) {
    return QString::fromStdString(photo.path().string()) + QLatin1Char('#') + QString::number(photo.revision());
}

// A control of the picker: reached by Tab, pressed by Space or Enter, picked while checked.
// Its panel checks it: a press only reports.
class PickerItem : public QAbstractButton {
public:
    explicit PickerItem(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        clickOnEnter(this);
    }

protected:
    // QAbstractButton calls this on a click to toggle a checkable button. Left empty, a press
    // still emits `clicked`, but the mark stays until `_showChoice` sets it from the photo's edit.
    void nextCheckState() override {}

    // The outline of the item, filled with `fill` and bordered `border` wide in the accent
    // when chosen, else 1 pixel in the line colour.
    void paintFrame(QPainter& painter, bool chosen, qreal border, const QColor& fill) {
        const StudioColors& colors = StudioTheme::colors(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the outline moves in by half the border; otherwise the
        // outer half would be cut off at the widget's edge.
        const QRectF outline = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.setPen(QPen(chosen ? colors.accent : colors.line, border));
        painter.setBrush(fill);
        painter.drawRoundedRect(outline, kOuterRadius, kOuterRadius);
    }

    // A ring inside the border while the keyboard is on the item.
    void paintFocus(QPainter& painter) {
        if (!hasFocus()) return;
        painter.setPen(QPen(StudioTheme::colors(this).text, 1.5, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), kInnerRadius, kInnerRadius);
    }
};

// "All": filled with the accent while every face is chosen.
class AllFacesChip : public PickerItem {
public:
    explicit AllFacesChip(QWidget* parent) : PickerItem(parent) {
        setObjectName("faces-all");
        setFixedHeight(kItemSize);
        _translate();
    }

    // The width follows the translated text, which is why `_translate` ends with `updateGeometry`:
    // without it the layout would keep the width of the former language.
    QSize sizeHint() const override {
        return {QFontMetrics(_font()).horizontalAdvance(text()) + 2 * kAllPadding, kItemSize};
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) _translate();
        QAbstractButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        QPainter painter(this);
        paintFrame(painter, isChecked(), 1, isChecked() ? colors.accent : colors.surface);
        painter.setFont(_font());
        painter.setPen(isChecked() ? colors.onAccent : colors.text);
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocus(painter);
    }

private:
    QFont _font() const { return StudioTheme::text(this).labelMedium.font; }
    void _translate() {
        setText(l10n::tr("All"));
        setAccessibleName(text());
        updateGeometry();
    }
};

// The crop of one face with its number.
class FaceTile : public PickerItem {
public:
    // `box` holds left, top, width and height as fractions of the photo, and `aspect` is the
    // photo's width over its height. Both are fixed for the tile's life, so new faces need new
    // tiles.
    FaceTile(std::size_t index, const std::array<double, 4>& box, double aspect, const QImage& picture, QWidget* parent)
        : PickerItem(parent), index_(index), box_(box), aspect_(aspect), picture_(picture) {
        setObjectName(QStringLiteral("face-%1").arg(index));
        setFixedSize(kItemSize, kItemSize);
        _translate();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) _translate();
        QAbstractButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        const bool chosen = isChecked();
        const qreal border = chosen ? 2 : 1;
        QPainter painter(this);
        paintFrame(painter, chosen, border, Qt::transparent);

        painter.save();
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()).adjusted(border, border, -border, -border), kInnerRadius, kInnerRadius);
        // The picture is drawn whole and mostly falls outside the tile, so the clip keeps it off
        // the border.
        painter.setClipPath(inside);
        if (!picture_.isNull()) {
            const auto& [x, y, w, h] = box_;
            // A square window of the photo around the face, in units of the photo's height.
            const double side = std::max(w * aspect_, h);
            // Pixels per photo height. With aspect 1.5 and box {0.4, 0.3, 0.2, 0.2} the face is
            // 0.3 by 0.2, so `side` is 0.3, the window 0.45 and `s` 48 / 0.45 = 106.67. The photo
            // is then drawn 160 x 106.67 at (-56, -18.67), which puts the face's centre at (24,
            // 24), the middle of the tile.
            const double s = kItemSize / (kWindow * side);
            const QRectF photo(-((x + w / 2) * aspect_ - kWindow / 2 * side) * s, -((y + h / 2) - kWindow / 2 * side) * s,
                               aspect_ * s, s);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(photo, picture_);
        }
        QFont font = StudioTheme::text(this).labelSmall.font;
        font.setPointSizeF(kNumberPoints);
        painter.setFont(font);
        const QString number = QString::number(index_ + 1);
        const QFontMetrics metrics(font);
        const QRectF badge(border, height() - border - metrics.height(), metrics.horizontalAdvance(number) + 6,
                           metrics.height());
        QColor shade(Qt::black);
        shade.setAlphaF(0.55);
        painter.fillRect(badge, chosen ? colors.accent : shade);
        painter.setPen(chosen ? colors.onAccent : QColor(Qt::white));
        painter.drawText(badge, Qt::AlignCenter, number);
        painter.restore();
        paintFocus(painter);
    }

private:
    void _translate() {
        const QString name = l10n::tr("Face {n}", {{"n", int(index_ + 1)}});
        setToolTip(name);
        setAccessibleName(name);
    }

    // Counts from 0; the badge, the tooltip and the history label show it plus 1.
    const std::size_t index_;
    const std::array<double, 4> box_;
    const double aspect_;
    // The picker's picture, which it replaces when the photo's pixels change.
    const QImage& picture_;
};

}  // namespace

// `_build` comes last because it reaches `rowLayout_`, `row_` and, through `refresh`, `line_`,
// which must exist by then.
FacePicker::FacePicker(PhotoPtr photo, AnalysisSummary summary, FaceChoice choose, QWidget* parent)
    : QWidget(parent), photo_(std::move(photo)), summary_(std::move(summary)), choose_(std::move(choose)) {
    setObjectName("face-picker");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = new ThemedLabel(&TextTheme::labelSmall, this);
    column->addWidget(title_);
    column->addSpacing(4);

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    // The area is exactly as high as a tile, so a visible scroll bar would cover part of the row;
    // both are off for that reason.
    scroller->setFixedHeight(kItemSize);
    scroller->viewport()->setAutoFillBackground(false);
    row_ = new QWidget;
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(kItemGap);
    scroller->setWidget(row_);
    // The row lies on the card: the scroll area would fill it.
    row_->setAutoFillBackground(false);
    column->addWidget(scroller);
    column->addSpacing(4);

    line_ = new ThemedLabel(&TextTheme::bodySmall, this);
    line_->setObjectName("face-picker-line");
    line_->setWordWrap(true);
    column->addWidget(line_);

    _showTitle();
    _build();
}

void FacePicker::setSummary(AnalysisSummary summary) {
    summary_ = std::move(summary);
    _build();
}

// Deletes the old tiles first, since each holds the index and box of an earlier summary. The chip
// depends on neither, so it is made once and kept.
void FacePicker::_build() {
    for (QAbstractButton* tile : tiles_) delete tile;
    tiles_.clear();
    setVisible(summary_.boxes.size() >= 2);
    if (summary_.boxes.size() < 2) return;
    if (!all_) {
        all_ = new AllFacesChip(row_);
        connect(all_, &QAbstractButton::clicked, this, [this] { _choose(std::nullopt); });
        rowLayout_->addWidget(all_);
        rowLayout_->addStretch(1);
    }
    for (std::size_t i = 0; i < summary_.boxes.size(); ++i) {
        auto* tile = new FaceTile(i, summary_.boxes[i], summary_.aspect, picture_, row_);
        connect(tile, &QAbstractButton::clicked, this, [this, i] { _choose(i); });
        // Slot 0 is the chip, so face `i` goes to slot `i + 1` and the stretch stays last. A
        // deleted widget leaves its Qt layout by itself, so the slots are right on a rebuild too.
        rowLayout_->insertWidget(int(i) + 1, tile);
        tiles_.push_back(tile);
    }
    refresh();
}

void FacePicker::refresh() {
    // Having tiles also means `all_` exists, which `_showChoice` relies on.
    if (tiles_.empty()) return;
    _showChoice();
    _load();
}

std::vector<bool> FacePicker::picked() const { return pickedFaces(summary_.boxes, photo_->adjustments().fields().faces); }

// No face picked means no limit, so it counts as all. With three faces, flags 000 and 111 answer
// true and 100 answers false.
bool FacePicker::allFaces() const {
    const std::vector<bool> chosen = picked();
    const auto count = std::count(chosen.begin(), chosen.end(), true);
    return count == 0 || std::size_t(count) == chosen.size();
}

void FacePicker::_showChoice() {
    const bool all = allFaces();
    const std::vector<bool> chosen = picked();
    all_->setChecked(all);
    // While every face is chosen only the chip is marked, even if each flag is set.
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setChecked(!all && chosen[i]);
    _showLine();
}

void FacePicker::_showTitle() { title_->setText(l10n::tr("APPLY TO")); }

void FacePicker::_showLine() {
    line_->setText(allFaces() ? l10n::tr("Portrait edits change every face.")
                              : l10n::tr("Portrait edits change only the picked faces."));
}

// With three faces and "All" on, a tap on the second starts from no faces and gives 010, so it
// narrows to that one. A tap on the first then gives 110, and one on the third gives 111, which is
// stored as all again. Unpicking the last picked face gives 000, which is also stored as all.
void FacePicker::_choose(std::optional<std::size_t> face) {
    std::vector<bool> chosen(summary_.boxes.size(), false);
    if (face) {
        if (!allFaces()) chosen = picked();
        chosen[*face] = !chosen[*face];
    }
    const auto count = std::count(chosen.begin(), chosen.end(), true);
    std::vector<double> targets;
    QStringList numbers;
    // All and none both leave `targets` empty, so the unlimited state has a single stored form.
    if (count != 0 && std::size_t(count) != chosen.size()) {
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (!chosen[i]) continue;
            const auto& [x, y, w, h] = summary_.boxes[i];
            // A face is stored as its centre, x then y, not as its index: box {0.4, 0.3, 0.2, 0.2}
            // adds 0.5 and 0.4.
            targets.push_back(x + w / 2);
            targets.push_back(y + h / 2);
            numbers << QString::number(i + 1);
        }
    }
    // Stays in English, as in "Faces: 1, 3" or "Faces: all"; `historyTitle` translates the pieces
    // around ": " when the step is shown.
    const QString label = QStringLiteral("Faces: ") + (numbers.isEmpty() ? QStringLiteral("all") : numbers.join(", "));
    choose_(photo_->adjustments().copyWith({.faceTargets = std::move(targets)}), label);
}

void FacePicker::_load() {
    const QString key = pixelsKey(*photo_);
    if (key == pictureKey_ || key == loadingKey_) return;
    loadingKey_ = key;
    // The values are passed as parameters because a coroutine keeps copies of those in its frame.
    // Captures would belong to the temporary lambda, which is gone once this statement ends,
    // before the decode returns.
    [](QPointer<FacePicker> picker, std::filesystem::path path, QString key) -> QCoro::Task<> {
        QImage picture;
        try {
            auto decoding = offThread([path] { return decodedAtPickerWidth(path); });
            picture = co_await decoding;
        } catch (const std::exception& error) {
            qWarning("[studio] face picker: %s", error.what());
        }
        // A picker gone, or waiting for newer pixels, leaves this one.
        if (!picker || picker->loadingKey_ != key) co_return;
        picker->loadingKey_.clear();
        // The key is set even when decoding failed, so a file that cannot be read is not tried
        // again at each refresh, only when its key changes. The earlier picture then stays.
        picker->pictureKey_ = key;
        if (picture.isNull()) co_return;
        // Assigned into the same member the tiles refer to, so they need only a repaint.
        picker->picture_ = std::move(picture);
        for (QAbstractButton* tile : picker->tiles_) tile->update();
    }(this, photo_->path(), key);
}

void FacePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        _showTitle();
        // Without tiles the picker is hidden and `_build` sets the line when faces arrive. The
        // chip and tiles handle this event themselves.
        if (!tiles_.empty()) _showLine();
    }
    QWidget::changeEvent(event);
}
