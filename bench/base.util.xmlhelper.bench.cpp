#include <benchmark/benchmark.h>

#include <string>

#include "quorm/base.util.textfile.h"
#include "quorm/base.util.xmlhelper.h"

// What one XML text of the text-file limit (4 MiB) costs to read, made of the most expensive
// shapes the XML gate lets through (beside plain empty elements), and what the shapes it refuses
// cost to refuse. Each document is built once per benchmark, outside the timing.

namespace {

// head, then as many units as fit within the text-file limit, then tail.
std::string Filled(const std::string& head, const std::string& unit, const std::string& tail) {
  std::string text = head;
  while (text.size() + unit.size() + tail.size() <= kTextFileByteLimit) text += unit;
  return text + tail;
}

std::string Declarations(std::size_t count, const std::string& prefix) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += " xmlns:" + prefix + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
  }
  return text;
}

std::string Attributes(std::size_t count, const std::string& prefix = "") {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += " " + prefix + "a" + std::to_string(i) + "=\"\"";
  return text;
}

// The text as UTF-16 (little end first) with its byte order mark; ASCII and the Basic
// Multilingual Plane only, given as code units.
std::string Utf16(const std::u16string& units) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::u16string Widened(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

enum TShape : int {
  kPlainElements,
  kAttributesAtLimit,
  kNamespacesAtLimit,
  kNamespacesAtLimitPrefixedAttributes,
  kNamespacesAtLimitUnprefixed,
  kUtf16CjkText,
  kNestedNamespaces,
  kHiddenAfterError,
};

std::string Document(int shape) {
  const std::size_t limit = TXmlHelper::kMaxNamespacesInScope;
  switch (shape) {
    case kPlainElements:
      return Filled("<data>", "<e/>", "</data>");
    case kAttributesAtLimit:
      return Filled("<data>", "<e" + Attributes(TXmlHelper::kMaxAttributesPerElement) + "/>",
                    "</data>");
    case kNamespacesAtLimit:
      return Filled("<data" + Declarations(limit, "p") + ">", "<p0:e/>", "</data>");
    case kNamespacesAtLimitPrefixedAttributes:
      return Filled("<data" + Declarations(limit, "p") + ">",
                    "<p0:e" + Attributes(TXmlHelper::kMaxAttributesPerElement, "p0:") + "/>",
                    "</data>");
    case kNamespacesAtLimitUnprefixed:
      return Filled("<data" + Declarations(limit, "p") + ">", "<e/>", "</data>");
    case kUtf16CjkText: {
      // U+4E3C and U+4E3D, whose little end is the byte of '<' and '='.
      std::u16string units = Widened("<data><a>");
      units += u'\u4E3C';
      while (units.size() * 2 + 40 < kTextFileByteLimit) units += u'\u4E3D';
      return Utf16(units + Widened("</a></data>"));
    }
    case kNestedNamespaces: {
      std::string opening;
      std::string closing;
      for (int level = 0; level < 250; ++level) {
        opening += "<n" + std::to_string(level) +
                   Declarations(250, "p" + std::to_string(level) + "_") + ">";
        closing = "</n" + std::to_string(level) + ">" + closing;
      }
      return Filled("<data>" + opening, "<p0_0:e/>", closing + "</data>");
    }
    default:
      return Filled("<data><? <e", " a=\"\"", "/> ?></data>");
  }
}

void BM_ReadXml(benchmark::State& state) {
  const std::string text = Document(static_cast<int>(state.range(0)));
  bool read = false;
  for (auto _ : state) {
    auto helper = TXmlHelper::CreateFromString(text);
    read = helper->xmlDoc != nullptr;
    benchmark::DoNotOptimize(helper);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(read ? "read" : "refused");
}

}  // namespace

BENCHMARK(BM_ReadXml)
    ->ArgName("shape")
    ->DenseRange(kPlainElements, kHiddenAfterError)
    ->Unit(benchmark::kMillisecond);
