/*
 * Looks up a key's text, then capitalises it.
 */
#include "game/common.misc.helper.h"

#include "quorm/base.util.localization.h"
#include "quorm/base.util.stringhelper.h"

// Capitalises after the lookup, so the key stays unchanged.
std::string GetLocaleUCFirst(const std::string& key) {
  return StringHelper::UCFirst(GetLocale(key), 1, true);
}
