#pragma once
// The name lists of the country name providers. The data lives in the generated
// base.util.persongenerator.names.cpp (tools/make-persongenerator-names.py writes it); the
// providers copy each list into their own arrays when they are constructed.

#include <cstddef>

namespace PersonNames {

// A fixed array of UTF-8 names.
struct TNameList {
  const char* const* entries;
  std::size_t count;
};

// Austria has no family-name list of its own: it uses the German one.
extern const TNameList kAustriaFirstNamesMale, kAustriaFirstNamesFemale;
extern const TNameList kGermanyFirstNamesMale, kGermanyFirstNamesFemale, kGermanyLastNames;
extern const TNameList kUKFirstNamesMale, kUKFirstNamesFemale, kUKLastNames;
extern const TNameList kChinaFirstNamesMale, kChinaFirstNamesFemale, kChinaLastNames;
extern const TNameList kRussiaFirstNamesMale, kRussiaFirstNamesFemale, kRussiaLastNames;
extern const TNameList kTurkeyFirstNamesMale, kTurkeyFirstNamesFemale, kTurkeyLastNames;
extern const TNameList kUSAFirstNamesMale, kUSAFirstNamesFemale, kUSALastNames;
extern const TNameList kDenmarkFirstNamesMale, kDenmarkFirstNamesFemale, kDenmarkLastNames;
extern const TNameList kGreekFirstNamesMale, kGreekFirstNamesFemale, kGreekLastNames;
extern const TNameList kUgandaFirstNamesMale, kUgandaFirstNamesFemale, kUgandaLastNames;
extern const TNameList kSpainFirstNamesMale, kSpainFirstNamesFemale, kSpainLastNames;

}  // namespace PersonNames
