#include "quorm/base.util.data.xmlstorage.h"

#include <libxml/xmlmemory.h>

#include <cmath>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.textfile.h"

QUORM_REGISTER_CLASS(TDataXmlStorage)

namespace {

const xmlChar* AsXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

void AppendText(xmlNodePtr node, const std::string& text) {
  xmlNodeAddContent(node, AsXml(text));
}

std::string Tabs(int count) {
  return std::string(static_cast<std::size_t>(count), '\t');
}

// Characters that XML 1.0 cannot carry at all, not even as character references. Writing one
// would leave a file that no longer parses, and every setting in it would be lost.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string XmlSafeText(const std::string& text) {
  std::u32string points = Utf8ToCodePoints(text);
  std::erase_if(points, [](char32_t c) { return !IsXmlChar(c); });
  return CodePointsToUtf8(points);
}

void LogSave(const std::string& message, int type) {
  TLogger::Log("TDataXmlStorage.Save", message, LOG_SAVE | type);
}

// The bytes go to a new file beside the target, which is then renamed over it, so the old file
// survives any failure on the way (ReplaceFileBytes).
TFileResult ReplaceFile(const std::string& file, const std::string& bytes) {
  return ReplaceFileBytes(NativePath(file), bytes);
}

}  // namespace

std::string TDataXmlStorage::ValueToText(const TObjectPtr& value) {
  if (const std::string* text = UnboxString(value)) {
    return XmlSafeText(*text);
  }
  if (const auto* number = dynamic_cast<const TDoubleData*>(value.get())) {
    const double v = number->value;
    // Whole numbers that fit a signed 64-bit integer (which covers the 32-bit ones) are written
    // without a fraction; 2^63 itself is out of range, so the bounds are compared as doubles.
    if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 &&
        v < 9223372036854775808.0) {
      return std::to_string(static_cast<long long>(v));
    }
    return FormatDouble("%#.17lg", v);
  }
  return "";
}

std::shared_ptr<TData> TDataXmlStorage::Load(const std::string& file) {
  auto helper = TXmlHelper::Create(file, "", true);
  xmlNodePtr element = helper->FindElementNodeLS(nullptr, *rootNodeKey);
  if (!element) {
    return nullptr;
  }
  auto data = std::make_shared<TData>();
  _LoadValueFromXml(*helper, element, *data);
  return data;
}

void TDataXmlStorage::_LoadValueFromXml(TXmlHelper& helper, xmlNodePtr element, TData& data) {
  for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(element)) {
    TObjectPtr value;
    if (!TXmlHelper::GetNodeChildElements(child).empty()) {
      auto nested = std::make_shared<TData>();
      _LoadValueFromXml(helper, child, *nested);
      value = nested;
    } else if (TXmlHelper::HasAttribute(child, "value")) {
      value = BoxString(TXmlHelper::GetAttribute(child, "value"));
    } else {
      value = BoxString(TXmlHelper::GetNodeContent(child));
    }
    data.Add(TXmlHelper::GetNodeName(child), value);
  }
}

std::string TDataXmlStorage::ToText(const std::shared_ptr<TData>& data) {
  // Always a fresh document: the old file is only replaced once the new one is complete.
  TXmlHelper helper;
  helper.xmlDoc = TXmlHelper::CreateDocument(rootNodeKey->ToString());
  xmlSetProp(helper.GetRootNode(), AsXml("saved"), AsXml(CurrentDateTime("%d.%m.%Y %H:%M")));
  _SaveValueToXml(helper, nullptr, *rootNodeKey, data, 0);
  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpMemory(helper.xmlDoc, &bytes, &size);
  std::string text = bytes ? std::string(reinterpret_cast<char*>(bytes), size) : "";
  xmlFree(bytes);
  return text;
}

bool TDataXmlStorage::Save(const std::string& file, const std::shared_ptr<TData>& data) {
  const std::string rootName = rootNodeKey->ToString();
  if (!TXmlHelper::IsValidElementName(rootName)) {
    LogSave("Root name \"" + rootName + "\" is no valid element name. File \"" + ShownPath(file) +
                "\" not written.",
            LOG_ERR);
    return false;
  }
  const std::string text = ToText(data);
  // Only a file that was there before the write can be said to be kept.
  const std::string kept =
      FileType(file) == FILETYPE_FILE ? " The old file is kept." : " There was no file to keep.";
  // Reading refuses a file above the text-file budget: such a file would be lost at the next
  // start, so the old one stays instead.
  if (text.size() > kTextFileByteLimit) {
    LogSave("File \"" + ShownPath(file) + "\" would have " + std::to_string(text.size()) +
                " bytes, more than the limit of " + std::to_string(kTextFileByteLimit) +
                " bytes for text files." + kept,
            LOG_ERR);
    return false;
  }
  const TFileResult written = text.empty() ? TFileResult::Failed : ReplaceFile(file, text);
  if (written == TFileResult::NotRegular) {
    LogSave("File \"" + ShownPath(file) +
                "\" could not be written: no free name for its temporary copy "
                "beside it (\"" +
                ShownPath(file + ".tmp") + "\" and the numbered ones are taken)." + kept,
            LOG_ERR);
  } else if (written != TFileResult::Ok) {
    LogSave("File \"" + ShownPath(file) + "\" could not be written." + kept, LOG_ERR);
  }
  return written == TFileResult::Ok;
}

void TDataXmlStorage::_SaveValueToXml(TXmlHelper& helper, xmlNodePtr parent,
                                      const TLowerString& key, const TObjectPtr& value, int depth) {
  if (!value) {
    return;
  }
  xmlNodePtr element = nullptr;
  if (!parent) {
    parent = helper.GetRootNode();
    if (!parent) {
      return;
    }
    element = TXmlHelper::_FindElementNodeLS(parent, key);
  } else {
    for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(parent)) {
      if (key.EqualsLower(TXmlHelper::GetNodeName(child))) {
        element = child;
        break;
      }
    }
  }
  if (!element) {
    if (!ignoreKeysStartingWith.empty() && key.StartsWithLower(ignoreKeysStartingWith)) {
      return;
    }
    const std::string name = key.ToString();
    // Such a key would make the whole file unreadable; leaving it out keeps the rest.
    if (!TXmlHelper::IsValidElementName(name)) {
      LogSave("Key \"" + name + "\" is no valid element name. Skipped.", LOG_WRN);
      return;
    }
    AppendText(parent, Tabs(depth));
    element = xmlNewChild(parent, nullptr, AsXml(name), nullptr);
    AppendText(parent, "\n");
  }

  if (auto record = std::dynamic_pointer_cast<TData>(value)) {
    AppendText(element, "\n");
    for (const auto& [childKey, childValue] : record->data) {
      _SaveValueToXml(helper, element, *childKey, childValue, depth + 1);
    }
    AppendText(element, Tabs(depth));
    return;
  }
  const std::string text = ValueToText(value);
  if (TXmlHelper::GetNodeContent(element).empty()) {
    xmlSetProp(element, AsXml("value"), AsXml(text));
  } else {
    xmlNodeSetContent(element, nullptr);
    AppendText(element, text);
  }
}

void TDataXmlStorage::SetRootNodeKey(const TObjectPtr& key) {
  if (auto lower = std::dynamic_pointer_cast<TLowerString>(key)) {
    rootNodeKey = lower;
  } else if (const std::string* text = UnboxString(key)) {
    rootNodeKey = TLowerString::Create(*text);
  } else {
    rootNodeKey = TLowerString::Create("");
  }
}

void TDataXmlStorage::SetRootNodeKey(const std::string& key) {
  rootNodeKey = TLowerString::Create(key);
}

void TDataXmlStorage::SetIgnoreKeysStartingWith(const std::string& prefix) {
  ignoreKeysStartingWith = prefix;
}
