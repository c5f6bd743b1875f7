#include "quorm/base.y.h"
#include "quorm/base.x.h"
