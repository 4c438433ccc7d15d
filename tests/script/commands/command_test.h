#pragma once
#include "base/error_log.h"
#include "imaging/image/argb_image.h"
#include "objects/drawable_objects.h"
#include "platform/sjis.h"
#include "script/commands/install_commands.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel::test {

using Strings = std::vector<std::string>;

// The bytes of a blank w x h BMP file.
inline std::string BmpFile(int32_t w, int32_t h) {
  TARGB8888 image;
  image.SetSize(w, h);
  TMemoryStream out;
  image.SaveToStream(&out);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// Factories whose every drawable is a host stand-in, of none of the engine's
// presentation classes: a kind's commands must log, not cast.
inline TObjectFactories ForeignPresentations() {
  TObjectFactories factories;
  factories.Presentation = [](TVelScript&, ObjectKind) { return std::make_unique<THostButtonFace>(0, 0, 1, 1); };
  return factories;
}

// The standard commands on a headless host whose script waits at "@@top":
// command lines run one by one, and results, errors and objects are read back.
class CommandTest : public testing::Test {
protected:
  void TearDown() override { host_.reset(); }

  // A fresh host over the factories, and the commands `more` installs, at
  // "@@top" of a script whose lines after the label are `body`.
  void StartHost(TObjectFactories factories = {}, const std::string& body = "\\clk\n",
                 const std::function<void(TScriptCommandSet&)>& more = {}) {
    host_.reset();
    TScriptCommandSet commands;
    InstallStandardCommands(commands, std::move(factories));
    if (more) more(commands);
    host_ = std::make_unique<THeadlessHost>(std::map<std::string, std::string>{{"test.s", "@@top\n" + body}},
                                            std::move(commands));
    ASSERT_TRUE(host_->Start("test.s", "@@top"));
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(host_->GameFolder() / name, std::ios::binary) << bytes;
  }
  // Runs a line written in UTF-8; a raised error does not stop the next one.
  void Run(const std::string& line) {
    host_->Script().ExecuteCommand(Sjis(line));
    ErrorRaised = false;
  }
  std::string Value(const std::string& expression) { return host_->Value(Sjis(expression)); }
  Strings Results(const std::string& array, int count) {
    Strings values;
    for (int i = 0; i < count; ++i) values.push_back(Value(array + "[" + std::to_string(i) + "]"));
    return values;
  }
  // The error lines logged since the last call.
  Strings Errors() {
    Strings errors;
    for (const std::string& line : ErrorLogLines())
      if (line.rfind("[ERROR]", 0) == 0) errors.push_back(line);
    ResetErrorLog();
    return errors;
  }
  // The presentation object of the script object declared under `name`.
  template <class T>
  T& Presentation(const std::string& name) {
    auto* object = dynamic_cast<TVelObjectDataDrawable*>(host_->Script().Objects().Find("0_" + name + ",0"));
    EXPECT_NE(object, nullptr);
    return dynamic_cast<T&>(object->Presentation());
  }

  std::unique_ptr<THeadlessHost> host_;
};

} // namespace vel::test
