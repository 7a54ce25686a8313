#pragma once

#include <array>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <vector>

class AiModels;

namespace ai {

// The person segmenter's classes; each one's index is its channel in the segmenter's output.
enum class Segment { background, hair, bodySkin, faceSkin, clothes, other };
inline constexpr int kSegments = 6;

}  // namespace ai

// A point of a face, as fractions of the image's width and height.
struct FacePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const FacePoint&, const FacePoint&) = default;
};

// One detected face, in fractions of the image, so it holds for every size of the photo:
// the box's left, top, width and height and five landmarks in the detector's order (the two
// eye centres, the nose tip, the two mouth corners).
class Face {
public:
    // Throws std::invalid_argument when a value is not finite.
    Face(double x, double y, double w, double h, const std::array<FacePoint, 5>& landmarks);

    double x() const { return x_; }
    double y() const { return y_; }
    double w() const { return w_; }
    double h() const { return h_; }
    const std::array<FacePoint, 5>& landmarks() const { return landmarks_; }

    friend bool operator==(const Face&, const Face&) = default;

private:
    double x_, y_, w_, h_;
    std::array<FacePoint, 5> landmarks_;
};

// The faces that the points (x0, y0, x1, y1, ... as fractions of the photo; a last lone number
// is left out) pick among `boxes` (x, y, width, height as fractions): each point picks the face
// whose centre is nearest in units of that face's width and height, the first of equal ones,
// when it lies within one such unit; a point farther from every face picks none. One flag per
// box.
std::vector<bool> pickedFaces(std::span<const std::array<double, 4>> boxes, std::span<const double> points);

// What the AI networks found in one photo: its faces, in the detector's order, and for each
// segment a 256 x 256 map of class probabilities, row-major (cell (i, j) covers the area
// centred at ((j + 0.5) / 256, (i + 0.5) / 256) of the picture). Immutable; copies share the
// maps.
class PhotoAnalysis {
public:
    static constexpr int kGrid = 256;
    static constexpr int kCells = kGrid * kGrid;
    using Map = std::vector<float>;

    // Throws std::invalid_argument unless there are six maps of kCells values.
    PhotoAnalysis(std::vector<Face> faces, std::vector<Map> segments);

    const std::vector<Face>& faces() const { return faces_; }
    const std::vector<Map>& segments() const { return *segments_; }

    // Segments, then faces, of `image` (CV_8UC3, BGR). Throws OpenCV's errors, and
    // std::out_of_range when the segmenter answers too few values.
    static PhotoAnalysis analyze(const cv::Mat& image, AiModels& models);
    // The faces, found on a copy at most 640 pixels long (never enlarged).
    static std::vector<Face> detectFaces(const cv::Mat& image, AiModels& models);

    // The summed maps of `classes` at width x height (CV_32F, 0 to about 1), blurred by
    // `feather` of the longer side (none below half a pixel) with the retouch's bounded blur.
    cv::Mat mask(std::span<const ai::Segment> classes, int width, int height, double feather = 0.004) const;
    // The analysis narrowed to the faces nearest to the points (x0, y0, x1, y1, ... as
    // fractions): only the chosen people keep their hair, skin and clothes. This same analysis
    // when fewer than two numbers, one face or less, or no point or every face is chosen.
    PhotoAnalysis only(std::span<const double> points) const;
    // The largest face, the first of equal ones; none without faces.
    std::optional<Face> mainFace() const;
    // The same maps with other faces.
    PhotoAnalysis withFaces(std::vector<Face> faces) const;

private:
    PhotoAnalysis(std::vector<Face> faces, std::shared_ptr<const std::vector<Map>> segments);

    // The six maps of the segmenter's answer for the image stretched to 256 x 256.
    static std::vector<Map> _segment(const cv::Mat& image, AiModels& models);
    // 1 where the person under a chosen face stands, else 0, softened (kGrid x kGrid CV_32F).
    cv::Mat _ownership(const std::vector<bool>& chosen) const;

    std::vector<Face> faces_;
    std::shared_ptr<const std::vector<Map>> segments_;
};
