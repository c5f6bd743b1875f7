#include <cstdio>
#include <exception>

#include "game.app.h"
#include "game.init.h"
#include "platform/platform.system.h"

int main(int argc, char** argv) {
  try {
    SetAppArgs(argc, argv);
    InitVornixGame();
    TMyApp app;
    app.SetTitle("Vornix v0.11");
    app.Run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
