// The README's table of limits is what a player or modder reads when the game leaves something
// out: each row's figure must be the limit the code keeps, and each limit in the code a row.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.audio.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.font.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.registry.imagecache.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.textfile.h"
#include "quorm/base.util.xmlhelper.h"

namespace {

// The row's first column and the first number of its second (digits with thousands commas).
struct TLimitRow {
  std::string what;
  int64_t figure = -1;
};

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

int64_t FirstFigure(const std::string& text) {
  std::size_t at = text.find_first_of("0123456789");
  if (at == std::string::npos) {
    return -1;
  }
  int64_t figure = 0;
  for (; at < text.size(); ++at) {
    // A comma between digits groups thousands; any other character ends the figure.
    if (text[at] == ',' && at + 1 < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      break;
    }
    figure = figure * 10 + (text[at] - '0');
  }
  return figure;
}

// The rows of the table whose header row starts "| What | Limit |".
std::vector<TLimitRow> ReadmeLimits() {
  std::ifstream file(VORNIX_README);
  std::vector<TLimitRow> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(file, line)) {
    if (line.starts_with("| What | Limit |")) {
      inTable = true;
      continue;
    }
    if (!inTable) {
      continue;
    }
    if (!line.starts_with("|")) {
      break;
    }
    const auto cells = Cells(line);
    if (cells.size() < 2 || cells[0].starts_with("---")) {
      continue;
    }
    rows.push_back({cells[0], FirstFigure(cells[1])});
  }
  return rows;
}

TEST(ReadmeLimits, EveryRowIsTheLimitTheCodeKeeps) {
  const std::map<std::string, int64_t> limits = {
      {"Picture (PNG, JPEG)", kMaxPicturePixels},
      {"Side of a picture", kMaxPictureSide},
      {"Picture file", static_cast<int64_t>(kMaxPictureFileBytes)},
      {"Scans of a JPEG", kMaxJpegScans},
      {"PNG chunk that is kept (the palette, the transparency)",
       static_cast<int64_t>(kMaxPngChunkBytes)},
      {"All pictures read for resource definitions together, with the copies the loaders make "
       "of them (coloured sprites, script results)",
       TImageFileCache::kMaxTotalPixels},
      {"Definition files of one load (one definition file with everything it includes)",
       static_cast<int64_t>(TRegistryLoader::kMaxFilesPerLoad)},
      {"Bytes of the definition files of one load",
       static_cast<int64_t>(TRegistryLoader::kMaxDefinitionBytesPerLoad)},
      {"Includes of definition files", static_cast<int64_t>(TRegistryLoader::kMaxIncludeDepth)},
      {"Sprite pack", static_cast<int64_t>(TRegistrySpriteLoader::kMaxPackChildren)},
      {"Font size", TBitmapFont::kMaxSize},
      {"Glyphs of one font", TBitmapFont::kMaxGlyphPixels},
      {"Glyphs of all fonts together", TBitmapFont::kMaxAllGlyphPixels},
      {"Glyphs kept for fonts of up to 64 px", TBitmapFont::kSmallFontsReserve},
      {"Fonts (a file at one size and style) loaded at once", TBitmapFont::kMaxLoadedFonts},
      {"Font file", static_cast<int64_t>(kMaxFontFileBytes)},
      {"Font files held together (each kept whole while a font of it lives)",
       static_cast<int64_t>(TBitmapFont::kMaxAllFontFileBytes)},
      {"Text file (resource definition XML, language files, `config/settings.xml`)",
       static_cast<int64_t>(kTextFileByteLimit)},
      {"Attributes of one XML element (definitions, `config/settings.xml`)",
       static_cast<int64_t>(TXmlHelper::kMaxAttributesPerElement)},
      {"Language files of one load together", static_cast<int64_t>(kLanguageFilesByteLimit)},
      {"Sound file (Ogg Vorbis, WAV)", static_cast<int64_t>(kSoundFileByteLimit)},
      {"Sound loaded whole, decoded", kSoundFrameLimit},
      {"Everything the files loaded hold over a run", kFileBudgetBytes},
  };
  static_assert(TBitmapFont::kSmallFontSize == 64, "the README's row names the size");
  const auto rows = ReadmeLimits();
  ASSERT_FALSE(rows.empty()) << "no table of limits in " << VORNIX_README;
  std::map<std::string, int64_t> documented;
  for (const auto& row : rows) {
    EXPECT_TRUE(documented.emplace(row.what, row.figure).second) << "twice: " << row.what;
  }
  for (const auto& [what, limit] : limits) {
    const auto row = documented.find(what);
    if (row == documented.end()) {
      ADD_FAILURE() << "no row \"" << what << "\" in the README's limits";
      continue;
    }
    EXPECT_EQ(row->second, limit) << what;
  }
  for (const auto& [what, figure] : documented) {
    EXPECT_TRUE(limits.count(what)) << "the README's row \"" << what << "\" (" << figure
                                    << ") is checked against no limit of the code";
  }
}

}  // namespace
