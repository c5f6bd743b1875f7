#pragma once
// What the drawing tests of the sheets share on the recording backend: the DejaVu "default"
// fonts, registry sprites of plain pictures with chosen content insets (each drawn as one
// stretched piece), and the draws of one such picture read back.

#include <filesystem>
#include <string>
#include <vector>

#include "game/common.misc.datasheet.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "support/test.support.framework.h"

class TSheetPictures {
 public:
  static inline const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static inline const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

  // False without fonts-dejavu-core: the test then skips.
  static bool HaveFont() { return std::filesystem::exists(sans) && std::filesystem::exists(serif); }
  // A fresh framework (ResetFramework) with graphics at the designed 1920 x 1080, no skin yet,
  // and the fonts of the "default" family at 12, regular and bold, and a "defaultThin" of its
  // own file: two definitions of one file, size and style share their glyphs, and the tests tell
  // the skin's fonts apart by the glyphs they draw.
  static void Start() {
    TDatasheetSkin::ResetForTests();
    ResetFramework();
    auto gm = GetGraphicsManager();
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
    GetBitmapFontManager()->Add("default", sans, 12, 0);
    GetBitmapFontManager()->Add("default", sans, 12, 1);
    GetBitmapFontManager()->Add("defaultThin", serif, 12, 1);
  }
  // The skin (it keeps the fonts), then the framework.
  static void Finish() {
    TDatasheetSkin::ResetForTests();
    ResetFramework();
  }

  // A registry sprite of its own w x h picture with content insets (top, left, bottom, right).
  const TImage* Add(const std::string& name, int w, int h, float top, float left, float bottom,
                    float right) {
    const TImagePtr image = CreateImage(w, h);
    auto sprite = std::make_shared<TSprite>()->InitFromImage(image, name);
    sprite->ninePatch_contentBorder =
        std::make_shared<TRectangle>()->setTLBR(top, left, bottom, right);
    GetRegistry()->Set(name, sprite);
    _images.push_back(image);
    return image.get();
  }
  // The same inset all round.
  const TImage* Add(const std::string& name, int w, int h, float inset = 0) {
    return Add(name, w, h, inset, inset, inset, inset);
  }

 private:
  std::vector<TImagePtr> _images;
};

// The whole-picture draws of one picture, each as make(call) gives it: a test keeps the fields
// it compares (the target rectangle, and the alpha or colour where they matter).
template <typename TArea, typename TMake>
std::vector<TArea> PictureDraws(const std::vector<TDrawCall>& calls, const TImage* image,
                                TMake make) {
  std::vector<TArea> areas;
  for (const TDrawCall& c : calls) {
    if (c.kind == TDrawKind::ImagePart && c.image == image) {
      areas.push_back(make(c));
    }
  }
  return areas;
}
