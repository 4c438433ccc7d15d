// Writes the seed corpus of every fuzz target into <source>/fuzz/corpus/<target>/
// with the engine's own writers: packs and their indexes, compressed and
// checksummed streams, save and system data files, game states written by a
// running game, settings files and scripts. Run from the fuzz build's folder
// (the regular-expression library is loaded from there):
//   make_fuzz_seeds <source folder>
#include "../engine_host.h"
#include "../game_folder.h"
#include "../script_host.h"
#include "../stand_in_objects.h"
#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/name_value_list.h"
#include "base/pack_writer.h"
#include "base/settings_files.h"
#include "base/data_access.h"
#include "base/table_math.h"
#include "imaging/image/argb_image.h"
#include "objects/controls/button_lib.h"
#include "objects/dialogs/text_dialog.h"
#include "objects/image_lib.h"
#include "objects/controls/image_scroll_bar.h"
#include "objects/messages/message_lib.h"
#include "platform/sjis.h"
#include "script/expression/expression.h"
#include "script/interpreter/label_log.h"
#include "script/saves/save_data.h"
#include "script/saves/system_data_file.h"
#include "support/abmp_writer.h"
#include "support/movie_writer.h"
#include "support/ogg_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The key the save-data target checks its files with.
constexpr int32_t kSaveDataKey = 46203;

fs::path corpus;

// Every seed goes through here into corpus/<target>/<name>. An existing file is truncated, so
// running again replaces the old seeds. The stream state is checked only after the write, which
// catches both a failed open and a short write. The resulting exception is caught in main and
// turns into exit code 1.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = corpus / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

// The characters are copied as bytes with no conversion, so callers that need Shift-JIS must
// convert before calling.
void WriteText(const std::string& target, const std::string& name, std::string_view text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

// Turns text into raw bytes for the writers that take Bytes.
Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Reads the whole file in binary mode, so line ends stay as stored. It is used both for the test
// scenario scripts and for reading back the packs this program writes. A file that cannot be
// opened throws.
std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shift-JIS text of a UTF-8 text with "\n" line ends turned into CR LF.
std::string SjisLines(std::string_view utf8) {
  std::string text;
  // The text is converted first and then scanned byte by byte. A Shift-JIS trail byte never equals
  // 0x0A, so only real line ends gain a CR, e.g. "a\nb" becomes "a\r\nb".
  for (const char c : vel::Sjis(utf8)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

// A command tour: text, format, split and regular-expression commands, then
// the system, save data, system data, backlog, search path, replace, file log
// and line log objects.
constexpr std::string_view kCommandTour = R"(@@top
\gvar,int,n,i,a[4]
\gvar,str,s,t
\gvar,list,words
\cal,n = 3,s = "abc,def,,ghi"
\fmt,"HP:%d",42,"/%.3d",7
\fmt,"[%-4s]","ab"
\div,s,",",0
\div,"a",",",3
\len,s
\hlen,"あいう"
\pos,"def",s
\hpos,"い","あいう"
\copy,s,1,2
\cpy,"あいう",1,2
\hcpy,"aあb",2,1
\trim,"  x  "
\upc,"abc"
\lowc,"ABC"
\zenc,"ｱﾘｽ"
\hanc,"アリス"
\bmat,{m/(\d+)-(\d+)/},"tel 12-34"
\bspl,{/,/},"x,y,z"
\bsub,{s/a/b/g},"banana"
\btra,{tr/a-c/A-C/},"abcd"
\vexs,"s"
\fexs,"main.s"
\fobj,"words"
\for,i = 0,i < 4,i = i + 1
\cal,a[i] = i * i
\next
\time
\scp,sys
\lk,1
\?lk
\in,3
\out,4
\lkc,6
\ckc,9
\run,100
\ap,1500
\p,3
\?p
\n,"[rb,漢字,かんじ]の章[n]","two"
\?n
\sr,@@chapter2
\ss,2
\lf,"load.dat"
\hf,"h"
\v,"ver 1.0"
\?v
\lk,0
\scp,dat
\s,"slot1.svd"
\gd,"slot1.svd"
\scp,sdat
\s,"extra.dat"
\scp,log
\o,s,"Hello" + "[n]","v01.ogg",200,3
\t,アリス,plain,v02,100,0
\scp,path
\a,"voice"
\a,"bgm"
\d,"VOICE"
\scp,rep
\a,{foo},{bar},0
\et,{>>}
\nt,"--"
\scp,flog
\a,"ABCDEFGH"
\s,"BG\Room.png",4
\g,"bg\room.png"
\cc
\scp,llog
\s,"key",10
\g,"KEY"
\k
\scp,dat
\g,"slot1.svd"
@@chapter2
\clk
\jmp,@@top
)";

// Reads the two interpreter test scenarios from the source folder. Each one is converted to
// Shift-JIS with CR LF line ends.
void ScriptSeeds(const fs::path& source) {
  const std::string scenario = ReadSource(source / "tests/script/interpreter/scenario/scenario.s");
  const std::string lib = ReadSource(source / "tests/script/interpreter/scenario/lib.s");
  // Both targets get the same three files, so the interpreter and the reader start from identical
  // scripts.
  for (const std::string target : {"script", "script_reader"}) {
    WriteText(target, "scenario.s", SjisLines(scenario));
    WriteText(target, "lib.s", SjisLines(lib));
    WriteText(target, "command_tour.s", SjisLines(kCommandTour));
  }
}

void ExpressionSeeds() {
  // Four expression texts covering indexing, string compare, operator precedence and increments.
  // Only the string one holds non-ASCII text, so only it passes through Sjis.
  WriteText("expression", "arithmetic", "a[1,2] = (i * 3 + 4) % 5 - -i");
  WriteText("expression", "strings", vel::Sjis("s + \"あいう\" + t[1] == \"Abcあいう\""));
  WriteText("expression", "logic", "(i > 3 && i <= 7) || !(a[0,0] != 0) ^ 5 & 3 | 8");
  WriteText("expression", "increments", "l = i++ + ++i - a[i--,0]--");

  // A calculator with empty object callbacks, used only to produce a serialized game variable
  // space. Two of the declared variables are arrays: "a" with two dimensions and "names" with one.
  vel::TVelCalculation calc{vel::TObjectCallbacks{}};
  calc.DeclareVariableOfType("i", "int", vel::VariableSpace::Game, 0);
  calc.DeclareVariableOfType("s", "str", vel::VariableSpace::Game, 0);
  calc.DeclareVariableOfType("a[3,4]", "int", vel::VariableSpace::Game, 0);
  calc.DeclareVariableOfType("names[2]", "str", vel::VariableSpace::Game, 0);
  // A single comma-separated assignment sets all four variables, so the saved space holds
  // non-default values in every one.
  calc.Calculate("i = 7, s = \"Abc\", a[2,3] = 12, names[1] = \"x\"", 1);
  vel::TMemoryStream space;
  // Only the game space is saved; this target reads it back as its third kind of input.
  calc.GetGameSpace().SaveToStream(space);
  Write("expression", "game_space", space.Bytes());
}

void CompressedSeeds() {
  // Input one is the command tour as the script targets see it.
  const Bytes text = Of(SjisLines(kCommandTour));
  Bytes pattern;
  // Input two is 1500 bytes drawn from a small alphabet, which gives byte pairs that repeat. For
  // example, i = 250 gives 62500 % 7 = 4, plus 250 / 100 = 2, so the byte is 6. Values stay
  // between 0 and 20.
  for (int i = 0; i < 1500; ++i) pattern.push_back(static_cast<uint8_t>((i * i) % 7 + (i / 100)));
  int n = 0;
  // The cast is needed because &text is const and &pattern is not, and a braced list of pointers
  // must share one type.
  for (const Bytes* input : {&text, static_cast<const Bytes*>(&pattern)}) {
    // The names sample1 and sample2 are shared by the bpe_expand and checked_stream targets.
    const std::string name = "sample" + std::to_string(++n);
    // The compressor takes ownership of a memory stream built from the input and returns a stream
    // whose bytes become the seed.
    auto compressed = vel::BpeCompress(std::make_unique<vel::TMemoryStream>(*input));
    Write("bpe_expand", name, compressed->Bytes());
    vel::TMemoryStream payload(*input);
    vel::TMemoryStream checked;
    // Wraps the same input with the checksumming writer, reading from payload and writing into
    // checked.
    vel::WriteCheckedStream(&payload, &checked);
    Write("checked_stream", name, checked.Bytes());
  }
}

// Appends the value low byte first, e.g. 0x01020304 becomes 04 03 02 01.
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Archives of a stored and of an encoded entry (a table making 0xFF the pair
// "Ab", then a packed run using it).
void ArchiveSeeds() {
  // The encoded entry expands to "x", "Ab", "Ab", "y", which is 6 bytes; that is the expanded size
  // given for it below.
  Bytes encoded = {254, 0x7F, 254, 'A', 'b'};
  PutU32(encoded, 4);
  encoded.insert(encoded.end(), {'x', 0xFF, 0xFF, 'y'});
  // Each tuple holds the seed name, the method word, the entry bytes and the expanded size. The
  // stored entry's 21 is the length of "BM stored entry bytes".
  const std::vector<std::tuple<const char*, uint32_t, Bytes, uint32_t>> archives = {
      {"stored", 0, Of("BM stored entry bytes"), 21}, {"encoded", 1, encoded, 6}};
  for (const auto& [name, method, data, expanded] : archives) {
    Bytes out;
    // Header: the method word, the "KSA0" tag and an entry count of 2. It is then zero-padded to
    // 256 bytes before the first entry record.
    PutU32(out, method);
    out.insert(out.end(), {'K', 'S', 'A', '0'});
    PutU32(out, 2);
    out.resize(256);
    // Two records whose names differ only in case both point at the same data.
    for (const char* id : {"Pic", "PIC"}) {
      // Each record is 4 + 4 + 4 + 256 = 268 bytes, so the data starts right after both records at
      // 256 + 536 = 792.
      PutU32(out, 256 + 2 * 268);
      PutU32(out, static_cast<uint32_t>(data.size()));
      PutU32(out, expanded);
      // The name field is 256 zero bytes with the id copied over its start. That keeps it
      // NUL-terminated and the record a fixed length.
      Bytes field(256, 0);
      std::memcpy(field.data(), id, std::strlen(id));
      out.insert(out.end(), field.begin(), field.end());
    }
    // The data is appended once, and both records share it.
    out.insert(out.end(), data.begin(), data.end());
    Write("ks_archive", name, out);
  }
}

// 3 x 2 pictures of each depth the surface loader takes, bit fields for 16 and 32 bits.
void BmpSeeds() {
  for (const uint16_t bits : {8, 16, 24, 32}) {
    const bool fields = bits == 16 || bits == 32;
    // Rows are padded to a multiple of 4 bytes. For 3 pixels this gives 4 bytes at 8 bits, 8 at
    // 16, and 12 at both 24 and 32.
    const uint32_t stride = (3 * bits + 31) / 32 * 4;
    const uint32_t palette = bits == 8 ? 4 : 0;
    // Pixel data follows the 14-byte file header, the 40-byte info header, 12 bytes of colour
    // masks when bit fields are used, and 4 bytes per palette entry. For 8 bits that is 14 + 40 +
    // 16 = 70.
    const uint32_t offset = 14 + 40 + (fields ? 12 : 0) + palette * 4;
    Bytes out = {'B', 'M'};
    // File size: the header part plus two padded rows.
    PutU32(out, offset + 2 * stride);
    PutU32(out, 0);
    PutU32(out, offset);
    // The info header gives size 40, width 3 and height 2. The height is positive, so rows run
    // bottom-up.
    PutU32(out, 40);
    PutU32(out, 3);
    PutU32(out, 2);
    out.insert(out.end(), {1, 0, static_cast<uint8_t>(bits), 0});
    // Compression 3 means bit fields follow the header, and 0 means plain RGB.
    PutU32(out, fields ? 3 : 0);
    // Image size and the two resolutions are left at zero, followed by the colours-used count and
    // zero important colours.
    for (int i = 0; i < 3; ++i) PutU32(out, 0);
    PutU32(out, palette);
    PutU32(out, 0);
    if (fields) {
      // 5-6-5 masks for 16 bits and 8-8-8 masks for 32 bits.
      for (uint32_t m : bits == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                                   : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF})
        PutU32(out, m);
    }
    for (uint32_t i = 0; i < palette; ++i) PutU32(out, 0x00402010u * (i + 1));
    // Multiplying by 37 and truncating spreads the pixel bytes over many values.
    for (uint32_t i = 0; i < 2 * stride; ++i) out.push_back(static_cast<uint8_t>(i * 37));
    Write("ksgx_bmp", "depth" + std::to_string(bits), out);
  }
}

void PackSeeds() {
  // The packs are written into the fuzz game folder's "packs" folder as well, so they stay there
  // beside the seeds copied into the corpus.
  const fs::path folder = vel::fuzz::TGameFolder::Instance().Path() / "packs";
  fs::create_directories(folder);
  // The entries cover a script, a nested backslash path, a 600-byte run of one letter and a
  // one-letter name.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"startup.s", SjisLines("@@top\n\\clk\n")},
      {"system\\etc\\config.txt", "FullScreen=0\r\nFPSLimit=60\r\n"},
      {"bg\\room.txt", std::string(600, 'r')},
      {"a", "x"},
  };
  int number = 0;
  for (const bool packed : {true, false}) {
    const fs::path pack = folder / ("data" + std::to_string(number) + ".pack");
    // Both writer options follow packed, so data0.pack is compressed and scrambled and data1.pack
    // is neither.
    vel::TPackWriter writer(pack, vel::TPackWriteOptions{packed, packed});
    for (const auto& [name, bytes] : entries) writer.Add(name, Of(bytes));
    // Finish must run before the pack and its .hash file are read back below.
    writer.Finish();
    const std::string kind = packed ? "compressed_scrambled" : "plain";
    Write("pack_directory", kind, Of(ReadSource(pack)));
    // The writer leaves an index beside the pack with the .hash extension, and it becomes the
    // hash_index seed.
    Write("hash_index", kind, Of(ReadSource(fs::path(pack).replace_extension(".hash"))));
    ++number;

    // The data layer's input: flags, the index's names with the entry numbers
    // the writer gave them (in the order added), then the pack. The plain pack
    // also has a second copy without an index, checksums verified, and a name
    // whose number lies past the directory.
    const uint8_t flags = packed ? 0 : 4 | 8;
    // The second byte counts the name records: 4 for the packed input and 5 for the plain one.
    Bytes input{flags, static_cast<uint8_t>(entries.size() + (packed ? 0 : 1))};
    // Each name record is a length byte, the name, a 2 byte and a 16-bit entry number stored low
    // byte first. The length byte limits a name to 255 bytes.
    const auto name = [&](const std::string& text, uint16_t entry) {
      input.push_back(static_cast<uint8_t>(text.size()));
      input.insert(input.end(), text.begin(), text.end());
      input.insert(input.end(), {2, static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8)});
    };
    // Entry numbers follow the order the entries were added to the writer, starting at 0.
    for (size_t i = 0; i < entries.size(); ++i) name(entries[i].first, static_cast<uint16_t>(i));
    // Entry 9 lies past the four entries the pack holds.
    if (!packed) name("system\\etc\\RandomTable.dat", 9);
    // The finished pack is appended unchanged after the name records.
    const std::string bytes = ReadSource(pack);
    input.insert(input.end(), bytes.begin(), bytes.end());
    Write("data_layer", kind, input);
  }
}

// Whole Ogg Vorbis files as effects and key sounds come: stereo at the output
// rate, mono at half of it (each frame given twice), a rate the decoder does
// not convert, and one with loop tags.
// Small movies as the movie player reads them: pictures with a tone, pictures
// only, and one written without its length.
void MovieSeeds() {
  // Every movie is 16 x 12 with 6 frames. WriteMovie writes to a path, so the file goes to the
  // temporary folder, is read back into the corpus and is then removed.
  const auto write = [](const std::string& name, vel::test::TMovieSpec spec) {
    spec.width = 16;
    spec.height = 12;
    spec.frames = 6;
    const fs::path path = fs::temp_directory_path() / ("vel_seed_" + name);
    if (!vel::test::WriteMovie(path, spec)) throw std::runtime_error("cannot write the movie " + name);
    std::ifstream in(path, std::ios::binary);
    Write("movie_open", name, Bytes(std::istreambuf_iterator<char>(in), {}));
    fs::remove(path);
  };
  // The default spec gives pictures with a tone in a .mkv.
  write("tone.mkv", {});
  vel::test::TMovieSpec silent;
  silent.sound = false;
  // No sound, with the mpeg4 codec in an AVI container.
  silent.videoCodec = "mpeg4";
  silent.container = "avi";
  write("mpeg4.avi", silent);
  vel::test::TMovieSpec streamed;
  // The movie is written without its length, as a stream.
  streamed.streamed = true;
  write("streamed.mkv", streamed);
}

void OggDecodeSeeds() {
  // Builds one Ogg file in memory from rate, channel count, frame count and comment tags, and
  // writes it to ogg_decode.
  const auto write = [](const std::string& name, uint32_t rate, int channels, uint32_t frames,
                        std::vector<std::string> comments) {
    vel::test::TOggSpec spec;
    spec.rate = rate;
    spec.channels = channels;
    spec.frames = frames;
    spec.comments = std::move(comments);
    Write("ogg_decode", name, Of(vel::test::MakeOgg(spec)));
  };
  // 12000 frames at 44100 Hz is about 0.27 seconds.
  write("stereo_44100.ogg", 44100, 2, 12000, {});
  // Mono at 22050 Hz, with a TITLE tag as an ordinary comment.
  write("mono_22050.ogg", 22050, 1, 6000, {"TITLE=hit"});
  write("stereo_32000.ogg", 32000, 2, 3000, {});
  // The loop starts at frame 1000 and runs for 4000 frames, all inside the file's 9000.
  write("looped_44100.ogg", 44100, 2, 9000, {"LOOPSTART=1000", "LOOPLENGTH=4000"});
  // Two seconds whose last page declares far more: 240 MB of output, past
  // the whole-decode limit, and the largest granule position a page holds.
  vel::test::TOggSpec spec;
  // Default rate and channels. With 88200 frames this is the two-second file the comment above
  // describes.
  spec.frames = 88200;
  const std::string two = vel::test::MakeOgg(spec);
  // At 4 bytes per stereo frame, 60,000,000 frames is the 240 MB claimed. 2^40 and INT64_MAX claim
  // far more.
  for (const auto& [name, granule] : {std::pair{"claims_60000000_frames.ogg", int64_t{60'000'000}},
                                      std::pair{"claims_2e40_frames.ogg", int64_t{1} << 40},
                                      std::pair{"claims_int64_max_frames.ogg", INT64_MAX}}) {
    // Only the last page's granule position is changed; the audio stays two seconds long. The same
    // bytes go to both the whole-decode and the streaming targets.
    const Bytes claiming = Of(vel::test::WithLastGranule(two, granule));
    Write("ogg_decode", name, claiming);
    Write("ogg_stream", name, claiming);
  }
}

// Random tables as a game would ship them: one our own filler made (read back
// entry by entry; every entry is below the largest integer), and one of the
// extreme values a file may hold, with wait lengths after it.
void RandomTableSeeds() {
  // 4096 bytes hold 1024 entries of 4 bytes each, stored low byte first.
  Bytes filled(4096);
  // Filling from one fixed seed makes the filled table the same on every run.
  vel::FillRandomTable(20240);
  // i runs from 1 to 1024 and lands at i % 1024. The first value drawn goes to entry 1 and the
  // 1024th goes to entry 0.
  for (size_t i = 1; i <= 1024; ++i) {
    const uint32_t entry = static_cast<uint32_t>(vel::TableRandom(std::numeric_limits<int32_t>::max()));
    for (size_t b = 0; b < 4; ++b) filled[(i % 1024) * 4 + b] = static_cast<uint8_t>(entry >> (8 * b));
  }
  Write("random_table", "filled", filled);

  Bytes extreme(4096);
  // Entry i takes values[i % 8], so each of the eight values appears 128 times.
  const uint32_t values[] = {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0, 1, 0xFFFFFFECu, 40, 0xC0000000u};
  for (size_t i = 0; i < 1024; ++i)
    for (size_t b = 0; b < 4; ++b) extreme[i * 4 + b] = static_cast<uint8_t>(values[i % 8] >> (8 * b));
  // Two bytes after the 4096-byte table serve as the wait lengths.
  extreme.insert(extreme.end(), {255, 255});
  Write("random_table", "extreme_entries", extreme);
}

// Text drawn through FreeType (see the target for the layout): a bold,
// shadowed and outlined slot and a vertical face, Japanese and Latin text,
// cells past the size limits and one more layer of our own.
void SystemTextSeeds() {
  // One draw record: slot, cell width and height, flags, seven fixed bytes, then a length byte and
  // the Shift-JIS text. The length byte limits the text to 255 bytes.
  const auto draw = [](Bytes& bytes, uint8_t slot, uint8_t w, uint8_t h, uint8_t flags, std::string_view utf8) {
    const std::string text = vel::Sjis(utf8);
    bytes.insert(bytes.end(), {slot, w, h, flags, 2, 3, 0xFF, 0xFF, 0xE0, 0x80, static_cast<uint8_t>(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
  };
  // The leading 2 counts the slot descriptions that follow; the inline notes describe each one.
  Bytes styled{2,
               /* slot 1: MS Gothic, level 4, bold + shadow + outline, centre */ 1, 0, 0, 2, 0x0F, 0x20, 0x40, 0x60,
               /* slot 2: vertical MS Gothic, level 2, one layer of our own */ 2, 2, 1, 1, 0x10, 0, 0, 0, 3,
               0xFF, 0x00, 0x00, 0xFF, 0xFE, 0x01, 4, 1};
  draw(styled, 1, 24, 24, 0, "アリス「おはよう。」Hello");
  draw(styled, 2, 16, 16, 1, "縦書き、ですね");
  // Slot 0 draws with none of the described styles.
  draw(styled, 0, 12, 12, 0, "ABCabc123");
  Write("system_text", "styled_slots", styled);

  // Declares one slot, slot 3, which names its face. The 11 is the length of "DejaVu Sans".
  Bytes named{1, 3, 200, 11, 'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0, 1, 0x00, 0, 0, 0};
  draw(named, 3, 8, 14, 0, "The quick brown fox");
  // These two cell sizes are the ones past the size limits.
  draw(named, 3, 67, 68, 0, "W");
  draw(named, 3, 64, 65, 1, "xy");
  Write("system_text", "named_face_and_limits", named);
}

void NameValueSeeds() {
  // A default system configuration with three fields changed: a font name in Shift-JIS, one actor
  // volume and one actor mute. The engine's own writer turns it into text.
  vel::TSystemData config;
  config.Font[0].Name = vel::Sjis("ＭＳ ゴシック");
  config.ActorVolume[3] = 128;
  config.ActorMute[5] = 1;
  vel::TMemoryStream written;
  vel::WriteConfig(config, &written);
  Write("name_value", "config.txt", written.Bytes());

  // Converts each line to Shift-JIS, adds it to a name-value list and returns the list as the list
  // itself saves it.
  const auto list = [](std::initializer_list<std::string_view> lines) {
    vel::TNameValueList values;
    for (std::string_view line : lines) values.Add(vel::Sjis(line));
    vel::TMemoryStream stream;
    values.SaveToStream(stream);
    return stream.Bytes();
  };
  Write("name_value", "game.dat",
        list({"ScreenWidth=1024", "ScreenHeight=768", "GameTitle=試験", "CodeKey=$12345", "ThumWidth=160",
              "ConfigSoundTab=false", "MulSEVolume=300", "DLLObject0=plug,TPlug"}));
  Write("name_value", "voicedata.dat", list({"act0=アリス,ボブ", "act1=*", "act31=ナレーション"}));
  Write("name_value", "fontdata.dat",
        list({"font[0].list[0]=system", "font[0].list[1]=mincho", "font[1].list[0]=system_fix",
              "font[7].list[31]=system_pro"}));
  // Includes a line starting with ";" among the messages.
  Write("name_value", "message.dat",
        list({"OK=OK", "ReadSaveFileError=セーブデータが読めません", "; comment", "SaveDirectoryERROR=保存できません"}));
}

void MenuLayoutSeeds() {
  vel::TNameValueList layout;
  // A two-button, one-image menu. The blend colour is the smallest 32-bit integer, and each button
  // has a position and a hit box.
  for (std::string_view line :
       {"ButtonCount=2", "ImageCount=1", "BlendColor=-2147483648", "ClickMuteTime=300", "btn[0].Action=value:flag",
        "btn[0].Position=0,0,0", "btn[0].HitSize=0,0,8,8", "btn[1].Action=SAVE", "btn[1].Position=8,0,0",
        "btn[1].HitSize=0,0,8,8", "img[0].Position=1,1,1"})
    layout.Add(std::string(line));
  vel::TMemoryStream stream;
  layout.SaveToStream(stream);
  Write("menu_layout", "layout.dat", stream.Bytes());
}

void LogLayoutSeeds() {
  vel::TNameValueList layout;
  // A backlog layout with "$" colours, "%%%" format fields, a per-entry "no[0]" line and a scroll
  // bar. Key case varies, e.g. "scrollbar.type" and "ScrollBar.Position".
  for (std::string_view line :
       {"DefaultViewCount=2", "EmptyText=none", "DivideNameText=/", "DivideNameIndex=1",
        "DivideNameFormat=[c,%%%actcolor]%%%name:", "WheelDownReturnGame=1", "BorderLineColor=$FF8090B0",
        "LockColor=true", "msg.position=1,1", "msg.HitSize=0,0,14,14", "msg.TextSize=0,0,14,14", "msg.Space=2",
        "Font.Size=4,4", "no[0]=$80FFFFFF,$FFFFE080,-1,face,b,*", "scrollbar.type=1", "ScrollBar.Position=14,0,0"})
    layout.Add(std::string(line));
  vel::TMemoryStream stream;
  layout.SaveToStream(stream);
  Write("log_layout", "layout.dat", stream.Bytes());
}

void RegexSeeds() {
  // One seed: a signed limit byte (-1 is stored as 0xFF), the Shift-JIS operator, a NUL, then the
  // Shift-JIS target. Because NUL divides the two parts, the operator itself must not contain one.
  const auto seed = [](const std::string& name, int8_t limit, std::string_view op, std::string_view target) {
    std::string bytes(1, static_cast<char>(limit));
    bytes += vel::Sjis(op);
    bytes += '\0';
    bytes += vel::Sjis(target);
    WriteText("regex", name, bytes);
  };
  seed("match", 0, "m/(\\d+)-(\\d+)/i", "tel 12-34");
  seed("substitute", 0, "s/(あ+)/<$1>/g", "かあああさあん");
  seed("translate", 0, "tr/a-cア-ウ/A-Ca-c/", "abcdアイウエ");
  seed("split", 3, "/,\\s*/", "x, y,z,,w");
  // A nested quantifier over 40 "a" followed by "b" forces heavy backtracking before the match
  // fails.
  seed("backtracking", -1, "m/(a+)+$/", std::string(40, 'a') + "b");
}

// Command lines of the list-and-math target: "m" sends a line to the math
// object, "l" to the list.
void ScriptDialogSeeds() {
  // Filter text as pairs of description and pattern joined by "|".
  const std::string filter = vel::Sjis("画像|*.bmp;*.PNG|すべて|*.*");
  Write("script_dialog_texts", "filter", Bytes(filter.begin(), filter.end()));
  // A text dialog set to a Shift-JIS name and a 16-character maximum; its save record becomes the
  // second seed.
  vel::TVelTextDialog dialog;
  dialog.SetText(vel::Sjis("ミナ"));
  dialog.SetMaxLength(16);
  vel::TMemoryStream record;
  dialog.SaveToStream(record);
  Write("script_dialog_texts", "record", record.Bytes());
}

void ListMathSeeds() {
  // One command per line. Negative numbers are written as differences such as 0-1. "lstf" and "ll"
  // use the same "list.txt", so the list written is read back.
  WriteText("list_math_commands", "every_list_command",
            "la,\"x=1\"\nla,\"y=2\"\nlaa,0,\"first\"\nlad,\",\",\"p, q,,r\",1,0\nls,1,\"z=3\"\nl?s,1\n"
            "l?n,1\nlv,\"y\",\"9\"\nl?v,\"y\"\nlsw,0,2\nlsort\nlidx,\"first\"\nlidxn,\"x\"\nltxt,\"|\"\n"
            "lc,8\nl?c\nldd,3\nld\nlstf,\"list.txt\"\nli\nll,\"list.txt\"\n");
  // Indexes, counts and positions outside the list's range, including negative ones.
  WriteText("list_math_commands", "out_of_range_list",
            "laa,5,\"z\"\nls,0-1,\"z\"\nl?s,99\nldd,0\nlsw,0,7\nld\nlc,0-5\nlc,40\n");
  // "0-2147483647-1" is the smallest 32-bit integer. The list also includes pow 0^-1, atan of 0,0,
  // and sqrt of a negative.
  WriteText("list_math_commands", "every_math_command",
            "mabs,0-2147483647-1\nmsqr,65536\nmsqrt,0-4\nmpow,0,0-1\nmpow,2,10\nmsin,1571\nmcos,0\n"
            "mtan,1571\nmatan,0,0\nmatan,2147483647,2147483647\nmrnd\nmrnd,0-40\nmmin,3,0-2,7\nmmax,3,0-2,7\n");
}

// A game state written by a game that ran the state script on the host the
// game-state-with-objects target uses.
Bytes ObjectGameState() {
  vel::fuzz::ServedScript() = vel::Sjis(vel::fuzz::kStateGameScript);
  vel::fuzz::TFuzzHost host(vel::fuzz::StandInFactories());
  vel::TVelScript& script = host.Script();
  script.Reader().LoadScript("main.s", true);
  script.SetSelfFile();
  host.Run(3, 0);
  // If there is no "names" object, or it is not a string list, the cast gives null and the object
  // stays as the script left it.
  if (auto* names = dynamic_cast<vel::TVelObjectDataStringList*>(script.Objects().Find("names"))) {
    names->Lines() = {"one", vel::Sjis("二")};
  }
  // SaveGame is given "seed.svd", and the file is read back from "SaveData\seed.svd". Only the
  // game-state part of the loaded save is returned.
  if (!script.SaveGame("seed.svd", false)) throw std::runtime_error("cannot save the object game");
  // The file is read back with the key from the system configuration.
  vel::TVelSaveData save(vel::SystemConfig.CodeKey);
  if (!save.LoadFromFile("SaveData\\seed.svd", false, true) || !save.Data())
    throw std::runtime_error("cannot read the object game's save");
  return save.Data()->Bytes();
}

// A game state written by the engine object itself after the engine game
// ran up to its click wait.
Bytes EngineGameState() {
  // The engine host is one shared instance, so Reset runs before each start. The game then runs
  // until it reaches its click wait.
  vel::fuzz::TFuzzEngine& host = vel::fuzz::TFuzzEngine::Instance();
  host.Reset();
  host.Engine().Start();
  host.Run(40, 0);
  // Any logged error aborts the seed run, and the message shows the first error line.
  if (!vel::ErrorLogLines().empty())
    throw std::runtime_error("the engine game logged an error: " + vel::ErrorLogLines().front());
  vel::TVelScript& script = host.Engine().GameScript();
  if (auto* names = dynamic_cast<vel::TVelObjectDataStringList*>(script.Objects().Find("names"))) {
    names->Lines() = {"one", vel::Sjis("二")};
  }
  if (!script.SaveGame("seed.svd", false)) throw std::runtime_error("cannot save the engine game");
  vel::TVelSaveData save(vel::SystemConfig.CodeKey);
  if (!save.LoadFromFile("SaveData\\seed.svd", false, true) || !save.Data())
    throw std::runtime_error("cannot read the engine game's save");
  return save.Data()->Bytes();
}

// The system space and game state the game-state target reads, made with its
// command set (lists are the only objects); returns the game state.
Bytes GameStateSeed() {
  // Builds a game by hand with a bare script object, not the host, so the only objects it can
  // create are lists.
  vel::fuzz::ServedScript() = vel::Sjis(vel::fuzz::kStateGameScript);
  vel::fuzz::ServeScripts();
  std::error_code ec;
  // The error_code form means a missing SaveData folder is not an error. The folder is made again
  // empty, so seed.svd is the only save in it.
  fs::remove_all("SaveData", ec);
  fs::create_directory("SaveData");
  vel::TVelScript script;
  // Any kind other than "list" returns null, so no object is created for it.
  script.Commands().CreateObjectByKind = [](vel::TVelScript&, std::string_view kind,
                                            std::string_view name) -> std::unique_ptr<vel::TVelObjectDataCustom> {
    if (kind != "list") return nullptr;
    return std::make_unique<vel::TVelObjectDataStringList>(std::string(name));
  };
  if (!script.Initialize({})) throw std::runtime_error("cannot start the game-state game");
  vel::TVelCalculation& calc = script.Calculation();
  // Two system variables and four game ones, including a 3 x 2 array and a list variable.
  calc.DeclareVariableOfType("plays", "int", vel::VariableSpace::System, 0);
  calc.DeclareVariableOfType("best", "str", vel::VariableSpace::System, 0);
  calc.DeclareVariableOfType("chapter", "int", vel::VariableSpace::Game, 0);
  calc.DeclareVariableOfType("marks[3,2]", "int", vel::VariableSpace::Game, 0);
  calc.DeclareVariableOfType("hero", "str", vel::VariableSpace::Game, 0);
  calc.DeclareVariableOfType("bag", "list", vel::VariableSpace::Game, 0);
  script.Evaluate("plays = 4, best = \"Alice\", chapter = 2, marks[2,1] = 9, hero = \"Bob\"");
  // The list variable's object gets two lines so the state holds list contents.
  if (auto* bag = dynamic_cast<vel::TVelObjectDataStringList*>(script.Objects().Find("bag"))) {
    bag->Lines() = {"sword", "shield"};
  }
  // Jumping to @@wait before saving puts that position into the saved state.
  script.Reader().JumpTo("main.s", "@@wait");
  script.SetSelfFile();

  // The system space is serialized separately, because the save holds only the game state.
  vel::TMemoryStream space;
  calc.GetSystemSpace().SaveToStream(space);
  if (!script.SaveGame("seed.svd", false)) throw std::runtime_error("cannot save the game-state game");
  vel::TVelSaveData save(vel::SystemConfig.CodeKey);
  if (!save.LoadFromFile("SaveData\\seed.svd", false, true) || !save.Data())
    throw std::runtime_error("cannot read the game-state game's save");

  // The target splits its input at this two-byte length, stored low byte first. A 300-byte space
  // gives 0x2C 0x01.
  const size_t split = static_cast<size_t>(space.Size());
  Bytes bytes = {static_cast<uint8_t>(split), static_cast<uint8_t>(split >> 8)};
  bytes.insert(bytes.end(), space.Bytes().begin(), space.Bytes().end());
  bytes.insert(bytes.end(), save.Data()->Bytes().begin(), save.Data()->Bytes().end());
  Write("game_state", "two_chapters", bytes);
  // The same game state is returned for SaveDataSeeds to wrap in save files.
  return save.Data()->Bytes();
}

void SaveDataSeeds(const Bytes& state) {
  vel::TThumbnailBitmap thumbnail(16, 12);
  for (int32_t y = 0; y < thumbnail.Height(); ++y)
    for (int32_t x = 0; x < thumbnail.Width(); ++x) thumbnail.Row(y)[x] = 0xFF000000u | (x * 16u << 16) | (y * 20u);
  for (const bool packed : {true, false}) {
    // These saves use the save-data target's key, not the configuration's.
    vel::TVelSaveData save(kSaveDataKey);
    // The header fields include two Shift-JIS texts and an empty one.
    save.SetHeader(vel::Sjis("第二章"), "Alice", "", "3", vel::Sjis("森の入口"));
    save.SetThumbnail(thumbnail);
    vel::TMemoryStream data(state);
    save.SetData(data);
    vel::TMemoryStream file;
    // Both packing options follow packed, giving one compressed and scrambled save and one plain
    // save.
    if (!save.SaveToStream(&file, packed, packed)) throw std::runtime_error("cannot write a save file");
    Write("save_data", packed ? "save_compressed_scrambled" : "save_plain", file.Bytes());
  }

  // The file log gets one entry and the line log gets two, each a name with its max line.
  vel::TLabelLog files, lines;
  files.SetMaxLine("bgm\\title.ogg", 1);
  lines.SetMaxLine("start.s@@top", 12);
  lines.SetMaxLine("main.s@@wait", 3);
  vel::TMemoryStream file;
  // WriteSystemData calls this to write a system space holding plays = 4, and the result of
  // SaveToStream is passed back to it.
  const auto space = [](vel::TStream& stream) {
    vel::TVelCalculation calc{vel::TObjectCallbacks{}};
    calc.DeclareVariableOfType("plays", "int", vel::VariableSpace::System, 0);
    calc.Calculate("plays = 4", 1);
    return calc.GetSystemSpace().SaveToStream(stream);
  };
  if (!vel::WriteSystemData(file, kSaveDataKey, space, files, lines))
    throw std::runtime_error("cannot write a system data file");
  Write("save_data", "system_data", file.Bytes());
}

// Animations of the three versions: groups, jumps, waits, lip-sync, key
// sounds and every draw type, with a small picture and sound.
void AbmpSeeds() {
  using vel::ABMPKeyRecord;
  // A 6 x 4 picture filled with one colour of alpha 0x80, saved as a bitmap for the animation's
  // picture entry.
  vel::TARGB8888 picture;
  picture.SetSize(6, 4);
  for (uint32_t& p : picture.Store()->pixels) p = 0x80FF8040;
  vel::TMemoryStream bmp;
  picture.SaveToStream(&bmp);
  vel::TMemoryStream wave;
  // The length 44 is given explicitly because the literal holds NUL bytes that would end a strlen
  // count. SetSize(52) then extends the stream by 8 bytes past the header.
  wave.WriteBuffer("RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data\x08\0\0\0", 44);
  wave.SetSize(52);

  // Builds one key record. Rect, source mode and colour mode are fixed. Position mode is time /
  // 100 % 8, so 0, 250, 300 and 500 give 0, 2, 3 and 5.
  const auto key = [](int32_t time, uint8_t type, uint8_t action = 0, uint8_t a1 = 0, uint8_t a2 = 0) {
    ABMPKeyRecord k;
    k.time = time;
    k.drawType = type;
    k.action = action;
    k.args = {a1, a2, 1, 0};
    k.rect = {4, 3, 20, 30};
    k.positionMode = uint8_t(time / 100 % 8);
    k.sourceMode = 7;
    k.colourMode = 1;
    return k;
  };
  vel::test::TABMPSpec spec;
  spec.width = 64;
  spec.height = 48;
  // The idle motion has three layers with different draw types and actions; one layer name starts
  // with "*". The talk motion has one layer of three keys.
  spec.motions.push_back({"idle",
                          {{"group", 12, 1, {key(0, 2, 2), key(300, 4, 1, 0)}},
                           {"*message", 11, 0, {key(0, 1, 8, 0, 100), key(100, 3, 6, 1), key(400, 5, 4, 0)}},
                           {"hit", 10, 2, {key(0, 6, 3, 1), key(200, 4, 9, 5), key(250, 2, 5, 1)}}}});
  spec.motions.push_back({"talk", {{"mouth", 12, 0, {key(0, 2, 10, 3), key(150, 2, 12, 1), key(500, 2, 7)}}}});
  spec.pictures.push_back({"pic", 0, bmp.Bytes()});
  spec.sounds.push_back({"snd", 0, wave.Bytes()});
  // Version 11 is written with the sound. The sound is then cleared before version 10 is written
  // from the same spec.
  Write("abmp", "tagged11.b", vel::test::WriteABMP(spec, 11));
  spec.sounds.clear();
  Write("abmp", "tagged10.b", vel::test::WriteABMP(spec, 10));

  vel::test::TABMP7Spec old;
  // The second key is shared: the "body" layer has both keys and the "arm" layer only the second.
  vel::test::TABMP7KeySpec first, second;
  first.code = 5;
  first.colourMode = 1;
  second.time = 200;
  second.code = 13;
  second.rect = {0, 0, 10, 10};
  second.action = 1;
  old.motions.push_back({"walk", {{"body", {first, second}}, {"arm", {second}}}});
  old.picture = bmp.Bytes();
  Write("abmp", "old7.b", vel::test::WriteABMP7(old));
}

// Image objects' save records: two kept screen captures as the picture and
// its second layer, moving and fading, and a filled rectangle.
void ImageObjectSeeds() {
  vel::TARGB8888 picture;
  picture.SetSize(6, 4);
  for (uint32_t& p : picture.Store()->pixels) p = 0xFF20A040;
  vel::TMemoryStream bmp;
  picture.SaveToStream(&bmp);
  // Two in-memory captures served by name through the file hooks. files.at throws for any name the
  // exists hook did not accept.
  const std::map<std::string, Bytes> files{{"$$$gamethreadimage,0.bmp", bmp.Bytes()},
                                           {"$$$systemthreadimage,0.bmp", bmp.Bytes()}};
  vel::SetExistsHook([&](const std::string& path) { return files.contains(path); });
  vel::SetOpenHook([&](const std::string& path) { return std::make_unique<vel::TMemoryStream>(files.at(path)); });

  vel::TImageLib image;
  // The system capture is the picture and the game capture its second layer. If they fail to load,
  // the run aborts.
  if (!image.LoadFile("$$$systemthreadimage,0.bmp", "$$$gamethreadimage,0.bmp"))
    throw std::runtime_error("image seed: the captures did not load");
  image.Appear();
  image.SetMoveType(6);
  image.MoveTo(40, 30, 2, 500);
  image.FadeTo(100, 300);
  image.SetAnchor(1, 2);
  image.SetClipRect(0, 0, 4, 4);
  image.SetEffect(0, "mono");
  image.SetUserInts({1, 2, 3});
  image.SetUserTexts({"a", "b"});
  // The move, fade, anchor, clip, effect and user values are all set before this update and the
  // save.
  image.Update(1, 120);
  vel::TMemoryStream animated;
  image.SaveToStream(animated);
  Write("image_object", "animation_with_capture", animated.Bytes());

  vel::TImageLib rect;
  // A filled rectangle described by its spec string, shown without appearing.
  rect.LoadFile("rect,1,2,30,40,$80ff0000");
  rect.Show();
  vel::TMemoryStream filled;
  rect.SaveToStream(filled);
  Write("image_object", "filled_rect", filled.Bytes());
  // The hooks refer to the local map, so they are cleared before it goes out of scope.
  vel::SetExistsHook(nullptr);
  vel::SetOpenHook(nullptr);
}

// A control's record behind the byte that chooses its kind: 0 scroll bar, 1 button.
void WriteControl(uint8_t kind, const std::string& name, const vel::TMemoryStream& record) {
  // The kind byte comes first and the control's saved record follows unchanged.
  Bytes bytes{kind};
  bytes.insert(bytes.end(), record.Bytes().begin(), record.Bytes().end());
  Write("control_records", name, bytes);
}

// Scroll bars as saved, a horizontal one moved and changed and a vertical one
// whose thumb is longer than its bar; a button checked and clicked, with text.
void ControlRecordSeeds() {
  std::map<std::string, Bytes> files;
  // Two bitmaps, a 6 x 4 "thumb.bmp" and a 40 x 4 "bar.bmp", kept in memory and served through the
  // file hooks.
  for (const auto& [name, w, h] : {std::tuple{"thumb.bmp", 6, 4}, std::tuple{"bar.bmp", 40, 4}}) {
    vel::TARGB8888 picture;
    picture.SetSize(w, h);
    for (uint32_t& p : picture.Store()->pixels) p = 0xFF4060A0;
    vel::TMemoryStream bmp;
    picture.SaveToStream(&bmp);
    files[name] = bmp.Bytes();
  }
  vel::SetExistsHook([&](const std::string& path) { return files.contains(path); });
  vel::SetOpenHook([&](const std::string& path) { return std::make_unique<vel::TMemoryStream>(files.at(path)); });

  vel::TImageScrollBar bar;
  // A horizontal bar with the small image as its thumb and the long one as its bar.
  if (!bar.LoadFiles("thumb.bmp", "bar.bmp", vel::TImageScrollBar::Horizontal))
    throw std::runtime_error("scroll bar seed: the images did not load");
  bar.BarImage().SetHitSize(40, 4);
  bar.Show();
  bar.SetPosition(20, 30, 4);
  bar.SetMax(7);
  // The maximum is set to 7 before the value is changed to 3, so the value lies within the range.
  bar.ChangeValue(3);
  vel::TMemoryStream horizontal;
  bar.SaveToStream(horizontal);
  WriteControl(0, "scroll_bar_changed", horizontal);

  vel::TImageScrollBar tall;
  // The image names are swapped, so the thumb is the 40-long image and the bar the 6 x 4 one.
  tall.LoadFiles("bar.bmp", "thumb.bmp", vel::TImageScrollBar::Vertical);
  tall.Show();
  tall.Update(1, 16);
  vel::TMemoryStream vertical;
  tall.SaveToStream(vertical);
  WriteControl(0, "scroll_bar_vertical", vertical);

  vel::TButtonLib button;
  // The button uses the 40 x 4 image. It is checked and then clicked before its update and save.
  if (!button.LoadFile("bar.bmp")) throw std::runtime_error("button seed: the image did not load");
  button.Appear();
  button.SetHitSize(40, 4);
  button.SetTextRect(2, 0, 38, 4);
  button.SetText("ok");
  button.SetCheck(true);
  button.Click(255, 10, 2);
  button.Update(1, 16);
  vel::TMemoryStream clicked;
  button.SaveToStream(clicked);
  WriteControl(1, "button_checked_clicked", clicked);
  // Cleared for the same reason as in ImageObjectSeeds: the hooks refer to the local map.
  vel::SetExistsHook(nullptr);
  vel::SetOpenHook(nullptr);
}

// Message windows' save records: a text-only window in the middle of a page
// after a wait, and a vertical window with ruby, auto-scroll and a speaker.
void MessageRecordSeeds() {
  vel::TMessageLib plain;
  plain.SetTextRect(4, 4, 124, 44);
  plain.Appear();
  plain.SetColor(0xFF80C0FF);
  // The text mixes wait, size and colour tags, and the update then stops it partway through the
  // page.
  plain.SetText("Hello,[w,50] world. [s,20,20]Bigger[s] and [c,$ffff0000]red[c] again.");
  plain.Update(1, 200);
  vel::TMemoryStream first;
  plain.SaveToStream(first);
  Write("message_record", "mid_page", first.Bytes());

  vel::TMessageLib vertical;
  vertical.SetTextRect(0, 0, 64, 96);
  vertical.SetVertical(true);
  vertical.SetAutoScroll(true);
  vertical.SetFadeTime(300);
  vertical.SetSpeakerName("ann");
  vertical.PlayVoice("voice01.ogg", false);
  vertical.Show();
  // Ruby, a mid tag, a line limit of 40 with a longer line, and the two new-line tags.
  vertical.SetText("[rb,base,ruby][pc,mid][lim,40]long line that runs past the limit[n][nn]end");
  // ShowAll, then Disappear, then an update, so the record holds a window that is fading out with
  // its text fully shown.
  vertical.ShowAll();
  vertical.Disappear();
  vertical.Update(1, 100);
  vel::TMemoryStream second;
  vertical.SaveToStream(second);
  Write("message_record", "vertical_ruby", second.Bytes());
}

} // namespace

int main(int argc, char** argv) {
  // A missing or extra argument prints usage and exits with 2.
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <source folder>\n";
    return 2;
  }
  // The path is made absolute, so the corpus path does not depend on the working folder after
  // startup.
  const fs::path source = fs::absolute(argv[1]);
  corpus = source / "fuzz" / "corpus";
  // Any exception from a seed writer stops the run with exit code 1.
  try {
    ScriptSeeds(source);
    ExpressionSeeds();
    CompressedSeeds();
    ArchiveSeeds();
    BmpSeeds();
    PackSeeds();
    NameValueSeeds();
    MenuLayoutSeeds();
    LogLayoutSeeds();
    RegexSeeds();
    AbmpSeeds();
    ImageObjectSeeds();
    ControlRecordSeeds();
    MessageRecordSeeds();
    OggDecodeSeeds();
    MovieSeeds();
    RandomTableSeeds();
    SystemTextSeeds();
    ListMathSeeds();
    ScriptDialogSeeds();
    // The object lives to the end of the try block. It covers the three game-state seeds, which
    // run after every other writer.
    const vel::fuzz::TInGameFolder inGameFolder;
    Write("game_state_objects", "two_pages_every_kind", ObjectGameState());
    // The game state returned here becomes the data inside the save_data seeds.
    SaveDataSeeds(GameStateSeed());
    Write("engine_state", "every_kind_with_hot_keys", EngineGameState());
  } catch (const std::exception& error) {
    std::cerr << "make_fuzz_seeds: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
