#include "platform/platform.ownfiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/platform.file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace {

struct TOwnFiles {
  std::string folder;
  std::string note;
};

TOwnFiles& OwnFiles() {
  static TOwnFiles ownFiles;
  return ownFiles;
}

// Whether files can be made in the folder; `why` says why not.
#ifdef _WIN32
bool FolderWritable(const std::string& folder, std::string& why) {
  // Windows states no permission for a folder that a program can ask for: a file is made and goes
  // again when closed.
  const fs::path probeName =
      fs::path(std::u8string(folder.begin(), folder.end())) / "vornix-write-test.tmp";
  const HANDLE probe =
      CreateFileW(probeName.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return true;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS) {
    return true;
  }
  why = error == ERROR_ACCESS_DENIED ? "access denied"
                                     : "Windows error " + std::to_string(static_cast<long>(error));
  return false;
}

const char* Environment(const char* name) {
  static std::string value;
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  const wchar_t* wide = _wgetenv(wideName.c_str());
  if (wide == nullptr) {
    return nullptr;
  }
  const std::u8string text = fs::path(wide).u8string();
  value.assign(text.begin(), text.end());
  return value.c_str();
}
#else
bool FolderWritable(const std::string& folder, std::string& why) {
  // access() also meets a read-only file system, which binds root as well.
  if (access(folder.c_str(), W_OK | X_OK) == 0) {
    return true;
  }
  why = std::error_code(errno, std::generic_category()).message();
  return false;
}

const char* Environment(const char* name) {
  return std::getenv(name);
}
#endif

}  // namespace

std::string UserDataFolder(const std::function<const char*(const char*)>& environment) {
#ifdef _WIN32
  const char* appData = environment("APPDATA");
  return appData != nullptr && *appData != '\0' ? std::string(appData) + "/Vornix" : std::string();
#else
  // A relative XDG_DATA_HOME is to be ignored, as an unset one.
  const char* dataHome = environment("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    return std::string(dataHome) + "/vornix";
  }
  const char* home = environment("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) + "/.local/share/vornix"
                                          : std::string();
#endif
}

void ChooseOwnFilesFolder() {
  TOwnFiles& ownFiles = OwnFiles();
  ownFiles = TOwnFiles();
  std::string why;
  if (FolderWritable(".", why)) {
    return;
  }
  const std::string gameFolder =
      "The game's folder \"" + CurrentDir() + "\" cannot be written to (" + why + ")";
  const std::string folder = UserDataFolder(Environment);
  if (folder.empty()) {
    ownFiles.note = gameFolder +
                    " and no user data folder is named; the log, the settings and the screenshots "
                    "cannot be kept.";
    return;
  }
  std::error_code error;
  fs::create_directories(fs::path(std::u8string(folder.begin(), folder.end())), error);
  if (FileType(folder) != FILETYPE_DIR) {
    ownFiles.note = gameFolder + " and the folder \"" + folder +
                    "\" cannot be made; the log, the settings and the screenshots cannot be kept.";
    return;
  }
  // A folder that exists already may be another user's or on a read-only file system.
  if (std::string folderWhy; !FolderWritable(folder, folderWhy)) {
    ownFiles.note = gameFolder + " and neither can the folder \"" + folder + "\" (" + folderWhy +
                    "); the log, the settings and the screenshots cannot be kept.";
    return;
  }
  ownFiles.folder = folder;
  ownFiles.note = gameFolder + "; the log, the settings and the screenshots are kept in \"" +
                  folder + "\" instead.";
}

const std::string& OwnFilesFolder() {
  return OwnFiles().folder;
}

std::string OwnFilePath(const std::string& name) {
  const std::string& folder = OwnFiles().folder;
  return folder.empty() ? name : folder + "/" + name;
}

const std::string& OwnFilesNote() {
  return OwnFiles().note;
}
