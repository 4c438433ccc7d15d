/*
 * Decodes a JPEG held in memory row by row into a caller's TJpegRowSink, as grey or BGR rows. The
 * stream overload gathers the bytes and passes them to the pointer overload, which installs the
 * error jump, runs DecodeGuarded, destroys the decompressor and turns a failure into EImageError.
 * A sink that refuses the picture makes Decode return false instead of throwing.
 */
#include "imaging/image/jpeg_loader.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"
#include "imaging/image/jpeg_bounds.h"

#include "base/stream.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <vector>

namespace vel {

namespace {

struct TLoaderError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the buffer, then jumps back to the setjmp in DecodeGuarded, which
// reports Failed.
void LoaderErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<TLoaderError*>(cinfo->err);
  cinfo->err->format_message(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

void SilentMessage(j_common_ptr) {}

// Done means every row reached the sink, Refused that the sink's Begin said no, and Failed that
// libjpeg or a size check stopped the decode.
enum class TDecodeResult { Done, Refused, Failed };

// Everything between setjmp and the last libjpeg call: no object with a
// destructor lives here, since an error leaves by a jump. The sink's
// callbacks do not throw.
TDecodeResult DecodeGuarded(jpeg_decompress_struct& cinfo, TLoaderError& error, TJpegScanLimit& scans,
                            TPixelTicket& coefficients, const uint8_t* data, size_t size, TJpegRowSink& sink) {
  if (setjmp(error.jump)) return TDecodeResult::Failed;
  jpeg_create_decompress(&cinfo);
  LimitJpegScans(cinfo, scans);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const bool grey = cinfo.num_components == 1;
  // The output space must be set before jpeg_start_decompress; only single-component files give
  // grey rows.
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Checked after the header and before any allocation: a 4000 x 4000 picture with three full-size
  // components has 750000 blocks and so needs at least 93750 bytes.
  if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height) || !JpegDataHoldsBlocks(cinfo, size)) {
    std::snprintf(error.message, sizeof error.message, "JPEG picture too large");
    return TDecodeResult::Failed;
  }
  // Reserves against the pixel budget the coefficients libjpeg keeps for multi-scan pictures; the
  // ticket lives in Decode's frame so the jump loses nothing.
  if (!coefficients.Reset(JpegCoefficientBytes(cinfo))) {
    std::snprintf(error.message, sizeof error.message, "JPEG picture too large for the pixel budget");
    return TDecodeResult::Failed;
  }
  jpeg_start_decompress(&cinfo);
  const int32_t width = int32_t(cinfo.output_width), height = int32_t(cinfo.output_height);
  if (!sink.Begin(width, height, grey ? TJpegRowSink::kGrey : TJpegRowSink::kColour)) {
    // No rows were read, so the decode is aborted instead of finished.
    jpeg_abort_decompress(&cinfo);
    return TDecodeResult::Refused;
  }
  // One row taken from libjpeg's image pool, freed with the decompressor; it holds one byte per
  // pixel for grey and three for colour.
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               cinfo.output_width * cinfo.output_components, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, which advances output_scanline.
    const int32_t y = int32_t(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (grey)
      sink.GreyRow(rows[0], y);
    else
      sink.ColourRow(rows[0], y);
  }
  jpeg_finish_decompress(&cinfo);
  return TDecodeResult::Done;
}

} // namespace

bool TJpegLoader::Decode(const uint8_t* data, size_t size, TJpegRowSink& sink) {
  // Null or empty data returns false without throwing.
  if (!data || size == 0) return false;
  jpeg_decompress_struct cinfo{};
  TLoaderError error;
  jpeg_std_error(&error.mgr);
  error.mgr.error_exit = LoaderErrorExit;
  error.mgr.output_message = SilentMessage;
  error.message[0] = 0;
  cinfo.err = &error.mgr;
  TJpegScanLimit scans;
  TPixelTicket coefficients;
  const TDecodeResult result = DecodeGuarded(cinfo, error, scans, coefficients, data, size, sink);
  // Runs on every outcome, including a jump out of DecodeGuarded, so libjpeg's memory is always
  // released.
  jpeg_destroy_decompress(&cinfo);
  // When the progress monitor stopped the decode, its message replaces libjpeg's.
  if (scans.passed)
    std::snprintf(error.message, sizeof error.message, "picture has more than %d scans", scans.allowed);
  if (result == TDecodeResult::Failed) throw EImageError(std::string("JPEG: ") + error.message);
  return result == TDecodeResult::Done;
}

bool TJpegLoader::Decode(TStream* stream, TJpegRowSink& sink) {
  if (!stream || stream->Size() == 0) return false;
  // A memory stream is decoded in place from its first byte, whatever its position.
  if (auto* memory = dynamic_cast<TMemoryStream*>(stream))
    return Decode(memory->Memory(), size_t(memory->Size()), sink);
  std::vector<uint8_t> bytes(size_t(stream->Size()));
  // Any other stream is read whole from position 0 and is left at its end.
  stream->SetPosition(0);
  stream->ReadBuffer(bytes.data(), bytes.size());
  return Decode(bytes.data(), bytes.size(), sink);
}

} // namespace vel
