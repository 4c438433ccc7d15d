// Lines per second of the interpreter's step loop: plain assignments, nested
// \for loops around a \sub call, and calls deep down a chain of routines.
// Each frame runs the default budget of 2048 lines; the goal is a frame well
// under 1 ms.
#include "base/data_access.h"
#include "base/pack_writer.h"
#include "script/interpreter/vel_script.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Just enough commands: cal (evaluate each argument) and gvar (int names).
vel::TScriptCommandSet BenchCommands() {
  vel::TScriptCommandSet commands;
  commands.General = [](vel::TVelScript& script, int32_t code, vel::TArgumentList& arguments) {
    if (code == vel::CommandCodeOf("cal")) {
      for (size_t i = 1; i < arguments.size() && !arguments[i].empty(); ++i) script.Evaluate(arguments[i]);
      return true;
    }
    if (code == vel::CommandCodeOf("gvar")) {
      for (size_t i = 2; i < arguments.size() && !arguments[i].empty(); ++i) {
        script.Calculation().DeclareVariableOfType(arguments[i], arguments[1], vel::VariableSpace::Game, 0);
      }
      return true;
    }
    return false;
  };
  return commands;
}

// A game folder with the scripts in a pack, made the current folder.
class TBenchGame {
public:
  explicit TBenchGame(const std::map<std::string, std::string>& scripts) {
    std::string folder = (std::filesystem::temp_directory_path() / "vel_bench_step_loop_XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    folder_ = folder;
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder_ / "GameData");
    {
      vel::TPackWriter writer(folder_ / "GameData" / "data0.pack", {});
      for (const auto& [name, text] : scripts) writer.Add(name, std::vector<uint8_t>(text.begin(), text.end()));
      writer.Finish();
    }
    std::filesystem::current_path(folder_);
    if (!vel::OpenPacks("GameData\\", "")) std::abort();
    script_ = std::make_unique<vel::TVelScript>();
    script_->Commands() = BenchCommands();
    if (!script_->Initialize({}) || !script_->Reader().JumpTo("bench.s", "@@top")) std::abort();
  }
  ~TBenchGame() {
    script_.reset();
    vel::ClosePacks();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  vel::TVelScript& Script() { return *script_; }

private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<vel::TVelScript> script_;
};

// Frames of the script, timed once it runs `routines` routines deep.
void RunFrames(benchmark::State& state, const std::string& script, int routines = 1) {
  TBenchGame game({{"bench.s", script}});
  while (game.Script().Thread().Count() < routines) game.Script().Update(16, true);
  int64_t lines = 0;
  for (auto _ : state) {
    game.Script().Update(16, true);
    lines += game.Script().LinesRun();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  state.counters["lines/frame"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}

void BM_PlainAssignments(benchmark::State& state) {
  std::string script = "@@top\n\\gvar,int,x\n@@loop\n";
  for (int i = 0; i < 4096; ++i) script += "\\cal,x=x+1\n";
  script += "\\jmp,@@loop\n";
  RunFrames(state, script);
}
BENCHMARK(BM_PlainAssignments)->Unit(benchmark::kMicrosecond);

void BM_NestedLoopsAndCalls(benchmark::State& state) {
  RunFrames(state, "@@top\n\\gvar,int,i,j,s\n"
                   "@@loop\n"
                   "\\for,i=0,i<8,i++\n"
                   "\\for,j=0,j<8,j++\n"
                   "\\sub,@@add,,j\n"
                   "\\next\n"
                   "\\next\n"
                   "\\jmp,@@loop\n"
                   "@@add\n"
                   "\\cal,s=s+ParamInt[0]\n"
                   "\\ret\n");
}
BENCHMARK(BM_NestedLoopsAndCalls)->Unit(benchmark::kMicrosecond);

// Calls made deep down a chain of routines, each holding its own parameters:
// the lines per second should not depend on the depth (compare with depth 1).
void BM_CallsAtDepth(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  RunFrames(state,
            "@@top\n\\gvar,int,d,s\n"
            "@@deeper\n"
            "\\if,d<" + std::to_string(depth - 1) + "\\cal,d=d+1\\sub,@@deeper,,d\\fi\n"
            "@@work\n"
            "\\sub,@@add,,1\n"
            "\\jmp,@@work\n"
            "@@add\n"
            "\\cal,s=s+ParamInt[0]\n"
            "\\ret\n",
            depth);
}
BENCHMARK(BM_CallsAtDepth)->Arg(1)->Arg(2500)->Arg(9000)->Unit(benchmark::kMicrosecond);

} // namespace
