/*
 * Keeps one type record per class in a name table and answers questions about class, members and
 * creation by walking from a record to its base records. A class's StaticType() builds its record
 * on the first call and hands it to the registry, which owns it from then on; the namespace-scope
 * references make that call at start-up, so lookups by name find the class. Objects carry a serial
 * from a shared counter, which gives them their default order.
 */
#include "platform/platform.object.h"

#include <map>
#include <stdexcept>

#include "platform/platform.unicode.h"

namespace {

std::atomic<uint64_t> nextSerial{1};

// Owned type records by folded class name. Built on first use, so registration order across
// translation units never matters.
std::map<std::string, std::unique_ptr<TTypeInfo>>& ClassTable() {
  // The map holds pointers, so a record keeps its address as others are added; base links and the
  // address test in IsA rely on that.
  static std::map<std::string, std::unique_ptr<TTypeInfo>> table;
  return table;
}

}  // namespace

bool TFieldInfo::HasMetadata(std::string_view key) const {
  for (const auto& entry : metadata) {
    if (EqualsIgnoreCase(entry, key)) return true;
  }
  return false;
}

TTypeInfo::TTypeInfo(std::string name, const TTypeInfo* base, std::function<TObjectPtr()> factory)
    : _name(std::move(name)), _base(base), _factory(std::move(factory)) {}

// Comparing addresses is enough because each class name has a single record.
bool TTypeInfo::IsA(const TTypeInfo& other) const {
  for (const TTypeInfo* t = this; t; t = t->_base) {
    if (t == &other) return true;
  }
  return false;
}

bool TTypeInfo::IsA(std::string_view className) const {
  for (const TTypeInfo* t = this; t; t = t->_base) {
    if (EqualsIgnoreCase(t->_name, className)) return true;
  }
  return false;
}

// The nearest class wins, so a method registered in a derived class hides one of the same name in
// its base.
const TMethodInfo* TTypeInfo::FindMethod(std::string_view name) const {
  for (const TTypeInfo* t = this; t; t = t->_base) {
    for (const auto& method : t->_methods) {
      if (EqualsIgnoreCase(method.name, name)) return &method;
    }
  }
  return nullptr;
}

// The pointers lead into the records' own vectors, so a later AddField on one of these classes can
// invalidate them.
std::vector<const TFieldInfo*> TTypeInfo::GetFields() const {
  std::vector<const TFieldInfo*> fields;
  if (_base) fields = _base->GetFields();
  for (const auto& field : _fields) fields.push_back(&field);
  return fields;
}

TObjectPtr TTypeInfo::CreateInstance() const {
  return _factory ? _factory() : nullptr;
}

TTypeInfo& TTypeInfo::AddMethod(std::string name,
                                std::function<void(TObject&, const TObjectPtr&)> invoke) {
  _methods.push_back({std::move(name), std::move(invoke)});
  return *this;
}

TTypeInfo& TTypeInfo::AddField(TFieldInfo field) {
  _fields.push_back(std::move(field));
  return *this;
}

// On a duplicate, emplace leaves the first record in place and the message names that one. Thrown
// from a start-up registrar, the exception ends the program.
TTypeInfo& TClassRegistry::Register(std::unique_ptr<TTypeInfo> info) {
  auto& table = ClassTable();
  const std::string key = LowerCase(info->GetName());
  auto [it, inserted] = table.emplace(key, std::move(info));
  if (!inserted) throw std::logic_error("Class registered twice: " + it->second->GetName());
  return *it->second;
}

const TTypeInfo* TClassRegistry::FindClass(std::string_view name) {
  auto& table = ClassTable();
  auto it = table.find(LowerCase(name));
  return it == table.end() ? nullptr : it->second.get();
}

// Null means either an unknown name or a class without a factory.
TObjectPtr TClassRegistry::CreateByName(std::string_view name) {
  const TTypeInfo* info = FindClass(name);
  return info ? info->CreateInstance() : nullptr;
}

TObject::TObject() : _serial(nextSerial++) {}

// A copy is a new object and gets an identity of its own.
// NOLINTNEXTLINE(bugprone-copy-constructor-init): nothing of the original's ownership is copied
TObject::TObject(const TObject&) : std::enable_shared_from_this<TObject>(), _serial(nextSerial++) {}

// Assignment keeps the target's own serial, so its identity and place in the order stay.
TObject& TObject::operator=(const TObject&) {
  return *this;
}

TTypeInfo& TObject::StaticType() {
  static TTypeInfo& info = TClassRegistry::Register(
      std::make_unique<TTypeInfo>("TObject", nullptr, QuormDetail::MakeFactory<TObject>()));
  return info;
}
[[maybe_unused]] static const TTypeInfo& quormRegistered_TObject = TObject::StaticType();

std::string TObject::ToString() const {
  return GetClassName();
}

// Serials are compared, not subtracted, since a 64-bit difference may not fit an int: serial 3
// against 7 gives -1.
int TObject::Compare(const TObject* other) const {
  if (!other) return 1;
  if (_serial == other->_serial) return 0;
  return _serial < other->_serial ? -1 : 1;
}

bool IsInstanceOf(const TObject* object, const TTypeInfo& type) {
  return object && object->GetType().IsA(type);
}

bool IsInstanceOf(const TObject* object, std::string_view className) {
  return object && object->GetType().IsA(className);
}

TTypeInfo& TStringObject::StaticType() {
  static TTypeInfo& info =
      QuormDetail::DefineType<TStringObject>("TStringObject", &TObject::StaticType(), nullptr);
  return info;
}
[[maybe_unused]] static const TTypeInfo& quormRegistered_TStringObject =
    TStringObject::StaticType();

// A null or non-text object unboxes to null and falls through to the serial order, where null
// gives 1.
int TStringObject::Compare(const TObject* other) const {
  if (const std::string* text = UnboxString(other)) {
    const int c = value.compare(*text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return TObject::Compare(other);
}

TObjectPtr BoxString(std::string text) {
  return std::make_shared<TStringObject>(std::move(text));
}

// The result points into the object and is valid only while that lives; a null object gives null.
const std::string* UnboxString(const TObject* object) {
  const auto* boxed = dynamic_cast<const TStringObject*>(object);
  return boxed ? &boxed->value : nullptr;
}

TTypeInfo& TObjectArray::StaticType() {
  static TTypeInfo& info =
      QuormDetail::DefineType<TObjectArray>("TObjectArray", &TObject::StaticType(), nullptr);
  return info;
}
[[maybe_unused]] static const TTypeInfo& quormRegistered_TObjectArray = TObjectArray::StaticType();

QUORM_REGISTER_CLASS(TObjectList)
QUORM_REGISTER_CLASS(TObjectMap)
QUORM_REGISTER_CLASS(TObjectIntMap)
