#include "quorm/base.util.xmlhelper.h"

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <climits>
#include <optional>
#include <string_view>

#include "platform/platform.file.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.textfile.h"

QUORM_REGISTER_CLASS(TXmlHelper)

namespace {

// Local input only: no network, and libxml2's own error printing stays quiet (failures are
// reported by the callers in their own words).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const char* AsChars(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}
const xmlChar* AsXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Takes over a string that libxml2 allocated.
std::string TakeXmlString(xmlChar* text) {
  if (!text) {
    return {};
  }
  std::string result(AsChars(text));
  xmlFree(text);
  return result;
}

bool IsElement(xmlNodePtr node) {
  return node && node->type == XML_ELEMENT_NODE;
}

bool NameIs(const xmlChar* name, std::string_view wanted) {
  return name && EqualsIgnoreCase(AsChars(name), wanted);
}

xmlNodePtr FirstElementChild(xmlNodePtr node) {
  if (!node) {
    return nullptr;
  }
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (IsElement(child)) {
      return child;
    }
  }
  return nullptr;
}

xmlNodePtr NextElement(xmlNodePtr node) {
  for (xmlNodePtr next = node->next; next; next = next->next) {
    if (IsElement(next)) {
      return next;
    }
  }
  return nullptr;
}

xmlAttrPtr FindAttr(xmlNodePtr node, std::string_view name) {
  if (!IsElement(node)) {
    return nullptr;
  }
  for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
    if (NameIs(attr->name, name)) {
      return attr;
    }
  }
  return nullptr;
}

std::string AttrValue(xmlAttrPtr attr) {
  return TakeXmlString(xmlNodeListGetString(attr->doc, attr->children, 1));
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      return parts;
    }
    start = end + 1;
  }
}

bool InNameList(const xmlChar* nodeName, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (NameIs(nodeName, name)) {
      return true;
    }
  }
  return false;
}

// The search behind HasValue and the FindValue family; nothing found gives no value.
std::optional<std::string> LookupValue(xmlNodePtr node,
                                       const std::vector<std::string>& alternatives,
                                       const std::vector<std::string>& childNames) {
  if (!IsElement(node)) {
    return std::nullopt;
  }
  const bool anyChild = !childNames.empty() && childNames.front() == "*";
  for (const auto& alternative : alternatives) {
    if (xmlAttrPtr attr = FindAttr(node, alternative)) {
      return AttrValue(attr);
    }
    for (xmlNodePtr child = FirstElementChild(node); child; child = NextElement(child)) {
      if (NameIs(child->name, alternative)) {
        return TXmlHelper::GetNodeContent(child);
      }
      if (NameIs(child->name, "data")) {
        if (xmlAttrPtr attr = FindAttr(child, alternative)) {
          return AttrValue(attr);
        }
      }
      // A listed child takes over the whole lookup, found or not.
      if (!childNames.empty() && (anyChild || InNameList(child->name, childNames))) {
        return LookupValue(child, alternatives, childNames);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> LookupValue(xmlNodePtr node, const std::string& fieldNames,
                                       const std::vector<std::string>& childNames) {
  return LookupValue(node, Split(LowerCase(fieldNames), '|'), childNames);
}

// LookupValue that prints the log text when it comes back empty-handed.
std::optional<std::string> LookupValueOrLog(xmlNodePtr node, const std::string& fieldNames,
                                            const std::string& logText,
                                            const std::vector<std::string>& childNames) {
  auto value = LookupValue(node, fieldNames, childNames);
  if (!value && !logText.empty()) {
    Print(logText);
  }
  return value;
}

std::string Tabs(int count) {
  return std::string(static_cast<std::size_t>(count), '\t');
}

// The game's XML files never declare a document type. One that does could declare an entity of
// any length and use it thousands of times: a file of a few hundred kilobytes would grow to
// gigabytes as it is read (libxml2's own checks catch entities nested in each other, not one flat
// entity used often). So the parser stops at the declaration, before any entity exists; without
// one, a reference other than the five predefined ones is an error of its own.
thread_local bool tDocumentTypeSeen = false;

void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  tDocumentTypeSeen = true;
  parser->wellFormed = 0;
  xmlStopParser(parser);
}

// libxml2 checks each attribute of an element against every earlier one, so the time of one
// start tag grows with the square of its attributes: a settings file of 1 MiB made of one
// element with 150,000 attributes took minutes. The bytes are checked first, in one pass: in a
// start tag, outside quoted values, a '=' stands only between an attribute's name and its value,
// so counting them counts the attributes (namespace declarations included, which cost the same).
// Comments, character data sections and processing instructions are passed over whole, since
// their text may hold anything. A document that does not parse may be miscounted; it is refused
// either way.
bool HasElementOverAttributeLimit(std::string_view bytes) {
  const auto skipTo = [&](std::size_t from, std::string_view end) {
    const auto found = bytes.find(end, from);
    return found == std::string_view::npos ? bytes.size() : found + end.size();
  };
  std::size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("<!--")) {
      at = skipTo(at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = skipTo(at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = skipTo(at + 2, "?>");
    } else if (rest.starts_with("<!") || rest.starts_with("</")) {
      at += 2;
    } else {
      std::size_t attributes = 0;
      char quote = 0;
      for (++at; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (quote != 0) {
          quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          if (++attributes > TXmlHelper::kMaxAttributesPerElement) {
            return true;
          }
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return false;
}

enum class TParseRefusal { None, DocumentType, Attributes };

// The document of the bytes; null when they do not parse, declare a document type or have an
// element with too many attributes (then `refusal` says which).
xmlDocPtr ParseBytes(const std::string& bytes, const char* url, TParseRefusal& refusal) {
  refusal = TParseRefusal::None;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return nullptr;
  }
  if (HasElementOverAttributeLimit(bytes)) {
    refusal = TParseRefusal::Attributes;
    return nullptr;
  }
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (!parser) {
    return nullptr;
  }
  parser->sax->internalSubset = RefuseDocumentType;
  tDocumentTypeSeen = false;
  xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()), url,
                                    nullptr, kParseOptions);
  xmlFreeParserCtxt(parser);
  if (tDocumentTypeSeen) {
    refusal = TParseRefusal::DocumentType;
    if (doc) {
      xmlFreeDoc(doc);
      doc = nullptr;
    }
  }
  return doc;
}

// Reads the bytes ourselves (within the text-file budget) and hands them to the memory parser,
// so a file name is only ever a local path (no URI handling, no transparent decompression). Bytes
// that `admit` turns down are not parsed (the caller says why).
xmlDocPtr ParseFile(const std::string& file, TFileResult& read,
                    const std::function<bool(std::size_t)>& admit) {
  std::string bytes;
  read = ReadTextFile(file, bytes, "TXmlHelper.LoadDocument");
  if (read != TFileResult::Ok || (admit && !admit(bytes.size()))) {
    return nullptr;
  }
  TParseRefusal refusal = TParseRefusal::None;
  xmlDocPtr doc = ParseBytes(bytes, file.c_str(), refusal);
  if (refusal == TParseRefusal::DocumentType) {
    TLogger::Log("TXmlHelper.LoadDocument",
                 "File \"" + file +
                     "\" declares a document type (<!DOCTYPE>), which no file of the game "
                     "has; it is not read.",
                 LOG_LOAD | LOG_ERR);
  } else if (refusal == TParseRefusal::Attributes) {
    TLogger::Log("TXmlHelper.LoadDocument",
                 "File \"" + file + "\" has an element with more than " +
                     std::to_string(TXmlHelper::kMaxAttributesPerElement) +
                     " attributes, the most an element may have; it is not read.",
                 LOG_LOAD | LOG_ERR);
  }
  return doc;
}

}  // namespace

const TLowerStringPtr& TXmlHelper::dataLS() {
  static const TLowerStringPtr data = TLowerString::Create("data");
  return data;
}

TXmlHelper::~TXmlHelper() {
  if (xmlDoc) {
    xmlFreeDoc(xmlDoc);
  }
}

std::shared_ptr<TXmlHelper> TXmlHelper::Create(const std::string& file, const std::string& rootName,
                                               bool createIfMissing) {
  auto helper = std::make_shared<TXmlHelper>();
  (void)helper->LoadDocument(file, rootName, createIfMissing);
  return helper;
}

xmlDocPtr TXmlHelper::LoadDocument(const std::string& file, const std::string& rootName,
                                   bool createIfMissing) {
  if (xmlDoc) {
    xmlFreeDoc(xmlDoc);
    xmlDoc = nullptr;
  }
  filename = file;
  // Names that are not local files have nothing else to be opened as: nothing is fetched.
  TFileResult read = TFileResult::Missing;
  xmlDoc = ParseFile(file, read, nullptr);
  if (xmlDoc) {
    return xmlDoc;
  }
  if (createIfMissing) {
    xmlDoc = CreateDocument(rootName);
    return xmlDoc;
  }
  PrintNotLoaded(file, read);
  return nullptr;
}

xmlDocPtr TXmlHelper::LoadCountedDocument(const std::string& file,
                                          const std::function<bool(std::size_t)>& admitBytes) {
  if (xmlDoc) {
    xmlFreeDoc(xmlDoc);
    xmlDoc = nullptr;
  }
  filename = file;
  TFileResult read = TFileResult::Missing;
  bool admitted = true;
  xmlDoc = ParseFile(file, read, [&](std::size_t bytes) { return admitted = admitBytes(bytes); });
  if (!xmlDoc && admitted) {
    PrintNotLoaded(file, read);
  }
  return xmlDoc;
}

void TXmlHelper::PrintNotLoaded(const std::string& file, TFileResult read) {
  const bool exists = read != TFileResult::Missing && read != TFileResult::NotRegular;
  Print(exists ? "Document ~" + file + "~ not parsed successfully."
               : "Document ~" + file + "~ not found.");
}

std::shared_ptr<TXmlHelper> TXmlHelper::CreateFromString(const std::string& text) {
  auto helper = std::make_shared<TXmlHelper>();
  helper->filename = "memory";
  TParseRefusal refusal = TParseRefusal::None;
  helper->xmlDoc = ParseBytes(text, nullptr, refusal);
  return helper;
}

xmlDocPtr TXmlHelper::CreateDocument(const std::string& rootName) {
  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!rootName.empty()) {
    CreateRootNode(doc, rootName);
  }
  return doc;
}

xmlNodePtr TXmlHelper::GetRootNode() const {
  return xmlDoc ? xmlDocGetRootElement(xmlDoc) : nullptr;
}

xmlNodePtr TXmlHelper::CreateRootNode(xmlDocPtr doc, const std::string& name) {
  if (!doc) {
    return nullptr;
  }
  xmlNodePtr root = xmlNewDocNode(doc, nullptr, AsXml(name.empty() ? "root" : name), nullptr);
  xmlNodeAddContent(root, reinterpret_cast<const xmlChar*>("\n"));
  if (xmlNodePtr old = xmlDocSetRootElement(doc, root)) {
    xmlFreeNode(old);
  }
  return root;
}

xmlNodePtr TXmlHelper::_FindElementNodeLS(xmlNodePtr start, const TLowerString& name) {
  if (!IsElement(start)) {
    return nullptr;
  }
  if (name.EqualsLower(AsChars(start->name))) {
    return start;
  }
  for (xmlNodePtr child = FirstElementChild(start); child; child = NextElement(child)) {
    if (name.EqualsLower(AsChars(child->name))) {
      return child;
    }
    for (xmlNodePtr grandchild = FirstElementChild(child); grandchild;
         grandchild = NextElement(grandchild)) {
      if (xmlNodePtr found = _FindElementNodeLS(grandchild, name)) {
        return found;
      }
    }
  }
  return nullptr;
}

xmlNodePtr TXmlHelper::FindElementNode(xmlNodePtr start, const std::string& name) {
  return _FindElementNodeLS(start, TLowerString(name));
}

xmlNodePtr TXmlHelper::FindElementNodeLS(xmlNodePtr start, const TLowerString& name) const {
  return _FindElementNodeLS(start ? start : GetRootNode(), name);
}

xmlNodePtr TXmlHelper::FindRootChild(const std::string& name) const {
  return FindChild(GetRootNode(), name);
}

std::string TXmlHelper::FindAttribute(xmlNodePtr node, const std::string& name,
                                      const std::string& defaultValue) {
  xmlAttrPtr attr = FindAttr(node, name);
  return attr ? AttrValue(attr) : defaultValue;
}

std::vector<xmlNodePtr> TXmlHelper::GetNodeChildElements(xmlNodePtr node) {
  std::vector<xmlNodePtr> children;
  for (xmlNodePtr child = FirstElementChild(node); child; child = NextElement(child)) {
    children.push_back(child);
  }
  return children;
}

xmlNodePtr TXmlHelper::FindChild(xmlNodePtr node, const std::string& name) {
  for (xmlNodePtr child = FirstElementChild(node); child; child = NextElement(child)) {
    if (NameIs(child->name, name)) {
      return child;
    }
  }
  return nullptr;
}

bool TXmlHelper::HasAttribute(xmlNodePtr node, const std::string& name) {
  return FindAttr(node, name) != nullptr;
}

std::string TXmlHelper::GetAttribute(xmlNodePtr node, const std::string& name) {
  return FindAttribute(node, name, "");
}

int TXmlHelper::GetNodeDepth(xmlNodePtr node) {
  if (!node) {
    return 0;
  }
  int depth = 0;
  for (xmlNodePtr parent = node->parent; IsElement(parent); parent = parent->parent) {
    ++depth;
  }
  return depth;
}

std::shared_ptr<TData> TXmlHelper::LoadValuesToData(xmlNodePtr node, std::shared_ptr<TData> data,
                                                    const std::vector<std::string>& fieldNames,
                                                    const std::vector<std::string>& childNames) {
  if (!IsElement(node) || !data) {
    return data;
  }
  for (const auto& fields : fieldNames) {
    if (auto value = LookupValue(node, fields, childNames)) {
      data->AddString(fields.substr(0, fields.find('|')), *value);
    }
  }
  return data;
}

std::shared_ptr<TData> TXmlHelper::LoadAllValuesToData(xmlNodePtr node, std::shared_ptr<TData> data,
                                                       const std::vector<std::string>& ignore) {
  if (!IsElement(node) || !data) {
    return data;
  }
  for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
    if (InNameList(attr->name, ignore)) {
      continue;
    }
    data->AddString(AsChars(attr->name), AttrValue(attr));
  }
  for (xmlNodePtr child = FirstElementChild(node); child; child = NextElement(child)) {
    if (InNameList(child->name, ignore)) {
      continue;
    }
    const bool isData = NameIs(child->name, "data");
    if (isData || child->properties || FirstElementChild(child)) {
      auto nested = LoadAllValuesToData(child, std::make_shared<TData>(), ignore);
      if (isData) {
        data->Add(dataLS(), nested);
      } else {
        data->Add(GetNodeName(child), nested);
      }
    } else {
      data->AddString(GetNodeName(child), GetNodeContent(child));
    }
  }
  return data;
}

xmlNodePtr TXmlHelper::_GetNode(xmlNodePtr start, const std::string& path) {
  if (!IsElement(start)) {
    return nullptr;
  }
  xmlNodePtr current = start;
  for (const auto& part : Split(LowerCase(path), '/')) {
    // "a//b" or a trailing "/" name no element; creating one without a name would spoil the file.
    if (part.empty()) {
      continue;
    }
    if (xmlNodePtr found = FindElementNode(current, part)) {
      current = found;
      continue;
    }
    const int depth = GetNodeDepth(current);
    const std::string ownText =
        TakeXmlString(xmlNodeListGetString(current->doc, current->children, 1));
    if (ownText.find('\n') == std::string::npos) {
      xmlNodeAddContent(current, AsXml("\n" + Tabs(depth)));
    }
    xmlNodeAddContent(current, AsXml("\t"));
    xmlNodePtr created = xmlNewChild(current, nullptr, AsXml(part), nullptr);
    xmlNodeAddContent(current, AsXml("\n" + Tabs(depth)));
    current = created;
  }
  return current;
}

xmlNodePtr TXmlHelper::GetNode(xmlNodePtr start, const std::string& path) const {
  return _GetNode(start ? start : GetRootNode(), path);
}

bool TXmlHelper::_SetNodeContent(const std::string& path, const std::string& text,
                                 xmlNodePtr start) {
  xmlNodePtr node = _GetNode(start, path);
  if (!node) {
    return false;
  }
  // Clear, then add as plain text: setting content directly would read "&" as an entity start.
  xmlNodeSetContent(node, nullptr);
  xmlNodeAddContent(node, AsXml(text));
  return true;
}

bool TXmlHelper::_SetNodeAttribute(const std::string& path, const std::string& name,
                                   const std::string& value, xmlNodePtr start) {
  xmlNodePtr node = _GetNode(start, path);
  if (!node) {
    return false;
  }
  xmlSetProp(node, AsXml(name), AsXml(value));
  return true;
}

bool TXmlHelper::HasValue(xmlNodePtr node, const std::string& fieldNames,
                          const std::vector<std::string>& childNames) {
  return LookupValue(node, fieldNames, childNames).has_value();
}

std::string TXmlHelper::FindValue(xmlNodePtr node, const std::string& fieldNames,
                                  const std::string& defaultValue, const std::string& logText,
                                  const std::vector<std::string>& childNames) {
  return LookupValueOrLog(node, fieldNames, logText, childNames).value_or(defaultValue);
}

int TXmlHelper::FindValueInt(xmlNodePtr node, const std::string& fieldNames, int defaultValue,
                             const std::string& logText,
                             const std::vector<std::string>& childNames) {
  const auto value = LookupValueOrLog(node, fieldNames, logText, childNames);
  if (!value || value->empty()) {
    return defaultValue;
  }
  return ParseInt(*value);
}

float TXmlHelper::FindValueFloat(xmlNodePtr node, const std::string& fieldNames, float defaultValue,
                                 const std::string& logText,
                                 const std::vector<std::string>& childNames) {
  const auto value = LookupValueOrLog(node, fieldNames, logText, childNames);
  if (!value || value->empty()) {
    return defaultValue;
  }
  return static_cast<float>(ParseDouble(*value));
}

bool TXmlHelper::FindValueBool(xmlNodePtr node, const std::string& fieldNames, bool defaultValue,
                               const std::string& logText,
                               const std::vector<std::string>& childNames) {
  const auto value = LookupValueOrLog(node, fieldNames, logText, childNames);
  if (!value) {
    return defaultValue;
  }
  const std::string text = LowerCase(*value);
  if (text == "0" || text == "false") {
    return false;
  }
  if (text == "1" || text == "true") {
    return true;
  }
  return defaultValue;
}

std::string TXmlHelper::GetNodeName(xmlNodePtr node) {
  return node && node->name ? AsChars(node->name) : "";
}

std::string TXmlHelper::GetNodeContent(xmlNodePtr node) {
  return node ? TakeXmlString(xmlNodeGetContent(node)) : "";
}

bool TXmlHelper::IsValidElementName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos &&
         xmlValidateNCName(AsXml(name), 0) == 0;
}
