#pragma once
// Small text helpers of the game.

#include <string>

// The key's text in the current language with a lower-case first letter made upper case.
std::string GetLocaleUCFirst(const std::string& key);
