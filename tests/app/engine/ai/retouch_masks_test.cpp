// The retouch's soft masks against the analysis's own: the same values at every size and
// feather, whichever way the bounded blur takes.
#include <gtest/gtest.h>

#include <array>
#include <opencv2/core.hpp>
#include <vector>

#include "app/engine/ai/photo_analysis.h"
#include "app/engine/ai/retouch_masks.h"
#include "portrait_fixture.h"

namespace {

using ai::Segment;

struct MaskCase {
    cv::Size size;
    double feather;
};

class SoftMask : public ::testing::TestWithParam<MaskCase> {};

// Maps with hard edges, one segment a lone cell and one touching the grid's border: a cell's
// response cut short or a border taken wrong shows there.
std::vector<PhotoAnalysis::Map> edgedMaps() {
    std::vector<PhotoAnalysis::Map> maps = portrait::maps();
    PhotoAnalysis::Map& clothes = maps[std::size_t(Segment::clothes)];
    clothes[std::size_t(3 * PhotoAnalysis::kGrid + 200)] = 0.8f;
    for (int i = 0; i < PhotoAnalysis::kGrid; ++i) clothes[std::size_t(i * PhotoAnalysis::kGrid)] = 1.0f;
    return maps;
}

TEST_P(SoftMask, HoldsTheAnalysisMasksValues) {
    const PhotoAnalysis analysis({portrait::face()}, edgedMaps());
    const std::array<Segment, 2> skin = {Segment::faceSkin, Segment::bodySkin};
    const std::array<Segment, 1> clothes = {Segment::clothes};
    const cv::Size size = GetParam().size;
    for (const std::span<const Segment> classes : {std::span<const Segment>(skin), std::span<const Segment>(clothes)}) {
        const cv::Mat expected = analysis.mask(classes, size.width, size.height, GetParam().feather);
        const cv::Mat mask = retouch::softMask(analysis, classes, size, GetParam().feather);
        ASSERT_EQ(mask.type(), CV_32F);
        ASSERT_EQ(mask.size(), size);
        EXPECT_LT(cv::norm(mask, expected, cv::NORM_INF), 1e-5);
    }
}

// A preview and a full-size photo with the default and the background's feather (at 6000 px
// both beyond the blur's widest kernel, so through its shrunk copy), no feather, a feather
// under half a pixel, a wide one, a picture smaller than the grid and a sliver.
INSTANTIATE_TEST_SUITE_P(
    SizesAndFeathers, SoftMask,
    ::testing::Values(MaskCase{{2048, 1365}, 0.004}, MaskCase{{2048, 1365}, 0.006}, MaskCase{{6000, 4000}, 0.004},
                      MaskCase{{4000, 6000}, 0.006}, MaskCase{{1000, 800}, 0}, MaskCase{{1000, 800}, 0.0001},
                      MaskCase{{1000, 800}, 0.05}, MaskCase{{40, 30}, 0.02}, MaskCase{{1200, 1}, 0.004}));

}  // namespace
