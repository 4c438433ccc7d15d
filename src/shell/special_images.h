#pragma once
#include "base/stream.h"

#include <memory>
#include <string>

namespace vel {

class TChosenFiles;
class TEngineGraphic;
class TVelScript;

// The scene of one script: the script draws it, the graphic holds the picture.
struct TSceneSource {
  TVelScript* Script = nullptr;
  TEngineGraphic* Graphic = nullptr;
};

// The virtual pictures the engine serves through the data layer's hooks:
// snapshots of the game and system scripts' scenes ("$$$gamethreadimage,0.bmp"
// with cursors, ",1.bmp" without, the "z" forms drawn up to a priority), the
// thumbnail of a save file ("$$$saveimage,<file>.bmp") and a file read from
// the disk ("$$$fileimport,<path>": a name beneath the game folder, or the
// absolute path of a picture the player chose in the file chooser in this
// run, as `chosen` holds them; the data layer opens it only for pictures). Names are matched ignoring
// case; only names beginning "$$$" are answered, every other name is left to
// the data layer.
class TSpecialImages {
public:
  TSpecialImages(TSceneSource game, TSceneSource system, const TChosenFiles& chosen)
      : game_(game), system_(system), chosen_(chosen) {}

  bool Exists(const std::string& name) const;
  // A new stream with the picture's file bytes, or nothing. Never throws: a
  // failure is logged.
  std::unique_ptr<TMemoryStream> Open(const std::string& name) const;

private:
  std::unique_ptr<TMemoryStream> Snapshot(const TSceneSource& source, bool cursors, int32_t priority,
                                          bool redraw) const;

  TSceneSource game_;
  TSceneSource system_;
  const TChosenFiles& chosen_;
};

// A save file name a "$$$saveimage" picture may name: a plain, non-empty file
// name (no folder, no "..") of a regular file in the save folder.
bool SaveImageFileAllowed(const std::string& file);

} // namespace vel
