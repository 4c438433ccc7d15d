/*
 * Tests how Windows-style library names map to shared objects. The engine's own libraries win by
 * base name in any case, the game's libraries load only when allowed and only from inside the game
 * folder, and added search folders match without regard to case. TLibrary opening and symbol
 * lookup are checked on real files, and system libraries are opened by their versioned name.
 */
#include "platform/library_loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Reduces FindLibrary's result to its path, so it compares directly with the expected paths.
std::optional<fs::path> Found(std::string_view winPath, const fs::path& gameFolder = {}) {
  const auto file = FindLibrary(winPath, gameFolder);
  if (!file) return std::nullopt;
  return file->Path();
}

// The game's own libraries are allowed for the test's span only.
class GameLibraries : public testing::Test {
protected:
  // Resets after each test because the allowance is global and would carry into later tests.
  void TearDown() override { AllowGameLibraries(false); }
  // A real shared library for this machine, copied into the game folder.
  void CopyElf(const fs::path& to) {
    fs::create_directories(to.parent_path());
    // Copies the engine's SystemInfo.so so the game folder holds a real loadable ELF file.
    fs::copy_file(EngineLibraryFolder() / "SystemInfo.so", to, fs::copy_options::overwrite_existing);
  }
};

TEST_F(GameLibraries, OwnLibrariesByBaseNameInAnyCaseBeforeTheGames) {
  test::TTempDir game;
  CopyElf(game.Path() / "DLL" / "SystemInfo.so");
  CopyElf(game.Path() / "DLL" / "Plug.so");
  game.Write("DLL/Windows.so", "MZ");
  const fs::path own = EngineLibraryFolder() / "SystemInfo.so";
  AllowGameLibraries(true);

  // The engine folder's SystemInfo.so wins over the copy in the game's DLL folder, with or without
  // a folder, in another case or without an extension.
  EXPECT_EQ(Found("DLL\\SystemInfo.dll", game.Path()), own);
  EXPECT_EQ(Found("dll/SYSTEMINFO.DLL", game.Path()), own);
  EXPECT_EQ(Found("systeminfo", game.Path()), own);
  // A name with no engine library falls through to the game folder and matches without regard to
  // case, so plug.DLL finds Plug.so.
  EXPECT_EQ(Found("dll\\plug.DLL", game.Path()), game.Path() / "DLL" / "Plug.so");
  testing::internal::CaptureStderr();
  // A file beginning with MZ is not returned, and the skip is reported on stderr.
  EXPECT_FALSE(FindLibrary("DLL\\Windows.dll", game.Path()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Windows.so skipped: a Windows library"), std::string::npos);
  // A name with no base name finds nothing.
  EXPECT_FALSE(FindLibrary("DLL\\", game.Path()));
  EXPECT_FALSE(FindLibrary("", game.Path()));
}

TEST_F(GameLibraries, TheGamesOwnLibrariesLoadOnlyWhenThePlayerAllowedThem) {
  test::TTempDir game;
  CopyElf(game.Path() / "DLL" / "SCRREP.so");
  testing::internal::CaptureStderr();
  // Without AllowGameLibraries(true) the game's library is skipped, and the message names the
  // command-line option.
  EXPECT_FALSE(FindLibrary("DLL\\SCRREP.dll", game.Path()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SCRREP.so skipped: plug-ins are allowed only with --allow-plugins"),
            std::string::npos);
  AllowGameLibraries(true);
  EXPECT_EQ(Found("DLL\\SCRREP.dll", game.Path()), game.Path() / "DLL" / "SCRREP.so");
}

TEST_F(GameLibraries, ComeOnlyFromInsideTheGameFolder) {
  test::TTempDir outer;
  CopyElf(outer.Path() / "evil.so");
  CopyElf(outer.Path() / "Game" / "DLL" / "Plug.so");
  const fs::path game = outer.Path() / "Game";
  // This link sits inside the game's DLL folder but points outside the game folder.
  fs::create_symlink(outer.Path() / "evil.so", game / "DLL" / "Link.so");
  AllowGameLibraries(true);
  EXPECT_EQ(Found("DLL\\Plug.dll", game), game / "DLL" / "Plug.so");
  testing::internal::CaptureStderr();
  // Parent-relative names, an absolute path and the outward link are all refused.
  for (const std::string& name : {std::string("..\\evil.dll"), std::string("DLL/../../evil.dll"),
                                  (outer.Path() / "evil.dll").string(), std::string("DLL\\Link.dll")})
    EXPECT_FALSE(FindLibrary(name, game)) << name;
  // Discards the skip messages so they do not clutter the output.
  testing::internal::GetCapturedStderr();
}

TEST(FindLibrary, AddedSearchFolders) {
  test::TTempDir folder;
  folder.Write("MiXed.so", "");
  // Before the folder is added the name is not found; afterwards mixed.dll matches MiXed.so.
  EXPECT_FALSE(FindLibrary("DLL\\mixed.dll"));
  AddLibrarySearchFolder(folder.Path());
  EXPECT_EQ(Found("DLL\\mixed.dll"), folder.Path() / "MiXed.so");
}

TEST(Library, OpensOnlyRealFilesAndLooksUpExports) {
  const fs::path own = EngineLibraryFolder() / "SystemInfo.so";
  auto library = TLibrary::Open(own);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->Symbol("Get"), nullptr);
  EXPECT_EQ(library->Symbol("NoSuchEntry"), nullptr);
  EXPECT_EQ(library->FilePath(), own);

  test::TTempDir dir;
  // A text file named .so and a missing path both give null.
  EXPECT_EQ(TLibrary::Open(dir.Write("Broken.so", "not a library")), nullptr);
  EXPECT_EQ(TLibrary::Open(dir.Path() / "Missing.so"), nullptr);
  // A bare name is taken from the current folder, never from the system's paths.
  EXPECT_EQ(TLibrary::Open("libc.so.6"), nullptr);
}

TEST(Library, SystemLibrariesComeByTheirVersionedNameFromTheSystemsPaths) {
  std::string reason;
  const auto zlib = TLibrary::OpenSystem("libz.so.1", reason);
  ASSERT_NE(zlib, nullptr);
  EXPECT_NE(zlib->Symbol("zlibVersion"), nullptr);
  // The reason stays empty on success and names the library on failure.
  EXPECT_TRUE(reason.empty());

  EXPECT_EQ(TLibrary::OpenSystem("libvel-no-such-library.so.1", reason), nullptr);
  EXPECT_NE(reason.find("libvel-no-such-library.so.1"), std::string::npos) << reason;
}

} // namespace
} // namespace vel
