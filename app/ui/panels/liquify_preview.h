#pragma once

#include <QImage>
#include <QObject>
#include <memory>
#include <optional>
#include <opencv2/core.hpp>
#include <qcoro/qcorotask.h>

#include "app/engine/liquify_field.h"

// The canvas's picture while the liquify brush paints: the base (the photo's edit uncropped,
// without liquify, rendered once at the preview's size) warped by the working field of each
// revision, off the UI thread. One warp runs at a time and only the newest revision waits
// for it, a newer one replacing it, so a fast stroke skips revisions rather than queueing
// them. A warp over the same base makes anew only the pixels whose displacement changed
// since the picture before it. The last warped picture stays until the next one is ready.
// UI thread only.
class LiquifyPreview : public QObject {
    Q_OBJECT

public:
    explicit LiquifyPreview(QObject* parent = nullptr);

    // `base` (8-bit BGR): the picture the next warps start from. A warp of the former base
    // that finishes later is dropped.
    void setBase(cv::Mat base);
    // Warps the base by a copy of `field`, as soon as no warp runs.
    void show(int revision, const LiquifyField& field);

    // The newest warped picture; null until the first is ready.
    const QImage& image() const { return image_; }
    // The revision `image()` shows; none before the first.
    const std::optional<int>& revision() const { return revision_; }
    // A warp runs, and whether a revision waits for it.
    bool warping() const { return warping_; }
    bool revisionWaiting() const { return waiting_.has_value(); }

signals:
    // A new warped picture is ready.
    void changed();

private:
    struct Request {
        int revision;
        LiquifyField field;
    };
    // A warp of the base: its pixels, the field that made them and the picture to paint.
    struct Warped {
        cv::Mat pixels;
        std::shared_ptr<const LiquifyField> field;
        QImage image;
    };

    static Warped _warp(const cv::Mat& base, std::shared_ptr<const LiquifyField> field,
                        const std::optional<Warped>& before);
    void _warpNext();
    QCoro::Task<> _run(Request request);

    std::shared_ptr<const cv::Mat> base_;
    // Counts the bases; a warp of any but the newest is not shown.
    int baseGeneration_ = 0;
    std::optional<Request> waiting_;
    bool warping_ = false;
    // The newest warp of the present base.
    std::optional<Warped> warped_;
    QImage image_;
    std::optional<int> revision_;
};
