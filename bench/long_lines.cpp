// One script line of hostile size must cost time in proportion to its size:
// a declaration of 100,000 image objects, a sum of 200,000 terms and 40,000
// nested \if blocks, and a name of 100,000 folded folders, each beside a peer
// doing the same amount of plain work (int variables, short sums, flat lines, a
// name of as many plain folders). Figures per item, so that a cost
// growing with the size shows as a ratio growing with the size; the objects
// also report the heap each one holds. A "\rep" that would make 4 MiB from
// 2 KiB runs beside one that makes 2 KiB. A pack entry of 64 MB of line breaks
// read by a `file` and a `list` object, beside a file of 1,000 ordinary
// lines, reports the lines held and the process's peak memory (run one case
// at a time to read it for that case).
#include "base/data_access.h"
#include "base/error_log.h"
#include "objects/file_io_lib.h"
#include "script/commands/install_commands.h"
#include "script/expression/expression.h"
#include "support/headless_host.h"
#include "support/measures.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using vel::test::THeadlessHost;

size_t HeapInUse() { return mallinfo2().uordblks; }

vel::TScriptCommandSet StandardCommands() {
  vel::TScriptCommandSet commands;
  vel::InstallStandardCommands(commands);
  return commands;
}

// Runs the script from @@top until it sets done=1; the timed part is the
// frames. `heapPerItem` gets the heap the script holds when done, per item.
void RunScript(benchmark::State& state, const std::string& script, vel::TScriptCommandSet (*commands)(),
               int64_t items) {
  double heap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      THeadlessHost host({{"bench.s", script}}, commands());
      if (!host.Start("bench.s", "@@top")) state.SkipWithError("the script did not start");
      const size_t before = HeapInUse();
      state.ResumeTiming();
      while (host.Value("done") != "1") host.Run(1, 16);
      state.PauseTiming();
      heap = static_cast<double>(HeapInUse() - before);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["heap_per_item"] = heap / static_cast<double>(items);
}

std::string Declaration(const char* type, int64_t count) {
  return "@@top\n\\var," + std::string(type) + ",a[" + std::to_string(count) + "]\n\\var,int,done\n\\cal,done=1\n\\clk\n";
}

// The same objects declared in a routine that returns at once, which deletes them.
std::string DeclarationInARoutine(int64_t count) {
  return "@@top\n\\gvar,int,done\n\\sub,@@make\n\\cal,done=1\n\\clk\n@@make\n\\var,img,a[" + std::to_string(count) +
         "]\n\\ret\n";
}

void BM_DeclareImageObjects(benchmark::State& state) {
  RunScript(state, Declaration("img", state.range(0)), StandardCommands, state.range(0));
}
void BM_DeclareAndDeleteImageObjects(benchmark::State& state) {
  RunScript(state, DeclarationInARoutine(state.range(0)), StandardCommands, state.range(0));
}
void BM_DeclareIntVariables(benchmark::State& state) {
  RunScript(state, Declaration("int", state.range(0)), StandardCommands, state.range(0));
}
BENCHMARK(BM_DeclareImageObjects)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeclareAndDeleteImageObjects)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeclareIntVariables)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// `depth` nested blocks, the outermost false or true, around one line, then
// their ends: 2 * depth + 1 lines of flow.
std::string NestedIfs(int64_t depth, bool outerTrue) {
  std::string s = "@@top\n\\var,int,done\n\\if," + std::string(outerTrue ? "1" : "0") + "\n";
  for (int64_t i = 1; i < depth; ++i) s += "\\if,1\n";
  s += "\\cal,1\n";
  for (int64_t i = 0; i < depth; ++i) s += "\\fi\n";
  return s + "\\cal,done=1\n\\clk\n";
}

std::string FlatLines(int64_t lines) {
  std::string s = "@@top\n\\var,int,done\n";
  for (int64_t i = 0; i < lines; ++i) s += "\\cal,1\n";
  return s + "\\cal,done=1\n\\clk\n";
}

void BM_NestedIfSkipped(benchmark::State& state) {
  RunScript(state, NestedIfs(state.range(0), false), vel::test::MinimalCommands, 2 * state.range(0) + 1);
}
void BM_NestedIfRunning(benchmark::State& state) {
  RunScript(state, NestedIfs(state.range(0), true), vel::test::MinimalCommands, 2 * state.range(0) + 1);
}
void BM_FlatLines(benchmark::State& state) {
  RunScript(state, FlatLines(2 * state.range(0) + 1), vel::test::MinimalCommands, 2 * state.range(0) + 1);
}
BENCHMARK(BM_NestedIfSkipped)->Arg(4'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NestedIfRunning)->Arg(4'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FlatLines)->Arg(4'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// "\rep" of 2,048 characters, each replaced by `range(0)` bytes: 2 KiB (the
// peer, 1 byte), or 4 MiB (2,048 bytes), past the script-text budget. The
// heap counter is what the script holds afterwards, per character replaced.
void BM_ReplaceEveryCharacter(benchmark::State& state) {
  constexpr int64_t kCharacters = 2048;
  const std::string script = "@@top\n\\var,str,s,t\n\\var,int,done\n\\cal,s=\"" + std::string(kCharacters, 'x') +
                             "\",t=\"" + std::string(static_cast<size_t>(state.range(0)), 'y') +
                             "\"\n\\rep,s,\"x\",t\n\\cal,done=1\n\\clk\n";
  RunScript(state, script, StandardCommands, kCharacters);
}
BENCHMARK(BM_ReplaceEveryCharacter)->Arg(1)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(20);

// "x=n+1*2-3..." over every precedence level; a new first term each run, so
// each run compiles the expression afresh.
std::string LongSum(int64_t terms, int64_t run) {
  static const char* const kOps[] = {"+", "*", "-", "/", "<<", "&", "==", "|", "&&", ">>", "%", "^", "||", "<"};
  std::string s = "x=" + std::to_string(run);
  for (int64_t i = 1; i < terms; ++i) s += kOps[i % std::size(kOps)] + std::to_string(i % 7 + 1);
  return s;
}

void SumLines(benchmark::State& state, int64_t termsPerLine, int64_t lines) {
  vel::TVelCalculation calc;
  calc.SetErrorReport(false);
  calc.DeclareVariableOfType("x", "int", vel::VariableSpace::Game, 0);
  int64_t run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> texts;
    for (int64_t i = 0; i < lines; ++i) texts.push_back(LongSum(termsPerLine, run++));
    state.ResumeTiming();
    for (const std::string& text : texts) benchmark::DoNotOptimize(calc.Calculate(text, 0));
  }
  state.SetItemsProcessed(state.iterations() * termsPerLine * lines);
}

void BM_LongSum(benchmark::State& state) { SumLines(state, state.range(0), 1); }
// The same number of terms as lines of 8 terms.
void BM_ShortSums(benchmark::State& state) { SumLines(state, 8, state.range(0) / 8); }
BENCHMARK(BM_LongSum)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ShortSums)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A name of `count` components, each folded away by a ".." or each a plain
// folder, as `\fexs` would look it up.
void NormalizeName(benchmark::State& state, const char* component) {
  std::string name;
  for (int64_t i = 0; i < state.range(0); ++i) name += component;
  name += "x.png";
  for (auto _ : state) benchmark::DoNotOptimize(vel::NormalizePath(name));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LongFoldedName(benchmark::State& state) { NormalizeName(state, "a\\..\\"); }
void BM_LongPlainName(benchmark::State& state) { NormalizeName(state, "abcd\\"); }
BENCHMARK(BM_LongFoldedName)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LongPlainName)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr int64_t kNewlineBytes = 64'000'000;
constexpr int kOrdinaryLines = 1000;

// "newlines.txt" (64 MB of line breaks, about 250 KB once compressed) and
// "lines.txt" (1,000 lines of name=value) in data1.pack and its index, made
// by a child process so that the memory making them takes is not this one's.
struct TLinesPack {
  vel::test::TTempDir dir;
  TLinesPack() {
    const pid_t child = fork();
    if (child == 0) {
      std::string lines;
      for (int i = 0; i < kOrdinaryLines; ++i) lines += "name" + std::to_string(i) + "=value\r\n";
      vel::test::BuildPack(dir.Path(), 1, {{"newlines.txt", std::string(kNewlineBytes, '\n')}, {"lines.txt", lines}});
      _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::abort();
  }
};

TLinesPack& LinesPack() {
  static TLinesPack pack;
  return pack;
}

vel::TScriptCommandSet FileAndListCommands() {
  vel::TObjectFactories factories;
  factories.NameValueFile = [](vel::TVelScript&) -> std::unique_ptr<vel::TNameValueFile> {
    return std::make_unique<vel::TFileIOLib>();
  };
  vel::TScriptCommandSet commands;
  vel::InstallStandardCommands(commands, std::move(factories));
  return commands;
}

// Times one "\l" of `file` into an object of `kind`; `count` is the line that
// answers the lines it holds.
void LoadLines(benchmark::State& state, const char* kind, const char* count, const char* file) {
  double lines = 0, refused = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      THeadlessHost host({{"bench.s", "@@top\n\\clk\n"}}, FileAndListCommands());
      for (const char* name : {"data1.pack", "data1.hash"})
        std::filesystem::copy_file(LinesPack().dir.Path() / name, host.GameFolder() / "GameData" / name);
      if (!vel::OpenPacks("GameData\\", "") || !host.Start("bench.s", "@@top")) state.SkipWithError("no game");
      host.Script().ExecuteCommand(std::string("\\var,") + kind + ",o");
      host.Script().ExecuteCommand("\\scp,o");
      state.ResumeTiming();
      host.Script().ExecuteCommand(std::string("\\l,\"") + file + "\"");
      state.PauseTiming();
      refused = vel::ErrorRaised ? 1 : 0;
      vel::ErrorRaised = false;
      host.Script().ExecuteCommand(count);
      lines = std::stod(host.Value("ResultInt[0]"));
    }
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  state.counters["refused"] = refused;
  state.counters["peak_rss_mib"] = vel::bench::PeakResidentMiB();
}

void BM_FileObjectReadsLines(benchmark::State& state) { LoadLines(state, "file", "\\c", "lines.txt"); }
void BM_FileObjectReads64MBOfLineBreaks(benchmark::State& state) { LoadLines(state, "file", "\\c", "newlines.txt"); }
void BM_ListObjectReadsLines(benchmark::State& state) { LoadLines(state, "list", "\\?c", "lines.txt"); }
void BM_ListObjectReads64MBOfLineBreaks(benchmark::State& state) { LoadLines(state, "list", "\\?c", "newlines.txt"); }
BENCHMARK(BM_FileObjectReadsLines)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FileObjectReads64MBOfLineBreaks)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListObjectReadsLines)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListObjectReads64MBOfLineBreaks)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
