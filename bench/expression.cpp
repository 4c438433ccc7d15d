// Evaluations per second of typical script lines against a store the size of a
// running game's (the result and system variables plus a few dozen of the
// game's own). A frame may run 2048 lines; BM_FrameOf2048Lines is that budget.
// Lines that run again (loops, the frames of a wait) reuse their compiled form;
// BM_FirstRunOfALine shows a line evaluated for the first time.
#include "script/expression/expression.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using vel::TVelCalculation;
using vel::VariableSpace;

constexpr int kDepth = 1;

void Populate(TVelCalculation& calc) {
  calc.SetErrorReport(false);
  for (const char* name : {"ResultInt[16]", "ResultStopInt", "ResultClkInt", "ResultBtnInt[4]", "_lkScreen",
                           "_lkSave", "_lkLoad", "_lkConfig", "_lkLog", "_lkView", "_lkAuto", "_lkSkip"})
    calc.DeclareVariableOfType(name, "int", VariableSpace::Game, 0);
  for (const char* name : {"ResultStr[16]", "ResultBtnStr[4]", "_SelectSaveFilename", "SelfFilePath"})
    calc.DeclareVariableOfType(name, "str", VariableSpace::Game, 0);
  for (const char* name : {"ResultObj[16]", "ResultBtn", "NULL", "NIL"})
    calc.DeclareVariableOfType(name, "obj", VariableSpace::Game, 0);
  for (int i = 0; i < 40; ++i)
    calc.DeclareVariableOfType("flag" + std::to_string(i), "int", VariableSpace::System, 0);
  calc.DeclareVariableOfType("score", "int", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("bonus", "int", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("table[8,8]", "int", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("name", "str", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("line", "str", VariableSpace::Local, kDepth);
  calc.DeclareVariableOfType("i", "int", VariableSpace::Local, kDepth);
  calc.Calculate("name = \"Alice\"", kDepth);
  calc.Calculate("i = 3", kDepth);
  calc.Calculate("bonus = 7", kDepth);
}

const char* const kLines[] = {
    "score = score + bonus * 2",
    "line = name + \" says hello\"",
    "table[i, 5]",
};

void RunLine(benchmark::State& state, const char* line) {
  TVelCalculation calc;
  Populate(calc);
  for (auto _ : state) benchmark::DoNotOptimize(calc.Calculate(line, kDepth));
  state.SetItemsProcessed(state.iterations());
}

void BM_AssignArithmetic(benchmark::State& state) { RunLine(state, kLines[0]); }
void BM_Concatenate(benchmark::State& state) { RunLine(state, kLines[1]); }
void BM_IndexedRead(benchmark::State& state) { RunLine(state, kLines[2]); }

void BM_FrameOf2048Lines(benchmark::State& state) {
  TVelCalculation calc;
  Populate(calc);
  for (auto _ : state) {
    calc.Calculate("score = 0", kDepth);
    for (int n = 0; n < 2048; ++n) benchmark::DoNotOptimize(calc.Calculate(kLines[n % 3], kDepth));
  }
  state.SetItemsProcessed(state.iterations() * 2048);
}

void BM_FirstRunOfALine(benchmark::State& state) {
  TVelCalculation calc;
  Populate(calc);
  std::vector<std::string> lines;
  for (int n = 0; n < 4096; ++n) lines.push_back("score = score + bonus * " + std::to_string(n));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc.Calculate(lines[next], kDepth));
    next = (next + 1) % lines.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_AssignArithmetic);
BENCHMARK(BM_Concatenate);
BENCHMARK(BM_IndexedRead);
BENCHMARK(BM_FrameOf2048Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstRunOfALine);

} // namespace
