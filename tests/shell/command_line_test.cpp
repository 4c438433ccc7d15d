/*
 * Tests three parsers used by a scripted run: ParseCommandLine for the program's options,
 * TInputScript for a text file of "<frame> <word> <arguments>" lines, and THeadlessForms, which
 * hands the script's form answers to forms as they open. PushFrame(frame, queue) adds only that
 * frame's events to a TInputEventQueue, and TakeAll drains the queue, so each frame is checked on
 * its own. Pad lines are read back through PadButtons, not through the queue.
 */
#include "shell/command_line.h"
#include "shell/headless_forms.h"
#include "shell/input_script.h"

#include "platform/sjis.h"
#include "platform/virtual_keys.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Puts "vel" in front as the program name, so each case lists only its options; the vector is
// taken by value, so the caller's list is left unchanged.
std::optional<TRunOptions> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "vel");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLine, EveryOptionAndTheGameFolder) {
  std::string error;
  const auto options = Parse({"--headless", "--allow-plugins", "--frames", "600", "--png", "a.png", "--frame-hashes", "h.txt",
                              "--input", "i.txt", "--wav", "s.wav", "game"},
                             error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_TRUE(options->allowPlugIns);
  EXPECT_EQ(options->frames, 600);
  EXPECT_EQ(options->png, "a.png");
  EXPECT_EQ(options->frameHashes, "h.txt");
  EXPECT_EQ(options->input, "i.txt");
  EXPECT_EQ(options->wav, "s.wav");
  EXPECT_EQ(options->gameFolder, "game");

  // With no arguments the game folder falls back to "." and every switch is off, with a frame
  // count of zero.
  const auto plain = Parse({}, error);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->gameFolder, ".");
  EXPECT_FALSE(plain->headless);
  EXPECT_FALSE(plain->allowPlugIns);
  EXPECT_EQ(plain->frames, 0);
  EXPECT_FALSE(plain->help);
}

// `--help` is answered with the usage alone, even beside options that would be refused.
TEST(CommandLine, HelpWinsOverEverythingElse) {
  // Several of these would be refused without --help (an unknown option, --frames with no value,
  // two folders), yet each must parse with help set.
  const std::vector<std::vector<const char*>> cases = {
      {"--help"}, {"--headless", "--help", "game"}, {"--fast", "--help"}, {"--help", "--frames"}, {"a", "b", "--help"},
  };
  for (const auto& args : cases) {
    std::string error;
    const auto options = Parse(args, error);
    ASSERT_TRUE(options) << args[0] << ": " << error;
    EXPECT_TRUE(options->help) << args[0];
  }
}

TEST(CommandLine, RejectsWhatItCannotUse) {
  // In order: a count with no value, zero, trailing letters, a negative count, --png with no path,
  // an unknown option and a second game folder.
  const std::vector<std::vector<const char*>> bad = {
      {"--frames"}, {"--frames", "0"}, {"--frames", "12x"}, {"--frames", "-3"}, {"--png"}, {"--fast"}, {"a", "b"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(Parse(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(InputScript, EventsLandOnTheirFramesWithReleasesInTheNext) {
  std::string error;
  const auto script = TInputScript::Parse("# replay\n\n3 click 10 20\n3 key 13  # return\n5 move 1 2\n7 rclick 4 5\n",
                                          error);
  ASSERT_TRUE(script) << error;
  TInputEventQueue queue;
  // A click first moves the pointer to its point and then presses; the key on the same frame
  // follows in file order, and its trailing comment is dropped.
  script->PushFrame(3, queue);
  EXPECT_EQ(queue.TakeAll(), (std::vector<TInputEvent>{TInputEvent::Motion(10, 20), TInputEvent::ButtonDown(vk::LButton),
                                                      TInputEvent::KeyDown(13)}));
  script->PushFrame(4, queue);
  EXPECT_EQ(queue.TakeAll(), (std::vector<TInputEvent>{TInputEvent::ButtonUp(vk::LButton), TInputEvent::KeyUp(13)}));
  script->PushFrame(5, queue);
  EXPECT_EQ(queue.TakeAll(), (std::vector<TInputEvent>{TInputEvent::Motion(1, 2)}));
  // Frame 7 is never pushed, so its press never arrives; PushFrame(8) yields only the release
  // scheduled for frame 8, so a call does not catch up on skipped frames.
  script->PushFrame(8, queue);
  EXPECT_EQ(queue.TakeAll(), (std::vector<TInputEvent>{TInputEvent::ButtonUp(vk::RButton)}));
  script->PushFrame(100, queue);
  EXPECT_TRUE(queue.TakeAll().empty());
}

// A pad button is held for its frame and let go in the next; presses in one
// frame are held together, and a press in the next frame keeps its own.
TEST(InputScript, PadButtonsAreHeldForTheirFrame) {
  std::string error;
  const auto script = TInputScript::Parse("3 pad 1\n3 pad 4\n4 pad 16\n9 pad 2\n9 click 1 2\n", error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->UsesPad());
  // Pad button n sets bit n-1. Buttons 1 and 4 on frame 3 give 0b1001. Button 16 on frame 4 gives
  // 0x8000, with frame 3's bits gone. The frame after a press reports 0, and a frame with nothing
  // scheduled reports nullopt.
  const std::pair<int64_t, std::optional<uint32_t>> cases[] = {
      {2, std::nullopt}, {3, 0b1001u}, {4, 0x8000u}, {5, 0u}, {6, std::nullopt}, {9, 0b10u}, {10, 0u}};
  for (const auto& [frame, held] : cases) EXPECT_EQ(script->PadButtons(frame), held) << frame;
  TInputEventQueue queue;
  script->PushFrame(3, queue);
  EXPECT_TRUE(queue.TakeAll().empty()) << "a pad press is no mouse or key event";
  EXPECT_FALSE(TInputScript::Parse("3 click 1 2\n", error)->UsesPad());
}

// Form lines keep their frame order whatever their order in the file; a typed
// text runs to the line's end, less the spaces after it.
TEST(InputScript, FormAnswersAreReadInFrameOrder) {
  std::string error;
  const auto script =
      TInputScript::Parse("40 config speed 10\n30 type ヒカリ ユキ  \n35 quickload 2\n35 click 1 2\n", error);
  ASSERT_TRUE(script) << error;
  const auto& answers = script->FormAnswers();
  // The click on frame 35 is no form answer, so three remain, sorted 30, 35, 40 though written 40,
  // 30, 35.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].frame, 30);
  EXPECT_EQ(answers[0].form, TFormAnswer::TForm::TextInput);
  EXPECT_EQ(answers[0].text, "ヒカリ ユキ");
  EXPECT_EQ(answers[1].form, TFormAnswer::TForm::QuickLoad);
  EXPECT_EQ(answers[1].value, 2);
  EXPECT_EQ(answers[2].form, TFormAnswer::TForm::Config);
  EXPECT_EQ(answers[2].slider, static_cast<int32_t>(TVelConfig::TSlider::MessageSpeed));
  EXPECT_EQ(answers[2].value, 10);
  EXPECT_FALSE(script->UsesPad());
}

// An answer waits for its frame: a form opened before it is cancelled, the
// first one opened after it gets it, the next one is cancelled again. Kinds
// the script does not answer are left to the usual headless skip.
TEST(HeadlessForms, AnAnswerGoesToTheFirstFormOfItsKindAtOrAfterItsFrame) {
  std::string error;
  const auto script = TInputScript::Parse("10 type ユキ\n", error);
  ASSERT_TRUE(script) << error;
  // A scripted player is installed only for the form kinds the script answers; here only text
  // input has a line.
  THeadlessForms forms(script->FormAnswers());
  auto* player = TScriptedForm<TTextInputModel>::Current();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(TScriptedForm<TVelConfig>::Current(), nullptr);
  EXPECT_EQ(TScriptedForm<TQuickLoadForm>::Current(), nullptr);

  TTextInputModel early("", "", Sjis("ミナ"), 8);
  // Release(9) comes before the answer's frame 10, so the form played now gets 0 and stays
  // unconfirmed.
  forms.Release(9);
  EXPECT_EQ(player->Play(early, 0), 0);
  EXPECT_FALSE(early.Confirmed());

  // After Release(12) the waiting answer is typed and the form returns 1; the answer is then
  // spent, so the form after Release(20) gets 0.
  forms.Release(12);
  TTextInputModel named("", "", Sjis("ミナ"), 8);
  EXPECT_EQ(player->Play(named, 0), 1);
  EXPECT_EQ(named.TypedSjis(), Sjis("ユキ"));

  TTextInputModel later("", "", Sjis("ミナ"), 8);
  forms.Release(20);
  EXPECT_EQ(player->Play(later, 0), 0);
}

TEST(InputScript, BadLinesAreNamed) {
  // Each breaks one rule: a frame that is no number or is negative, too few or too many arguments,
  // the unknown word tap, key codes 0 and 300, pad buttons outside 1 to 16, and quickload or
  // config lines with a missing, out-of-range, unknown or extra value. One case fails only on its
  // second line.
  for (const char* text : {"x click 1 2", "1 click 1", "1 tap 3 4", "1 key 0", "1 key 300", "1 move 1 2 3",
                           "-1 key 13", "2 key 13\n3 key", "1 pad 0", "1 pad 17", "1 pad", "1 pad 1 2", "-1 pad 1",
                           "1 quickload", "1 quickload -1", "1 quickload 1 2", "1 config bgm", "1 config bgm 11",
                           "1 config loud 3", "1 config bgm 3 4", "-1 type x"}) {
    std::string error;
    EXPECT_FALSE(TInputScript::Parse(text, error)) << text;
    // The message must contain "line" and every word from LineWords followed by a space.
    EXPECT_NE(error.find("line"), std::string::npos) << text;
    for (std::string_view word : TInputScript::LineWords())
      EXPECT_NE(error.find(std::string(word) + " "), std::string::npos) << text << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(TInputScript::Load("/nonexistent/input.txt", error));
}

TEST(InputScript, AFileIsReadOnlyUpToItsLimit) {
  test::TTempDir dir;
  dir.Write("small.txt", "3 click 10 20\n");
  std::string error;
  EXPECT_TRUE(TInputScript::Load(dir.Path() / "small.txt", error)) << error;
  // A sparse file of 1 TB is refused from its size, before anything is read.
  fs::resize_file(dir.Path() / "small.txt", int64_t{1} << 40);
  EXPECT_FALSE(TInputScript::Load(dir.Path() / "small.txt", error));
  // The error names the limit; 2^40 bytes is 262144 times 4 MiB.
  EXPECT_NE(error.find("at most 4 MiB"), std::string::npos) << error;
}

} // namespace
} // namespace vel
