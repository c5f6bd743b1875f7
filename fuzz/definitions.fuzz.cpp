// Resource definition files through the registry loader with every framework loader ("file",
// "data", images, sprites, sprite packs, bitmap fonts), the queue worked to its end.
//
// The input is the main definition file, then, after each NUL byte (which XML cannot contain),
// the next file of the folder: 1.xml, 2.xml, ... so that includes, include cycles and nested
// base folders are reachable. Beside them lie a small sprite sheet and a font, so image, sprite
// and font entries reach real pixels and glyphs. Each input starts from a fresh registry.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz.support.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.registry.bitmapfontloader.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imageloader.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.registry.spriteloader.h"

namespace {

std::string ReadSeed(const std::string& relative) {
  std::ifstream in(SeedPath(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ResetRegistry() {
  ResetRegistryLoaders();
  TRegistry::ResetInstance();
  TBitmapFontManager::ResetInstance();
  ResetEventManager();
  // Sprites and their packs hold each other until the program ends; here it ends per input.
  ReleaseSpritePackCycles();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string sheet = ReadSeed("png/rgba.png");
  static const std::string font = ReadSeed("truetype/plain.ttf");
  static const bool ready = (SilenceConsole(), true);
  (void)ready;

  const std::filesystem::path folder = TFuzzFolder::Path() + "/defs";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto write = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  write("sheet.png", sheet);
  write("font.ttf", font);
  const std::string input = InputText(data, size);
  size_t start = 0;
  for (int index = 0;; ++index) {
    const size_t end = input.find('\0', start);
    write(std::to_string(index) + ".xml", input.substr(start, end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }

  ResetRegistry();
  InitRegistryLoaders();
  InitRegistryImageLoader();
  InitRegistrySpriteLoader();
  InitRegistryBitmapFontLoader();
  {
    TRegistryLoader reader;
    reader.SetBaseURI(folder.string() + "/");
    (void)reader.LoadFromXML("0.xml", true);
  }
  ResetRegistry();
  return 0;
}
