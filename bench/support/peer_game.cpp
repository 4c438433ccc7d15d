/*
 * Prepares and starts ONScripter as a peer. It uses a mkdtemp folder holding a Shift-JIS 0.txt
 * script and a font symlink, and removes the folder with the object.
 */
#include "peer_game.h"

#include "demo_game.h"
#include "platform/sjis.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vel::bench {

namespace {

constexpr const char* kPeerProgram = "/usr/games/onscripter";
constexpr const char* kPeerFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Text that cannot be converted aborts the run.
std::string SjisOf(const std::string& utf8) {
  const auto converted = Utf8ToSjis(utf8);
  if (!converted) std::abort();
  return *converted;
}

} // namespace

TPeerGame::TPeerGame() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vel-peer-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  dir = pattern;
  std::ofstream(dir / "0.txt", std::ios::binary)
      << SjisOf("*define\ngame\n*start\n「ようこそ、夜明けの町へ。」ゆっくりしていってね。@\n"
                "「ここが港よ。」\\\nend\n");
  // The peer reads its font beside the script.
  std::filesystem::create_symlink(kPeerFont, dir / "default.ttf");
}

TPeerGame::~TPeerGame() { std::filesystem::remove_all(dir); }

// True only when the program is executable and the font file exists.
bool PeerInstalled() { return access(kPeerProgram, X_OK) == 0 && std::filesystem::exists(kPeerFont); }

pid_t StartPeer(const TPeerGame& game) {
  // No sound file is given, so StartQuietly selects SDL's dummy audio driver.
  return StartQuietly(kPeerProgram, {"--window", "-r", game.dir.string()});
}

} // namespace vel::bench
