// The script reader over a game-sized script of 100,000 lines: loading it
// (comments, labels, includes) and handing out its commands with the line
// prefixes and a plain replace rule in effect.
#include "base/data_access.h"
#include "platform/sjis.h"
#include "script/reader/script_reader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The generator stops when this count is reached; 100,000 is a multiple of the 50-line scene, so
// every scene comes out whole (2,000 scenes).
constexpr int kLines = 100'000;

// Scenes of 50 lines: a label, message lines with waits, text lines, comments,
// blank lines and an include-once of a small shared file.
const std::string& ScriptText() {
  // Built once on the first call and kept for the whole run, since each TMemoryStream handed out
  // by ServeScript points at this string's data.
  static const std::string text = [] {
    std::string s;
    int line = 0;
    // Each scene is a label and an include-once line followed by 48 body lines; i % 6 cycles
    // through six kinds, eight of each per scene.
    for (int scene = 0; line < kLines; ++scene) {
      s += "@@scene" + std::to_string(scene) + "\r\n";
      s += "@@@!common.s\r\n";
      line += 2;
      for (int i = 0; i < 48 && line < kLines; ++i, ++line) {
        switch (i % 6) {
          case 0: s += "\\mes \"" + vel::Sjis("表示するソース") + "\"\\wait 100 // note\r\n"; break;
          case 1: s += vel::Sjis("\t地の文です。名前は{name}。") + "\r\n"; break;
          case 2: s += "\\if {a == 1}\\mov img, 10, 20\\fi\r\n"; break;
          case 3: s += "/* block */\\bgm \"music\\track1.ogg\"\r\n"; break;
          case 4: s += "\r\n"; break;
          default: s += "NAME " + vel::Sjis("「こんにちは」") + "\r\n"; break;
        }
      }
    }
    return s;
  }();
  return text;
}

void ServeScript() {
  // Only these two names exist; the open hook below returns null for any other path.
  vel::SetExistsHook([](const std::string& path) { return path == "main.s" || path == "common.s"; });
  vel::SetOpenHook([](const std::string& path) -> std::unique_ptr<vel::TMemoryStream> {
    // 16 is the byte length of "@@common\r\n\\ret\r\n": 8 + 2 + 4 + 2.
    if (path == "common.s") return std::make_unique<vel::TMemoryStream>("@@common\r\n\\ret\r\n", 16);
    if (path != "main.s") return nullptr;
    return std::make_unique<vel::TMemoryStream>(ScriptText().data(), ScriptText().size());
  });
}

void SetUpReader(vel::TVelReader& reader) {
  // The case-1 lines begin with a tab and the case-5 lines begin with NAME, so both rules set here
  // are exercised on every scene.
  reader.SetTextLinePrefix("\\mes ");
  reader.AddReplaceRule("NAME", "\\name ", 0);
}

// A fresh reader per iteration, so each timed load starts from an empty reader.
void BM_LoadScript(benchmark::State& state) {
  ServeScript();
  for (auto _ : state) {
    vel::TVelReader reader;
    SetUpReader(reader);
    benchmark::DoNotOptimize(reader.LoadScript("main.s", true));
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

void BM_LoadAndScan(benchmark::State& state) {
  ServeScript();
  int64_t commands = 0;
  for (auto _ : state) {
    vel::TVelReader reader;
    SetUpReader(reader);
    reader.JumpTo("main.s", "@@scene0");
    // The index of the final line; on an empty script this would be -1.
    const int32_t last = static_cast<int32_t>(reader.Lines().size()) - 1;
    // Scanning ends only when the reader is on the last line and its column has reached that
    // line's length, so the commands on the last line are read too.
    while (reader.CurrentLine() < last || reader.GetColumn() < static_cast<int32_t>(reader.CurrentLineText().size())) {
      benchmark::DoNotOptimize(reader.GetNextCommand());
      ++commands;
    }
  }
  // kAvgIterations turns the running total into commands per iteration.
  state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadAndScan)->Unit(benchmark::kMillisecond);

void BM_Commands(benchmark::State& state) {
  ServeScript();
  vel::TVelReader reader;
  SetUpReader(reader);
  reader.JumpTo("main.s", "@@scene0");
  const int32_t last = static_cast<int32_t>(reader.Lines().size()) - 1;
  for (auto _ : state) {
    // Returning to the first scene just before the last line keeps every iteration reading a real
    // command instead of running off the end.
    if (reader.CurrentLine() >= last) reader.JumpToLabel("@@scene0", 1, 0);
    benchmark::DoNotOptimize(reader.GetNextCommand());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Commands);

} // namespace
