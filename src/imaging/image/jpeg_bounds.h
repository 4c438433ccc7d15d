#pragma once
#include <algorithm>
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

// The most scans a picture may start. Every scan passes over all the blocks
// of its components, so a file that repeats a small refinement scan costs
// time out of all proportion to its bytes. libjpeg's own progression takes 10
// scans for a colour picture and 60 for the most components a file may have;
// encoders that choose their own scans stay well under that.
constexpr int kJpegScanLimit = 100;
// A large picture gets fewer: its scans together pass over at most
// kJpegScanWork blocks (under a second of decoding), but it may always take
// kJpegScanFloor, more than libjpeg's progression of a colour picture needs.
constexpr uint64_t kJpegScanWork = uint64_t{16} << 20;
constexpr int kJpegScanFloor = 12;

// The scans the picture whose header was read may start.
inline int JpegScanAllowance(const jpeg_decompress_struct& cinfo) {
  const uint64_t blocks = JpegBlocks(cinfo);
  if (blocks == 0 || kJpegScanWork / blocks >= uint64_t(kJpegScanLimit)) return kJpegScanLimit;
  return std::max(kJpegScanFloor, int(kJpegScanWork / blocks));
}

// A progress monitor that leaves the decode through libjpeg's error exit once
// a picture starts more scans than it is allowed, noting that it did and
// how many it was allowed.
struct TJpegScanLimit {
  jpeg_progress_mgr mgr{};
  bool passed = false;
  int allowed = kJpegScanLimit;
};

inline void CheckJpegScans(j_common_ptr cinfo) {
  const auto& decompress = *reinterpret_cast<j_decompress_ptr>(cinfo);
  const int allowed = JpegScanAllowance(decompress);
  if (decompress.input_scan_number <= allowed) return;
  auto& limit = *reinterpret_cast<TJpegScanLimit*>(cinfo->progress);
  limit.passed = true;
  limit.allowed = allowed;
  (*cinfo->err->error_exit)(cinfo);
}

inline void LimitJpegScans(jpeg_decompress_struct& cinfo, TJpegScanLimit& limit) {
  limit.mgr.progress_monitor = CheckJpegScans;
  cinfo.progress = &limit.mgr;
}

} // namespace vel
