#include "platform/platform.ownfiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.build.h"
#include "platform/platform.file.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <aclapi.h>
// clang-format on
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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
      "The game's folder \"" + ShownPath(CurrentDir()) + "\" cannot be written to (" + why + ")";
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
    ownFiles.note = gameFolder + " and the folder \"" + ShownPath(folder) +
                    "\" cannot be made; the log, the settings and the screenshots cannot be kept.";
    return;
  }
  // A folder that exists already may be another user's or on a read-only file system.
  if (std::string folderWhy; !FolderWritable(folder, folderWhy)) {
    ownFiles.note = gameFolder + " and neither can the folder \"" + ShownPath(folder) + "\" (" +
                    folderWhy + "); the log, the settings and the screenshots cannot be kept.";
    return;
  }
  ownFiles.folder = folder;
  ownFiles.note = gameFolder + "; the log, the settings and the screenshots are kept in \"" +
                  ShownPath(folder) + "\" instead.";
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

namespace {

fs::path PathOf(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TOwnedFile NotOwn(TOwnedFile found, const std::string& why) {
  found.ownership = TOwnership::NotOwn;
  found.why = why;
  return found;
}

std::string Quoted(const fs::path& path) {
  return "\"" + ShownPath(TextOf(path)) + "\"";
}

#ifdef _WIN32

// The token's user, and the owner that the token gives the files the program makes (the
// administrators for an elevated program), are the player.
bool OwnedByPlayer(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool own = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
      DWORD size = 0;
      GetTokenInformation(token, kind, nullptr, 0, &size);
      std::vector<unsigned char> buffer(size);
      if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) {
        continue;
      }
      const PSID player = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                            : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
      own = own || EqualSid(owner, player);
    }
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return own;
}

enum class TOpened { Own, NotOwn, Missing, Failed };

// Opens what lies under the name (a reparse point itself with `link`), only to ask for its owner
// and attributes.
TOpened OpenOwner(const fs::path& name, bool link, bool& reparse, DWORD& failure) {
  const HANDLE file =
      CreateFileW(name.wstring().c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = GetLastError();
    return failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND ? TOpened::Missing
                                                                              : TOpened::Failed;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  reparse = GetFileInformationByHandle(file, &information) &&
            (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool own = OwnedByPlayer(file);
  CloseHandle(file);
  return own ? TOpened::Own : TOpened::NotOwn;
}

}  // namespace

// The chain of a link is followed by the system in one open: the reparse point under the name
// and the file at its end are examined; where it leads is spelled only for an existing file.
TOwnedFile ExamineOwnership(const std::string& path) {
  TOwnedFile found;
  if (path.empty()) {
    return found;
  }
  const fs::path name = PathOf(path);
  bool reparse = false;
  DWORD failure = 0;
  const auto cannot = [&](const std::string& what) {
    return NotOwn(found, what + " cannot be examined (Windows error " +
                             std::to_string(static_cast<unsigned long>(failure)) + ")");
  };
  switch (OpenOwner(name, true, reparse, failure)) {
    case TOpened::Missing:
      return found;
    case TOpened::Failed:
      return cannot(Quoted(name));
    case TOpened::NotOwn:
      return NotOwn(found, std::string(reparse ? "the link " : "the file ") + Quoted(name) +
                               " belongs to another user");
    case TOpened::Own:
      break;
  }
  found.link = reparse;
  if (reparse) {
    bool ignored = false;
    switch (OpenOwner(name, false, ignored, failure)) {
      case TOpened::Missing:
        found.ownership = TOwnership::Dangling;
        return found;
      case TOpened::Failed:
        return cannot("what the link " + Quoted(name) + " leads to");
      case TOpened::NotOwn:
        return NotOwn(
            found, "the file that the link " + Quoted(name) + " leads to belongs to another user");
      case TOpened::Own:
        found.target = FileIdentity(path);
        break;
    }
  }
  found.ownership = TOwnership::Own;
  return found;
}

#else

// A group of the user's own: named as the user, the user's primary group, and no other member
// (the private group that many systems give each user, with folders that the group may write).
bool IsPrivateGroup(gid_t group) {
  std::vector<char> userBuffer(16384);
  passwd user{};
  passwd* userFound = nullptr;
  if (getpwuid_r(geteuid(), &user, userBuffer.data(), userBuffer.size(), &userFound) != 0 ||
      userFound == nullptr || user.pw_gid != group) {
    return false;
  }
  std::vector<char> groupBuffer(16384);
  struct group entry {};
  struct group* groupFound = nullptr;
  int error = 0;
  while ((error = getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &groupFound)) ==
             ERANGE &&
         groupBuffer.size() < (1u << 24)) {
    groupBuffer.resize(groupBuffer.size() * 2);
  }
  if (error != 0 || groupFound == nullptr || std::string(entry.gr_name) != user.pw_name) {
    return false;
  }
  for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (std::string(*member) != user.pw_name) {
      return false;
    }
  }
  return true;
}

// Empty when no other user can change what the folder holds: it and every folder around it
// belong to the player or root, and none may be written by another user (above). Else why not.
std::string FolderWhy(const fs::path& folder) {
  std::error_code error;
  fs::path at = fs::canonical(folder.empty() ? fs::path(".") : folder, error);
  if (error) {
    return "the folder " + Quoted(folder) + " cannot be examined (" + error.message() + ")";
  }
  for (;;) {
    struct stat info {};
    if (stat(at.c_str(), &info) != 0) {
      return "the folder " + Quoted(at) + " cannot be examined (" +
             std::error_code(errno, std::generic_category()).message() + ")";
    }
    if (info.st_uid != geteuid() && info.st_uid != 0) {
      return "the folder " + Quoted(at) + " belongs to another user";
    }
    const bool sticky = (info.st_mode & S_ISVTX) != 0;
    if (!sticky && (info.st_mode & S_IWOTH) != 0) {
      return "the folder " + Quoted(at) + " may be written by every user";
    }
    if (!sticky && (info.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(info.st_gid)) {
      return "the folder " + Quoted(at) + " may be written by the users of its group";
    }
    if (!at.has_relative_path()) {
      return std::string();
    }
    at = at.parent_path();
  }
}

}  // namespace

// Each link of a chain is examined where it lies, as is the file at its end: the system's own
// following would say nothing of who made the links on the way.
TOwnedFile ExamineOwnership(const std::string& path) {
  // As many links as the system follows in one path.
  constexpr int kMaxLinks = 40;
  TOwnedFile found;
  if (path.empty()) {
    return found;
  }
  fs::path name = PathOf(path);
  for (int links = 0;; ++links) {
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        found.ownership = found.link ? TOwnership::Dangling : TOwnership::Missing;
        return found;
      }
      return NotOwn(found, Quoted(name) + " cannot be examined (" +
                               std::error_code(errno, std::generic_category()).message() + ")");
    }
    // Where a link leads is named even when it is not followed, so that a log can say it.
    const bool symbolic = S_ISLNK(info.st_mode);
    fs::path next;
    if (symbolic) {
      found.link = true;
      std::error_code readError;
      std::error_code folderError;
      const fs::path to = fs::read_symlink(name, readError);
      const fs::path folder = fs::canonical(
          name.parent_path().empty() ? fs::path(".") : name.parent_path(), folderError);
      if (readError || folderError) {
        return NotOwn(found, "the link " + Quoted(name) + " cannot be read (" +
                                 (readError ? readError : folderError).message() + ")");
      }
      next = (to.is_absolute() ? to : folder / to).lexically_normal();
      found.target = TextOf(next);
    }
    if (const std::string why = FolderWhy(name.parent_path()); !why.empty()) {
      return NotOwn(found, why);
    }
    if (info.st_uid != geteuid()) {
      return NotOwn(found, std::string(symbolic ? "the link " : "the file ") + Quoted(name) +
                               " belongs to another user");
    }
    if (!symbolic) {
      found.ownership = TOwnership::Own;
      if (found.link) {
        found.target = FileIdentity(TextOf(name));
      }
      return found;
    }
    if (links == kMaxLinks) {
      found.ownership = TOwnership::Dangling;
      return found;
    }
    name = next;
  }
}

#endif
