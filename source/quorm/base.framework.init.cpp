#include "quorm/base.framework.init.h"

#include "quorm/base.util.logger.h"
#include "quorm/base.util.persongenerator.h"

void InitQuormFramework() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  // Everything after this may log.
  InitLogger();
  // Needs nothing but the random source, which is ready without set-up.
  InitPersonGenerator();
}
