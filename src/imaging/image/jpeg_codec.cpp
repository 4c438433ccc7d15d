#include "imaging/image/image_codecs.h"
#include "imaging/image/jpeg_bounds.h"
#include "imaging/image/stream_bytes.h"

#include "base/message_dialog.h"
#include "base/stream.h"
#include "platform/sjis.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace vel {

namespace {

// libjpeg's error manager with a jump back to the guarded call in place of
// ending the process; the message is kept for the caller.
struct TJpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void InstallErrorHandler(TJpegError& error) {
  jpeg_std_error(&error.mgr);
  error.mgr.error_exit = ErrorExit;
  error.mgr.output_message = OutputMessage;
  error.message[0] = 0;
}

[[noreturn]] void Reject(j_common_ptr cinfo, const char* message) {
  auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
  std::snprintf(error->message, sizeof error->message, "%s", message);
  std::longjmp(error->jump, 1);
}

// The decompressor and what the guarded decode produces; it lives in the
// caller's frame so that the error jump loses nothing.
struct TJpegDecoder {
  jpeg_decompress_struct cinfo{};
  TJpegError error;
  TJpegScanLimit scans;
  std::unique_ptr<TPixelStore> store;
  TPixelTicket coefficients;

  TJpegDecoder() {
    InstallErrorHandler(error);
    cinfo.err = &error.mgr;
  }
  ~TJpegDecoder() { jpeg_destroy_decompress(&cinfo); }
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;
};

// Holds no object with a destructor, since an error leaves it by a jump.
bool DecodeGuarded(TJpegDecoder& d, const uint8_t* data, size_t size) {
  if (setjmp(d.error.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  LimitJpegScans(d.cinfo, d.scans);
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  if (!ImageSizeAllowed(d.cinfo.image_width, d.cinfo.image_height))
    Reject(reinterpret_cast<j_common_ptr>(&d.cinfo), "picture too large");
  if (!JpegDataHoldsBlocks(d.cinfo, size))
    Reject(reinterpret_cast<j_common_ptr>(&d.cinfo), "picture larger than its data");
  if (!d.coefficients.Reset(JpegCoefficientBytes(d.cinfo)))
    Reject(reinterpret_cast<j_common_ptr>(&d.cinfo), "out of picture memory");

  // Colour at full scale straight into B, G, R, A bytes with alpha 255.
  d.cinfo.out_color_space = JCS_EXT_BGRA;
  d.cinfo.dct_method = JDCT_IFAST;
  d.cinfo.do_fancy_upsampling = FALSE;
  d.cinfo.do_block_smoothing = FALSE;
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_components != 4) Reject(reinterpret_cast<j_common_ptr>(&d.cinfo), "unexpected output");

  d.store = TryMakePixelStore(int32_t(d.cinfo.output_width), int32_t(d.cinfo.output_height));
  if (!d.store) Reject(reinterpret_cast<j_common_ptr>(&d.cinfo), "out of picture memory");
  JSAMPROW rows[16];
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const JDIMENSION first = d.cinfo.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(16, d.cinfo.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(d.store->Row(int32_t(first + i)));
    jpeg_read_scanlines(&d.cinfo, rows, count);
  }
  return true;
}

// Collects the encoder's output in memory.
struct TJpegDestination {
  jpeg_destination_mgr mgr;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
};

TJpegDestination* DestinationOf(j_compress_ptr cinfo) { return reinterpret_cast<TJpegDestination*>(cinfo->dest); }

void InitDestination(j_compress_ptr cinfo) {
  TJpegDestination* d = DestinationOf(cinfo);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
}

// Appends the buffered bytes; running out of memory becomes an encoder error
// (no exception may cross libjpeg's frames).
void Flush(j_compress_ptr cinfo, size_t count) {
  TJpegDestination* d = DestinationOf(cinfo);
  bool full = false;
  try {
    d->bytes.insert(d->bytes.end(), d->buffer, d->buffer + count);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) Reject(reinterpret_cast<j_common_ptr>(cinfo), "out of memory");
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  Flush(cinfo, sizeof DestinationOf(cinfo)->buffer);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  TJpegDestination* d = DestinationOf(cinfo);
  Flush(cinfo, sizeof d->buffer - d->mgr.free_in_buffer);
}

struct TJpegEncoder {
  jpeg_compress_struct cinfo{};
  TJpegError error;
  TJpegDestination destination;

  TJpegEncoder() {
    InstallErrorHandler(error);
    cinfo.err = &error.mgr;
    destination.mgr.init_destination = InitDestination;
    destination.mgr.empty_output_buffer = EmptyOutputBuffer;
    destination.mgr.term_destination = TermDestination;
  }
  ~TJpegEncoder() { jpeg_destroy_compress(&cinfo); }
  TJpegEncoder(const TJpegEncoder&) = delete;
  TJpegEncoder& operator=(const TJpegEncoder&) = delete;
};

// Holds no object with a destructor, since an error leaves it by a jump.
bool EncodeGuarded(TJpegEncoder& e, const TPixelStore& store, int32_t quality) {
  if (setjmp(e.error.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  e.cinfo.dest = &e.destination.mgr;
  e.cinfo.image_width = JDIMENSION(store.width);
  e.cinfo.image_height = JDIMENSION(store.height);
  e.cinfo.input_components = 4;
  e.cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  e.cinfo.dct_method = JDCT_ISLOW;
  e.cinfo.smoothing_factor = 0;
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    // libjpeg only reads the row, its prototype is not const.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(store.Row(int32_t(e.cinfo.next_scanline))));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

} // namespace

std::unique_ptr<TPixelStore> DecodeJpgStream(TStream& stream) {
  TStreamBytes bytes(stream, 0);
  TJpegDecoder decoder;
  const int64_t refusals = BudgetRefusalsOnThisThread();
  if (DecodeGuarded(decoder, bytes.Data(), bytes.Size())) return std::move(decoder.store);
  // A picture the pixel budget has no room for is not a broken file: no message.
  if (BudgetRefusalsOnThisThread() != refusals) return nullptr;
  ShowMessageDialog("", Sjis("規格外のJPEGを読み込みました。読み込みを中断します。"), "OK");
  return nullptr;
}

void EncodeJpegStream(const TPixelStore& store, TStream& stream, int32_t quality) {
  if (store.width < 1 || store.height < 1) throw EImageError("JPEG: empty picture");
  TJpegEncoder encoder;
  if (!EncodeGuarded(encoder, store, quality)) throw EImageError(std::string("JPEG: ") + encoder.error.message);
  stream.WriteBuffer(encoder.destination.bytes.data(), encoder.destination.bytes.size());
}

} // namespace vel
