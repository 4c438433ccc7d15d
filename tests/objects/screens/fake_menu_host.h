/*
 * Stands in for the menu's host: each query returns a public field that a test sets, so a test can
 * turn off one capability or add one lock bit and check the effect. Variable writes land in ints
 * and each run label is appended to labels, so a test can read both back afterwards.
 */
#pragma once
// A menu host whose answers and variables a test sets: everything allowed and
// no lock bit set until the test says otherwise.
#include "objects/screens/menu_actions.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class FakeHost final : public TMenuHost {
public:
  bool LockSet(MenuLock lock) const override { return locks.contains(lock); }
  bool CanSkip() const override { return skip; }
  bool CanAuto() const override { return autoMode; }
  bool CanReadSkip() const override { return readSkip; }
  bool CanSceneReturn() const override { return sceneReturn; }
  bool CanSceneSkip() const override { return sceneSkip; }
  bool AnyQuickSave() const override { return quickSave; }
  bool SelectSaveExists() const override { return selectSave; }
  // An unset name gives no value; the menu tests use this to lock a value button.
  std::optional<int32_t> IntVariable(std::string_view name) const override {
    const auto it = ints.find(std::string(name));
    if (it == ints.end()) return std::nullopt;
    return it->second;
  }
  void SetIntVariable(std::string_view name, int32_t value) override { ints[std::string(name)] = value; }
  void RunLabel(std::string_view label) override { labels.emplace_back(label); }

  std::set<MenuLock> locks;
  bool skip = true, autoMode = true, readSkip = true, sceneReturn = true, sceneSkip = true;
  bool quickSave = true, selectSave = true;
  std::map<std::string, int32_t> ints;
  std::vector<std::string> labels;
};

} // namespace vel
