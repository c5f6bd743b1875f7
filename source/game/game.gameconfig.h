#pragma once
// The game's user settings: the window settings kept in "config/settings.xml" and a few game
// settings that live in memory only. There is one, the global GameConfig, alive for the whole
// program; start-up reads the file before the window opens and a normal end writes it back.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.util.data.h"

class TDataXmlStorage;

class TGameConfig : public TObject {
  QUORM_CLASS(TGameConfig, TObject)

 public:
  static constexpr int32_t CLICKMODE_DRAGGING = 0;
  static constexpr int32_t CLICKMODE_CLICK = 1;

  // Neither loading nor saving fills it.
  TDataPtr settings;
  // Window size in pixels; 0 or less: not set.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  // Graphics manager renderer id; read and written back, never applied.
  int32_t renderer = 0;
  int32_t fullscreen = 0;
  // Not stored in the file.
  int32_t clickMode = CLICKMODE_CLICK;
  std::string languageCode = "en";
  float worldSpeed = 1.0f;
  // World-time factors of the game-speed presets 0 to 3.
  std::array<int32_t, 4> worldTimeSpeedPresets = {180, 540, 1620, 4860};
  float globalEntityWorldSpeedFactor = 1.0f;

  // Writes the four window settings, creating missing folders of the path first (each one
  // logged); not over a file that the last load left as it is (logged). A symbolic link under the
  // path that led the last load to this game's settings stays: the file it leads to is written;
  // a link that is not the player's own (ExamineOwnership) is left alone; any other link is
  // replaced (each logged, with where the link leads). Returns this object.
  virtual TGameConfig& SaveToFile(const std::string& path);
  // A missing, unreadable or foreign file sets every stored setting to 0. An unreadable one is
  // logged and copied beside itself as path + ".bad" (moved there when above the text-file
  // budget) when it is the player's own (ExamineOwnership). One that could not be kept so whole,
  // a file that reads but holds no settings of this game (the root element and the stored
  // settings' elements only), and a link that is not the player's own (never followed) are
  // logged and never written over by SaveToFile. Returns this object.
  virtual TGameConfig& LoadFromFile(const std::string& path);
  // Takes the four stored settings (missing keys: 0); null counts as empty. A text whose number
  // does not fit 32 bits is logged and gives 0. Returns this object.
  virtual TGameConfig& FromData(const TDataPtr& data);
  // A new record with the four stored settings as decimal text (a setting whose text did not fit
  // its field and is still at the default: that text as it was read).
  virtual TDataPtr ToData() const;

 private:
  // ToData, less the kept texts that would take the file past the text-file limit as `storage`
  // writes it (each dropped one logged and forgotten).
  TDataPtr DataWithinTextLimit(TDataXmlStorage& storage);

  // Texts of stored settings that did not fit their field, by key.
  std::map<std::string, std::string> _keptTexts;
  // The file (FileIdentity) that the last load left as it is and SaveToFile does not write over:
  // one it could neither read nor keep aside whole (the player's only copy of what it holds),
  // another program's document, or a link that is not the player's own. Empty when there is
  // none; `_unkeptWhy` says which, for the log.
  std::string _unkeptFile;
  std::string _unkeptWhy;
  // What the symbolic link that the last load read through leads to (FileIdentity), when it held
  // this game's settings. Empty when there is none.
  std::string _linkedFile;
};

extern TGameConfig GameConfig;
