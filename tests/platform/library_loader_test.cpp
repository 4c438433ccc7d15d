#include "platform/library_loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

TEST(FindLibrary, OwnLibrariesByBaseNameInAnyCaseBeforeGamePlugins) {
  test::TTempDir game;
  game.Write("DLL/SystemInfo.so", "");
  game.Write("DLL/Plug.so", "");
  game.Write("DLL/Windows.dll", "MZ");
  const fs::path own = EngineLibraryFolder() / "SystemInfo.so";

  EXPECT_EQ(FindLibrary("DLL\\SystemInfo.dll", game.Path()), own);
  EXPECT_EQ(FindLibrary("dll/SYSTEMINFO.DLL", game.Path()), own);
  EXPECT_EQ(FindLibrary("systeminfo", game.Path()), own);
  EXPECT_EQ(FindLibrary("dll\\plug.DLL", game.Path()), game.Path() / "DLL" / "Plug.so");
  EXPECT_FALSE(FindLibrary("DLL\\Windows.dll", game.Path()));
  EXPECT_FALSE(FindLibrary("DLL\\", game.Path()));
  EXPECT_FALSE(FindLibrary("", game.Path()));
}

TEST(FindLibrary, GamePluginsComeOnlyFromInsideTheGameFolder) {
  test::TTempDir outer;
  outer.Write("evil.so", "");
  outer.Write("Game/DLL/Plug.so", "");
  const fs::path game = outer.Path() / "Game";
  EXPECT_EQ(FindLibrary("DLL\\Plug.dll", game), game / "DLL" / "Plug.so");
  for (const std::string& name : {std::string("..\\evil.dll"), std::string("DLL/../../evil.dll"),
                                  (outer.Path() / "evil.dll").string()})
    EXPECT_FALSE(FindLibrary(name, game)) << name;
}

TEST(FindLibrary, AddedSearchFolders) {
  test::TTempDir folder;
  folder.Write("MiXed.so", "");
  EXPECT_FALSE(FindLibrary("DLL\\mixed.dll"));
  AddLibrarySearchFolder(folder.Path());
  EXPECT_EQ(FindLibrary("DLL\\mixed.dll"), folder.Path() / "MiXed.so");
}

TEST(Library, OpensOnlyRealFilesAndLooksUpExports) {
  const fs::path own = EngineLibraryFolder() / "SystemInfo.so";
  auto library = TLibrary::Open(own);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->Symbol("Get"), nullptr);
  EXPECT_EQ(library->Symbol("NoSuchEntry"), nullptr);
  EXPECT_EQ(library->FilePath(), own);

  test::TTempDir dir;
  EXPECT_EQ(TLibrary::Open(dir.Write("Broken.so", "not a library")), nullptr);
  EXPECT_EQ(TLibrary::Open(dir.Path() / "Missing.so"), nullptr);
  // A bare name is taken from the current folder, never from the system's paths.
  EXPECT_EQ(TLibrary::Open("libc.so.6"), nullptr);
}

} // namespace
} // namespace vel
