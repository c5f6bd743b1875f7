#pragma once
// TXmlHelper: one libxml2 document and the few XML operations the framework needs. Element and
// attribute names are always compared without regard to letter case; names and values are
// returned exactly as written in the document. Only element nodes count as children: text,
// comments and other nodes are skipped. The helper owns its document and frees it with itself.
//
// Documents are parsed from local files and strings only, never fetched from a network. They are
// read in UTF-8 (with or without a byte order mark), ISO-8859-1 or US-ASCII as their declaration
// names, or UTF-16 with a byte order mark; the parser is always given UTF-8. A document in
// another encoding, one that declares a document type (<!DOCTYPE ...>, and with it any entity),
// or one with an element with more than kMaxAttributesPerElement attributes or more than
// kMaxNamespacesInScope namespace declarations in scope, is refused as if it did not parse; for a
// file that is logged with its name.

#include <libxml/tree.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.file.h"
#include "platform/platform.object.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.lowerstring.h"

class TXmlHelper : public TObject {
  QUORM_CLASS(TXmlHelper, TObject)
 public:
  // Name the document was loaded from; "memory" for a document parsed from a string.
  std::string filename;
  xmlDocPtr xmlDoc = nullptr;

  // Attributes one element may have. The parser's time for a start tag grows with the square of
  // its attributes (150,000 took minutes); the game's elements have at most about ten.
  static constexpr std::size_t kMaxAttributesPerElement = 256;
  // Namespace declarations in scope at one element: its own and those of all open elements around
  // it. The parser looks up each element's namespace through all of them (250 nested elements of
  // 250 each, then half a million elements inside them, took minutes); the game's files declare
  // none, and documents of other programs a handful.
  static constexpr std::size_t kMaxNamespacesInScope = 256;

  // "data": the child element that the value lookups treat specially.
  static const TLowerStringPtr& dataLS();

  TXmlHelper() = default;
  ~TXmlHelper() override;
  TXmlHelper(const TXmlHelper&) = delete;
  TXmlHelper& operator=(const TXmlHelper&) = delete;

  // --- documents ---

  // A new helper on which LoadDocument has run; returned even when it holds no document.
  static std::shared_ptr<TXmlHelper> Create(const std::string& file,
                                            const std::string& rootName = "",
                                            bool createIfMissing = false);
  // Frees the held document, then parses the file. When that gives nothing: with the create flag a
  // new document (CreateDocument(rootName)) silently, else a console line and null.
  xmlDocPtr LoadDocument(const std::string& file, const std::string& rootName = "",
                         bool createIfMissing = false);
  // LoadDocument without a created document, for a reader that keeps a total of bytes or knows
  // texts it has read: the file's bytes, once read, are offered to `admitBytes`, and when it
  // turns them down nothing is parsed and nothing said (the caller says why).
  xmlDocPtr LoadCountedDocument(const std::string& file,
                                const std::function<bool(std::string_view)>& admitBytes);
  // Parses a text; the helper holds no document when it does not parse. No message.
  static std::shared_ptr<TXmlHelper> CreateFromString(const std::string& text);
  // A new document (version "1.0"), with a root element when the name is not "". Caller owns it.
  static xmlDocPtr CreateDocument(const std::string& rootName);
  xmlNodePtr GetRootNode() const;
  // Sets a new root element (named "root" for "") holding the text "\n"; null for a null document.
  static xmlNodePtr CreateRootNode(xmlDocPtr doc, const std::string& name);

  // --- lookups (null elements give empty results) ---

  // First element of that name in pre-order, starting with the start element itself.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  static xmlNodePtr _FindElementNodeLS(xmlNodePtr start, const TLowerString& name);
  static xmlNodePtr FindElementNode(xmlNodePtr start, const std::string& name);
  // The same search, from the root element when the start is null.
  xmlNodePtr FindElementNodeLS(xmlNodePtr start, const TLowerString& name) const;
  xmlNodePtr FindRootChild(const std::string& name) const;
  static std::string FindAttribute(xmlNodePtr node, const std::string& name,
                                   const std::string& defaultValue);
  static std::vector<xmlNodePtr> GetNodeChildElements(xmlNodePtr node);
  static xmlNodePtr FindChild(xmlNodePtr node, const std::string& name);
  static bool HasAttribute(xmlNodePtr node, const std::string& name);
  // Value of the first attribute of that name; "" when none.
  static std::string GetAttribute(xmlNodePtr node, const std::string& name);
  // Number of element ancestors: 0 for the root element, a detached node and null.
  static int GetNodeDepth(xmlNodePtr node);

  // --- copying into records ---

  // For each field (alternatives joined by "|") that HasValue finds, adds FindValue under the
  // field's first alternative. Returns the data.
  static std::shared_ptr<TData> LoadValuesToData(xmlNodePtr node, std::shared_ptr<TData> data,
                                                 const std::vector<std::string>& fieldNames,
                                                 const std::vector<std::string>& childNames = {});
  // Copies every attribute and child (nested records for structured children) into the data.
  static std::shared_ptr<TData> LoadAllValuesToData(xmlNodePtr node, std::shared_ptr<TData> data,
                                                    const std::vector<std::string>& ignore = {});

  // --- writing along a path ---

  // The element at the end of the "/"-separated path, creating missing ones (lower-case names)
  // with indenting text around them. Null when the start is null.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  static xmlNodePtr _GetNode(xmlNodePtr start, const std::string& path);
  xmlNodePtr GetNode(xmlNodePtr start, const std::string& path) const;
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  static bool _SetNodeContent(const std::string& path, const std::string& text, xmlNodePtr start);
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  static bool _SetNodeAttribute(const std::string& path, const std::string& name,
                                const std::string& value, xmlNodePtr start);

  // --- value lookup ---
  // Field names are alternatives joined by "|". Each alternative is tried in turn as an attribute
  // of the element, a child element of that name (its whole text), or an attribute of a child
  // named "data". A child named in childNames (or any child when its first entry is "*") is
  // descended into instead, and that descent decides the whole lookup. A non-empty log text is
  // printed on the console whenever the default is returned.

  static bool HasValue(xmlNodePtr node, const std::string& fieldNames,
                       const std::vector<std::string>& childNames = {});
  static std::string FindValue(xmlNodePtr node, const std::string& fieldNames,
                               const std::string& defaultValue = "",
                               const std::string& logText = "",
                               const std::vector<std::string>& childNames = {});
  // "" gives the default; other texts their integer value (the platform's integer reading).
  static int FindValueInt(xmlNodePtr node, const std::string& fieldNames, int defaultValue = 0,
                          const std::string& logText = "",
                          const std::vector<std::string>& childNames = {});
  static float FindValueFloat(xmlNodePtr node, const std::string& fieldNames,
                              float defaultValue = 0.0f, const std::string& logText = "",
                              const std::vector<std::string>& childNames = {});
  // "1"/"true" give true, "0"/"false" false (any case), anything else the default.
  static bool FindValueBool(xmlNodePtr node, const std::string& fieldNames,
                            bool defaultValue = false, const std::string& logText = "",
                            const std::vector<std::string>& childNames = {});

  // Small helpers shared with the storage and the registry loader.
  static std::string GetNodeName(xmlNodePtr node);
  // The element's whole text content (all descendant text joined).
  static std::string GetNodeContent(xmlNodePtr node);
  // True for a name that can stand as an element name without a namespace prefix.
  static bool IsValidElementName(const std::string& name);

 private:
  // The console line of a document that gave nothing.
  static void PrintNotLoaded(const std::string& file, TFileResult read);
};
