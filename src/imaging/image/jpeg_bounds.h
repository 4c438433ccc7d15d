#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>

namespace vel {

// Whether `size` bytes of JPEG can hold the picture whose header was read:
// every 8 x 8 block of every component costs at least one bit of entropy-coded
// data (its DC code in a baseline scan or in the first DC scan of a
// progressive one), so a file too short for its blocks is refused before its
// pictures and coefficient buffers are allocated.
inline bool JpegDataHoldsBlocks(const jpeg_decompress_struct& cinfo, size_t size) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i)
    blocks += uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
  return blocks / 8 <= size;
}

} // namespace vel
