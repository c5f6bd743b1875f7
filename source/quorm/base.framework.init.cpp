#include "quorm/base.framework.init.h"

#include "quorm/base.util.logger.h"

void InitQuormFramework() {
  static bool done = false;
  if (done) return;
  done = true;
  // Everything after this may log.
  InitLogger();
}
