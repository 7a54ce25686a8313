#pragma once

#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <vector>

// The brush tools, in the order of the liquify panel's buttons; `dab` relies on `freeze` and
// `thaw` keeping positions 8 and 9.
enum class LiquifyTool {
    warp,
    smooth,
    twirl,
    pinch,
    bloat,
    pushLeft,
    pushRight,
    restore,
    freeze,
    thaw
};

// A liquify edit: a coarse grid of displacements over the whole photo, relative to its width
// and height, so one field serves a preview and the full-size export alike, plus a freeze mask
// that protects painted cells. Cell (i, j) is element j·w + i of each plane and stands for the
// photo around ((i + 0.5)/w, (j + 0.5)/h); a displacement (dx, dy), in cells, makes the output
// pixel there show the input pixel (dx, dy) cells further on. Copies are made explicitly with
// `copy`, since the panel changes its own field in place while renders read theirs.
class LiquifyField {
public:
    // The largest grid side a file may declare; a field made here has at most 256.
    static constexpr std::uint32_t kLargestFileSide = 4096;

    // An empty field for a photo of width / height `aspect`: 256 cells on the longer side.
    static LiquifyField forAspect(double aspect);

    LiquifyField(LiquifyField&&) = default;
    LiquifyField& operator=(LiquifyField&&) = default;
    LiquifyField copy() const { return LiquifyField(*this); }

    int w() const { return w_; }
    int h() const { return h_; }
    std::span<const float> dx() const { return dx_; }
    std::span<const float> dy() const { return dy_; }
    std::span<const float> freezeMask() const { return freezeMask_; }

    // True when no displacement has a magnitude above 0.0001; the freeze mask is not looked at.
    bool isEmpty() const;
    // Every displacement and the freeze mask back to 0, the grid's sides kept.
    void clear();

    // One brush dab, in place. `x`, `y`: the brush centre, photo coordinates 0..1; `density`:
    // the hardness of the brush edge, clamped to 0..1; `moveX`, `moveY`: the pointer's movement
    // since the previous dab, in the same coordinates; `strength`: the pressure factor;
    // `radius`: a fraction of the grid's longer side (at least 1.5 cells); `rate`: the speed of
    // pinch, bloat and twirl. Only cells of the grid within the radius change.
    void dab(LiquifyTool tool, double x, double y, double density, double moveX, double moveY,
             double strength, double radius, double rate);

    // `image` (CV_8UC3) warped by the field, a new image of the same size; the field is
    // stretched to the image whatever aspect it was made for.
    cv::Mat apply(const cv::Mat& image) const;
    // The pixels of `area` of `warped` (of `image`'s size and type) made anew as `apply` makes
    // them; the rest of `warped` is left as it is.
    void applyWithin(const cv::Mat& image, cv::Mat& warped, const cv::Rect& area) const;
    // The pixels of an image of `size` whose warp by this field may differ from their warp
    // by `other`: empty when no displacement differs, the whole image for another grid.
    cv::Rect changedArea(const LiquifyField& other, cv::Size size) const;

    // The field of the "LQFY" file at `path`; none for a missing, foreign or truncated file
    // and for a header declaring a side of 0 or above kLargestFileSide. An existing file that
    // cannot be read throws std::runtime_error.
    static std::optional<LiquifyField> load(const std::filesystem::path& path);
    // Writes the file through the atomic writer, creating missing folders on the way. Throws
    // on a file-system failure.
    void save(const std::filesystem::path& path) const;

private:
    LiquifyField(int w, int h);
    LiquifyField(const LiquifyField&) = default;
    LiquifyField& operator=(const LiquifyField&) = default;

    int w_;
    int h_;
    std::vector<float> dx_;
    std::vector<float> dy_;
    std::vector<float> freezeMask_;
};
