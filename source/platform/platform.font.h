#pragma once
// TrueType glyph services (FreeType underneath) and image fonts: glyphs rendered on demand into
// images that the drawing layer draws. Fonts are shared by reference and live while used.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.file.h"
#include "platform/platform.gfx.image.h"
#include "platform/platform.object.h"
#include "platform/platform.pixmap.h"

constexpr int BOLDFONT = 1;
constexpr int ITALICFONT = 2;
constexpr int SMOOTHFONT = 4;

struct TTrueTypeFace;

// The most bytes a font file may have, counted as it is read. Fonts of every script fit: the
// largest common ones (Chinese, Japanese and Korean in one file) have about 20 MB.
constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;

// The totals a font file is held within, and which of them refused it. Both are decided from the
// size the system states for a file not held yet, before a byte of it is read, and again on the
// bytes actually read.
struct TFontFileTotals {
  // The most bytes the files of the fonts alive may hold together with this one's.
  std::size_t heldLimit = SIZE_MAX;
  // The file's bytes as stated or read (0 when neither is known).
  std::size_t bytes = 0;
  // It would take the files held past heldLimit.
  bool pastHeld = false;
  // It would take what the files loaded hold past the file budget (platform.filebudget.h).
  bool pastBudget = false;
};

// One glyph as rendered: pixels (white, coverage in alpha; null when the glyph has no ink, as a
// space), offsets from the pen position and from the top of the line box, and the advance.
struct TRenderedGlyph {
  TPixmapPtr pixmap;
  int x = 0, y = 0, width = 0, height = 0;
  float advance = 0;
};

// A TrueType file opened at one pixel size and style.
class TTrueTypeFont : public TObject {
  QUORM_CLASS(TTrueTypeFont, TObject)
 public:
  TTrueTypeFont();
  ~TTrueTypeFont() override;

  // Null when the file is missing, not a regular file, above kMaxFontFileBytes or not a font,
  // the size is not above 0, or the file would pass a total of `totals` (when given). The file
  // is read once (ReadFileLimited), its bytes kept with the font and charged to the file budget
  // unless a font alive holds the same (fonts of one file share the bytes and their charge, given
  // back when the last of them goes); `read`, when given, tells how the reading went (Ok for a
  // file that is no font or was refused by a total before it was read).
  [[nodiscard]] static std::shared_ptr<TTrueTypeFont> Load(const std::string& path, int size,
                                                           int style, TFileResult* read = nullptr,
                                                           TFontFileTotals* totals = nullptr);
  // The same from font bytes that outlive the font (built-in data).
  [[nodiscard]] static std::shared_ptr<TTrueTypeFont> LoadFromMemory(const unsigned char* data,
                                                                     size_t length, int size,
                                                                     int style);

  int Size() const { return _size; }
  int Style() const { return _style; }
  // Bytes of the file budget that the font's file holds (0 for fonts on built-in data).
  int64_t Charged() const;
  int CountGlyphs() const;
  // Negative when the font has no glyph for the character.
  int CharToGlyph(int codePoint) const;
  // False for an index outside the font, and for a glyph that does not render or is many times
  // larger than the pixel size (a broken font; such a glyph is not drawn).
  bool RenderGlyph(int index, TRenderedGlyph& out) const;
  // Line metrics in pixels.
  int Ascend() const;
  int Descend() const;
  int Height() const;

 private:
  static std::shared_ptr<TTrueTypeFont> FromFace(std::unique_ptr<TTrueTypeFace> face, int size,
                                                 int style);

  std::unique_ptr<TTrueTypeFace> _face;
  int _size = 0;
  int _style = 0;
};

// A glyph as an image.
class TImageGlyph : public TObject {
  QUORM_CLASS(TImageGlyph, TObject)
 public:
  TImagePtr image;  // null for a glyph without ink
  float x = 0, y = 0, width = 0, height = 0;
  float advance = 0;
};

// Glyph images over a TrueType font, made when first asked for and kept.
class TImageFont : public TObject {
  QUORM_CLASS(TImageFont, TObject)
 public:
  // Room for every glyph of the font, none loaded yet.
  [[nodiscard]] static std::shared_ptr<TImageFont> Create(std::shared_ptr<TTrueTypeFont> font);

  std::shared_ptr<TTrueTypeFont> font;
  int imageFlags = kDefaultImageFlags;  // flags of the glyph images

  int CountGlyphs() const;
  int CharToGlyph(int codePoint) const;
  // Null for an index outside the font.
  std::shared_ptr<TImageGlyph> LoadGlyph(int index);
  int Height() const;
  // Width of a text's advances in pixels.
  float TextWidth(const std::string& text);

  // Places the glyph's pixels in the font's shared atlas image (so that a line of text draws from
  // one texture) and gives its position there; false when the glyph has no ink or the atlas is
  // full. Call Atlas() afterwards: placing new glyphs marks it for upload.
  bool PlaceInAtlas(int index, int& x, int& y);
  const TImagePtr& Atlas() const { return _atlas; }

 private:
  std::vector<std::shared_ptr<TImageGlyph>> _glyphs;
  struct TAtlasSlot {
    int x = -1, y = -1;
  };
  std::vector<TAtlasSlot> _atlasSlots;
  TImagePtr _atlas;
  int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
};

// Pixel size of the built-in font.
constexpr int kBuiltinFontSize = 12;

// Bytes of the font files that fonts alive hold (the bytes of one file shared by its sizes and
// styles counted once; the built-in font not at all).
std::size_t HeldFontFileBytes();
// Test seam: the size the system states for a font file is asked of `stated` instead (as if the
// file changed between that and the reading); an empty function restores the system's answer.
void SetStatedFontFileSizeForTests(std::function<long long(const std::string& path)> stated);

// A new image font on the drawing layer's own built-in font (Latin script, kBuiltinFontSize
// pixels, smooth), so that the layer always has a font to draw text in.
[[nodiscard]] std::shared_ptr<TImageFont> LoadBuiltinImageFont();

// Opens the file and makes an image font on it; with the smooth style the glyph images are
// filtered and mipmapped (flags 6). Null on failure; `read` and `totals` as for
// TTrueTypeFont::Load.
[[nodiscard]] std::shared_ptr<TImageFont> LoadImageFont(const std::string& path, int size,
                                                        int style = SMOOTHFONT,
                                                        TFileResult* read = nullptr,
                                                        TFontFileTotals* totals = nullptr);
