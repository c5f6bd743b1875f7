#include "quorm/base.framework.init.h"

void InitQuormFramework() {
  static bool done = false;
  if (done) return;
  done = true;
}
