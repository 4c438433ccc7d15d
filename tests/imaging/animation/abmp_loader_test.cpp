/*
 * Tests loading into TAnimationBmp's tree from ABMP versions 11, 10 and 7, from single pictures
 * and from motion movies. The tests cover names, sizes and keys, images and sounds shared through
 * the caches by full path, and stream positions left unchanged when a loader declines. They also
 * cover draw-type shifts for older layer tags, the key and layer caps, failure on broken files,
 * and the ABMP7 colour conversion. The last test checks key time shifting and key lookup on a
 * layer.
 */
#include "imaging/abmp_fixtures.h"
#include "imaging/animation/abmp_key.h"
#include "support/motion_movie_writer.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// "Idle" has two layers: mode 0 with keys at 0 and 500, and mode 2 with one draw-type-1 key.
// "Talk" has one tag-11 layer. There is one 4 x 3 picture and one 8-byte sound.
TABMPSpec TwoMotions() {
  TABMPSpec spec;
  spec.dataName = "chara";
  spec.width = 320;
  spec.height = 240;
  spec.motions.push_back({"Idle", {Layer({Key(0), Key(500)}, 0), Layer({Key(0, 1)}, 2)}});
  spec.motions.push_back({"Talk", {Layer({Key(0)}, 0, 11)}});
  spec.pictures.push_back({"body", 0, BmpBytes(4, 3, 0xFF00FF00)});
  spec.sounds.push_back({"voice", 0, WaveBytes(8)});
  return spec;
}

TABMP7Spec SmallABMP7() {
  TABMP7Spec spec;
  TABMP7KeySpec key;
  key.code = 1;
  key.time = 0;
  // One motion with two layers, "body" and "arm", each holding the same code-1 key at time 0.
  spec.motions.push_back({"walk", {{"body", {key}}, {"arm", {key}}}});
  spec.picture = BmpBytes(2, 2, 0xFFFF0000);
  spec.sounds.push_back({"step", 1, Bytes{9, 9}});  // not Ogg: stays empty
  return spec;
}

TEST(ABMPLoader, ReadsEveryVersionIntoTheTree) {
  struct Case {
    Bytes bytes;
    int32_t version;
  };
  const Case cases[] = {{WriteABMP(TwoMotions(), 11), 11}, {WriteABMP(TwoMotions(), 10), 10},
                        {WriteABMP7(SmallABMP7()), 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TAnimationBmp anim(nullptr, 0);
    ASSERT_TRUE(Load(anim, c.bytes, "chara\\face.b"));
    EXPECT_EQ(anim.Version(), c.version);
    // The directory and the extension are dropped: "chara\\face.b" becomes "face".
    EXPECT_EQ(anim.Name(), "face");
    ASSERT_EQ(anim.Images().items.size(), 1u);
    ASSERT_NE(anim.Images().items[0]->GetImage(), nullptr);
    ASSERT_EQ(anim.Sounds().items.size(), 1u);
    // Full names use the animation name, the kind and a numbered item name, not the picture's
    // label "body".
    EXPECT_EQ(anim.Images().items[0]->FullName(), "face_Image_ImgDat0");
    EXPECT_EQ(anim.Sounds().items[0]->FullName(), "face_Sound_SndDat0");
  }
}

TEST(ABMPLoader, TaggedFileKeepsNamesSizesAndKeys) {
  TAnimationBmp anim(nullptr, 0);
  ASSERT_TRUE(Load(anim, WriteABMP(TwoMotions(), 11)));
  const TABMPData10& data = anim.Data();
  EXPECT_EQ(data.dataName, "chara");
  EXPECT_EQ(data.width, 320);
  EXPECT_EQ(data.height, 240);
  ASSERT_EQ(data.motions.size(), 2u);
  // Motion lookup ignores case and gives -1 for a name that is not present.
  EXPECT_EQ(anim.FindMotion("TALK"), 1);
  EXPECT_EQ(anim.FindMotion("run"), -1);
  const TABMPLayer10& layer = *data.motions[0]->layers[0];
  EXPECT_EQ(layer.Name(), "Layer");
  EXPECT_EQ(layer.layerName, "layer");
  EXPECT_EQ(layer.keyCount, 2);
  EXPECT_EQ(layer.keys[1].time, 500);
  EXPECT_EQ(data.motions[0]->layers[1]->mode, 2);
  EXPECT_EQ(anim.Images().items[0]->label, "body");
  // Without a CacheScope there is no sound-data manager, so no PCM is attached.
  EXPECT_EQ(anim.Sounds().items[0]->Pcm(), nullptr); // no sound-data cache
}

TEST(ABMPLoader, PicturesAndSoundsComeThroughTheCachesByFullPath) {
  CacheScope caches;
  const Bytes file = WriteABMP(TwoMotions());
  TAnimationBmp a(nullptr, 0), b(nullptr, 1), other(nullptr, 0);
  ASSERT_TRUE(Load(a, file, "chara\\face.b"));
  // The paths differ only in case and share one cached image; the same file under "mob" gets its
  // own entry.
  ASSERT_TRUE(Load(b, file, "CHARA\\FACE.B"));
  ASSERT_TRUE(Load(other, file, "mob\\face.b"));
  EXPECT_EQ(a.Images().items[0]->GetImage(), b.Images().items[0]->GetImage());
  EXPECT_NE(a.Images().items[0]->GetImage(), other.Images().items[0]->GetImage());
  // The cache key is the lower-cased directory plus the full item name with ".bmp".
  EXPECT_NE(ARGB8888Cache()->FindEntry("chara\\face_image_imgdat0.bmp"), nullptr);
  ASSERT_NE(a.Sounds().items[0]->Pcm(), nullptr);
  EXPECT_EQ(a.Sounds().items[0]->Pcm()->Size(), 8);
  EXPECT_EQ(a.Sounds().items[0]->Pcm(), b.Sounds().items[0]->Pcm());
  // Only the animation made with the keep flag keeps the file's bytes.
  EXPECT_EQ(a.Images().items[0]->raw, nullptr);
  ASSERT_NE(b.Images().items[0]->raw, nullptr);
  EXPECT_EQ(b.Images().items[0]->raw->Size(), int64_t(TwoMotions().pictures[0].bytes.size()));
  const auto* entry = ARGB8888Cache()->FindEntry("chara\\face_image_imgdat0.bmp");
  // a and b each hold a reference to the entry, and other uses a different key; clearing b drops
  // one reference.
  EXPECT_EQ(entry->referenceCount, 2);
  b.Clear();
  EXPECT_EQ(entry->referenceCount, 1);
}

TEST(ABMPLoader, DecliningLoaderLeavesTheStreamWhereItWas) {
  const Bytes files[] = {WriteABMP(TwoMotions(), 10), WriteABMP7(SmallABMP7()), Bytes(40, 'x')};
  for (const Bytes& file : files) {
    Bytes prefixed = file;
    // Three filler bytes come before the file and reading starts at position 3, so a loader that
    // rewound to position 0 would fail the position checks.
    prefixed.insert(prefixed.begin(), 3, 7);
    TMemoryStream stream(prefixed);
    stream.SetPosition(3);
    TAnimationBmp anim(nullptr, 0);
    EXPECT_FALSE(anim.LoadABMP11(stream, "a.b"));
    EXPECT_EQ(stream.Position(), 3);
    if (file[0] != 'a') {
      EXPECT_FALSE(anim.LoadABMP10(stream, "a.b"));
      EXPECT_EQ(stream.Position(), 3);
    }
    // Only the 40-byte junk is refused by every loader; the two real files are still readable from
    // position 3.
    if (file[0] == 'x') {
      EXPECT_FALSE(anim.LoadABMP7(stream, "a.b"));
      EXPECT_EQ(stream.Position(), 3);
      EXPECT_FALSE(anim.LoadFromStream(&stream, "a.b"));
    } else {
      // The upper-case ".B" is accepted, so the extension check ignores case.
      EXPECT_TRUE(anim.LoadFromStream(&stream, "a.B"));
    }
  }
}

TEST(ABMPLoader, OldLayerBlocksShiftRotatedAndAfterImageTypes) {
  struct Case {
    int32_t tag;
    uint8_t from, to;
  };
  // Under tags 10 and 11, draw type 4 becomes 5 and 5 becomes 6; tag 12 keeps both, and type 3 is
  // never shifted.
  const Case cases[] = {{10, 4, 5}, {10, 5, 6}, {11, 4, 5}, {11, 5, 6}, {12, 4, 4}, {12, 5, 5}, {11, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ablayer" << c.tag << " type " << int(c.from));
    TAnimationBmp anim(nullptr, 0);
    ASSERT_TRUE(Load(anim, WriteABMP(OneMotion({Layer({Key(0, c.from)}, 0, c.tag)}))));
    EXPECT_EQ(anim.Data().motions[0]->layers[0]->keys[0].drawType, c.to);
  }
}

TEST(ABMPLoader, Abmp10OpensAGroupWithTheFirstLayerOfEachMotion) {
  TABMPSpec spec = TwoMotions();
  spec.motions[0].layers[0].mode = 2;
  for (int32_t version : {10, 11}) {
    TAnimationBmp anim(nullptr, 0);
    ASSERT_TRUE(Load(anim, WriteABMP(spec, version)));
    const auto& motions = anim.Data().motions;
    // Version 10 forces mode 1 on the first layer of every motion, even over the written 2 or 0;
    // version 11 keeps the written mode.
    EXPECT_EQ(motions[0]->layers[0]->mode, version == 10 ? 1 : 2);
    EXPECT_EQ(motions[0]->layers[1]->mode, 2);
    EXPECT_EQ(motions[1]->layers[0]->mode, version == 10 ? 1 : 0);
  }
}

TEST(ABMPLoader, LayerKeepsThirtyTwoKeysAndReadsOn) {
  std::vector<ABMPKeyRecord> keys;
  for (int32_t i = 0; i < 40; ++i) keys.push_back(Key(i * 10));
  TAnimationBmp anim(nullptr, 0);
  ASSERT_TRUE(Load(anim, WriteABMP(OneMotion({Layer(keys), Layer({Key(7)})}))));
  const auto& layers = anim.Data().motions[0]->layers;
  // Of 40 keys at 0 to 390, only the first 32 are kept (the last at 310). The rest are still read
  // past, which the correctly parsed second layer shows.
  EXPECT_EQ(layers[0]->keyCount, 32);
  EXPECT_EQ(layers[0]->keys[31].time, 310);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[1]->keys[0].time, 7);
}

TEST(ABMPLoader, BrokenFilesReportFailure) {
  const Bytes good = WriteABMP(TwoMotions());
  // Cutting off the last two bytes must make the load fail rather than yield a partial tree.
  Bytes truncated(good.begin(), good.end() - 2);
  Bytes badBlock = good;
  badBlock[36] ^= 0xFF; // first byte of the compressed data
  Bytes hugeCount = good;
  hugeCount[32 + 3] = 0x7F; // the data block's byte count
  Bytes old = WriteABMP7(SmallABMP7());
  Bytes oldTruncated(old.begin(), old.end() - 1);
  for (const Bytes& bytes : {truncated, badBlock, hugeCount, oldTruncated}) {
    TAnimationBmp anim(nullptr, 0);
    EXPECT_FALSE(Load(anim, bytes));
  }
  TAnimationBmp anim(nullptr, 0);
  // A null stream and a name with an unknown extension are both refused.
  EXPECT_FALSE(anim.LoadFromStream(nullptr, "a.b"));
  EXPECT_FALSE(Load(anim, good, "a.txt"));
}

TEST(ABMPLoader, ABMP7FileBuildsTheTree) {
  TAnimationBmp anim(nullptr, 0);
  ASSERT_TRUE(Load(anim, WriteABMP7(SmallABMP7()), "old.b"));
  const TABMPData10& data = anim.Data();
  EXPECT_EQ(data.version, 7);
  // ABMP7 stores no width, so it stays 0.
  EXPECT_EQ(data.width, 0);
  ASSERT_EQ(data.motions.size(), 1u);
  EXPECT_EQ(data.motions[0]->motionName, "walk");
  const auto& layers = data.motions[0]->layers;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->layerName, "body");
  // The first layer opens a group with mode 1, as in version 10; the rest stay at mode 0.
  EXPECT_EQ(layers[0]->mode, 1);
  EXPECT_EQ(layers[1]->mode, 0);
  EXPECT_EQ(layers[1]->version, 7);
  // The single ABMP7 picture gets the label "NoName".
  EXPECT_EQ(anim.Images().items[0]->label, "NoName");
  EXPECT_EQ(anim.Sounds().items[0]->label, "step");
  EXPECT_EQ(anim.Sounds().items[0]->format, 1);
}

TEST(ABMPLoader, ABMP7KeepsAtMost256LayersAndRefusesBadCounts) {
  TABMP7Spec spec;
  spec.motions.push_back({"many", std::vector<TABMP7LayerSpec>(300)});
  TAnimationBmp anim(nullptr, 0);
  ASSERT_TRUE(Load(anim, WriteABMP7(spec)));
  // 300 layers are written, but only the first 256 are kept and the load still succeeds.
  EXPECT_EQ(anim.Data().motions[0]->layers.size(), 256u);

  // A header announcing more motions than the block holds.
  spec.motions.resize(1);
  spec.motions[0].layers.resize(1);
  // A successful reload into the same animation is the baseline for the corrupted header below.
  EXPECT_TRUE(Load(anim, WriteABMP7(spec)));
  TABMP7Spec lying = spec;
  lying.motions.push_back({"extra", {}});
  Bytes bytes = WriteABMP7(lying);
  bytes[8] = 3; // three motions announced, two stored
  EXPECT_FALSE(Load(anim, bytes));
}

TEST(ABMPLoader, ABMP7ColourRules) {
  struct Case {
    uint8_t code, prevCode, prevColourMode;
    uint8_t drawType, blend;
    uint32_t add, mul;
  };
  // The alpha 0x80 of the key's own colour always becomes the opacity, and its RGB 0x112233 goes
  // to add or multiply depending on the code.
  const uint32_t own = 0x80112233, other = 0x40AABBCC;
  // Each row is code, previous code, previous colour mode, then the expected draw type, blend, add
  // and multiply colours. For example, code 5 puts the key's own RGB in add and code 6 puts it in
  // multiply.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0xFFFFFF},         {1, 1, 0, 2, 0, 0, 0xFFFFFF},
      {3, 3, 0, 2, 2, 0, 0xFFFFFF},         {5, 5, 0, 2, 0, 0x112233, 0xFFFFFF},
      {6, 6, 0, 2, 0, 0, 0x112233},         {8, 8, 0, 1, 0, 0, 0x112233},
      {16, 16, 0, 1, 2, 0, 0x112233},       {11, 11, 0, 3, 2, 0, 0xFFFFFF},
      {18, 18, 0, 5, 0, 0, 0xFFFFFF},       {19, 19, 0, 6, 0, 0, 0xFFFFFF},
      {20, 20, 0, 0, 0, 0, 0xFFFFFF},
      // An interpolating previous key that did not use its colour lends it.
      {6, 1, 1, 2, 0, 0, 0xAABBCC},         {5, 9, 1, 2, 0, 0xAABBCC, 0xFFFFFF},
      // One that used its colour does not.
      {6, 6, 1, 2, 0, 0, 0x112233},         {5, 15, 1, 2, 0, 0x112233, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " after " << int(c.prevCode));
    TABMP7KeySpec key, prev;
    key.code = c.code;
    key.colour = own;
    prev.code = c.prevCode;
    prev.colour = other;
    prev.colourMode = c.prevColourMode;
    // Each key is converted against its packed predecessor, which the loader takes from the key
    // before it.
    const ABMPKeyRecord k = ConvertABMP7Key(PackABMP7Key(key).data(), PackABMP7Key(prev).data());
    EXPECT_EQ(k.drawType, c.drawType);
    EXPECT_EQ(k.blend, c.blend);
    EXPECT_EQ(k.addColour, c.add);
    EXPECT_EQ(k.mulColour, c.mul);
    EXPECT_EQ(k.opacity, 0x80);
  }
}

TEST(ABMPLoader, ABMP7KeyFieldsAndTheFirstKeySeesItself) {
  TABMP7KeySpec key;
  key.time = 1234;
  key.source = {1, 2, 3, 4};
  key.rect = {-5, 6, 7, 8};
  key.priority = -9;
  key.code = 6;
  key.colour = 0xFF445566;
  key.colourMode = 1;
  key.sourceMode = 7;
  key.positionMode = 3;
  key.action = 6;
  key.arg = 2;
  TABMP7Spec spec;
  spec.motions.push_back({"m", {{"l", {key}}}});
  TAnimationBmp anim(nullptr, 0);
  ASSERT_TRUE(Load(anim, WriteABMP7(spec)));
  const ABMPKeyRecord& k = anim.Data().motions[0]->layers[0]->keys[0];
  EXPECT_EQ(k.time, 1234);
  EXPECT_EQ(k.source, (std::array<int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(k.rect, (std::array<int16_t, 4>{-5, 6, 7, 8}));
  EXPECT_EQ(k.priority, -9);
  // Code 6 moves the colour into multiply without its alpha: 0xFF445566 becomes 0x445566. As the
  // first key is its own predecessor and used its colour, nothing is lent.
  EXPECT_EQ(k.mulColour, 0x445566u);
  EXPECT_EQ(k.colourMode, 1);
  EXPECT_EQ(k.sourceMode, 7);
  EXPECT_EQ(k.positionMode, 3);
  EXPECT_EQ(k.action, 6);
  // The single ABMP7 argument becomes args[0].
  EXPECT_EQ(k.args[0], 2);
}

TEST(ABMPLoader, SinglePictureIsKeyedAtZeroAndOneSecond) {
  TAnimationBmp anim(nullptr, 0);
  TMemoryStream stream(BmpBytes(5, 7, 0xFF0000FF));
  ASSERT_TRUE(anim.LoadFromStream(&stream, "bg\\Sky.BMP"));
  EXPECT_EQ(anim.Name(), "Sky");
  EXPECT_EQ(anim.Data().width, 5);
  EXPECT_EQ(anim.Data().height, 7);
  const TABMPLayer10& layer = *anim.Data().motions[0]->layers[0];
  // A plain picture gets three keys: a start at 0, a key at 1000 whose movie time is 1000, and a
  // key with action 1 and argument 1, the jump the playback tests use.
  ASSERT_EQ(layer.keyCount, 3);
  EXPECT_EQ(layer.keys[0].time, 0);
  EXPECT_EQ(layer.keys[1].time, 1000);
  EXPECT_EQ(layer.keys[1].drawType, 2);
  EXPECT_EQ(layer.keys[1].movieTime, 1000);
  EXPECT_EQ(layer.keys[2].action, 1);
  EXPECT_EQ(layer.keys[2].args[0], 1);
  EXPECT_EQ(layer.keys[2].movieTime, 1000);

  TMemoryStream junk(Bytes(10, 0));
  // Ten zero bytes under a ".png" name are not a readable picture.
  EXPECT_FALSE(anim.LoadFromStream(&junk, "x.png"));
}

// A two-frame movie of 2 x 2 pixels: red, then green.
Bytes TwoFrameMovie(int32_t duration) {
  TMotionMovieSpec spec;
  spec.duration = duration;
  for (uint32_t colour : {0xFF0000u, 0x00FF00u}) {
    TMotionFrameSpec frame;
    frame.pictureId = int32_t(spec.frames.size());
    frame.picture.width = 2;
    frame.picture.height = 2;
    frame.picture.pixels.assign(4, colour);
    spec.frames.push_back(frame);
  }
  return MakeMotionMovie(spec);
}

TEST(ABMPLoader, MoviesPlayAsPictures) {
  TAnimationBmp single(nullptr, 0);
  TMemoryStream stream(TwoFrameMovie(3000));
  ASSERT_TRUE(single.LoadFromStream(&stream, "op.m"));
  const TABMPLayer10& layer = *single.Data().motions[0]->layers[0];
  // Key 1 sits at the movie's 3000 ms duration and key 2 one second later at 4000.
  EXPECT_EQ(layer.keys[1].time, 3000);
  EXPECT_EQ(layer.keys[1].movieTime, 3000);
  EXPECT_EQ(layer.keys[2].time, 4000);
  EXPECT_EQ(single.Data().width, 2);
  EXPECT_EQ(single.Images().items[0]->GetDuration(), 3000);

  TMemoryStream shortMovie(TwoFrameMovie(50));
  ASSERT_TRUE(single.LoadFromStream(&shortMovie, "blink.m"));
  // A 50 ms movie still gets key 1 at 1000, not at 50.
  EXPECT_EQ(single.Data().motions[0]->layers[0]->keys[1].time, 1000);

  TABMPSpec spec = OneMotion({Layer({Key(0)})});
  spec.pictures.push_back({"mov", 4, TwoFrameMovie(800)});
  spec.pictures.push_back({"pic", 0, BmpBytes(1, 1, 0xFFFFFFFF)});
  TAnimationBmp anim(nullptr, 0);
  ASSERT_TRUE(Load(anim, WriteABMP(spec)));
  // The movie is stored as the first picture of an ABMP and keeps its 800 ms duration.
  EXPECT_EQ(anim.Images().items[0]->GetDuration(), 800);
  ASSERT_NE(anim.Images().items[0]->GetImage(), nullptr);
  EXPECT_EQ(anim.Images().items[0]->GetImage()->GetWidth(), 2);
  EXPECT_NE(anim.Images().items[1]->GetImage(), nullptr); // read on past the movie
}

TEST(ABMPLayer, ShiftKeyTimesKeepsOrderAndStart) {
  TABMPLayer10 layer(nullptr, 0);
  // With default times 0, 1000, 2000 and 3000, a shift of -1990 would put key 2 at 10, before key
  // 1. The expected 1050 and 1100 each sit 50 after the key before them.
  layer.keyCount = 4; // 0, 1000, 2000, 3000
  layer.ShiftKeyTimes(2, -1990);
  EXPECT_EQ(layer.keys[2].time, 1050);
  EXPECT_EQ(layer.keys[3].time, 1100);
  layer.ShiftKeyTimes(0, -500);
  // Shifting from key 0 leaves key 0 at 0; keys 1 to 3 become 500, 550 and 600.
  EXPECT_EQ(layer.keys[0].time, 0);
  EXPECT_EQ(layer.keys[1].time, 500);
  // FindKey gives the last key whose time is at or before the given time, and -1 before key 0: 549
  // falls in key 1 and 550 in key 2.
  EXPECT_EQ(layer.FindKey(-1), -1);
  EXPECT_EQ(layer.FindKey(549), 1);
  EXPECT_EQ(layer.FindKey(550), 2);
  EXPECT_EQ(layer.FindKey(99999), 3);
  layer.ShiftKeyTimes(1, INT32_MAX); // saturates instead of wrapping
  EXPECT_EQ(layer.keys[1].time, INT32_MAX);
  EXPECT_EQ(layer.keys[3].time, INT32_MAX);
  EXPECT_EQ(layer.FindKey(INT32_MAX), 3);
}

} // namespace
} // namespace vel::test
