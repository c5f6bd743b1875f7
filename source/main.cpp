#include <exception>
#include <new>
#include <string>

#include "game/game.app.h"
#include "game/game.init.h"
#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.gfx.h"
#include "platform/platform.ownfiles.h"
#include "platform/platform.shutdown.h"
#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"

namespace {

// What a player who started the program from a shortcut needs to read (the failures that end it
// come almost always at start). The files are looked for
// in the working folder, so a shortcut with another "Start in" folder is the likely cause when
// the assets are missing.
std::string FatalErrorText(const std::string& reason) {
  std::string text = "Vornix has to stop:\n\n" + reason;
  if (FileType("assets") != FILETYPE_DIR) {
    text += "\n\nVornix reads its files from the folder it is started in, and that folder (" +
            ShownPath(CurrentDir()) +
            ") holds no assets folder. Start Vornix in its own folder, the one that holds its "
            "config and assets folders (for a shortcut: its \"Start in\" folder).";
  }
  return text;
}

// The program is ending: its window goes before the message box that says why.
int StopWith(const std::string& reason) {
  CloseGraphics();
  NotifyFatalError(reason, FatalErrorText(reason));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  AttachParentConsole();
  ChooseOwnFilesFolder();
  int status = 0;
  try {
    RequireThreads();
    SetAppArgs(argc, argv);
    InitVornixGame();
    InitGameAppValues();
    TMyApp app;
    app.SetTitle("Vornix v0.11");
    app.Run();
  } catch (const std::bad_alloc&) {
    status = StopWith("Vornix ran out of memory and has to stop.");
  } catch (const std::exception& e) {
    status = StopWith(e.what());
  }
  // However the loop ended: the objects that hold widgets, listeners and pictures go while the
  // managers they call still live (static destruction would take those in any order).
  EndProceeds();
  ReleaseVornixGame();
  EndPlatform();
  return EndProcessOrReturn(status);
}
