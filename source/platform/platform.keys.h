#pragma once
// The key numbers text entry reads for the letters a German keyboard types beyond ASCII. The
// builds have always read these keys under different numbers, so each build has its own set.

#include <array>
#include <vector>

struct TTypingKeys {
  // Any of these held counts as AltGr.
  std::vector<int> altGr;
  // The keys of ü, ö and ä, in that order.
  std::array<int, 3> umlauts;
  // AltGr with E (key 69) types the euro sign.
  bool euroWithAltGr;
};

const TTypingKeys& TypingKeys();
