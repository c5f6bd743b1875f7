#pragma once
// The game's pictures, fonts and texts, loaded once at start-up into the resource registry and
// a few fields; the game's sound source; and two glyph effects for bitmap fonts.

#include <map>
#include <memory>
#include <string>

#include "platform/platform.gfx.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.sfx.sfxchannel.h"
#include "quorm/base.util.data.h"

class TSimpleSoundSource;

// Everything the game draws and says. The first GetAssets() loads it all; the map, the items,
// the person units and the screens then fetch sprites from the registry by name, and the screens
// read the logo, the game-over picture and the cursor from here.
class TAssets : public TObject {
  QUORM_CLASS(TAssets, TObject)
 public:
  // Background pictures the screens draw when set; nothing sets them.
  TSpritePtr bg;
  TSpritePtr bgStartScreen;
  TSpritePtr logo;
  TSpritePtr gameover;
  // Three frames of 32 x 32.
  TImagePtr mouseCursor;
  int initialized = 0;
  std::shared_ptr<TSimpleSoundSource> SimpleSoundSource;

  static std::shared_ptr<TAssets> _instance;

  TAssets();

  // The one assets object; the first call loads everything.
  static std::shared_ptr<TAssets> GetInstance();
  virtual std::shared_ptr<TAssets> Initialize();
  // Registers a one-frame sprite under the name, made from the source image or, without one,
  // from "assets/gfx/" + name + ".png"; a picture that cannot be loaded ends the start-up.
  static TObjectPtr LoadSimpleSprite(const std::string& name, const TImagePtr& source = nullptr);

  // Forgets the assets object and with it the pictures (the program's end, while the window is
  // open; tests).
  static void Release();
  static void ResetForTests() { Release(); }
};

std::shared_ptr<TAssets> GetAssets();

// A sound source in the middle of the screen whose channels come into being on the first play of
// an effect. Its channel map is its own; the base class's map of the same name stays empty, so
// the inherited continue-operations, Mute, Update and AddDynamicSfxChannel do not reach these
// channels.
class TSimpleSoundSource : public TSoundSourceElement {
  QUORM_CLASS(TSimpleSoundSource, TSoundSourceElement)
 public:
  // Effect name -> channel, exact names.
  std::map<std::string, std::shared_ptr<TSfxChannel>> SfxChannels;

  static std::shared_ptr<TSimpleSoundSource> Create();

  // Half the designed screen size, so the source is heard at the centre.
  TVec3DPtr GetCenter() override;
  bool IsMovable() override { return false; }
  std::string GetClassIdentifier() override { return "SimpleSfx"; }
  bool GetIsHearable() override { return true; }
  std::shared_ptr<TSfxChannel> GetChannelForSfx(const std::string& name) override;
  // Fresh settings a little louder than the default.
  std::shared_ptr<TSfxSettings> GetSfxSettings(const std::string& name) override;
  bool OnPlaySfx(const std::string&) override { return true; }
  // Plays on the effect's own channel, making it on the first play; no hearing test.
  void PlaySfxOrPlaylist(const std::string& name, const std::shared_ptr<TSfxSettings>& settings,
                         bool fromPlaylist) override;
  void Stop(const std::string& name) override;
  std::shared_ptr<TSfxChannel> GetSfxChannelByName(const std::string& name) override;
};

// Glyph effects of the bitmap fonts' effect hook; the game installs neither.
// A grey gradient from top to bottom that keeps each pixel's alpha ("gradientTop",
// "gradientBottom").
TBitmapFontCharPtr Font_AddGradient(TBitmapFont& font, int code, TBitmapFontCharPtr glyph,
                                    const TDataPtr& config);
// A black drop shadow of "size" pixels ("stepX", "stepY", "intensity", "blur").
TBitmapFontCharPtr Font_AddShadow(TBitmapFont& font, int code, TBitmapFontCharPtr glyph,
                                  const TDataPtr& config);

// Frame 1 of the menu screens' cursor, 16 pixels up and left of the mouse, in white; the drawing
// colour and alpha are left as they were.
void DrawMenuMouseCursor();
