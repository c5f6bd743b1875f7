// The README's table of limits is what a player or modder reads when the game leaves something
// out: each row's figure must be the limit the code keeps, and each limit in the code a row.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.tilemap.tileextractor.h"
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
  // Trimmed text of the first cell. It is compared with TLimit::row character for character, so
  // backticks, commas and brackets count.
  std::string what;
  // Stays -1 when the cell has no digit. FirstFigure reads no minus sign, so such a row can't pass
  // for a limit of zero or more.
  int64_t figure = -1;
};

// Index 1 skips the opening pipe, and a cell is stored only when its closing pipe is met, so text
// after the last pipe is dropped. "| A | 1,000 |" gives "A" and "1,000".
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      // A blank cell has no first character to find, and substr from npos would throw, so it is
      // stored as an empty string and the later columns keep their places.
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// For "up to 1,024 px" the scan starts at the 1, passes the comma, builds 10, 102, 1024 and stops
// at the space. Numbers further on in the cell are not read.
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
  // A file that can't be opened yields no lines and so an empty result, which the test reports as
  // a missing table.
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
    // The first line without a leading pipe ends the table, so other tables further down are not
    // taken for limits.
    if (!line.starts_with("|")) {
      break;
    }
    const auto cells = Cells(line);
    // Drops the "|---|---|" line under the header, and lines too short for the cells[1] read
    // below.
    if (cells.size() < 2 || cells[0].starts_with("---")) {
      continue;
    }
    // The first number must be in the constant's own unit: a cell "2 KB (2,048 bytes)" would give
    // 2, not 2048.
    rows.push_back({cells[0], FirstFigure(cells[1])});
  }
  return rows;
}

// A limit of the code is a constexpr whose name starts with kMax or holds Limit, Budget or
// Reserve: the names of every constexpr declared in the source tree that are so named.
bool NamesALimit(const std::string& name) {
  const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
  // The length test comes first because name[4] is read below. "kMaxLinks" passes by its prefix
  // and "kNoZLimit" by "Limit", while "kMaximum" fails: its fifth letter is lower case.
  return name.size() > 4 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1])) &&
         ((name.starts_with("kMax") && std::isupper(static_cast<unsigned char>(name[4]))) ||
          has("Limit") || has("Budget") || has("Reserve"));
}

bool IdentifierCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The name a constexpr declaration gives: the word before its "=" or "{".
std::set<std::string> LimitConstantsInTheCode() {
  // A set, so a name declared in several files or classes is held once. Class names are not kept.
  std::set<std::string> names;
  // The walk throws when the folder does not exist, which fails the test.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VORNIX_SOURCE)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
      continue;
    }
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      // The scan works on single lines of text: "constexpr", the name and its "=" or "{" must
      // stand on one line to be found.
      const auto declared = line.find("constexpr ");
      if (declared == std::string::npos) {
        continue;
      }
      // Searching from the keyword on passes over an earlier "=", such as a default argument in a
      // template header on the same line.
      auto end = line.find_first_of("={", declared);
      if (end == std::string::npos) {
        continue;
      }
      while (end > declared && line[end - 1] == ' ') {
        --end;
      }
      // Walks back over the name. In "constexpr int kMaxThings = 5;" end has moved from the "=" to
      // just after the "s", and start stops at the "k". A function such as "constexpr int F() {"
      // has a bracket there, so its name comes out empty and is refused by NamesALimit.
      auto start = end;
      while (start > declared && IdentifierCharacter(line[start - 1])) {
        --start;
      }
      const std::string name = line.substr(start, end - start);
      if (NamesALimit(name)) {
        names.insert(name);
      }
    }
  }
  return names;
}

struct TLimit {
  // The first column of the README's row, exactly as written there.
  std::string row;
  // Kept without its class, since the scan of the source finds declarations by their bare name.
  std::string constant;
  // Widened to the type of TLimitRow::figure, so constants of different integer types compare
  // alike.
  int64_t value;
};

// The constant's own name, without the class it belongs to.
std::string Unqualified(const char* constant) {
  // "TXmlHelper::kMaxNamespacesInScope" becomes "kMaxNamespacesInScope": the last "::" is found
  // and its two characters are skipped.
  const std::string name = constant;
  const auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// A macro because the constant's spelling is needed as well as its value. Both come from one
// argument, so the name looked up in the source and the figure compared can't drift apart.
#define VORNIX_LIMIT(row, constant)                             \
  TLimit {                                                      \
    row, Unqualified(#constant), static_cast<int64_t>(constant) \
  }

// Two comparisons, each made in both directions: the names listed here against the constants found
// in the source, then the values listed here against the README's rows. A one-way check would miss
// stale entries on the other side.
TEST(ReadmeLimits, EveryRowIsTheLimitTheCodeKeeps) {
  // To add a limit: a row in the README's table, and its line here. A limit that is no file's
  // (a time, a bound of the program's own work) goes to the list after this one, with why.
  const std::vector<TLimit> table = {
      VORNIX_LIMIT("Picture (PNG, JPEG)", kMaxPicturePixels),
      VORNIX_LIMIT("Side of a picture", kMaxPictureSide),
      VORNIX_LIMIT("Side of the picture of a sheet's cells (walls, floor, desks)",
                   kMaxPackPictureSide),
      VORNIX_LIMIT("Picture file", kMaxPictureFileBytes),
      VORNIX_LIMIT("Scans of a JPEG", kMaxJpegScans),
      VORNIX_LIMIT("PNG chunk that is kept (the palette, the transparency)", kMaxPngChunkBytes),
      VORNIX_LIMIT(
          "All pictures read for resource definitions together, with the copies the loaders make "
          "of them (coloured sprites, script results)",
          TImageFileCache::kMaxTotalPixels),
      VORNIX_LIMIT("Definition files of one load (one definition file with everything it includes)",
                   TRegistryLoader::kMaxFilesPerLoad),
      VORNIX_LIMIT("Bytes of the definition files of one load",
                   TRegistryLoader::kMaxDefinitionBytesPerLoad),
      VORNIX_LIMIT("Includes of definition files", TRegistryLoader::kMaxIncludeDepth),
      VORNIX_LIMIT("Sprite pack", TRegistrySpriteLoader::kMaxPackChildren),
      VORNIX_LIMIT("Font size", TBitmapFont::kMaxSize),
      VORNIX_LIMIT("Glyphs of one font", TBitmapFont::kMaxGlyphPixels),
      VORNIX_LIMIT("Glyphs of all fonts together", TBitmapFont::kMaxAllGlyphPixels),
      VORNIX_LIMIT("Glyphs kept for fonts of up to 64 px", TBitmapFont::kSmallFontsReserve),
      VORNIX_LIMIT("Fonts (a file at one size and style) loaded at once",
                   TBitmapFont::kMaxLoadedFonts),
      VORNIX_LIMIT("Font file", kMaxFontFileBytes),
      VORNIX_LIMIT("Font files held together (each kept whole while a font of it lives)",
                   TBitmapFont::kMaxAllFontFileBytes),
      VORNIX_LIMIT("Text file (resource definition XML, language files, `config/settings.xml`)",
                   kTextFileByteLimit),
      VORNIX_LIMIT("Attributes of one XML element (definitions, `config/settings.xml`)",
                   TXmlHelper::kMaxAttributesPerElement),
      VORNIX_LIMIT("Namespace declarations in scope at one XML element (its own and those of the "
                   "elements around it)",
                   TXmlHelper::kMaxNamespacesInScope),
      VORNIX_LIMIT("Language files of one load together", kLanguageFilesByteLimit),
      VORNIX_LIMIT("Sound file (Ogg Vorbis, WAV)", kSoundFileByteLimit),
      VORNIX_LIMIT("Sound library's configuration file that `ALSA_CONFIG_PATH` names",
                   kAlsaConfigByteLimit),
      VORNIX_LIMIT("Sound loaded whole, decoded", kSoundFrameLimit),
      VORNIX_LIMIT("Everything the files loaded hold over a run", kFileBudgetBytes),
  };
  // Limits of the code that are no file's, and so no row of the table.
  const std::map<std::string, std::string> leftOut = {
      {"kAudioStartLimitMilliseconds", "a time; docs/robustness.md gives it"},
      {"kMaxCatchUpMs", "how much of a stalled frame the game catches up"},
      {"kMaxGlyphEms", "a glyph's outline against its font's size, under the font limits"},
      {"kMaxLinks", "the links of a chain followed to tell whose a file is, as the system's own"},
      {"kMaxPixmapBytes", "a pixmap's bytes: the picture limits keep pictures far below it"},
      {"kMaxPngKeptChunks", "the PNG chunks the decoder keeps, under the limit of their bytes"},
      {"kMaxSubKeys", "the numbered variants of a text that are looked at"},
      {"kMaxUniqueAttempts", "the tries of the person generator for an unused name"},
      {"kMaxUnseenWaitMs", "a time: the longest sleep of the loop while nobody sees the window"},
      {"kMaxWindowSide", "the largest window asked for, larger than any display"},
      {"kNoZLimit", "no limit: the open end of a range of layers"},
      {"kTrialRecordLimit", "what a sound start's trial passes back, the program's own"},
  };
  const std::set<std::string> inTheCode = LimitConstantsInTheCode();
  // Stops here when the scan finds nothing, as one message says more than a failure for each
  // listed name.
  ASSERT_FALSE(inTheCode.empty()) << "no constants found under " << VORNIX_SOURCE;
  std::set<std::string> named;
  for (const auto& limit : table) {
    named.insert(limit.constant);
  }
  // A new constant with a limit's name fails here until it is entered in one of the two lists.
  for (const auto& constant : inTheCode) {
    EXPECT_TRUE(named.count(constant) != 0 || leftOut.count(constant) != 0)
        << constant << " is a limit of the code with no row in the README's table";
  }
  // A constant in the table must exist for this file to compile. This check adds that the line
  // scan sees its declaration, without which the loop above would not cover it.
  for (const auto& constant : named) {
    EXPECT_TRUE(inTheCode.count(constant)) << constant << " is not found in the code";
  }
  // These names are plain strings that the compiler does not check, so a renamed or removed
  // constant shows up only here.
  for (const auto& [constant, why] : leftOut) {
    EXPECT_TRUE(inTheCode.count(constant)) << constant << " (" << why << ") is not in the code";
  }
  const std::map<std::string, int64_t> limits = [&table] {
    std::map<std::string, int64_t> byRow;
    for (const auto& limit : table) {
      // emplace keeps the first value of a repeated key, so each line of the table needs its own
      // row text.
      byRow.emplace(limit.row, limit.value);
    }
    return byRow;
  }();
  // FirstFigure reads only the second column, so the 64 in that row's name is checked here, at
  // compile time.
  static_assert(TBitmapFont::kSmallFontSize == 64, "the README's row names the size");
  const auto rows = ReadmeLimits();
  ASSERT_FALSE(rows.empty()) << "no table of limits in " << VORNIX_README;
  std::map<std::string, int64_t> documented;
  for (const auto& row : rows) {
    // emplace reports false for a key already present, so a repeated row fails and its first
    // figure is the one compared below.
    EXPECT_TRUE(documented.emplace(row.what, row.figure).second) << "twice: " << row.what;
  }
  for (const auto& [what, limit] : limits) {
    const auto row = documented.find(what);
    if (row == documented.end()) {
      // Reports and goes on, so that one run names all the missing rows; the iterator is at the
      // end and must not be read.
      ADD_FAILURE() << "no row \"" << what << "\" in the README's limits";
      continue;
    }
    // A row whose cell has no digits arrives here as -1 and fails against its limit.
    EXPECT_EQ(row->second, limit) << what;
  }
  // The reverse direction: a row left behind after its limit was dropped or reworded is found
  // here.
  for (const auto& [what, figure] : documented) {
    EXPECT_TRUE(limits.count(what)) << "the README's row \"" << what << "\" (" << figure
                                    << ") is checked against no limit of the code";
  }
}

}  // namespace
