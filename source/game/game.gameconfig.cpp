#include "game/game.gameconfig.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.numeric.h"
#include "platform/platform.ownfiles.h"
#include "quorm/base.util.data.xmlstorage.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.textfile.h"
#include "quorm/base.util.xmlhelper.h"

QUORM_REGISTER_CLASS(TGameConfig)

// Only plain member defaults run here, so it is safe before any other unit has initialised.
TGameConfig GameConfig;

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

// Empty for this game's settings as SaveToFile writes them: the root element that the storage
// writes, holding only elements named as the stored settings (in any case, some or none of them),
// none with elements of its own. Else what the document holds instead. Another program's file
// has elements of the same names often enough (a "data" element deep inside it) to be taken for
// the settings otherwise, and then written over at the end.
std::string NotSettings(const TLowerString& rootKey, xmlNodePtr root) {
  const std::string rootName = TXmlHelper::GetNodeName(root);
  if (!rootKey.EqualsLower(rootName)) {
    return "its root element is <" + rootName + ">, not <" + rootKey.ToString() + ">";
  }
  for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(root)) {
    const std::string name = TXmlHelper::GetNodeName(child);
    const bool stored = std::any_of(
        std::begin(kStoredSettings), std::end(kStoredSettings),
        [&](const TStoredSetting& setting) { return TLowerString(setting.key).EqualsLower(name); });
    if (!stored) {
      return "it holds an element <" + name + "> that the settings do not have";
    }
    if (!TXmlHelper::GetNodeChildElements(child).empty()) {
      return "its element <" + name + "> holds elements of its own";
    }
  }
  return std::string();
}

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
// is a new file renamed into place, so it is whole or not there, readable by no more users than
// the file itself, and a link under the ".bad" name is replaced, not written through. Where no
// whole copy could be made (a folder under that name, a full disk) or the file cannot be read at
// all, the file itself is the player's only copy: the end does not write over it, and the log
// says where it is.
//
// Only the player's own file is copied or moved aside, and a link is followed only where it and
// what it leads to are the player's own (ExamineOwnership): another user who may write the
// game's folder could otherwise make the settings a link to the player's private key and read
// the copy aside. Such a link, and any other file that is not the player's and cannot be read,
// stays as it is, and the end does not write over it. A file that reads but is not this game's
// settings (another program's document) is never written over either; a link to one is replaced
// at the end by a file of its own, and the file it leads to stays as it is.
TGameConfig& TGameConfig::LoadFromFile(const std::string& path) {
  _unkeptFile.clear();
  _unkeptWhy.clear();
  _linkedFile.clear();
  const TOwnedFile owned = ExamineOwnership(path);
  const std::string link =
      owned.link ? (owned.target.empty() ? ", a link,"
                                         : ", a link to \"" + ShownPath(owned.target) + "\",")
                 : std::string();
  if (owned.link && owned.ownership == TOwnership::NotOwn) {
    _unkeptFile = FileIdentity(path);
    _unkeptWhy = "the link there is not the player's own";
    TLogger::Log("TGameConfig.LoadFromFile()",
                 "Settings file \"" + ShownPath(path) + "\"" + link +
                     " is not the player's own to follow (" + owned.why +
                     "): the defaults are used, nothing is copied from it, and the settings are "
                     "not written at the end; the link stays as it is.",
                 LOG_WRN);
    return FromData(nullptr);
  }
  TDataXmlStorage storage;
  const std::shared_ptr<TXmlHelper> document = TXmlHelper::Create(path, "", true);
  const xmlNodePtr root = document->GetRootNode();
  const std::string foreign = root ? NotSettings(*storage.rootNodeKey, root) : std::string();
  if (root && foreign.empty()) {
    auto data = std::make_shared<TData>();
    storage._LoadValueFromXml(*document, root, *data);
    if (owned.link && owned.ownership == TOwnership::Own) {
      _linkedFile = owned.target;
    }
    return FromData(data);
  }
  if (root) {
    if (!owned.link) {
      _unkeptFile = FileIdentity(path);
      _unkeptWhy = "the file there holds no settings of this game";
    }
    TLogger::Log("TGameConfig.LoadFromFile()",
                 "Settings file \"" + ShownPath(path) + "\"" + link +
                     " holds no settings of this game (" + foreign +
                     "); the defaults are used, and " +
                     (owned.link ? "the file it leads to stays as it is."
                                 : "it stays as it is: the settings are not written at the end."),
                 LOG_WRN);
    return FromData(nullptr);
  }
  std::string bytes;
  const TFileResult read = ReadFileLimited(path, bytes, kTextFileByteLimit);
  if (read == TFileResult::Missing || read == TFileResult::NotRegular) {
    return FromData(nullptr);
  }
  const std::string kept = path + ".bad";
  const bool own = owned.ownership == TOwnership::Own;
  bool whole = false;
  std::string outcome;
  if (!own && (read == TFileResult::Ok || read == TFileResult::TooLarge)) {
    outcome = "it is not kept aside, since it is not the player's own (" + owned.why + ")";
  } else if (read == TFileResult::Ok) {
    whole = ReplaceFileBytes(kept, bytes, path) == TFileResult::Ok;
    outcome =
        whole ? "the file is kept as \"" + ShownPath(kept) + "\"."
              : "it could not be kept as \"" + ShownPath(kept) + "\" (" + WhyNotKept(kept) + ")";
  } else if (read == TFileResult::TooLarge) {
    whole = RenameFile(path, kept);
    outcome =
        whole ? "the file is moved to \"" + ShownPath(kept) + "\"."
              : "it could not be moved to \"" + ShownPath(kept) + "\" (" + WhyNotKept(kept) + ")";
  } else {
    outcome = "it cannot be copied aside";
  }
  if (!whole) {
    _unkeptFile = FileIdentity(path);
    _unkeptWhy = "the file there could not be read nor kept aside whole";
    outcome += ", so the settings are not written at the end: the file stays as it is, at \"" +
               ShownPath(_unkeptFile) + "\".";
  }
  TLogger::Log(
      "TGameConfig.LoadFromFile()",
      "Settings file \"" + ShownPath(path) + "\" cannot be read, the defaults are used; " + outcome,
      LOG_WRN);
  return FromData(nullptr);
}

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

namespace {

// The folders are made one level at a time from the outermost, since the platform creates a
// folder only inside an existing one. Backslashes count as separators, so a Windows-style path
// works too.
void MakeFolders(const std::string& path) {
  std::string unified = path;
  for (char& c : unified) {
    if (c == '\\') {
      c = '/';
    }
  }
  const size_t lastSlash = unified.rfind('/');
  if (lastSlash == std::string::npos) {
    return;
  }
  const std::string folderPart = unified.substr(0, lastSlash);
  std::string prefix;
  size_t start = 0;
  while (true) {
    const size_t slash = folderPart.find('/', start);
    const size_t end = slash == std::string::npos ? folderPart.size() : slash;
    prefix += folderPart.substr(start, end - start) + "/";
    if (FileType(prefix) != FILETYPE_DIR) {
      const std::string folder = prefix.substr(0, prefix.size() - 1);
      TLogger::Log(
          "TGameConfig.SaveToFile()",
          "config path contains missing directories. Creating \"" + ShownPath(folder) + "\".",
          LOG_SAVE, 0);
      CreateDir(prefix);
    }
    if (slash == std::string::npos) {
      break;
    }
    start = slash + 1;
  }
}

// A settings file kept through a symbolic link (into the player's dotfiles, say) stays a link: the
// file it leads to is written, as a new file renamed into place in its own folder, when that file
// was read as this game's settings (`linkedFile`) and the link and the file are the player's own;
// a link that is not the player's own stays as it is, unwritten; a link to anything else (or to
// nothing) is replaced by a file of its own, so that whatever it leads to is not overwritten. The
// log says which file was written, or where the link leads.
void SaveByTheLinkRule(const std::string& path, const std::string& linkedFile,
                       TDataXmlStorage& storage, const TDataPtr& data) {
  const TOwnedFile owned = ExamineOwnership(path);
  if (!owned.link) {
    storage.Save(path, data);
  } else if (owned.ownership == TOwnership::Own && owned.target == linkedFile) {
    if (storage.Save(owned.target, data)) {
      TLogger::Log("TGameConfig.SaveToFile()",
                   "Settings written to \"" + ShownPath(owned.target) +
                       "\", the file that the link \"" + ShownPath(path) +
                       "\" leads to; the link stays.",
                   LOG_SAVE | LOG_INFO);
    }
  } else if (owned.ownership == TOwnership::NotOwn) {
    TLogger::Log("TGameConfig.SaveToFile()",
                 "The settings are not written to \"" + ShownPath(path) +
                     "\": the link there is not the player's own (" + owned.why +
                     "), and stays as it is.",
                 LOG_SAVE | LOG_WRN);
  } else if (storage.Save(path, data)) {
    const std::string was =
        owned.ownership == TOwnership::Dangling
            ? (owned.target.empty()
                   ? "a link that leads nowhere"
                   : "the link to \"" + ShownPath(owned.target) + "\", where nothing lies")
            : "the link to \"" + ShownPath(owned.target) +
                  "\", which held no settings of this game and stays as it is";
    TLogger::Log("TGameConfig.SaveToFile()",
                 "Settings written to \"" + ShownPath(path) +
                     "\" as a file of its own in place of " + was + ".",
                 LOG_SAVE | LOG_INFO);
  }
}

}  // namespace

TGameConfig& TGameConfig::SaveToFile(const std::string& path) {
  if (!_unkeptFile.empty() && FileIdentity(path) == _unkeptFile) {
    TLogger::Log("TGameConfig.SaveToFile()",
                 "The settings are not written to \"" + ShownPath(path) + "\": " + _unkeptWhy +
                     ", and stays as it is.",
                 LOG_SAVE | LOG_WRN);
    return *this;
  }
  MakeFolders(path);
  TDataXmlStorage storage;
  const TDataPtr data = DataWithinTextLimit(storage);
  SaveByTheLinkRule(path, _linkedFile, storage, data);
  return *this;
}

// The user's texts kept to be written back are what can grow the file past what the next start
// reads (a text near the limit gains the markup around it): the longest give way first, each
// with a line, and their settings are written as the default they stood for.
TDataPtr TGameConfig::DataWithinTextLimit(TDataXmlStorage& storage) {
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
  return data;
}
