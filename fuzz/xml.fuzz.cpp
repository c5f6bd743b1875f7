// The XML helper on any bytes: parse the file, then walk every element with the lookups and the
// record copying that the settings, the definition files and the game's data files use, asking
// for the names the document itself contains, and finally write along paths into it.

#include <cstdint>

#include "fuzz.support.h"
#include "quorm/base.util.xmlhelper.h"

namespace {

void Visit(TXmlHelper& helper, xmlNodePtr node) {
  const std::string name = TXmlHelper::GetNodeName(node);
  (void)TXmlHelper::GetNodeDepth(node);
  (void)TXmlHelper::GetNodeContent(node);
  (void)TXmlHelper::IsValidElementName(name);
  for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
    const std::string attributeName = reinterpret_cast<const char*>(attribute->name);
    (void)TXmlHelper::HasAttribute(node, attributeName);
    (void)TXmlHelper::GetAttribute(node, attributeName);
    (void)TXmlHelper::FindValueInt(node, attributeName + "|value", 1, "no value");
    (void)TXmlHelper::FindValueFloat(node, attributeName, 0.5f);
  }
  (void)TXmlHelper::FindValue(node, "name|value|" + name, "", "", {"*"});
  (void)TXmlHelper::FindValueBool(node, "merge|value", true, "", {"data", name});
  (void)helper.FindElementNodeLS(nullptr, *TLowerString::Create(name));
  (void)TXmlHelper::FindChild(node, name);
  for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(node)) {
    Visit(helper, child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SilenceConsole(), true);
  (void)ready;
  auto helper = TXmlHelper::Create(TFuzzFolder::Write("input.xml", InputText(data, size)));
  xmlNodePtr root = helper->GetRootNode();
  if (!root) {
    return 0;
  }
  Visit(*helper, root);
  (void)TXmlHelper::LoadAllValuesToData(root, std::make_shared<TData>(), {"ignored"});
  (void)TXmlHelper::LoadValuesToData(root, std::make_shared<TData>(), {"a|b", "data", "x"}, {"*"});
  (void)helper->FindRootChild("data");
  (void)helper->GetNode(nullptr, "x/y");
  (void)TXmlHelper::_SetNodeContent("a/b", "text & <more>", root);
  (void)TXmlHelper::_SetNodeAttribute("data", "value", "\"1\"", root);
  return 0;
}
