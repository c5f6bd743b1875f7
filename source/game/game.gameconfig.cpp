#include "game/game.gameconfig.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.file.h"
#include "platform/platform.numeric.h"
#include "quorm/base.util.data.xmlstorage.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.textfile.h"

QUORM_REGISTER_CLASS(TGameConfig)

// Only plain member defaults run here, so it is safe before any other unit has initialised.
TGameConfig GameConfig;

namespace {

// Said after the copy aside failed, from what lies under the name now.
std::string WhyNotKept(const std::string& kept) {
  return FileType(kept) == FILETYPE_NONE || IsRegularFile(kept)
             ? "the disk is full, the file size limit is reached or writing is not allowed"
             : "a folder or another file that is no regular file lies under that name";
}

}  // namespace

// The end of the program writes the settings over this file: one that exists but cannot be
// read is copied aside first, so that whatever it held is not lost without a word. One above
// the text-file budget is moved aside instead, which costs nothing however large it is. The copy
// is a new file renamed into place, so it is whole or not there, and a link under the ".bad"
// name is replaced, not written through. Where no whole copy could be made (a folder under that
// name, a full disk) or the file cannot be read at all, the file itself is the player's only
// copy: the end does not write over it, and the log says where it is.
TGameConfig& TGameConfig::LoadFromFile(const std::string& path) {
  _unkeptFile.clear();
  TDataXmlStorage storage;
  const TDataPtr data = storage.Load(path);
  _linkedFile = data ? SymbolicLinkTarget(path) : std::string();
  std::string bytes;
  const TFileResult read =
      data ? TFileResult::Ok : ReadFileLimited(path, bytes, kTextFileByteLimit);
  if (data || read == TFileResult::Missing || read == TFileResult::NotRegular) {
    return FromData(data);
  }
  const std::string kept = path + ".bad";
  bool whole = false;
  std::string outcome;
  if (read == TFileResult::Ok) {
    whole = ReplaceFileBytes(kept, bytes) == TFileResult::Ok;
    outcome = whole ? "the file is kept as \"" + kept + "\"."
                    : "it could not be kept as \"" + kept + "\" (" + WhyNotKept(kept) + ")";
  } else if (read == TFileResult::TooLarge) {
    whole = RenameFile(path, kept);
    outcome = whole ? "the file is moved to \"" + kept + "\"."
                    : "it could not be moved to \"" + kept + "\" (" + WhyNotKept(kept) + ")";
  } else {
    outcome = "it cannot be copied aside";
  }
  if (!whole) {
    _unkeptFile = FileIdentity(path);
    outcome += ", so the settings are not written at the end: the file stays as it is, at \"" +
               _unkeptFile + "\".";
  }
  TLogger::Log("TGameConfig.LoadFromFile()",
               "Settings file \"" + path + "\" cannot be read, the defaults are used; " + outcome,
               LOG_WRN);
  return FromData(data);
}

namespace {

struct TStoredSetting {
  const char* key;
  int32_t TGameConfig::*field;
};
constexpr TStoredSetting kStoredSettings[] = {
    {"screen_width", &TGameConfig::screenWidth},
    {"screen_height", &TGameConfig::screenHeight},
    {"fullscreen", &TGameConfig::fullscreen},
    {"renderer", &TGameConfig::renderer},
};

}  // namespace

// A setting is a number only when its whole text is one: "1e3" is not read as 1 (a window one
// pixel wide), nor "720abc" as 720, and a number too large for its field is not cut to 32 bits
// (99999999999 would become 1215752191, a window size that exists). Such a text is reported, the
// default 0 stands in, and the user's text is kept to be written back unchanged, so that saving
// does not replace it with anything made up.
TGameConfig& TGameConfig::FromData(const TDataPtr& data) {
  const TDataPtr source = data ? data : std::make_shared<TData>();
  _keptTexts.clear();
  for (const auto& setting : kStoredSettings) {
    int32_t& field = this->*setting.field;
    const TObjectPtr value = source->Get(setting.key);
    const std::string* text = UnboxString(value);
    if (!text) {
      field = source->GetInt(setting.key, 0);
      continue;
    }
    int32_t parsed = 0;
    const TWholeInt read = ParseWholeInt(*text, parsed);
    if (read == TWholeInt::Number) {
      field = parsed;
      continue;
    }
    field = 0;
    _keptTexts[setting.key] = *text;
    TLogger::Log("TGameConfig.FromData()",
                 "Setting \"" + std::string(setting.key) + "\" = \"" + *text + "\" " +
                     (read == TWholeInt::TooLarge ? "does not fit a 32-bit number"
                                                  : "is not a whole number") +
                     "; the default 0 is used.",
                 LOG_WRN);
  }
  return *this;
}

TDataPtr TGameConfig::ToData() const {
  auto data = std::make_shared<TData>();
  for (const auto& setting : kStoredSettings) {
    const int32_t field = this->*setting.field;
    const auto kept = _keptTexts.find(setting.key);
    data->AddString(setting.key,
                    kept != _keptTexts.end() && field == 0 ? kept->second : std::to_string(field));
  }
  return data;
}

// A settings file kept through a symbolic link (into the player's dotfiles, say) stays a link: the
// file it leads to is written, as a new file renamed into place in its own folder, when that file
// was read as this game's settings; a link to anything else is replaced by a file of its own, so
// that whatever it leads to is not overwritten. The log says which file was written.
//
// The folders are made one level at a time from the outermost, since the platform creates a
// folder only inside an existing one. Backslashes count as separators, so a Windows-style path
// works too.
TGameConfig& TGameConfig::SaveToFile(const std::string& path) {
  if (!_unkeptFile.empty() && FileIdentity(path) == _unkeptFile) {
    TLogger::Log("TGameConfig.SaveToFile()",
                 "The settings are not written to \"" + path +
                     "\": the file there could not be read nor kept aside whole, and stays as it "
                     "is.",
                 LOG_SAVE | LOG_WRN);
    return *this;
  }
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
  // The user's texts kept to be written back are what can grow the file past what the next start
  // reads (a text near the limit gains the markup around it): the longest give way first, each
  // with a line, and their settings are written as the default they stood for.
  TDataXmlStorage storage;
  TDataPtr data = ToData();
  while (!_keptTexts.empty() && storage.ToText(data).size() > kTextFileByteLimit) {
    const auto longest = std::max_element(
        _keptTexts.begin(), _keptTexts.end(),
        [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    TLogger::Log("TGameConfig.SaveToFile()",
                 "Setting \"" + longest->first + "\": its text of " +
                     std::to_string(longest->second.size()) +
                     " bytes is not written back, the settings file would pass the limit of " +
                     std::to_string(kTextFileByteLimit) + " bytes; the default 0 is written.",
                 LOG_SAVE | LOG_WRN);
    _keptTexts.erase(longest);
    data = ToData();
  }
  const std::string linked = SymbolicLinkTarget(path);
  if (linked.empty()) {
    storage.Save(path, data);
  } else if (linked == _linkedFile) {
    if (storage.Save(linked, data)) {
      TLogger::Log("TGameConfig.SaveToFile()",
                   "Settings written to \"" + linked + "\", the file that the link \"" + path +
                       "\" leads to; the link stays.",
                   LOG_SAVE | LOG_INFO);
    }
  } else if (storage.Save(path, data)) {
    TLogger::Log("TGameConfig.SaveToFile()",
                 "Settings written to \"" + path +
                     "\" as a file of its own in place of the link to \"" + linked +
                     "\", which held no settings of this game and stays as it is.",
                 LOG_SAVE | LOG_INFO);
  }
  return *this;
}
