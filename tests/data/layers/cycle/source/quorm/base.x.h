#pragma once
#include "quorm/base.y.h"
