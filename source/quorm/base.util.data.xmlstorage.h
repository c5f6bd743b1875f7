#pragma once
// TDataXmlStorage: writes a TData tree to an XML file and reads it back; the form of the settings
// file. Every key becomes an element named by the key, plain values sit in a "value" attribute,
// nested records become nested elements, and the root element carries the time of saving.
// Values come back as strings or nested records.

#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.lowerstring.h"
#include "quorm/base.util.xmlhelper.h"

class TDataXmlStorage : public TObject {
  QUORM_CLASS(TDataXmlStorage, TObject)
 public:
  // Keys beginning with this text (any case) are not written, at any depth; "" writes all.
  std::string ignoreKeysStartingWith = "DEV_";
  // Name of the root element written, and of the element that reading looks for.
  std::shared_ptr<TLowerString> rootNodeKey = TLowerString::Create("data");

  // A new record read from the file; null when it is missing, does not parse or holds no element
  // named like rootNodeKey. Never reports and never creates a file.
  std::shared_ptr<TData> Load(const std::string& file);
  // Replaces the file. The new content goes to a temporary file beside it first, so a failed write
  // (logged) leaves the old file as it was. Folders on the way are not created. A content above
  // the text-file budget, which Load would refuse, is not written (logged). True when written.
  bool Save(const std::string& file, const std::shared_ptr<TData>& data);
  // The file's content as Save writes it (the root name must be a valid element name).
  std::string ToText(const std::shared_ptr<TData>& data);

  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  void _LoadValueFromXml(TXmlHelper& helper, xmlNodePtr element, TData& data);
  // Writes one key under the parent (the root element when the parent is null).
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  void _SaveValueToXml(TXmlHelper& helper, xmlNodePtr parent, const TLowerString& key,
                       const TObjectPtr& value, int depth);

  // A TLowerString is used as it is, a string is wrapped; any other object gives the name "".
  void SetRootNodeKey(const TObjectPtr& key);
  void SetRootNodeKey(const std::string& key);
  void SetIgnoreKeysStartingWith(const std::string& prefix);

  // The text a plain value is written as: integers without a fraction, other numbers in
  // "%#.17lg", strings as they are, anything else "".
  static std::string ValueToText(const TObjectPtr& value);
};
