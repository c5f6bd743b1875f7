// The data storage (the settings file's form) on any bytes. What it reads must survive a save:
// reading the saved file again gives the same record, so a setting never changes or vanishes
// because the program wrote it back. The exceptions are the storage's own rules: a key that
// cannot stand as an element name (a prefixed name that the reader let through) is left out of
// the file with a log line, and an empty nested record comes back as the text between its tags
// (a line break and one tab per level).

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz.support.h"
#include "quorm/base.util.data.xmlstorage.h"

namespace {

// The record as the storage writes and reads it back; the keys of `data` are at `depth`.
std::shared_ptr<TData> Writable(const TData& data, int depth = 1) {
  auto copy = std::make_shared<TData>();
  for (const auto& [key, value] : data.data) {
    if (!TXmlHelper::IsValidElementName(key->GetOrig())) {
      continue;
    }
    const auto record = std::dynamic_pointer_cast<TData>(value);
    if (!record) {
      copy->Add(key, value);
      continue;
    }
    const auto nested = Writable(*record, depth + 1);
    if (nested->data.empty()) {
      copy->AddString(key, "\n" + std::string(static_cast<size_t>(depth), '\t'));
    } else {
      copy->Add(key, nested);
    }
  }
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SilenceConsole(), true);
  (void)ready;
  TDataXmlStorage storage;
  const auto loaded = storage.Load(TFuzzFolder::Write("input.xml", InputText(data, size)));
  if (!loaded) {
    return 0;
  }
  storage.SetIgnoreKeysStartingWith("");
  const std::string saved = TFuzzFolder::Path() + "/saved.xml";
  storage.Save(saved, loaded);
  const auto reloaded = storage.Load(saved);
  const std::string expected = Writable(*loaded)->ToString();
  if (!reloaded || reloaded->ToString() != expected) {
    std::fprintf(stderr, "read (as it can be written):\n%s\nread after saving:\n%s\n",
                 expected.c_str(), reloaded ? reloaded->ToString().c_str() : "(nothing)");
    std::abort();
  }
  return 0;
}
