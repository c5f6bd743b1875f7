#include "quorm/base.framework.init.h"

#include "quorm/base.util.logger.h"
<<<<<<< HEAD
#include "quorm/base.util.persongenerator.h"
=======
#include "quorm/base.util.registry.loader.h"
>>>>>>> xml

void InitQuormFramework() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  // Everything after this may log.
  InitLogger();
<<<<<<< HEAD
  // Needs nothing but the random source, which is ready without set-up.
  InitPersonGenerator();
=======
  // Built-in resource loaders; the graphics loaders register after these.
  InitRegistryLoaders();
>>>>>>> xml
}
