/*
 * Checks that a localised text comes back with its first letter in upper case, using a small
 * language file written to a temporary folder.
 */
#include "game/common.misc.helper.h"

#include <gtest/gtest.h>

#include "quorm/base.util.localization.h"
#include "support/test.support.h"

namespace {

TEST(MiscHelperTest, LocaleUCFirstCapitalisesTheLocalisedText) {
  // Loaded languages outlive a test, so they are cleared both before and after it.
  TLocalization::ResetForTests();
  TTempFolder folder;
  TLocalization::LoadLanguageFile(
      folder.Write("lang_en.txt", "DEVICE_COMPUTER = computer\nBIG = Already\n").string(), "en");
  TLocalization::SetCurrentLanguage("en");

  EXPECT_EQ(GetLocaleUCFirst("DEVICE_COMPUTER"), "Computer");
  EXPECT_EQ(GetLocaleUCFirst("BIG"), "Already");
  // A missing key comes back as the key itself.
  EXPECT_EQ(GetLocaleUCFirst("missing_key"), "Missing_key");
  TLocalization::ResetForTests();
}

}  // namespace
