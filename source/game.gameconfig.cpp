#include "game.gameconfig.h"

#include <string>
#include <vector>

#include "platform/platform.file.h"
#include "quorm/base.util.data.xmlstorage.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TGameConfig)

// Only plain member defaults run here, so it is safe before any other unit has initialised.
TGameConfig GameConfig;

TGameConfig& TGameConfig::LoadFromFile(const std::string& path) {
  TDataXmlStorage storage;
  const TDataPtr data = storage.Load(path);
  // The end of the program writes the settings over this file: one that exists but cannot be
  // read is copied aside first, so that whatever it held is not lost without a word.
  std::string bytes;
  if (!data && IsRegularFile(path) && LoadText(path, bytes)) {
    const std::string kept = path + ".bad";
    const bool saved = SaveText(kept, bytes);
    TLogger::Log("TGameConfig.LoadFromFile()",
                 "Settings file \"" + path + "\" cannot be read, the defaults are used" +
                     (saved ? "; the file is kept as \"" + kept + "\"." : "."),
                 LOG_WRN);
  }
  return FromData(data);
}

TGameConfig& TGameConfig::FromData(const TDataPtr& data) {
  const TDataPtr source = data ? data : std::make_shared<TData>();
  screenWidth = source->GetInt("screen_width", 0);
  screenHeight = source->GetInt("screen_height", 0);
  fullscreen = source->GetInt("fullscreen", 0);
  renderer = source->GetInt("renderer", 0);
  return *this;
}

TDataPtr TGameConfig::ToData() const {
  auto data = std::make_shared<TData>();
  data->AddString("screen_width", std::to_string(screenWidth));
  data->AddString("screen_height", std::to_string(screenHeight));
  data->AddString("fullscreen", std::to_string(fullscreen));
  data->AddString("renderer", std::to_string(renderer));
  return data;
}

// The folders are made one level at a time from the outermost, since the platform creates a
// folder only inside an existing one. Backslashes count as separators, so a Windows-style path
// works too.
TGameConfig& TGameConfig::SaveToFile(const std::string& path) {
  std::string unified = path;
  for (char& c : unified) {
    if (c == '\\') {
      c = '/';
    }
  }
  const size_t lastSlash = unified.rfind('/');
  if (lastSlash != std::string::npos) {
    const std::string folderPart = unified.substr(0, lastSlash);
    std::string prefix;
    size_t start = 0;
    while (true) {
      const size_t slash = folderPart.find('/', start);
      const size_t end = slash == std::string::npos ? folderPart.size() : slash;
      prefix += folderPart.substr(start, end - start) + "/";
      if (FileType(prefix) != FILETYPE_DIR) {
        const std::string folder = prefix.substr(0, prefix.size() - 1);
        TLogger::Log("TGameConfig.SaveToFile()",
                     "config path contains missing directories. Creating \"" + folder + "\".",
                     LOG_SAVE, 0);
        CreateDir(prefix);
      }
      if (slash == std::string::npos) {
        break;
      }
      start = slash + 1;
    }
  }
  TDataXmlStorage storage;
  storage.Save(path, ToData());
  return *this;
}
