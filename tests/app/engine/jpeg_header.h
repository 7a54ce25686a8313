#pragma once

#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

// What a JPEG file's header says about its encoding, read with libjpeg.
namespace enginetest {

struct JpegHeader {
    int width = 0;
    int height = 0;
    // Per component, the horizontal and vertical sampling factors.
    std::vector<std::pair<int, int>> sampling;
    // Every quantisation table present, its 64 entries each.
    std::vector<std::vector<int>> quantisers;
};

inline JpegHeader readJpegHeader(const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr) { throw std::runtime_error("not a JPEG"); };
    jpeg_create_decompress(&info);
    JpegHeader header;
    try {
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    header.width = int(info.image_width);
    header.height = int(info.image_height);
    for (int c = 0; c < info.num_components; ++c)
        header.sampling.emplace_back(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor);
    for (const JQUANT_TBL* table : info.quant_tbl_ptrs) {
        if (!table) continue;
        header.quantisers.emplace_back(std::begin(table->quantval), std::end(table->quantval));
    }
    jpeg_destroy_decompress(&info);
    return header;
}

}  // namespace enginetest
