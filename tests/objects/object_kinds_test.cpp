/*
 * Checks the object kind table and several object classes built over fake presentations or fake
 * payloads. The kind table maps keywords to kinds and kinds to draw groups. Drawable objects pass
 * draws, mouse events, updates and saved state to their presentation, with the camera offset
 * applied. Sound objects take their channel from their name, while list, file and plug-in objects
 * save and load their own records. Each test builds objects directly and compares the calls the
 * fakes record, or the strings and bytes returned.
 */
#include "base/stream.h"
#include "base/stream_string.h"
#include "objects/drawable_objects.h"
#include "objects/object_kinds.h"
#include "objects/sound_objects.h"
#include "objects/text_objects.h"
#include "objects/fake_presentation.h"

#include <gtest/gtest.h>


namespace vel {
namespace {

using test::TFakePresentation;
using TCall = TFakePresentation::TCall;

// Keyword lookup is case-sensitive, so "IMG" fails, and empty or unknown words find no kind.
TEST(ObjectKinds, KeywordsAndGroups) {
  struct Case {
    const char* keyword;
    ObjectKind kind;
    DrawGroup group;
  };
  const Case cases[] = {
      {"sys", ObjectKind::System, DrawGroup::None},
      {"dsnd", ObjectKind::DirectSound, DrawGroup::None},
      {"img", ObjectKind::Image, DrawGroup::Image},
      {"msg", ObjectKind::Message, DrawGroup::Message},
      {"bar", ObjectKind::ScrollBar, DrawGroup::Button},
      {"eff", ObjectKind::Effect, DrawGroup::Effect},
      {"scsr", ObjectKind::SysCursor, DrawGroup::SysCursor},
      {"csr", ObjectKind::Cursor, DrawGroup::Cursor},
      {"cam", ObjectKind::Camera, DrawGroup::Camera},
      {"show", ObjectKind::DirectShow, DrawGroup::Movie},
      {"simg", ObjectKind::SysImage, DrawGroup::SysImage},
      {"sbtn", ObjectKind::SysButton, DrawGroup::SysButton},
      {"math", ObjectKind::Math, DrawGroup::None},
      {"list", ObjectKind::StringList, DrawGroup::None},
      {"dlgs", ObjectKind::Dialogs, DrawGroup::None},
      {"ext", ObjectKind::Extend, DrawGroup::Extend},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindObjectKind(c.keyword), c.kind) << c.keyword;
    EXPECT_EQ(DrawGroupOf(c.kind), c.group) << c.keyword;
  }
  for (const char* word : {"", "IMG", "obj", "int", "plugin"}) EXPECT_FALSE(FindObjectKind(word)) << word;
  EXPECT_EQ(GroupBit(DrawGroup::Movie), 0x800);
}

// Each class reports its own kind and the group that DrawGroupOf gives for that kind.
TEST(ObjectKinds, ClassesCarryTheirKindGroupAndHash) {
  const TVelObjectDataSysImage simg("Fade", std::make_unique<TFakePresentation>());
  const TVelObjectDataSysButton sbtn("b", std::make_unique<TFakePresentation>());
  const TVelObjectDataScrollBar bar("s", nullptr, std::make_unique<TFakePresentation>());
  const TVelObjectDataCamera cam("c");
  const TVelObjectDataStringList list("l");
  const std::pair<const TVelObjectDataCustom*, ObjectKind> cases[] = {
      {&simg, ObjectKind::SysImage}, {&sbtn, ObjectKind::SysButton}, {&bar, ObjectKind::ScrollBar},
      {&cam, ObjectKind::Camera},    {&list, ObjectKind::StringList},
  };
  for (const auto& [object, kind] : cases) {
    EXPECT_EQ(object->Kind(), kind) << object->Name();
    EXPECT_EQ(object->Group(), DrawGroupOf(kind)) << object->Name();
  }
  EXPECT_EQ(simg.Name(), "Fade");
}

class DrawableObject : public ::testing::Test {
protected:
  // Keeps a raw pointer to the fake before the image takes ownership of it, so tests can read its
  // calls later. Every image starts with camera offset (-30, -40).
  std::unique_ptr<TVelObjectDataImage> MakeImage(int32_t z) {
    auto p = std::make_unique<TFakePresentation>();
    fake = p.get();
    fake->z = z;
    auto image = std::make_unique<TVelObjectDataImage>("i", std::move(p));
    image->SetCameraOffset(-30, -40);
    return image;
  }
  TFakePresentation* fake = nullptr;
};

// Below z 1000 the offset reaches the draw and is taken off mouse positions: 100 - (-30) = 130 and
// 200 - (-40) = 240. At z 1000 coordinates pass through unchanged.
TEST_F(DrawableObject, CameraOffsetAppliesBelowZ1000Only) {
  auto low = MakeImage(999);
  low->Draw(nullptr, 1, false);
  low->MouseMove(5, 100, 200);
  EXPECT_EQ(fake->calls, (std::vector<TCall>{{"Draw", 1, -40, -30}, {"MouseMove", 5, 130, 240}}));

  auto high = MakeImage(1000);
  high->Draw(nullptr, 1, false);  // view mode: not drawn
  high->Draw(nullptr, 2, true);
  high->MouseMove(5, 100, 200);
  EXPECT_EQ(fake->calls, (std::vector<TCall>{{"Draw", 2, 0, 0}, {"MouseMove", 5, 100, 200}}));
}

// Update, RememberState, RestoreState and Reset each reach the fake in call order, and Reset also
// clears the camera offset set in MakeImage.
TEST_F(DrawableObject, SlotsReachThePresentation) {
  auto image = MakeImage(0);
  image->Update(3, 16);
  image->RememberState();
  image->RestoreState();
  EXPECT_FALSE(image->HitTest(1, 0, 0));
  image->Reset();
  EXPECT_EQ(fake->calls, (std::vector<TCall>{{"Update", 3, 16}, {"Remember"}, {"Restore"}, {"Reset"}}));
  EXPECT_EQ(image->CameraX(), 0);
  EXPECT_EQ(image->CameraY(), 0);

  // The saved record carries the presentation's z, so 77 returns after loading over a z of 0.
  TMemoryStream s;
  fake->z = 77;
  ASSERT_TRUE(image->SaveToStream(s));
  fake->z = 0;
  s.SetPosition(0);
  ASSERT_TRUE(image->LoadFromStream(s));
  EXPECT_EQ(fake->z, 77);
  TMemoryStream empty;
  EXPECT_FALSE(image->LoadFromStream(empty));  // a short record is a failed load
}

// The expected text follows the pattern x, y, z and alpha, then both file names, then visibility
// as 1 or 0, then the motion number and name. The bar, with no motion set, ends at show(0).
TEST_F(DrawableObject, StatusTexts) {
  auto image = MakeImage(3);
  fake->x = 1;
  fake->y = -2;
  fake->alpha = 128;
  fake->files[0] = "bg\\a.png";
  fake->files[1] = "b.png";
  fake->motion = 2;
  fake->motionName = "*OnMouse";
  EXPECT_EQ(image->GetStatusText(), "xyza(1,-2,3,128)file(bg\\a.png,b.png)show(1)motion(2,*OnMouse)");

  auto p = std::make_unique<TFakePresentation>();
  p->visible = false;
  p->files[0] = "thumb";
  const TVelObjectDataScrollBar bar("s", nullptr, std::move(p));
  EXPECT_EQ(bar.GetStatusText(), "xyza(0,0,0,255)file(thumb,)show(0)");
}

// A message object's HitTest asks its presentation to advance with the button and reports no hit.
TEST(KindSlots, MessageAdvancesButtonClicksScrollBarDrags) {
  auto pm = std::make_unique<TFakePresentation>();
  TFakePresentation& msgFake = *pm;
  TVelObjectDataMessage msg("m", std::move(pm));
  EXPECT_FALSE(msg.HitTest(6, 10, 10));
  EXPECT_EQ(msgFake.calls, (std::vector<TCall>{{"Advance", 6}}));

  auto pb = std::make_unique<TFakePresentation>();
  TFakePresentation& btnFake = *pb;
  btnFake.hit = true;
  TVelObjectDataButton btn("b", std::move(pb));
  btn.SetCameraOffset(5, 7);
  // With offset (5, 7), the click lands at (10 - 5, 10 - 7) = (5, 3). MouseButton with code 1
  // records nothing.
  EXPECT_TRUE(btn.HitTest(1, 10, 10));
  btn.MouseButton(1, 10, 10);  // not a button operation
  EXPECT_EQ(btnFake.calls, (std::vector<TCall>{{"Click", 1, 5, 3}}));

  bool held = false;
  std::vector<int32_t> asked;
  auto ps = std::make_unique<TFakePresentation>();
  TFakePresentation& barFake = *ps;
  // The scroll bar asks the callback with code 0x40001 on each move. Move code 0xFF is recorded as
  // 0 while the callback returns false and as 8 while it returns true. Button code 4 passes
  // through with the offset taken off: (15, 13).
  TVelObjectDataScrollBar bar("s", [&](int32_t code) { asked.push_back(code); return held; }, std::move(ps));
  bar.SetCameraOffset(5, 7);
  bar.MouseMove(0xFF, 10, 10);
  held = true;
  bar.MouseMove(0xFF, 10, 10);
  bar.MouseButton(4, 20, 20);
  EXPECT_EQ(barFake.calls,
            (std::vector<TCall>{{"MouseMove", 0, 5, 3}, {"MouseMove", 8, 5, 3}, {"MouseButton", 4, 15, 13}}));
  EXPECT_EQ(asked, (std::vector<int32_t>{0x40001, 0x40001}));
}

// Has 16 channels, names each status file after its channel number, and records every channel it
// is asked about.
class FakeChannels : public TSoundChannels {
public:
  int ChannelCount() const override { return 16; }
  TSoundChannelStatus ChannelStatus(int channel) const override {
    asked.push_back(channel);
    return {"bgm" + std::to_string(channel) + ".ogg", 3, 200, 1};
  }
  mutable std::vector<int> asked;
};

// The channel is the number after the comma, clamped to 0..15. Numbers too large to fit give 15,
// while a missing, empty or non-numeric part gives 0, and a leading '+' is accepted. The
// direct-sound status shows the fields that channel 4 returns.
TEST(SoundObjects, ChannelComesFromTheNameAndStaysInRange) {
  FakeChannels channels;
  struct Case {
    const char* name;
    int channel;
  };
  const Case cases[] = {
      {"bgm", 0},    {"bgm,3", 3},     {"bgm,15", 15}, {"bgm,16", 15}, {"bgm,99999999999999999999", 15},
      {"bgm,-2", 0}, {"bgm,x", 0},     {"bgm,", 0},    {"bgm,+7", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(TVelObjectDataSound(c.name, &channels).Channel(), c.channel) << c.name;
  EXPECT_EQ(TVelObjectDataDirectSound("se,4", &channels).GetStatusText(), "file(bgm4.ogg)state(3)vol(200)type(1)");
  EXPECT_EQ(channels.asked.back(), 4);
}

TEST(TextObjects, ListRecordRoundTripsAndRefusesBadCounts) {
  TVelObjectDataStringList list("l");
  list.Lines() = {"a", "", "xyz"};
  EXPECT_EQ(list.GetStatusText(), "Lines(3)");
  TMemoryStream s;
  ASSERT_TRUE(list.SaveToStream(s));
  // The record is a 4-byte little-endian line count, then each line as a 2-byte length followed by
  // its bytes, so an empty line is just 0, 0.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 'a', 0, 0, 3, 0, 'x', 'y', 'z'}));

  TVelObjectDataStringList loaded("m");
  loaded.Lines() = {"old"};
  s.SetPosition(0);
  // Loading replaces the earlier "old" line instead of appending to it.
  ASSERT_TRUE(loaded.LoadFromStream(s));
  EXPECT_EQ(loaded.Lines(), list.Lines());

  const std::vector<uint8_t> bad[] = {
      {0xFF, 0xFF, 0xFF, 0xFF},              // negative count
      {0xFF, 0xFF, 0xFF, 0x7F, 0, 0},        // count beyond the stream
      {2, 0, 0, 0, 1, 0, 'a', 5, 0, 'b'},    // short line
  };
  // Each bad record must make the load fail: a negative count, a count larger than the stream can
  // hold, or a line length past the end.
  for (const auto& bytes : bad) {
    TMemoryStream b(bytes);
    EXPECT_FALSE(loaded.LoadFromStream(b));
  }
  loaded.Lines() = {"x"};
  loaded.Reset();
  EXPECT_TRUE(loaded.Lines().empty());
}

TEST(TextObjects, FileAndPlugInObjectsReachTheirPayloads) {
  struct FakeFile : TNameValueFile {
    void Clear() override { name.clear(); }
    std::string FileName() const override { return name; }
    bool SaveToStream(TStream& stream) override {
      WriteStreamString(&stream, name);
      return true;
    }
    bool LoadFromStream(TStream& stream) override { return ReadStreamString(&stream, name); }
    std::string name = "etc\\a.txt";
  };
  // The file object passes its status, Reset, save and load to the payload: Reset calls Clear,
  // which empties the name, and loading restores it.
  TVelObjectDataFile file("f", std::make_unique<FakeFile>());
  EXPECT_EQ(file.GetStatusText(), "file(etc\\a.txt)");
  TMemoryStream s;
  ASSERT_TRUE(file.SaveToStream(s));
  file.Reset();
  EXPECT_EQ(file.GetStatusText(), "file()");
  s.SetPosition(0);
  ASSERT_TRUE(file.LoadFromStream(s));
  EXPECT_EQ(file.File().FileName(), "etc\\a.txt");

  struct FakeInstance : TScriptObjectClass {
    explicit FakeInstance(int& resets) : resets(resets) {}
    void Reset() override { ++resets; }
    int32_t Op(std::string_view, intptr_t) override { return 0; }
    int& resets;
  };
  int resets = 0;
  // The plug-in object passes Reset to its instance and shows only its name in the status. Saving
  // succeeds without writing any bytes.
  TVelObjectDataDLLObject plugin("Calc", std::make_unique<FakeInstance>(resets));
  plugin.Reset();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(plugin.GetStatusText(), "ObjectName(Calc)");
  TMemoryStream none;
  EXPECT_TRUE(plugin.SaveToStream(none));
  EXPECT_EQ(none.Size(), 0);
}

} // namespace
} // namespace vel
