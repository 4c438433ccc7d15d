#pragma once
// The C interface of the Ogg Vorbis decoder loaded as "DLL\wuvorbis.dll": the
// published vorbisfile interface under the prefix "wu_", plus three processor
// entries. Records and callbacks are vorbisfile's own types.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

extern "C" {
using wu_SetCPUType_t = void (*)(int type);
using wu_DetectCPU_t = int (*)();
using wu_ScaleOutput_t = void (*)(int scale);
using wu_ov_clear_t = int (*)(OggVorbis_File* vf);
using wu_ov_open_callbacks_t = int (*)(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                       ov_callbacks callbacks);
using wu_ov_test_callbacks_t = wu_ov_open_callbacks_t;
using wu_ov_test_open_t = int (*)(OggVorbis_File* vf);
using wu_ov_bitrate_t = long (*)(OggVorbis_File* vf, int i);
using wu_ov_bitrate_instant_t = long (*)(OggVorbis_File* vf);
using wu_ov_streams_t = long (*)(OggVorbis_File* vf);
using wu_ov_serialnumber_t = long (*)(OggVorbis_File* vf, int i);
using wu_ov_seekable_t = long (*)(OggVorbis_File* vf);
using wu_ov_raw_total_t = ogg_int64_t (*)(OggVorbis_File* vf, int i);
using wu_ov_time_total_t = double (*)(OggVorbis_File* vf, int i);
using wu_ov_pcm_total_t = ogg_int64_t (*)(OggVorbis_File* vf, int i);
using wu_ov_seek64_t = int (*)(OggVorbis_File* vf, ogg_int64_t pos);
using wu_ov_seek_time_t = int (*)(OggVorbis_File* vf, double seconds);
using wu_ov_tell64_t = ogg_int64_t (*)(OggVorbis_File* vf);
using wu_ov_time_tell_t = double (*)(OggVorbis_File* vf);
using wu_ov_comment_t = vorbis_comment* (*)(OggVorbis_File* vf, int link);
using wu_ov_info_t = vorbis_info* (*)(OggVorbis_File* vf, int link);
using wu_ov_read_float_t = long (*)(OggVorbis_File* vf, float*** pcm, int samples, int* bitstream);
using wu_ov_read_t = long (*)(OggVorbis_File* vf, char* buffer, int length, int bigendianp, int word, int sgned,
                              int* bitstream);
using wu_ov_crosslap_t = int (*)(OggVorbis_File* vf1, OggVorbis_File* vf2);
}
