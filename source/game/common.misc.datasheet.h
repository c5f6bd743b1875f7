#pragma once
// The skin of the game's framed info sheets (HUD hover boxes, the in-game sheets, the person
// datasheet): it draws content areas, the border, boxes, message strips and progress bars from
// the "gfx_datasheet" sprite family and holds the sheets' text colours and fonts. There is one
// skin, made on the first request and kept for the program's life. Sprites are looked up by name
// on every call; only the fonts and the insets are read once, at creation. Main thread only.

#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class TDatasheetSkin;
using TDatasheetSkinPtr = std::shared_ptr<TDatasheetSkin>;

class TDatasheetSkin : public TObject {
  QUORM_CLASS(TDatasheetSkin, TObject)
 public:
  TColorPtr textColorGood;
  TColorPtr textColorNeutral;
  TColorPtr textColorBad;
  TColorPtr textColorWarning;
  TColorPtr textColorLabel;
  std::string spriteBaseKey = "gfx_datasheet";
  TBitmapFontPtr fontSmall;
  TBitmapFontPtr fontNormal;
  TBitmapFontPtr fontBold;
  TBitmapFontPtr fontSemiBold;
  TBitmapFontPtr fontCaption;
  TBitmapFontPtr defaultFont;
  // Used as insets: GetLeft, GetTop, GetRight, GetBottom.
  TRectanglePtr contentPadding = std::make_shared<TRectangle>();

  static TDatasheetSkinPtr defaultSkin;

  static TDatasheetSkinPtr CreateDefault();
  // The one skin whatever the name; made on the first call.
  static TDatasheetSkinPtr GetSkin(const std::string& name);
  // Drops the one skin so the next request makes a fresh one (the program's end and tests).
  static void Release();
  static void ResetForTests() { Release(); }

  // A width or height of -1 stands for the sprite's own. The drawing operations return 0.
  virtual int RenderContent(int x, int y, int width, int height, const std::string& contentType);
  virtual int RenderBorder(int x, int y, int width, int height);
  // Null font or alignment take the defaults; an empty colour key means the box type.
  virtual int RenderBox(int x, int y, int width, int height, const std::string& text,
                        const std::string& iconName, const std::string& boxType,
                        const TBitmapFontPtr& font, const TVec2DPtr& alignment,
                        const std::string& textColorKey);
  virtual TVec2DPtr GetBoxSize(int width, int height, const std::string& text,
                               const std::string& iconName, const std::string& boxType,
                               const TBitmapFontPtr& font, const TVec2DPtr& alignment);
  virtual int RenderMessage(int x, int y, int width, int height, const std::string& text,
                            const std::string& iconName, const std::string& msgType,
                            const TBitmapFontPtr& font, const TVec2DPtr& alignment);
  virtual TVec2DPtr GetMessageSize(int width, int height, const std::string& text,
                                   const std::string& iconName, const std::string& msgType,
                                   const TBitmapFontPtr& font, const TVec2DPtr& alignment);
  // Progress values are fractions of the inner width; the second segment shows at quarter alpha.
  virtual int RenderBar(float x, float y, int width, int height, float progress,
                        float secondProgress, const std::string& barType);
  virtual TVec2DPtr GetBarSize(int width, int height, const std::string& barType);
  // The stored rectangle itself.
  virtual TRectanglePtr GetContentPadding();
  virtual int GetContentX(float x);
  virtual int GetContentY(float y);
  virtual int GetContentW(float width);
  virtual int GetContentH(float height);
  // "good", "neutral", "bad", "warning", "label" (any case); null for any other key.
  virtual TColorPtr GetTextColor(const std::string& key);
  virtual TBitmapFontPtr GetDefaultFont();

 private:
  int DrawStrip(const std::string& spriteName, int x, int y, int width, int height,
                const std::string& text, const std::string& iconName, int textHeight,
                const TBitmapFontPtr& font, const TVec2DPtr& alignment, const TColorPtr& color);
  TVec2DPtr GetStripSize(const std::string& spriteName, int width, int height,
                         const std::string& iconName);
};

TDatasheetSkinPtr GetDatasheetSkin(const std::string& name);
