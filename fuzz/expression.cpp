// Evaluates arbitrary text as an expression against a small store holding
// every kind of variable, splits it as an argument list, and reads the same
// bytes as a saved variable space. Nothing may crash, hang or leak.
#include "base/error_log.h"
#include "base/stream.h"
#include "script/expression/expression.h"
#include "script/reader/split_arguments.h"

#include <cstdint>
#include <string_view>

namespace {

vel::TObjectCallbacks Callbacks() {
  vel::TObjectCallbacks c;
  c.CreateObject = [](std::string_view, std::string_view, std::string_view) { return true; };
  c.DeleteObject = [](std::string_view, std::string_view, std::string_view) { return true; };
  c.SaveObject = [](vel::TStream&, std::string_view, std::string_view, std::string_view) { return true; };
  c.LoadObject = [](vel::TStream& stream, std::string_view, std::string_view, std::string_view) {
    uint8_t size;  // a record of its own: a length byte and that many bytes
    if (!stream.TryReadU8(size) || stream.Remaining() < size) return false;
    stream.Seek(size, vel::TSeekOrigin::Current);
    return true;
  };
  return c;
}

void Populate(vel::TVelCalculation& calc) {
  using vel::VariableSpace;
  calc.DeclareVariableOfType("i", "int", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("s", "str", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("a[3,4]", "int", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("t[2]", "str", VariableSpace::System, 0);
  calc.DeclareVariableOfType("o", "obj", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("btn[2]", "btn", VariableSpace::Game, 0);
  calc.DeclareVariableOfType("l", "int", VariableSpace::Local, 1);
  calc.Calculate("s = \"Abc\"", 1);
  calc.Calculate("i = 7", 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    vel::KeepErrorLogInMemory();
    return true;
  }();
  (void)ready;
  vel::ResetErrorLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  vel::TVelCalculation calc(Callbacks());
  Populate(calc);
  calc.Calculate(text, 1);
  calc.GetValue(text, 1);
  calc.AssignVariable(text, 1, vel::TReturnValue::MakeInteger(1));
  vel::SplitArguments(text, ',', 9);
  vel::ParseIndexedName(text, ',');

  vel::TMemoryStream stream(data, size);
  calc.GetGameSpace().LoadFromStream(stream);
  calc.Calculate(text, 1);
  calc.GetGameSpace().Clear();
  calc.GetSystemSpace().Clear();
  calc.GetLocalSpace().Clear();
  return 0;
}
