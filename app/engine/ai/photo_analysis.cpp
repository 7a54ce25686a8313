/*
 * Finds the faces and the segment maps of a photo and answers questions about them. Faces are kept
 * as fractions of the image and maps on a fixed square grid, so one analysis serves any size of
 * the same picture. Masks are made on demand by adding maps and stretching the sum to the size
 * asked for. An analysis is not changed by its queries: narrowing it to chosen people or replacing
 * its faces gives a new one, which shares the maps where they stay the same.
 */
#include "app/engine/ai/photo_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <stdexcept>

#include "app/engine/ai/ai_models.h"
#include "app/engine/ai/retouch_filters.h"
#include "app/l10n/tr.h"

namespace {

constexpr int kDetectionSide = 640;
constexpr std::size_t kSegmenterValues = std::size_t(ai::kSegments) * PhotoAnalysis::kCells;

bool allFinite(const float* values, int count) {
    return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}

// The segmenter answers probabilities, or raw scores when a value lies outside 0..1.0001.
bool areScores(const float* values, std::size_t count) {
    return std::any_of(values, values + count, [](float v) { return v < 0.0f || v > 1.0001f; });
}

}  // namespace

Face::Face(double x, double y, double w, double h, const std::array<FacePoint, 5>& landmarks)
    : x_(x), y_(y), w_(w), h_(h), landmarks_(landmarks) {
    // A NaN makes comparisons false, so a face with such a size, once first in the list, could not
    // be displaced in mainFace. Refusing it here spares the later searches that case.
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) &&
                        std::all_of(landmarks.begin(), landmarks.end(), [](const FacePoint& p) {
                            return std::isfinite(p.x) && std::isfinite(p.y);
                        });
    if (!finite) throw std::invalid_argument("A face needs finite values");
}

// Moves the maps into shared, constant storage through the private constructor and then checks
// them, since mask and only index the maps without checks of their own.
PhotoAnalysis::PhotoAnalysis(std::vector<Face> faces, std::vector<Map> segments)
    : PhotoAnalysis(std::move(faces), std::make_shared<const std::vector<Map>>(std::move(segments))) {
    const bool shaped = segments_->size() == std::size_t(ai::kSegments) &&
                        std::all_of(segments_->begin(), segments_->end(),
                                    [](const Map& map) { return map.size() == std::size_t(kCells); });
    if (!shaped) throw std::invalid_argument("An analysis needs six maps of 256 x 256 values");
}

// Makes no check: analyze passes maps that _segment has just sized, and withFaces passes those of
// an existing analysis.
PhotoAnalysis::PhotoAnalysis(std::vector<Face> faces, std::shared_ptr<const std::vector<Map>> segments)
    : faces_(std::move(faces)), segments_(std::move(segments)) {}

PhotoAnalysis PhotoAnalysis::analyze(const cv::Mat& image, AiModels& models) {
    std::vector<Map> segments = _segment(image, models);
    return {detectFaces(image, models), std::make_shared<const std::vector<Map>>(std::move(segments))};
}

std::vector<Face> PhotoAnalysis::detectFaces(const cv::Mat& image, AiModels& models) {
    // 1. and 2. Each side keeps at least a pixel: a sliver of a photo still detects.
    const double scale = std::min(1.0, double(kDetectionSide) / std::max(image.cols, image.rows));
    cv::Mat resized;
    if (scale < 1) {
        // A 4000 x 3000 photo becomes 640 x 480. At 6000 x 4 the short side would round from 0.43
        // to 0, which resize refuses, hence the minimum of 1.
        const cv::Size size(std::max(1, int(std::lround(image.cols * scale))),
                            std::max(1, int(std::lround(image.rows * scale))));
        cv::resize(image, resized, size, 0, 0, cv::INTER_LINEAR);
    }
    const cv::Mat& detection = scale < 1 ? resized : image;
    // 3.
    cv::Mat rows;
    models.faceDetector(detection.size()).detect(detection, rows);
    // 4. A row the detector made of values that are no numbers is no face.
    std::vector<Face> faces;
    if (rows.empty()) return faces;
    rows.convertTo(rows, CV_32F);
    const double width = detection.cols;
    const double height = detection.rows;
    for (int i = 0; i < rows.rows; ++i) {
        const float* v = rows.ptr<float>(i);
        // The 14 values are the box's left, top, width and height, then five x, y pairs.
        if (rows.cols < 14 || !allFinite(v, 14)) continue;
        std::array<FacePoint, 5> landmarks;
        for (int k = 0; k < 5; ++k) landmarks[k] = {v[4 + 2 * k] / width, v[5 + 2 * k] / height};
        // Dividing by the size of the image that was searched, not of the original, gives
        // fractions that hold for both.
        faces.emplace_back(v[0] / width, v[1] / height, v[2] / width, v[3] / height, landmarks);
    }
    return faces;
}

// The whole photo is squeezed into the square grid without cropping, its channels swapped to red
// first. Proportions are lost here and come back when mask stretches the grid to the photo's size.
std::vector<PhotoAnalysis::Map> PhotoAnalysis::_segment(const cv::Mat& image, AiModels& models) {
    // 1. and 2.
    cv::Mat blob = cv::dnn::blobFromImage(image, 1.0 / 255, cv::Size(kGrid, kGrid), cv::Scalar(), true, false,
                                          CV_32F);
    cv::dnn::Net& segmenter = models.segmenter();
    segmenter.setInput(blob);
    blob.release();
    cv::Mat output = segmenter.forward();
    if (output.depth() != CV_32F) output.convertTo(output, CV_32F);
    // The values are read below through one pointer, which needs them in a single unbroken block.
    if (!output.isContinuous()) output = output.clone();
    const std::size_t count = output.total() * std::size_t(output.channels());
    // Checked before any value is read, because the loops below run over the full count without
    // further tests.
    if (count < kSegmenterValues)
        throw std::out_of_range(l10n::tr("The person segmenter answered {count} values, fewer than 393216",
                                         {{"count", QString::number(count)}})
                                    .toStdString());
    const float* values = output.ptr<float>();
    // 3. and 4.
    std::vector<Map> maps(ai::kSegments, Map(kCells));
    if (areScores(values, count)) {
        for (int p = 0; p < kCells; ++p) {
            // The network's values lie cell by cell, one per segment side by side; the maps are
            // stored segment by segment, so the loops also transpose.
            const float* v = values + std::size_t(p) * ai::kSegments;
            const float top = *std::max_element(v, v + ai::kSegments);
            std::array<double, ai::kSegments> e;
            double sum = 0;
            // Softmax with the largest score subtracted first: exponents are then at most 0 and
            // cannot overflow. Scores 1000 and 999 give 1 and 0.37, where exp(1000) would be
            // infinite; the quotients are the same either way.
            for (int k = 0; k < ai::kSegments; ++k) sum += e[k] = std::exp(double(v[k]) - top);
            for (int k = 0; k < ai::kSegments; ++k) maps[k][p] = float(e[k] / sum);
        }
    } else {
        for (int p = 0; p < kCells; ++p)
            for (int k = 0; k < ai::kSegments; ++k) maps[k][p] = values[std::size_t(p) * ai::kSegments + k];
    }
    return maps;
}

cv::Mat PhotoAnalysis::mask(std::span<const ai::Segment> classes, int width, int height, double feather) const {
    // 1. and 2.
    cv::Mat sum = cv::Mat::zeros(kGrid, kGrid, CV_32F);
    for (const ai::Segment segment : classes) {
        const Map& map = segments()[std::size_t(segment)];
        // Wraps the map's memory without copying it. The const_cast is needed only for the Mat
        // constructor; the map is just read.
        sum += cv::Mat(kGrid, kGrid, CV_32F, const_cast<float*>(map.data()));
    }
    cv::Mat resized;
    cv::resize(sum, resized, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    // 3.
    const double sigma = std::max(width, height) * feather;
    // The feather is a share of the longer side: 0.002 gives sigma 8 at 4000 pixels, but 0.4 at
    // 200, where the blur is skipped.
    if (sigma < 0.5) return resized;
    return retouch::boundedGauss(resized, sigma);
}

// Compares box areas as fractions and keeps the first of equals, the same choice as
// AutoFrame::frameFor makes. The result is a copy, so it may outlive the analysis.
std::optional<Face> PhotoAnalysis::mainFace() const {
    const Face* largest = nullptr;
    for (const Face& face : faces_)
        if (!largest || face.w() * face.h() > largest->w() * largest->h()) largest = &face;
    if (!largest) return std::nullopt;
    return *largest;
}

PhotoAnalysis PhotoAnalysis::withFaces(std::vector<Face> faces) const { return {std::move(faces), segments_}; }

// Points come as x, y pairs, and a single value left at the end is ignored. Each point picks at
// most one box, the nearest; several points may pick the same one.
std::vector<bool> pickedFaces(std::span<const std::array<double, 4>> boxes, std::span<const double> points) {
    std::vector<bool> picked(boxes.size(), false);
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        const double px = points[i];
        const double py = points[i + 1];
        std::size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t f = 0; f < boxes.size(); ++f) {
            const auto& [x, y, w, h] = boxes[f];
            // Distance is counted in box widths and heights, so a large face reaches further. With
            // x 0.4 and w 0.2, a point level with the centre at 0.65 gives d = 0.56 and picks the
            // box; at 0.75 it gives 1.56 and does not.
            const double dx = (x + w / 2 - px) / w;
            const double dy = (y + h / 2 - py) / h;
            const double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                nearest = f;
            }
        }
        // Without boxes best is still infinite, so the empty result is not written to.
        if (best < 1) picked[nearest] = true;
    }
    return picked;
}

PhotoAnalysis PhotoAnalysis::only(std::span<const double> points) const {
    // 1.
    if (points.size() < 2 || faces_.size() <= 1) return *this;
    // 2.
    std::vector<std::array<double, 4>> boxes;
    for (const Face& face : faces_) boxes.push_back({face.x(), face.y(), face.w(), face.h()});
    const std::vector<bool> chosen = pickedFaces(boxes, points);
    // 3.
    const auto count = std::count(chosen.begin(), chosen.end(), true);
    // No hit and all faces hit both mean there is nothing to narrow; the copy returned shares the
    // maps.
    if (count == 0 || std::size_t(count) == faces_.size()) return *this;
    // 4. and 5.
    const cv::Mat ownership = _ownership(chosen);
    // 6.
    std::vector<Map> maps = segments();
    for (const ai::Segment person : {ai::Segment::hair, ai::Segment::bodySkin, ai::Segment::faceSkin,
                                     ai::Segment::clothes}) {
        // Scales a private copy, so analyses that share the original maps are unaffected. Segments
        // outside the list, such as other, keep their values.
        Map& map = maps[std::size_t(person)];
        const float* own = ownership.ptr<float>();
        for (int p = 0; p < kCells; ++p) map[p] *= own[p];
    }
    // 7.
    std::vector<Face> faces;
    for (std::size_t f = 0; f < faces_.size(); ++f)
        if (chosen[f]) faces.push_back(faces_[f]);
    // The maps are new here, so this goes through the public constructor and its shape check.
    return {std::move(faces), std::move(maps)};
}

// Gives each grid cell to the person whose ellipse is relatively nearest, and marks it 1 if that
// person is chosen. Needs at least one face, since chosen is indexed even when no face came near;
// only calls it with two or more.
cv::Mat PhotoAnalysis::_ownership(const std::vector<bool>& chosen) const {
    // The person under a face: an ellipse centred one and a half face heights below the box
    // top, 1.4 face widths and 2.6 face heights in radius.
    cv::Mat owner(kGrid, kGrid, CV_32F);
    for (int i = 0; i < kGrid; ++i) {
        float* row = owner.ptr<float>(i);
        const double v = (i + 0.5) / kGrid;
        for (int j = 0; j < kGrid; ++j) {
            const double u = (j + 0.5) / kGrid;
            std::size_t nearest = 0;
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t f = 0; f < faces_.size(); ++f) {
                const Face& face = faces_[f];
                const double du = (u - (face.x() + face.w() / 2)) / (1.4 * face.w());
                const double dv = (v - (face.y() + 1.5 * face.h())) / (2.6 * face.h());
                const double e = du * du + dv * dv;
                if (e < best) {
                    best = e;
                    nearest = f;
                }
            }
            row[j] = chosen[nearest] ? 1.0f : 0.0f;
        }
    }
    cv::Mat softened;
    // Averages over 9 x 9 cells so that the cut between neighbours fades instead of showing a hard
    // edge: beside a straight border the first chosen cell keeps 5/9 and the first one across gets
    // 4/9.
    cv::blur(owner, softened, cv::Size(9, 9), cv::Point(-1, -1), cv::BORDER_DEFAULT);
    return softened;
}
