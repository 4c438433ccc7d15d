#pragma once
// FFmpeg's libraries, loaded when the first movie opens (or on a thread while
// the program waits for the player) instead of with the program: they bring
// well over a hundred libraries of their own, and binding those at the start
// took most of the time before the program's first line ran.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vel {

// Every FFmpeg function the movie decoder calls.
#define VEL_FFMPEG_FUNCTIONS(X)                                                                                    \
  X(av_buffer_create) X(av_buffer_unref) X(av_cpu_count) X(av_dict_free) X(av_dict_set_int) X(av_find_best_stream) \
  X(av_frame_alloc) X(av_frame_clone) X(av_frame_free) X(av_frame_unref) X(av_free) X(av_freep)                    \
  X(av_image_get_buffer_size) X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free)                \
  X(av_packet_unref) X(av_pix_fmt_desc_get) X(av_read_frame) X(av_rescale_q) X(av_seek_frame) X(av_strdup)         \
  X(avcodec_alloc_context3) X(avcodec_default_get_buffer2) X(avcodec_find_decoder) X(avcodec_flush_buffers)        \
  X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)               \
  X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info)            \
  X(avformat_open_input) X(avio_alloc_context) X(avio_context_free) X(swr_alloc_set_opts2) X(swr_convert)          \
  X(swr_free) X(swr_get_out_samples) X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

struct TFFmpeg {
#define VEL_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  VEL_FFMPEG_FUNCTIONS(VEL_FFMPEG_POINTER)
#undef VEL_FFMPEG_POINTER
};

// The functions, loaded on the first call (a call made while another thread
// loads them waits for it); nullptr when a library or a function is missing,
// which is said once on standard error. Any thread.
const TFFmpeg* FFmpeg();

// Starts loading them on a thread of its own, for a time the program waits
// for the player anyway: a movie that opens then does not wait for them.
void PrefetchFFmpeg();

} // namespace vel
