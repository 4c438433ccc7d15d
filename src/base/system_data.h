#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

constexpr int kFontSlotCount = 8;
constexpr int kActorCount = 32;
constexpr int kDLLObjectCount = 16;
// The most quick save slots a game may ask for.
constexpr int32_t kMaxQuickSaveCount = 100;

constexpr std::array<int32_t, kActorCount> FilledActorValues(int32_t value) {
  std::array<int32_t, kActorCount> values{};
  values.fill(value);
  return values;
}

// One choice of a text font slot's list.
struct TFontChoice {
  std::string name;
  bool gameFont = false; // shipped as a bitmap font file, else installed on the machine
};

// The player's settings of one text font slot.
struct TFontSetting {
  int32_t AA = 0;         // anti-aliasing choice 0..2
  int32_t Style = 0;      // bit 0 bold, bit 1 shadow, bit 2 outline
  int32_t StyleColor = 0; // 0xRRGGBB of shadow and outline
  std::string Name;
};

// Every engine setting. The member initialisers are the record defaults that
// hold before any settings file is read.
struct TSystemData {
  // Game description (Game.dat).
  int32_t ScreenWidth = 800;
  int32_t ScreenHeight = 600;
  std::string GameTitle = "UnTitled";
  std::string FormCaption;
  int32_t CodeKey = 0; // 24 bits used
  std::string CDMountPath;
  int32_t MinimizeSystemStop = 0;
  std::string FormCloseEventLabel;
  int32_t ThumWidth = 96;
  int32_t ThumHeight = 72;
  std::array<std::string, kDLLObjectCount> DLLObjectName;  // library path
  std::array<std::string, kDLLObjectCount> DLLObjectClass; // second text: the class name
  int32_t QuickSaveCount = 0;
  bool ConfigStartupSkip = false;
  bool ConfigSoundTab = false;
  bool ConfigGamePadTab = false;
  bool ConfigSpecTab = false;
  bool ConfigOptionTab = false;
  bool ConfigMovie = false;
  bool ConfigCRC = false;
  bool ConfigSurfaceMemory = false;
  bool ConfigForceWindowMode = false;
  // Game.dat multipliers of the group volumes, in 256ths.
  int32_t MulBGMVolume = 256;
  int32_t MulVOICEVolume = 256;
  int32_t MulSEVolume = 256;

  // Font choices per text font slot (fontdata.dat).
  std::array<std::vector<TFontChoice>, kFontSlotCount> FontChoices;

  // Player settings (config.txt).
  int32_t FullScreen = 0;
  int32_t ColorMode = 1;
  int32_t FPSLimit = 40;
  int32_t Interlace = 0;
  int32_t StreamLength = 131072;
  int32_t CacheSize = 0; // bytes
  int32_t UseGamePad = 0;
  int32_t MovieDecoder = 1;
  int32_t CRCCheck = 1;
  int32_t SurfaceMemory = 0;
  int32_t TaskTrayMode = 0;
  int32_t ForceDirectSoundMode = 0;
  std::array<TFontSetting, kFontSlotCount> Font;
  int32_t BGMVolume = 255;
  int32_t VOICEVolume = 255;
  int32_t SEVolume = 255;
  int32_t BGMMute = 0;
  int32_t VOICEMute = 0;
  int32_t SEMute = 0;
  int32_t MessageSpeed = 10;
  int32_t MessageAlpha = 255;
  int32_t AutoPlayWaitTime = 100;
  int32_t AutoPlayClickTime = 2000;
  int32_t TCPSockType = 0;
  std::string TCPProxyHost;
  int32_t TCPProxyPort = 0;
  std::string TCPUserName;
  std::string TCPPassWord;
  std::array<int32_t, kActorCount> ActorVolume = FilledActorValues(255);
  std::array<int32_t, kActorCount> ActorMute = FilledActorValues(0);

  // The names belonging to each actor (voicedata.dat).
  std::array<std::vector<std::string>, kActorCount> ActorNames;

  // Run-time flags written each frame by the game script's step; no file holds them.
  uint8_t SkipInProgress = 0;          // skipping, or a run to a position is active
  uint8_t FastForward = 0;             // a run to a position is active
  uint8_t RefreshAfterFastForward = 0; // the run's refresh flag: sounds and motions are deferred
  // Set by the movie player while a playing movie covers the screen: objects
  // only record what they are asked, and are rebuilt when it ends.
  uint8_t RecordOnly = 0;
};

// The live settings.
extern TSystemData SystemConfig;
// The shipped defaults ("System\etc\Config.txt"), used to reset settings.
extern TSystemData DefaultConfig;

} // namespace vel
