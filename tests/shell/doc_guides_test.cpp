#include "shell/demo_run.h"
#include "support/ogg_fixture.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first block fenced as ```<language> on the page of docs/ that holds
// `needle`; empty when there is none.
std::string DocBlock(const std::string& page, const std::string& language, const std::string& needle) {
  std::istringstream lines(ReadText(fs::path(VEL_SOURCE_DIR) / "docs" / page));
  std::string block;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (!inside && line == "```" + language) {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      if (block.find(needle) != std::string::npos) return block;
      inside = false;
    } else if (inside) {
      block += line + "\n";
    }
  }
  return {};
}

// A game of 64 x 48 pixels at 60 frames a second, with `script` after
// "@@top" and the other files given.
class DocGuideGame : public ::testing::Test {
protected:
  void Make(const std::string& script, std::map<std::string, std::string> files = {}) {
    files["StartUp.s"] = "@@reset\n@@top\n" + script;
    files["SysStartUp.s"] = "@@top\n";
    files["System\\etc\\Game.dat"] = "GameTitle=Guide\nScreenWidth=64\nScreenHeight=48\nConfigStartupSkip=True\n";
    test::BuildPack(game_ / "GameData", 0, files);
    fs::create_directories(game_ / "GameData" / "System");
    std::ofstream(game_ / "GameData" / "System" / "config.txt") << "FPSLimit=60\n";
  }
  // Runs `frames` frames with `options`; the exit status.
  int Run(int frames, std::vector<std::string> options) {
    options.insert(options.begin(), {"--headless", "--frames", std::to_string(frames)});
    options.push_back(game_.string());
    return test::RunVel(std::move(options));
  }

  test::TTempDir dir_;
  fs::path game_ = dir_.Path() / "game";
};

// The frame at which the background first turns from its first colour.
int FirstChangedFrame(const fs::path& hashes) {
  std::istringstream lines(ReadText(hashes));
  std::string first;
  for (std::string line; std::getline(lines, line);) {
    const std::string hash = line.substr(line.find(' ') + 1);
    if (first.empty()) first = hash;
    if (hash != first) return std::stoi(line);
  }
  return -1;
}

// headless.md's skip example: in skip mode each frame is 1 ms of the game's
// clock, until a click ends the skip and frames last 17 ms again.
TEST_F(DocGuideGame, TheSkipExampleOfTheHeadlessGuideEndsItsWaitWhereItSays) {
  const std::string input = DocBlock("headless.md", "input", "key 83");
  ASSERT_FALSE(input.empty()) << "docs/headless.md has no ```input block with the skip key";
  Make("\\scp,sys\n\\lk,0\n\\var,skey,keys\n\\scp,keys\n\\a,83,\"\",\"skip\",0\n\\a,65537,\"\",\"click\",0\n"
       "\\clk\n\\wait,1500\n\\scp,eff\n\\bg,$ffffff\n\\clk\n");
  struct Case {
    std::string input;
    int end; // the frame the wait ends at
  };
  // Without the click the skip runs on: the wait takes about 1500 frames of
  // 1 ms from frame 70 (the first frame after the key still lasts 17 ms).
  const std::string skipOnly = input.substr(0, input.find("\n800 click"));
  const Case cases[] = {{input, 845}, {skipOnly + "\n", 1554}};
  for (const Case& c : cases) {
    const fs::path file = dir_.Path() / "input.txt";
    const fs::path hashes = dir_.Path() / "hashes.txt";
    std::ofstream(file) << c.input;
    ASSERT_EQ(Run(1700, {"--input", file.string(), "--frame-hashes", hashes.string()}), 0) << c.input;
    EXPECT_NEAR(FirstChangedFrame(hashes), c.end, 3) << c.input;
  }
}

// assets.md's loop tag, played: a tone that rises a step each second plays
// its steps up to the loop's end, then from the loop's start again.
TEST_F(DocGuideGame, TheLoopTagOfTheAssetGuideLoopsTheMusic) {
  const std::string command = DocBlock("assets.md", "sh", "vorbiscomment");
  const size_t open = command.find("-t '");
  ASSERT_NE(open, std::string::npos) << "docs/assets.md has no vorbiscomment -t '...' example";
  const std::string tag = command.substr(open + 4, command.find('\'', open + 4) - open - 4);
  std::vector<std::string> fields;
  std::istringstream parts(tag);
  for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
  ASSERT_EQ(fields.size(), 4u) << tag;
  const int start = static_cast<int>(std::stod(fields[2]));
  const int end = static_cast<int>(std::stod(fields[3]));
  ASSERT_TRUE(0 <= start && start < end && end < 5) << tag;

  const auto pitch = [](int second) { return 200 * (second + 1); };
  test::TOggSpec music;
  music.frames = 5 * 44100;
  music.comments = {tag};
  music.sample = [&](uint32_t frame, int) {
    const double t = frame / 44100.0;
    return static_cast<float>(0.3 * std::sin(2 * M_PI * pitch(static_cast<int>(t)) * t));
  };
  Make("\\scp,snd[0]\n\\l,\"theme.ogg\"\n\\p\n\\wait,10000\n", {{"theme.ogg", test::MakeOgg(music)}});
  const fs::path wav = dir_.Path() / "music.wav";
  ASSERT_EQ(Run(480, {"--wav", wav.string()}), 0);

  // The pitch of each tenth of a second of the left channel, from its zero
  // crossings, to the nearest step; each run of one pitch counted once.
  const std::vector<int16_t> samples = test::ReadWavSamples(wav);
  constexpr size_t kWindow = 4410;
  std::vector<int> heard;
  for (size_t at = 0; (at + kWindow) * 2 <= samples.size(); at += kWindow) {
    int crossings = 0;
    for (size_t i = at + 1; i < at + kWindow; ++i) crossings += (samples[2 * i] < 0) != (samples[2 * (i - 1)] < 0);
    const int hz = static_cast<int>(std::lround(crossings * 5.0 / 200)) * 200;
    if (hz > 0 && (heard.empty() || heard.back() != hz)) heard.push_back(hz);
  }
  std::vector<int> expected;
  for (int second = 0; second < end; ++second) expected.push_back(pitch(second));
  for (int round = 0; round < 2; ++round)
    for (int second = start; second < end; ++second) expected.push_back(pitch(second));
  ASSERT_GE(heard.size(), expected.size());
  EXPECT_EQ(std::vector<int>(heard.begin(), heard.begin() + static_cast<long>(expected.size())), expected);
}

} // namespace
} // namespace vel
