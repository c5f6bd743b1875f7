// TrueType loading on any bytes, smooth and in the mono bold italic style: metrics, character
// lookup, every glyph rendered (bounded, so big fonts stay fast) and text placed in the glyph
// atlas as the drawing layer does it.

#include <algorithm>
#include <cstdint>

#include "fuzz.support.h"
#include "platform/platform.font.h"

namespace {

void Exercise(const std::shared_ptr<TTrueTypeFont>& font) {
  if (!font) {
    return;
  }
  (void)font->Ascend();
  (void)font->Descend();
  (void)font->Height();
  TRenderedGlyph rendered;
  const int glyphs = std::min(font->CountGlyphs(), 64);
  for (int index = 0; index < glyphs; ++index) {
    (void)font->RenderGlyph(index, rendered);
  }
  auto imageFont = TImageFont::Create(font);
  (void)imageFont->TextWidth("Ag j\xC3\xA4\xE2\x82\xAC!");
  for (const char c : std::string("AgQ")) {
    int x = 0, y = 0;
    (void)imageFont->PlaceInAtlas(imageFont->CharToGlyph(c), x, y);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // From memory for most of the work (no file written per input); from a file once, as the
  // program reads its fonts. The input outlives both fonts.
  Exercise(TTrueTypeFont::LoadFromMemory(data, size, 13, SMOOTHFONT));
  const std::string path = TFuzzFolder::Write("input.ttf", InputText(data, size));
  Exercise(TTrueTypeFont::Load(path, 9, BOLDFONT | ITALICFONT));
  return 0;
}
