#include "quorm/base.util.xmlhelper.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/platform.build.h"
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
// The text is always UTF-8 by then (ToParserText), whatever encoding a declaration names.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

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

// --- the gate: what the parser reads, and what it would cost ---
//
// Every count below is taken on the very text the parser is given, so a character the parser
// reads is never a different character to the count. The parser is given UTF-8 only and told to
// ignore the encoding a declaration names; the bytes of the other encodings the game accepts are
// converted first, and every other encoding is refused before anything is counted (an EBCDIC or
// UTF-7 file seen as bytes hides its attributes from a count of '=' bytes, and a UTF-16 file shows
// a '<' or '=' byte inside many of its characters).

enum class TParseRefusal { None, Malformed, DocumentType, Attributes, Namespaces, Encoding };

// The encodings whose files the game reads.
enum class TTextForm { Utf8, Latin1, Utf16LE, Utf16BE };

// What the start of the bytes says: the form, the length of a byte order mark, or, for an
// encoding the game does not read, its name for the log.
struct TStartBytes {
  TTextForm form = TTextForm::Utf8;
  std::size_t markLength = 0;
  const char* refused = nullptr;
};

// The byte order mark, else the first four bytes of "<?xm" in the encodings without one, as the
// parser itself tells them apart.
TStartBytes ReadStartBytes(std::string_view bytes) {
  const TByteOrderMark mark = ReadByteOrderMark(bytes);
  switch (mark.encoding) {
    case TMarkedEncoding::Utf8:
      return {TTextForm::Utf8, mark.length, nullptr};
    case TMarkedEncoding::Utf16LE:
      return {TTextForm::Utf16LE, mark.length, nullptr};
    case TMarkedEncoding::Utf16BE:
      return {TTextForm::Utf16BE, mark.length, nullptr};
    case TMarkedEncoding::Utf32LE:
    case TMarkedEncoding::Utf32BE:
      return {TTextForm::Utf8, 0, "UTF-32"};
    case TMarkedEncoding::NoMark:
      break;
  }
  struct TSignature {
    std::string_view start;
    TStartBytes meaning;
  };
  static constexpr TSignature kSignatures[] = {
      {std::string_view("\x3C\x00\x3F\x00", 4),
       {TTextForm::Utf8, 0, "UTF-16 without a byte order mark"}},
      {std::string_view("\x00\x3C\x00\x3F", 4),
       {TTextForm::Utf8, 0, "UTF-16 without a byte order mark"}},
      {std::string_view("\x00\x00\x00\x3C", 4), {TTextForm::Utf8, 0, "UTF-32"}},
      {std::string_view("\x3C\x00\x00\x00", 4), {TTextForm::Utf8, 0, "UTF-32"}},
      {std::string_view("\x00\x00\x3C\x00", 4), {TTextForm::Utf8, 0, "UTF-32"}},
      {std::string_view("\x00\x3C\x00\x00", 4), {TTextForm::Utf8, 0, "UTF-32"}},
      {std::string_view("\x4C\x6F\xA7\x94", 4), {TTextForm::Utf8, 0, "EBCDIC"}},
  };
  for (const auto& signature : kSignatures) {
    if (bytes.starts_with(signature.start)) {
      return signature.meaning;
    }
  }
  return {};
}

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The encoding the XML declaration at the very start names ("" for none). Only its ASCII
// letters matter, which every encoding read here writes alike.
std::string DeclaredEncoding(std::string_view text) {
  if (!text.starts_with("<?xml") || text.size() < 6 || !IsXmlSpace(text[5])) {
    return {};
  }
  const std::string_view declaration = text.substr(0, text.find("?>"));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) {
    return {};
  }
  at += 8;
  while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') {
    return {};
  }
  ++at;
  while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return {};
  }
  const std::size_t end = declaration.find(declaration[at], at + 1);
  return end == std::string_view::npos ? std::string()
                                       : std::string(declaration.substr(at + 1, end - at - 1));
}

bool NameIsOneOf(const std::string& name, std::initializer_list<std::string_view> names) {
  for (const auto& candidate : names) {
    if (EqualsIgnoreCase(name, candidate)) {
      return true;
    }
  }
  return false;
}

// An encoding's name as a declaration may give it: a letter, then letters, digits, '.', '_' and
// '-'. Another name is not XML.
bool IsEncodingName(std::string_view name) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !isLetter(name[0])) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// The words of the log line for an encoding refused ("" when the text is read). A long name is
// cut short there: the line is for a reader, and the file may name one of megabytes.
std::string DecideTextForm(const TStartBytes& start, const std::string& declared, TTextForm& form) {
  form = start.form;
  if (declared.empty()) {
    return {};
  }
  constexpr std::size_t kNameShown = 40;
  std::string named =
      "the encoding \"" +
      (declared.size() > kNameShown ? declared.substr(0, kNameShown) + "..." : declared) + "\"";
  const bool utf8 = NameIsOneOf(declared, {"UTF-8", "UTF8", "US-ASCII", "ASCII"});
  const bool utf16 = NameIsOneOf(declared, {"UTF-16", "UTF16"});
  switch (start.form) {
    case TTextForm::Utf16LE:
      if (utf16 || NameIsOneOf(declared, {"UTF-16LE"})) {
        return {};
      }
      return named + " after the byte order mark of UTF-16";
    case TTextForm::Utf16BE:
      if (utf16 || NameIsOneOf(declared, {"UTF-16BE"})) {
        return {};
      }
      return named + " after the byte order mark of UTF-16";
    default:
      break;
  }
  if (utf8) {
    return {};
  }
  if (start.markLength == 0 &&
      NameIsOneOf(declared, {"ISO-8859-1", "ISO_8859-1", "ISO-LATIN-1", "LATIN1"})) {
    form = TTextForm::Latin1;
    return {};
  }
  if (utf16 || NameIsOneOf(declared, {"UTF-16LE", "UTF-16BE"})) {
    return named + " without a byte order mark of UTF-16";
  }
  if (start.markLength > 0) {
    return named + " after the byte order mark of UTF-8";
  }
  return named;
}

// The UTF-8 text the parser is given for the bytes; on a refusal `why` has the log line's words.
TParseRefusal ToParserText(std::string_view bytes, std::string& text, std::string& why) {
  const TStartBytes start = ReadStartBytes(bytes);
  if (start.refused) {
    why = start.refused;
    return TParseRefusal::Encoding;
  }
  const std::string_view body = bytes.substr(start.markLength);
  if (start.form == TTextForm::Utf16LE || start.form == TTextForm::Utf16BE) {
    text = Utf16ToUtf8(body, start.form == TTextForm::Utf16BE);
  } else {
    text.assign(body);
  }
  const std::string declared = DeclaredEncoding(text);
  if (!declared.empty() && !IsEncodingName(declared)) {
    return TParseRefusal::Malformed;
  }
  TTextForm form = start.form;
  why = DecideTextForm(start, declared, form);
  if (!why.empty()) {
    return TParseRefusal::Encoding;
  }
  if (form == TTextForm::Latin1) {
    text = Latin1ToUtf8(body);
  }
  // The parser looks at the first bytes of what it is given to choose an encoding of its own:
  // what would make it choose one other than UTF-8 (a character U+0000 of a UTF-16 file) is not
  // XML anyway.
  const xmlCharEncoding seen =
      xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(std::min<std::size_t>(text.size(), 4)));
  if (seen != XML_CHAR_ENCODING_NONE && seen != XML_CHAR_ENCODING_UTF8) {
    return TParseRefusal::Malformed;
  }
  return TParseRefusal::None;
}

// The name of the attribute whose '=' is at `equals`: the run of name characters before it,
// blanks between them passed over. Each '=' walks back at most to the markup before it, so a
// whole tag is walked about twice.
std::string_view NameBefore(std::string_view text, std::size_t equals) {
  std::size_t end = equals;
  while (end > 0 && IsXmlSpace(text[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0) {
    const char c = text[begin - 1];
    if (IsXmlSpace(c) || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>') {
      break;
    }
    --begin;
  }
  return text.substr(begin, end - begin);
}

bool IsNamespaceDeclaration(std::string_view name) {
  return name == "xmlns" || name.starts_with("xmlns:");
}

// Just past the first `end` from `from`, or the text's end: a construct whose text may hold
// anything.
std::size_t SkipPast(std::string_view text, std::size_t from, std::string_view end) {
  const auto found = text.find(end, from);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

// The open elements, and the namespace declarations in scope of the innermost.
class TOpenElements {
 public:
  std::size_t InScope() const { return _inScope; }

  void Open(std::size_t declarations) {
    ++_depth;
    if (declarations > 0) {
      _declaring.push_back({_depth, declarations});
      _inScope += declarations;
    }
  }

  // An end tag with nothing open is an error the parser reports; it closes nothing here.
  void Close() {
    if (_depth == 0) {
      return;
    }
    if (!_declaring.empty() && _declaring.back().depth == _depth) {
      _inScope -= _declaring.back().declarations;
      _declaring.pop_back();
    }
    --_depth;
  }

 private:
  // The open elements that declare namespaces, innermost last, with their depth.
  struct TDeclaring {
    std::size_t depth;
    std::size_t declarations;
  };
  std::vector<TDeclaring> _declaring;
  std::size_t _depth = 0;
  std::size_t _inScope = 0;
};

struct TStartTag {
  std::size_t declarations = 0;
  // "/>": the element closes at once.
  bool closedAtOnce = false;
};

// Counts the start tag whose '<' is at `at`, leaving `at` on the '>' or '<' that ends it (or at
// the text's end). Refuses as soon as it has too many attributes.
TParseRefusal CountStartTag(std::string_view text, std::size_t& at, TStartTag& tag) {
  std::size_t attributes = 0;
  char quote = 0;
  char last = 0;
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    if (quote != 0) {
      quote = c == quote ? 0 : quote;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      if (++attributes > TXmlHelper::kMaxAttributesPerElement) {
        return TParseRefusal::Attributes;
      }
      if (IsNamespaceDeclaration(NameBefore(text, at))) {
        ++tag.declarations;
      }
    } else if (c == '>' || c == '<') {
      break;
    }
    last = c;
  }
  tag.closedAtOnce = at < text.size() && text[at] == '>' && last == '/';
  return TParseRefusal::None;
}

// libxml2 checks each attribute of an element against every earlier one, so the time of one
// start tag grows with the square of its attributes: a settings file of 1 MiB made of one
// element with 150,000 attributes took minutes. For every element it also looks up its
// namespace (and that of each prefixed attribute) through all namespace declarations in scope,
// the declarations of the element and of every open element around it: 250 nested elements with
// 250 declarations each, then half a million elements inside them, took minutes too.
//
// So the text is counted first, in one pass. In a start tag, outside quoted values, a '=' stands
// only between an attribute's name and its value, so counting them counts the attributes; a
// name "xmlns" or "xmlns:..." before it makes it a namespace declaration. An end tag closes the
// innermost open element; "/>" closes its own at once. Comments, character data sections and
// processing instructions are passed over whole, since their text may hold anything. On a
// well-formed text this is what the parser counts; past the first error of a text that is not,
// the parser reads nothing more (StopAtFirstFatalError), and the text is refused either way.
TParseRefusal CountMarkup(std::string_view text) {
  TOpenElements open;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = SkipPast(text, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = SkipPast(text, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = SkipPast(text, at + 2, "?>");
    } else if (rest.starts_with("</")) {
      open.Close();
      at += 2;
    } else if (rest.starts_with("<!")) {
      at += 2;
    } else {
      TStartTag tag;
      if (const TParseRefusal refusal = CountStartTag(text, at, tag);
          refusal != TParseRefusal::None) {
        return refusal;
      }
      if (open.InScope() + tag.declarations > TXmlHelper::kMaxNamespacesInScope) {
        return TParseRefusal::Namespaces;
      }
      if (!tag.closedAtOnce) {
        open.Open(tag.declarations);
      }
    }
  }
  return TParseRefusal::None;
}

// The document type refusal and the first fatal error end the parse at once (below).
thread_local bool tDocumentTypeSeen = false;

// Without recovery libxml2 still reads on past a fatal error, looking for more errors to report:
// from a misplaced '<' in an attribute value, a processing instruction without a name or an
// invalid character in a comment it goes on to read, as markup, text that the count above took
// for a value or a comment, with the attributes and namespaces that were never counted. The text
// is refused from its first fatal error on, so the rest of the parser's input is blanked there:
// a NUL ends every construct of the parser, as at the end of its input. (Stopping the parser
// outright from inside its error report would free the input under the function reporting it.)
void StopAtFirstFatalError(void* context, xmlErrorPtr error) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  if (!error || error->level != XML_ERR_FATAL || !parser || !parser->input || !parser->input->buf) {
    return;
  }
  xmlParserInputPtr input = parser->input;
  if (input->cur && input->cur < input->end) {
    auto* rest = const_cast<xmlChar*>(input->cur);
    std::fill(rest, const_cast<xmlChar*>(input->end), xmlChar{0});
  }
}

// The game's XML files never declare a document type. One that does could declare an entity of
// any length and use it thousands of times: a file of a few hundred kilobytes would grow to
// gigabytes as it is read (libxml2's own checks catch entities nested in each other, not one flat
// entity used often). So the parser stops at the declaration, before any entity exists; without
// one, a reference other than the five predefined ones is an error of its own.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  tDocumentTypeSeen = true;
  parser->wellFormed = 0;
  xmlStopParser(parser);
}

// The document of the bytes; null when they do not parse, or are refused (then `refusal` says
// why, and `why` names a refused encoding).
xmlDocPtr ParseBytes(std::string_view bytes, const char* url, TParseRefusal& refusal,
                     std::string& why, int options = kParseOptions) {
  std::string text;
  refusal = ToParserText(bytes, text, why);
  if (refusal != TParseRefusal::None) {
    return nullptr;
  }
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    refusal = TParseRefusal::Malformed;
    return nullptr;
  }
  refusal = CountMarkup(text);
  if (refusal != TParseRefusal::None) {
    return nullptr;
  }
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (!parser) {
    return nullptr;
  }
  parser->sax->internalSubset = RefuseDocumentType;
  parser->sax->serror = StopAtFirstFatalError;
  tDocumentTypeSeen = false;
  xmlDocPtr doc =
      xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), url, nullptr, options);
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
                    const std::function<bool(std::string_view)>& admit,
                    int options = kParseOptions) {
  std::string bytes;
  read = ReadTextFile(file, bytes, "TXmlHelper.LoadDocument");
  if (read != TFileResult::Ok || (admit && !admit(bytes))) {
    return nullptr;
  }
  TParseRefusal refusal = TParseRefusal::None;
  std::string why;
  xmlDocPtr doc = ParseBytes(bytes, file.c_str(), refusal, why, options);
  std::string line;
  switch (refusal) {
    case TParseRefusal::DocumentType:
      line = "declares a document type (<!DOCTYPE>), which no file of the game has";
      break;
    case TParseRefusal::Attributes:
      line = "has an element with more than " +
             std::to_string(TXmlHelper::kMaxAttributesPerElement) +
             " attributes, the most an element may have";
      break;
    case TParseRefusal::Namespaces:
      line = "has an element with more than " + std::to_string(TXmlHelper::kMaxNamespacesInScope) +
             " namespace declarations in scope (its own and those of the elements around it), "
             "the most there may be";
      break;
    case TParseRefusal::Encoding:
      line = "is written in " + why +
             ", which the game does not read (it reads UTF-8, ISO-8859-1, US-ASCII and UTF-16 "
             "with a byte order mark)";
      break;
    default:
      break;
  }
  if (!line.empty()) {
    TLogger::Log("TXmlHelper.LoadDocument",
                 "File \"" + ShownPath(file) + "\" " + line + "; it is not read.",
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
                                          const std::function<bool(std::string_view)>& admitBytes) {
  if (xmlDoc) {
    xmlFreeDoc(xmlDoc);
    xmlDoc = nullptr;
  }
  filename = file;
  TFileResult read = TFileResult::Missing;
  bool admitted = true;
  // Names go on the nodes, not into the parser's dictionary: its table grows sixfold at a time
  // (short names collide in it early) and would stay with the document, beside the entries made
  // of it. Without it the dictionary goes with the parser.
  xmlDoc = ParseFile(
      file, read, [&](std::string_view bytes) { return admitted = admitBytes(bytes); },
      kParseOptions | XML_PARSE_NODICT);
  if (!xmlDoc && admitted) {
    PrintNotLoaded(file, read);
  }
  return xmlDoc;
}

void TXmlHelper::PrintNotLoaded(const std::string& file, TFileResult read) {
  const bool exists = read != TFileResult::Missing && read != TFileResult::NotRegular;
  Print(exists ? "Document ~" + ShownPath(file) + "~ not parsed successfully."
               : "Document ~" + ShownPath(file) + "~ not found.");
}

std::shared_ptr<TXmlHelper> TXmlHelper::CreateFromString(const std::string& text) {
  auto helper = std::make_shared<TXmlHelper>();
  helper->filename = "memory";
  TParseRefusal refusal = TParseRefusal::None;
  std::string why;
  helper->xmlDoc = ParseBytes(text, nullptr, refusal, why);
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
