#include "platform/platform.font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.unicode.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

QUORM_REGISTER_CLASS(TTrueTypeFont)
QUORM_REGISTER_CLASS(TImageGlyph)
QUORM_REGISTER_CLASS(TImageFont)

namespace {

// Bytes of font files held by faces alive, each file's once.
std::atomic<std::size_t> heldFontFileBytes{0};

// Test seam: the size the system states for a font file.
std::function<long long(const std::string&)> statedFontFileSize;

}  // namespace

// A font file's bytes as read, shared by the faces of every size and style made from them, with
// their part of the file budget: both go when the last face does.
struct TFontFileBytes {
  TFontFileBytes(std::string read, TFileCharge held)
      : bytes(std::move(read)), charge(std::move(held)) {
    heldFontFileBytes += bytes.size();
  }
  ~TFontFileBytes() { heldFontFileBytes -= bytes.size(); }
  TFontFileBytes(const TFontFileBytes&) = delete;
  TFontFileBytes& operator=(const TFontFileBytes&) = delete;

  std::string bytes;
  TFileCharge charge;
};

// FreeType reads the font's bytes while the face lives: the face holds them, and lets them go
// only after the face is done.
struct TTrueTypeFace {
  std::shared_ptr<const TFontFileBytes> file;
  FT_Face face = nullptr;
  ~TTrueTypeFace() {
    if (face) {
      FT_Done_Face(face);
    }
  }
};

namespace {

// One FreeType library for the program; it lives until the end, like the fonts made from it.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) {
      made = nullptr;
    }
    return made;
  }();
  return library;
}

int CeilPixels(FT_Pos value) {
  return static_cast<int>((value + 63) >> 6);
}

// Real glyphs stay within a few ems of the pixel size, even wide symbols and tall stacked
// marks. An outline many ems across comes from a broken or hostile font: rendering it would
// take seconds and many megabytes for a single glyph, so such a glyph is not rendered.
constexpr FT_Pos kMaxGlyphEms = 16;

bool FitsGlyphLimit(const FT_Outline& outline, int size) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const FT_Pos limit = kMaxGlyphEms * size * 64;  // in 26.6 fixed point, like the box
  return box.xMax - box.xMin <= limit && box.yMax - box.yMin <= limit;
}

#include "platform/platform.font.builtin.inc"

// A font file is read whole into memory, through the one bounded reader: FreeType opening the
// file by name would block on a pipe swapped in after any check, and its mapping of the file
// would end the program with SIGBUS once the file is cut short. Faces of one file (sizes and
// styles of one font, under any of its names) share the bytes while they are the same.

// Sets the charge of a file being read to hold `bytes` in all, within the totals; false, with the
// total that refused them marked and the charge as it was, when they do not fit.
bool SettleWithinTotals(std::size_t bytes, TFontFileTotals& totals, TFileCharge& charge) {
  totals.bytes = bytes;
  totals.pastHeld = HeldFontFileBytes() + bytes > totals.heldLimit;
  totals.pastBudget = !totals.pastHeld && !charge.Settle(static_cast<int64_t>(bytes));
  return !totals.pastHeld && !totals.pastBudget;
}

std::shared_ptr<const TFontFileBytes> ReadFontFile(const std::string& path, TFileResult& result,
                                                   TFontFileTotals& totals) {
  static std::map<std::string, std::weak_ptr<const TFontFileBytes>> alive;
  // A file found too large stays refused for the run: one that states less than it gives (a file
  // under /proc states 0) is only found out by reading it to the limit, which took a second for
  // each further definition naming it.
  static std::set<std::string> tooLarge;
  const std::string identity = FileIdentity(path);
  if (tooLarge.count(identity) != 0) {
    result = TFileResult::TooLarge;
    return nullptr;
  }
  std::weak_ptr<const TFontFileBytes>& known = alive[identity];
  auto same = known.lock();
  // A file that no font holds is decided from the size the system states for it, before it is
  // read: reading tens of megabytes only to refuse them took seconds per file on a busy machine.
  TFileCharge charge;
  const long long stated = statedFontFileSize ? statedFontFileSize(path) : FileSize(path);
  if (!same && stated > 0 && static_cast<unsigned long long>(stated) <= kMaxFontFileBytes &&
      !SettleWithinTotals(static_cast<std::size_t>(stated), totals, charge)) {
    result = TFileResult::Ok;
    return nullptr;
  }
  std::string bytes;
  result = ReadFileLimited(path, bytes, kMaxFontFileBytes);
  if (result == TFileResult::TooLarge) {
    tooLarge.insert(identity);
  }
  if (result != TFileResult::Ok) {
    return nullptr;
  }
  if (same && same->bytes == bytes) {
    return same;
  }
  // The bytes read decide again: a file under /proc states 0, a file being written grows, one cut
  // meanwhile holds less than it stated.
  const bool grew = static_cast<int64_t>(bytes.size()) > charge.Bytes();
  if (grew ? !SettleWithinTotals(bytes.size(), totals, charge)
           : !charge.Settle(static_cast<int64_t>(bytes.size()))) {
    return nullptr;
  }
  auto read = std::make_shared<const TFontFileBytes>(std::move(bytes), std::move(charge));
  known = read;
  return read;
}

}  // namespace

TTrueTypeFont::TTrueTypeFont() = default;
TTrueTypeFont::~TTrueTypeFont() = default;

std::shared_ptr<TTrueTypeFont> TTrueTypeFont::Load(const std::string& path, int size, int style,
                                                   TFileResult* read, TFontFileTotals* totals) {
  TFileResult local = TFileResult::Failed;
  TFileResult& result = read ? *read : local;
  TFontFileTotals noTotals;
  result = TFileResult::Failed;
  if (size <= 0 || !Library()) {
    return nullptr;
  }
  auto face = std::make_unique<TTrueTypeFace>();
  face->file = ReadFontFile(path, result, totals ? *totals : noTotals);
  if (!face->file) {
    return nullptr;
  }
  // A file that is no font frees its bytes, and their charge, with the face here.
  const std::string& bytes = face->file->bytes;
  if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  return FromFace(std::move(face), size, style);
}

std::shared_ptr<TTrueTypeFont> TTrueTypeFont::LoadFromMemory(const unsigned char* data,
                                                             size_t length, int size, int style) {
  if (size <= 0 || !Library() || !data) {
    return nullptr;
  }
  auto face = std::make_unique<TTrueTypeFace>();
  if (FT_New_Memory_Face(Library(), data, static_cast<FT_Long>(length), 0, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  return FromFace(std::move(face), size, style);
}

std::shared_ptr<TTrueTypeFont> TTrueTypeFont::FromFace(std::unique_ptr<TTrueTypeFace> face,
                                                       int size, int style) {
  if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(size)) != 0) {
    return nullptr;
  }
  auto font = std::make_shared<TTrueTypeFont>();
  font->_face = std::move(face);
  font->_size = size;
  font->_style = style;
  return font;
}

int64_t TTrueTypeFont::Charged() const {
  return _face && _face->file ? _face->file->charge.Bytes() : 0;
}

int TTrueTypeFont::CountGlyphs() const {
  return static_cast<int>(_face->face->num_glyphs);
}

int TTrueTypeFont::CharToGlyph(int codePoint) const {
  if (codePoint < 0) {
    return -1;
  }
  const FT_UInt index = FT_Get_Char_Index(_face->face, static_cast<FT_ULong>(codePoint));
  // Index 0 is the font's "missing glyph" box, not the character.
  return index == 0 ? -1 : static_cast<int>(index);
}

int TTrueTypeFont::Ascend() const {
  return CeilPixels(_face->face->size->metrics.ascender);
}
int TTrueTypeFont::Descend() const {
  return CeilPixels(_face->face->size->metrics.descender);
}
int TTrueTypeFont::Height() const {
  return CeilPixels(_face->face->size->metrics.height);
}

bool TTrueTypeFont::RenderGlyph(int index, TRenderedGlyph& out) const {
  if (index < 0 || index >= CountGlyphs()) {
    return false;
  }
  FT_Face face = _face->face;
  const bool smooth = (_style & SMOOTHFONT) != 0;
  const FT_Int32 load = FT_LOAD_NO_BITMAP | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), load) != 0) {
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  FT_Pos extraAdvance = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (_style & BOLDFONT) {
      const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
      FT_Outline_Embolden(&slot->outline, strength);
      extraAdvance = strength;
    }
    if (_style & ITALICFONT) {
      const FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && !FitsGlyphLimit(slot->outline, _size)) {
    return false;
  }
  if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
    return false;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.x = slot->bitmap_left;
  out.y = Ascend() - slot->bitmap_top;
  out.advance = static_cast<float>(slot->advance.x + extraAdvance) / 64.0f;
  out.pixmap = nullptr;
  if (out.width > 0 && out.height > 0) {
    out.pixmap = TPixmap::Create(out.width, out.height, PF_RGBA8888);
    // A glyph the file budget has no room for is drawn as nothing.
    for (int y = 0; out.pixmap && y < out.height; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      for (int x = 0; x < out.width; ++x) {
        uint32_t coverage;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          coverage = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
          coverage = row[x];
        }
        out.pixmap->WritePixel(x, y, coverage << 24 | 0xFFFFFFu);
      }
    }
  }
  return true;
}

std::shared_ptr<TImageFont> TImageFont::Create(std::shared_ptr<TTrueTypeFont> font) {
  if (!font) {
    return nullptr;
  }
  auto imageFont = std::make_shared<TImageFont>();
  imageFont->_glyphs.resize(static_cast<size_t>(font->CountGlyphs()));
  imageFont->font = std::move(font);
  return imageFont;
}

int TImageFont::CountGlyphs() const {
  return font->CountGlyphs();
}
int TImageFont::CharToGlyph(int codePoint) const {
  return font->CharToGlyph(codePoint);
}
int TImageFont::Height() const {
  return font->Height();
}

std::shared_ptr<TImageGlyph> TImageFont::LoadGlyph(int index) {
  if (index < 0 || index >= static_cast<int>(_glyphs.size())) {
    return nullptr;
  }
  auto& slot = _glyphs[static_cast<size_t>(index)];
  if (slot) {
    return slot;
  }
  TRenderedGlyph rendered;
  if (!font->RenderGlyph(index, rendered)) {
    return nullptr;
  }
  auto glyph = std::make_shared<TImageGlyph>();
  if (rendered.pixmap) {
    glyph->image = LoadImage(rendered.pixmap, imageFlags);
  }
  glyph->x = static_cast<float>(rendered.x);
  glyph->y = static_cast<float>(rendered.y);
  glyph->width = static_cast<float>(rendered.width);
  glyph->height = static_cast<float>(rendered.height);
  glyph->advance = rendered.advance;
  slot = glyph;
  return glyph;
}

float TImageFont::TextWidth(const std::string& text) {
  float width = 0;
  for (const char32_t c : Utf8ToCodePoints(text)) {
    if (auto glyph = LoadGlyph(CharToGlyph(static_cast<int>(c)))) {
      width += glyph->advance;
    }
  }
  return width;
}

// Glyphs are packed on shelves: left to right in rows as high as their tallest glyph, one
// transparent pixel apart so that filtering never mixes neighbours.
bool TImageFont::PlaceInAtlas(int index, int& x, int& y) {
  constexpr int kAtlasSize = 1024;
  const auto glyph = LoadGlyph(index);
  if (!glyph || !glyph->image) {
    return false;
  }
  if (_atlasSlots.size() != _glyphs.size()) {
    _atlasSlots.resize(_glyphs.size());
  }
  auto& slot = _atlasSlots[static_cast<size_t>(index)];
  if (slot.x < 0) {
    const int w = glyph->image->width, h = glyph->image->height;
    if (!_atlas) {
      _atlas = CreateImage(kAtlasSize, kAtlasSize, 1, imageFlags);
      // With no room in the file budget for it, the glyph is drawn on its own.
      if (!_atlas) {
        return false;
      }
    }
    if (_shelfX + w + 1 > kAtlasSize) {
      _shelfX = 0;
      _shelfY += _shelfHeight + 1;
      _shelfHeight = 0;
    }
    if (w + 1 > kAtlasSize || _shelfY + h + 1 > kAtlasSize) {
      return false;
    }
    slot.x = _shelfX + 1;
    slot.y = _shelfY + 1;
    _shelfX += w + 1;
    _shelfHeight = std::max(_shelfHeight, h);
    LockImage(_atlas)->Paste(*glyph->image->frames[0], slot.x, slot.y);
    UnlockImage(_atlas);
  }
  x = slot.x;
  y = slot.y;
  return true;
}

namespace {

std::shared_ptr<TImageFont> ImageFontOn(std::shared_ptr<TTrueTypeFont> font, int style) {
  auto imageFont = TImageFont::Create(std::move(font));
  if (imageFont && (style & SMOOTHFONT)) {
    imageFont->imageFlags = FILTEREDIMAGE | MIPMAPPEDIMAGE;
  }
  return imageFont;
}

}  // namespace

std::shared_ptr<TImageFont> LoadImageFont(const std::string& path, int size, int style,
                                          TFileResult* read, TFontFileTotals* totals) {
  return ImageFontOn(TTrueTypeFont::Load(path, size, style, read, totals), style);
}

std::size_t HeldFontFileBytes() {
  return heldFontFileBytes;
}

void SetStatedFontFileSizeForTests(std::function<long long(const std::string& path)> stated) {
  statedFontFileSize = std::move(stated);
}

std::shared_ptr<TImageFont> LoadBuiltinImageFont() {
  return ImageFontOn(TTrueTypeFont::LoadFromMemory(kBuiltinFontData, sizeof(kBuiltinFontData),
                                                   kBuiltinFontSize, SMOOTHFONT),
                     SMOOTHFONT);
}
