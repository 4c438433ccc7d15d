/*
 * Exercises the expression engine's variable store through gtest, covering declarations across the
 * system, game and local spaces, element offsets, permissions, depth-scoped locals, object-owning
 * variables and saving and loading through streams. Each test runs a TVelCalculation wired to
 * FakeObjects, whose callbacks record every object call as a string so tests can compare exact
 * call sequences. The fixture points the error log at a temporary folder and resets it, so
 * ErrorLogLines holds only the current test's lines, matched against strings built by Logged.
 * Snapshot and Snap flatten whole stores into one string for comparison, while Record and SpaceOf
 * hand-build stream bytes to feed malformed input to LoadFromStream.
 */
#include "base/error_log.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "platform/sjis.h"
#include "script/expression/expression.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace vel {
namespace {

// Builds an expected log line: the fixed prefix, the message converted by Sjis, then the subject
// appended without conversion, which is a variable or object name in the tests.
std::string Logged(std::string_view utf8, std::string_view subject = {}) {
  return "[ERROR]:" + Sjis(utf8) + std::string(subject);
}

// Stands in for the interpreter's object manager: records every call, and
// saves each object as a stream string of its own.
struct FakeObjects {
  std::vector<std::string> calls;
  std::set<std::string> refuse;  // object names whose creation or loading fails

  TObjectCallbacks Callbacks() {
    TObjectCallbacks c;
    // Succeeds unless the object name is in refuse. Names in the tests take the form depth,
    // underscore, kind, comma, element index: "0_btn,1" is element 1 of a btn variable at depth 0,
    // and "2_btn,0" is element 0 at depth 2.
    c.CreateObject = [this](std::string_view kind, std::string_view variable, std::string_view name) {
      calls.push_back("create " + std::string(kind) + " " + std::string(variable) + " " + std::string(name));
      return !refuse.count(std::string(name));
    };
    c.DeleteObject = [this](std::string_view kind, std::string_view, std::string_view name) {
      calls.push_back("delete " + std::string(kind) + " " + std::string(name));
      return true;
    };
    // Writes one stream string per object, so LoadObject can check that the store handed it
    // exactly this object's record.
    c.SaveObject = [this](TStream& stream, std::string_view, std::string_view name, std::string_view) {
      calls.push_back("save " + std::string(name));
      WriteStreamString(&stream, "record of " + std::string(name));
      return true;
    };
    // A record that does not match fails before the call is recorded, which shows the stream was
    // positioned wrongly. A refused name is recorded first and then fails, so the failing load
    // still appears in calls.
    c.LoadObject = [this](TStream& stream, std::string_view kind, std::string_view name, std::string_view) {
      std::string record;
      if (!ReadStreamString(&stream, record) || record != "record of " + std::string(name)) return false;
      calls.push_back("load " + std::string(kind) + " " + std::string(name));
      return !refuse.count(std::string(name));
    };
    return c;
  }
};

class VariableStore : public ::testing::Test {
protected:
  // Sends log files into the temporary folder and clears earlier lines; TearDown undoes both so no
  // later test writes into a removed folder.
  void SetUp() override {
    SetErrorLogFolder(dir_.Path());
    ResetErrorLog();
  }
  void TearDown() override {
    SetErrorLogFolder({});
    ResetErrorLog();
  }

  test::TTempDir dir_;
  // Must stay declared before calc_, because calc_ is built from callbacks that capture this
  // object's address.
  FakeObjects objects_;
  TVelCalculation calc_{objects_.Callbacks()};
};

// The bracket list "2, 1+2" yields extents {3,2,1,1}, with the last index stored first. An
// element's offset is the last index plus the earlier index times 3, and only the total offset is
// checked against the count of 6.
TEST_F(VariableStore, ElementOffsetsPutTheLastIndexFastestAndCheckOnlyTheCount) {
  ASSERT_TRUE(calc_.DeclareVariableOfType("a[2, 1+2]", "int", VariableSpace::Game, 0));
  TValue& game = calc_.GetGameSpace();
  const int index = game.IndexOf("A", 0);
  ASSERT_GE(index, 0);
  const TValueArrayCustom& array = *game.Variable(index).elements;
  EXPECT_EQ(array.Count(), 6);
  EXPECT_EQ(array.Extents(), (TExtents{3, 2, 1, 1}));

  // a[1,2] lands at offset 1*3+2 = 5. a[0,5] reaches the same offset 0*3+5 = 5 and reads 77
  // without any error, because the single index is never checked against its own extent.
  EXPECT_TRUE(calc_.AssignInt("a[1,2]", 0, 77));
  EXPECT_EQ(game.GetValue(index, {5, 0, 0, 0}, false).integer, 77);  // offset 5
  EXPECT_EQ(calc_.Calculate("a[0,5]", 0).integer, 77);
  EXPECT_TRUE(ErrorLogLines().empty());

  // A second coordinate of 2 gives offset 2*3 = 6, and a fourth coordinate of 1 gives 1*3*2*1 = 6.
  // Both equal the count, so the read returns None and the write fails, each logging its own
  // out-of-range message.
  EXPECT_TRUE(game.GetValue(index, {0, 2, 0, 0}, false).IsNone());  // a[2,0]: offset 6
  EXPECT_FALSE(game.SetValue(index, {0, 0, 0, 1}, false, TReturnValue::MakeInteger(1)));
  EXPECT_EQ(ErrorLogLines(), (std::vector<std::string>{Logged("範囲外の配列を読み込もうとしました:", "a"),
                                                       Logged("範囲外の配列に書き込もうとしました:", "a")}));

  // Extents below 1 count as 1.
  ASSERT_TRUE(calc_.DeclareVariableOfType("z[0, -4]", "str", VariableSpace::Game, 0));
  EXPECT_EQ(game.Variable(game.IndexOf("z", 0)).elements->Count(), 1);
}

// An element keeps its declared kind whatever it is given, and the value read back carries both an
// integer and a text part: the int assigned "-12" still reports that text, and the str assigned 34
// still reports 34 as its integer.
TEST_F(VariableStore, ElementsGiveBothPartsAndStoreTheirOwnKind) {
  ASSERT_TRUE(calc_.DeclareVariableOfType("i", "int", VariableSpace::Game, 0));
  ASSERT_TRUE(calc_.DeclareVariableOfType("s", "str", VariableSpace::Game, 0));
  ASSERT_TRUE(calc_.DeclareVariableOfType("o", "obj", VariableSpace::Game, 0));
  EXPECT_TRUE(calc_.AssignVariable("i", 0, TReturnValue::MakeText("-12")));
  EXPECT_TRUE(calc_.AssignVariable("s", 0, TReturnValue::MakeInteger(34)));
  EXPECT_TRUE(calc_.AssignVariable("o", 0, TReturnValue::MakeText("0_btn,1")));
  const auto i = calc_.GetValue("i", 0);
  EXPECT_EQ(i.kind, ValueKind::Integer);
  EXPECT_EQ(i.text, "-12");
  const auto s = calc_.GetValue("s", 0);
  EXPECT_EQ(s.kind, ValueKind::Text);
  EXPECT_EQ(s.integer, 34);
  const auto o = calc_.GetValue("o", 0);
  EXPECT_EQ(o.kind, ValueKind::Object);
  EXPECT_EQ(o.text, "0_btn,1");
}

TEST_F(VariableStore, ADeclarationIsRefusedWhileTheNameIsVisibleInAnySpace) {
  EXPECT_TRUE(calc_.DeclareVariableOfType("v", "int", VariableSpace::System, 0));
  // Name lookup ignores case, so "V" clashes with the system "v", and a visible name blocks a
  // declaration even in another space or with another shape.
  EXPECT_FALSE(calc_.DeclareVariableOfType("V", "int", VariableSpace::Game, 0));
  EXPECT_FALSE(calc_.DeclareVariableOfType("v[3]", "str", VariableSpace::Local, 2));
  EXPECT_TRUE(calc_.DeclareVariableOfType("w", "int", VariableSpace::Local, 2));
  EXPECT_FALSE(calc_.DeclareVariableOfType("w", "int", VariableSpace::Game, 2));
  // A local is visible only at its own depth, so w at depth 2 blocks a game w at depth 2 but not
  // at depth 1.
  EXPECT_TRUE(calc_.DeclareVariableOfType("w", "int", VariableSpace::Game, 1));  // the local is not visible at 1
  EXPECT_FALSE(calc_.DeclareVariable("", "int", false, 255, VariableSpace::Game, 0, 0));
  // The fifth argument carries the element kind (1 for the str variable "fixed" in a later test),
  // so 3 is out of range. Like the empty name, it is refused without a log line.
  EXPECT_FALSE(calc_.GetGameSpace().Declare("k", "int", false, 255, 3, 0, {1, 1, 1, 1}));
  EXPECT_TRUE(ErrorLogLines().empty());

  // The index suffix is ignored when resolving a name. At depth 2 the local w hides the game w,
  // and at depth 3 only the game one is visible.
  EXPECT_EQ(calc_.FindVariableSpace("w[1]", 2), VariableSpace::Local);
  EXPECT_EQ(calc_.FindVariableSpace("w", 3), VariableSpace::Game);
  EXPECT_EQ(calc_.FindVariableSpace("v", 2), VariableSpace::System);
  EXPECT_EQ(calc_.FindVariableSpace("q", 0), VariableSpace::None);
}

// 65536 to the fourth power overflows 32 bits, and 100000*100000 is 10^10. Unlike the declaration
// string, which raises low extents to 1, a direct negative extent is refused. Each refusal writes
// one log line and adds no variable.
TEST_F(VariableStore, ElementCountsThatOverflowOrExceedTheCapAreRefused) {
  TValue& game = calc_.GetGameSpace();
  EXPECT_FALSE(game.Declare("big", "int", false, 255, 0, 0, {65536, 65536, 65536, 65536}));
  EXPECT_FALSE(game.Declare("neg", "int", false, 255, 0, 0, {-1, 2, 1, 1}));
  EXPECT_FALSE(calc_.DeclareVariableOfType("huge[100000, 100000]", "int", VariableSpace::Game, 0));
  EXPECT_EQ(game.Count(), 0);
  EXPECT_EQ(ErrorLogLines().size(), 3u);
  EXPECT_EQ(ErrorLogLines()[0], Logged("配列の要素数が不正です:", "big"));
}

TEST_F(VariableStore, LocalsAreVisibleAtTheirOwnDepthAndFreedDeeperThan) {
  ASSERT_TRUE(calc_.DeclareVariableOfType("btn[2]", "btn", VariableSpace::Local, 2));
  ASSERT_TRUE(calc_.DeclareVariableOfType("n", "int", VariableSpace::Local, 1));
  EXPECT_EQ(calc_.FindVariableSpace("btn", 2), VariableSpace::Local);
  EXPECT_EQ(calc_.FindVariableSpace("btn", 1), VariableSpace::None);
  EXPECT_EQ(calc_.FindVariableSpace("btn", 3), VariableSpace::None);
  objects_.calls.clear();
  // Frees the depth-2 btn array and deletes its objects in element order, while n at depth 1
  // survives.
  calc_.GetLocalSpace().DeleteDeeperThan(1);
  EXPECT_EQ(objects_.calls, (std::vector<std::string>{"delete btn 2_btn,0", "delete btn 2_btn,1"}));
  EXPECT_EQ(calc_.FindVariableSpace("btn", 2), VariableSpace::None);
  EXPECT_EQ(calc_.FindVariableSpace("n", 1), VariableSpace::Local);
}

// Two hundred depths each hold p and one of q0, q1 or q2. These checks show that removing entries
// from the middle or the end leaves every remaining lookup intact, and that a name declared again
// is found after the deletions.
TEST_F(VariableStore, LookupsFollowDeletionsAtEveryDepth) {
  TValue& locals = calc_.GetLocalSpace();
  constexpr int kDepths = 200;
  for (int depth = 1; depth <= kDepths; ++depth) {
    ASSERT_TRUE(calc_.DeclareVariableOfType("p", "int", VariableSpace::Local, depth));
    ASSERT_TRUE(calc_.DeclareVariableOfType("q" + std::to_string(depth % 3), "int", VariableSpace::Local, depth));
    ASSERT_TRUE(calc_.AssignInt("p", depth, depth));
  }
  // One taken out of the middle: every other stays where lookups find it.
  ASSERT_TRUE(locals.Delete("p", 100, false));
  EXPECT_EQ(locals.IndexOf("p", 100), -1);
  const auto check = [&](int deepest) {
    for (int depth = 1; depth <= kDepths; ++depth) {
      const bool there = depth <= deepest && depth != 100;
      // An undeclared p reads back as integer 0.
      EXPECT_EQ(calc_.GetValue("p", depth).integer, there ? depth : 0) << depth;
      EXPECT_EQ(locals.IndexOf("q" + std::to_string(depth % 3), depth) >= 0, depth <= deepest) << depth;
    }
  };
  check(kDepths);
  locals.DeleteDeeperThan(150);
  // Depths 1 through 150 keep 150 q entries and 150 p entries, minus the p already deleted at 100:
  // 299.
  EXPECT_EQ(locals.Count(), 150 * 2 - 1);
  check(150);
  // A name declared again after the deeper ones went is found at its depth.
  ASSERT_TRUE(calc_.DeclareVariableOfType("p", "int", VariableSpace::Local, 151));
  EXPECT_GE(locals.IndexOf("p", 151), 0);
  locals.DeleteDeeperThan(0);
  EXPECT_EQ(locals.Count(), 0);
}

// An owning object variable asks for one object per element when declared and refuses writes to
// its elements; the failed assignment returns None and logs the write-lock message. A reference
// variable only stores names, so declaring, assigning and deleting it make no object calls.
TEST_F(VariableStore, OwningObjectVariablesCreateTheirObjectsAndAreWriteLocked) {
  ASSERT_TRUE(calc_.DeclareVariableOfType("btn[3]", "btn", VariableSpace::Game, 0));
  EXPECT_EQ(objects_.calls, (std::vector<std::string>{"create btn btn 0_btn,0", "create btn btn 0_btn,1",
                                                      "create btn btn 0_btn,2"}));
  EXPECT_EQ(calc_.Calculate("btn[2]", 0).text, "0_btn,2");
  EXPECT_TRUE(calc_.Calculate("btn[1] = \"other\"", 0).IsNone());
  EXPECT_EQ(ErrorLogLines().front(), Logged("変数に書き込みロックがかかっています:", "btn"));
  EXPECT_FALSE(calc_.ResetVariable("btn", 0));

  // A reference variable holds names only.
  objects_.calls.clear();
  ASSERT_TRUE(calc_.DeclareVariableOfType("ref[2]", "obj", VariableSpace::Game, 0));
  EXPECT_EQ(calc_.Calculate("ref[1] = btn[2]", 0).integer, 1);
  EXPECT_EQ(calc_.Calculate("ref[1]", 0).text, "0_btn,2");
  EXPECT_TRUE(calc_.DeleteVariable("ref", 0));
  EXPECT_TRUE(objects_.calls.empty());

  // Deleting an owning variable deletes its objects.
  EXPECT_TRUE(calc_.DeleteVariable("btn", 0));
  EXPECT_EQ(objects_.calls.size(), 3u);
}

// The declaration still succeeds when one creation is refused, and the failure is logged even with
// reporting turned off.
TEST_F(VariableStore, ObjectCallbackFailuresAreLoggedEvenWithReportingOff) {
  calc_.SetErrorReport(false);
  objects_.refuse = {"0_img,1"};
  EXPECT_TRUE(calc_.DeclareVariableOfType("img[2]", "img", VariableSpace::Game, 0));
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{Logged("Objectの生成に失敗しました：", "0_img,1")});

  TVelCalculation noCallbacks;
  // Clears the line left by the first half. A store with no callbacks then logs a failure both
  // when it creates the object and when Clear frees it.
  ResetErrorLog();
  EXPECT_TRUE(noCallbacks.DeclareVariableOfType("img", "img", VariableSpace::Game, 0));
  noCallbacks.GetGameSpace().Clear();
  EXPECT_EQ(ErrorLogLines(), (std::vector<std::string>{Logged("Objectの生成に失敗しました：", "0_img,0"),
                                                       Logged("Objectの解放に失敗しました：", "0_img,0")}));
}

// The boolean passed to SetInt, SetStr, GetValue and ResetVariable lets an operation through
// regardless of permissions. hidden may only be written and fixed may only be read. A refused
// delete writes no log line, unlike refused reads and writes.
TEST_F(VariableStore, LocksAndResets) {
  TValue& game = calc_.GetGameSpace();
  ASSERT_TRUE(game.Declare("hidden", "int", false, kMayWrite, 0, 0, {1, 1, 1, 1}));
  ASSERT_TRUE(game.Declare("fixed", "str", false, kMayRead, 1, 0, {2, 1, 1, 1}));
  const int hidden = game.IndexOf("hidden", 0);
  EXPECT_TRUE(game.SetInt("hidden", 0, false, 3));
  EXPECT_TRUE(game.GetValue(hidden, {}, false).IsNone());
  EXPECT_EQ(game.GetValue(hidden, {}, true).integer, 3);
  EXPECT_FALSE(game.SetStr("fixed", 0, false, "x", {1, 0, 0, 0}));
  EXPECT_TRUE(game.SetStr("fixed", 0, true, "x", {1, 0, 0, 0}));
  EXPECT_FALSE(game.SetInt("missing", 0, false, 1));
  EXPECT_FALSE(calc_.DeleteVariable("fixed", 0));  // no delete permission, no message
  EXPECT_EQ(ErrorLogLines(), (std::vector<std::string>{Logged("変数に読み込みロックがかかっています:", "hidden"),
                                                       Logged("変数に書き込みロックがかかっています:", "fixed"),
                                                       Logged("変数が宣言されていません:", "missing")}));

  // A forced reset returns text elements to the empty string. The unforced reset of hidden
  // succeeds because it may be written, and sets it to 0.
  EXPECT_TRUE(game.ResetVariable("fixed", 0, true));
  EXPECT_EQ(game.GetValue(game.IndexOf("fixed", 0), {1, 0, 0, 0}, false).text, "");
  EXPECT_TRUE(calc_.ResetVariable("hidden", 0));
  EXPECT_EQ(game.GetValue(hidden, {}, true).integer, 0);
  ResetErrorLog();
  EXPECT_FALSE(calc_.ResetVariable("missing", 0));
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{Logged("変数が宣言されていません:", "missing")});
}

TEST_F(VariableStore, SpaceOverridesShareTheSystemVariables) {
  TVelCalculation other;
  // The other calculation uses calc_'s system space in place of its own, so values written through
  // one are read through the other, and the shared name blocks declarations in the other's game
  // space.
  other.SetSpaceOverrides(&calc_.GetSystemSpace(), nullptr, nullptr);
  ASSERT_TRUE(calc_.DeclareVariableOfType("shared", "int", VariableSpace::System, 0));
  EXPECT_EQ(other.Calculate("shared = 5", 0).integer, 1);
  EXPECT_EQ(calc_.Calculate("shared", 0).integer, 5);
  EXPECT_FALSE(other.DeclareVariableOfType("shared", "int", VariableSpace::Game, 0));
}

// Fills all three spaces with every kind of variable.
void Populate(TVelCalculation& calc) {
  // A fatal assertion inside a void helper ends only this function, so callers go on with a partly
  // filled store.
  ASSERT_TRUE(calc.DeclareVariableOfType("flags[4]", "int", VariableSpace::System, 0));
  ASSERT_TRUE(calc.DeclareVariableOfType("Name", "str", VariableSpace::System, 0));
  ASSERT_TRUE(calc.DeclareVariableOfType("grid[2,3]", "int", VariableSpace::Game, 0));
  ASSERT_TRUE(calc.DeclareVariableOfType("texts[2]", "str", VariableSpace::Game, 0));
  ASSERT_TRUE(calc.DeclareVariableOfType("picked", "obj", VariableSpace::Game, 0));
  ASSERT_TRUE(calc.DeclareVariableOfType("btn[2]", "btn", VariableSpace::Game, 0));
  ASSERT_TRUE(calc.DeclareVariableOfType("loc", "int", VariableSpace::Local, 1));
  ASSERT_TRUE(calc.DeclareVariableOfType("loc", "str", VariableSpace::Local, 2));
  ASSERT_TRUE(calc.GetGameSpace().Declare("ro", "int", false, kMayRead, 0, 0, {1, 1, 1, 1}));
  // "$7FFFFFFF" is a hex integer literal, the largest 32-bit value. A successful assignment
  // evaluates to 1.
  for (const char* e : {"flags[3] = -7", "Name = \"" "\x83\x5c" "x\"", "grid[1,2] = 12", "grid[0,1] = $7FFFFFFF",
                        "texts[1] = \"two\"", "picked = btn[1]"})
    ASSERT_EQ(calc.Calculate(e, 0).integer, 1) << e;
  ASSERT_EQ(calc.Calculate("loc = 11", 1).integer, 1);
  ASSERT_EQ(calc.Calculate("loc = \"deep\"", 2).integer, 1);
}

struct Snapshot {
  std::string all;
  // Records every field of every variable, including nameHash, and reads each element with force
  // on so locked ones are included. Elements are walked by flat offset through the first
  // coordinate alone.
  void Add(TValue& space) {
    for (int i = 0; i < space.Count(); ++i) {
      const TValueData& v = space.Variable(i);
      const TValueArrayCustom& a = *v.elements;
      all += a.Name() + "/" + a.ClassName() + "/" + std::to_string(static_cast<int>(a.Kind())) + "/" +
             std::to_string(a.IsReference()) + "/" + std::to_string(v.depth) + "/" + std::to_string(v.permissions) +
             "/" + std::to_string(v.nameHash) + "/";
      for (int32_t e : a.Extents()) all += std::to_string(e) + ",";
      for (int32_t n = 0; n < a.Count(); ++n) all += "|" + space.GetValue(i, {n, 0, 0, 0}, true).text;
      all += "\n";
    }
  }
};

std::string Snap(TVelCalculation& calc) {
  Snapshot s;
  s.Add(calc.GetSystemSpace());
  s.Add(calc.GetGameSpace());
  s.Add(calc.GetLocalSpace());
  return s.all;
}

// Locals freed and then declared again must be indistinguishable from those of a fresh store,
// leaving no values, shapes or kinds behind from the freed ones.
TEST_F(VariableStore, LocalsDeclaredAfterOthersWereFreedStartAfresh) {
  const auto declare = [](TVelCalculation& calc) {
    EXPECT_TRUE(calc.DeclareVariableOfType("s[4,2]", "str", VariableSpace::Local, 2));
    EXPECT_TRUE(calc.DeclareVariableOfType("n", "int", VariableSpace::Local, 2));
    EXPECT_TRUE(calc.DeclareVariableOfType("m[3]", "int", VariableSpace::Local, 1));
  };
  // Freed locals of both kinds, with values, other names, shapes and depths.
  ASSERT_TRUE(calc_.DeclareVariableOfType("n[5]", "int", VariableSpace::Local, 3));
  ASSERT_TRUE(calc_.DeclareVariableOfType("t[3]", "str", VariableSpace::Local, 3));
  ASSERT_TRUE(calc_.DeclareVariableOfType("m[2]", "str", VariableSpace::Local, 3));
  EXPECT_EQ(calc_.Calculate("n[4] = 9", 3).integer, 1);
  EXPECT_EQ(calc_.Calculate("t[2] = \"old\"", 3).integer, 1);
  calc_.GetLocalSpace().DeleteDeeperThan(0);
  declare(calc_);

  FakeObjects fresh;
  TVelCalculation other(fresh.Callbacks());
  declare(other);
  EXPECT_EQ(Snap(calc_), Snap(other));
  // n is now a single element, so index 4 is out of range and reads as None.
  EXPECT_TRUE(calc_.Calculate("n[4]", 2).IsNone());
}

TEST_F(VariableStore, SavedSpacesLoadIntoAFreshStoreUnchanged) {
  Populate(calc_);
  TMemoryStream system, game, local;
  objects_.calls.clear();
  ASSERT_TRUE(calc_.GetSystemSpace().SaveToStream(system));
  ASSERT_TRUE(calc_.GetGameSpace().SaveToStream(game));
  ASSERT_TRUE(calc_.GetLocalSpace().SaveToStream(local));
  // Only the owning btn elements are saved through the callback; picked holds a name and is not.
  EXPECT_EQ(objects_.calls, (std::vector<std::string>{"save 0_btn,0", "save 0_btn,1"}));

  FakeObjects fresh;
  TVelCalculation loaded(fresh.Callbacks());
  for (auto* s : {&system, &game, &local}) s->SetPosition(0);
  ASSERT_TRUE(loaded.GetSystemSpace().LoadFromStream(system));
  ASSERT_TRUE(loaded.GetGameSpace().LoadFromStream(game));
  ASSERT_TRUE(loaded.GetLocalSpace().LoadFromStream(local));
  // Each loader must consume exactly the bytes its space wrote.
  EXPECT_EQ(system.Remaining(), 0);
  EXPECT_EQ(game.Remaining(), 0);
  EXPECT_EQ(local.Remaining(), 0);
  EXPECT_EQ(fresh.calls, (std::vector<std::string>{"load btn 0_btn,0", "load btn 0_btn,1"}));

  EXPECT_EQ(Snap(loaded), Snap(calc_));
  // 12 from grid plus -7 from flags gives 5.
  EXPECT_EQ(loaded.Calculate("grid[1,2] + flags[3]", 0).integer, 5);
  EXPECT_EQ(loaded.Calculate("loc", 2).text, "deep");
  EXPECT_TRUE(loaded.Calculate("btn[0] = \"x\"", 0).IsNone());  // the write lock survives
  EXPECT_EQ(ErrorLogLines().size(), 2u);
}

// One variable record "v" of the element kind with extents {e0,1,1,1}, the
// element count and two integer elements.
std::vector<uint8_t> Record(uint8_t kind, int32_t e0, int32_t elementCount) {
  TMemoryStream s;
  s.WriteU16(0);
  s.WriteU16(255);
  s.WriteU32(0);
  s.WriteU8(kind);
  s.WriteU8(0);
  s.WriteI32(0);
  WriteStreamString(&s, "v");
  WriteStreamString(&s, "int");
  for (int32_t e : {e0, 1, 1, 1}) s.WriteI32(e);
  s.WriteI32(elementCount);
  for (int32_t i = 0; i < 2; ++i) s.WriteI32(i + 1);
  return s.Bytes();
}

// The leading count is written as given, independent of how many records follow, so it can claim
// more or fewer than are present.
std::vector<uint8_t> SpaceOf(int32_t count, std::initializer_list<std::vector<uint8_t>> records) {
  TMemoryStream s;
  s.WriteI32(count);
  for (const auto& r : records) s.WriteBuffer(r.data(), r.size());
  return s.Bytes();
}

// Every broken stream must be refused with exactly one log line. Counts that pass their own checks
// must also be tested against the bytes left before anything is allocated or read.
TEST_F(VariableStore, BrokenStreamsAreRefusedWithoutTrustingTheirCounts) {
  TValue& game = calc_.GetGameSpace();
  const auto good = Record(0, 2, 2);
  const std::vector<uint8_t> broken[] = {
      SpaceOf(-1, {good}),                              // negative variable count
      SpaceOf(0x7FFFFFFF, {good}),                      // more variables than bytes
      SpaceOf(1, {Record(3, 2, 2)}),                    // element kind outside 0..2
      SpaceOf(1, {Record(0, 2, 3)}),                    // count is not the product of the extents
      SpaceOf(1, {Record(0, 0x10000000, 0x10000000)}),  // beyond the cap
      SpaceOf(1, {Record(0, 2, -2)}),
      SpaceOf(1, {Record(0, 1000, 1000)}),              // more elements than bytes
      SpaceOf(1, {Record(1, 2, 2)}),                    // texts whose lengths run past the end
  };
  for (const auto& bytes : broken) {
    ResetErrorLog();
    TMemoryStream stream(bytes);
    EXPECT_FALSE(game.LoadFromStream(stream));
    EXPECT_EQ(ErrorLogLines().size(), 1u);
  }
  // The variables read before a broken one stay.
  TMemoryStream partial(SpaceOf(2, {good, Record(3, 2, 2)}));
  EXPECT_FALSE(game.LoadFromStream(partial));
  EXPECT_EQ(game.Count(), 1);
  EXPECT_EQ(calc_.Calculate("v[1]", 0).integer, 2);
}

// Loading stops at the refused 0_btn,1, so 0_btn,2 is never loaded. The already loaded 0_btn,0 is
// deleted and the space is left empty.
TEST_F(VariableStore, AnObjectThatFailsToLoadEndsTheLoadAndFreesTheObjectsBeforeIt) {
  ASSERT_TRUE(calc_.DeclareVariableOfType("btn[3]", "btn", VariableSpace::Game, 0));
  TMemoryStream stream;
  ASSERT_TRUE(calc_.GetGameSpace().SaveToStream(stream));
  stream.SetPosition(0);

  FakeObjects fresh;
  fresh.refuse = {"0_btn,1"};
  TVelCalculation loaded(fresh.Callbacks());
  EXPECT_FALSE(loaded.GetGameSpace().LoadFromStream(stream));
  EXPECT_EQ(fresh.calls, (std::vector<std::string>{"load btn 0_btn,0", "load btn 0_btn,1", "delete btn 0_btn,0"}));
  EXPECT_EQ(loaded.GetGameSpace().Count(), 0);
}

} // namespace
} // namespace vel
