#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>

namespace vel {

// The 8 x 8 blocks of all components of the picture whose header was read.
inline uint64_t JpegBlocks(const jpeg_decompress_struct& cinfo) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i)
    blocks += uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
  return blocks;
}

// Whether `size` bytes of JPEG can hold the picture whose header was read:
// every block of every component costs at least one bit of entropy-coded data
// (its DC code in a baseline scan or in the first DC scan of a progressive
// one), so a file too short for its blocks is refused before its pictures and
// coefficient buffers are allocated.
inline bool JpegDataHoldsBlocks(const jpeg_decompress_struct& cinfo, size_t size) {
  return JpegBlocks(cinfo) / 8 <= size;
}

// The bytes libjpeg keeps for the whole decode when the picture comes in more
// than one scan (progressive, or components scanned apart): every block's
// coefficients. Nothing for a single interleaved scan.
inline int64_t JpegCoefficientBytes(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
  return int64_t(JpegBlocks(cinfo) * sizeof(JBLOCK));
}

} // namespace vel
