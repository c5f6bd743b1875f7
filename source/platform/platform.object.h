#pragma once
// The root object, run-time type information and the class registry.
//
// Every class of the framework and the game derives from TObject and declares its type with
// QUORM_CLASS(Class, Base) at the top of its body and QUORM_REGISTER_CLASS(Class) (or
// QUORM_REGISTER_CLASS_WITH, to list methods and fields) in its .cpp. Type information is built on
// first use, so no static initialisation order across files matters; the registrar in the .cpp
// only makes the class findable by name before anything created an object of it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TObject;
class TTypeInfo;
using TObjectPtr = std::shared_ptr<TObject>;

// A method callable by name on an object with one argument object; the result is not used.
struct TMethodInfo {
  std::string name;
  std::function<void(TObject&, const TObjectPtr&)> invoke;
};

// A field exposed to generic copying. Values cross as objects (numbers and texts boxed).
struct TFieldInfo {
  std::string name;
  std::vector<std::string> metadata;  // keys such as "NoClone" or "CloneUseReference"
  std::function<TObjectPtr(const TObject&)> get;
  std::function<void(TObject&, const TObjectPtr&)> set;
  // The declared class of a field holding an object; null for a plain value (number, flag,
  // text), which copies take over by value.
  const TTypeInfo* type = nullptr;

  [[nodiscard]] bool HasMetadata(std::string_view key) const;
};

// Class information: name as declared, base class, factory, methods and fields.
// Instances live for the whole program (owned by the registry).
class TTypeInfo {
 public:
  TTypeInfo(std::string name, const TTypeInfo* base, std::function<TObjectPtr()> factory);

  const std::string& GetName() const { return _name; }
  const TTypeInfo* GetBase() const { return _base; }

  // True when this class is `other` or derives from it.
  bool IsA(const TTypeInfo& other) const;
  // The same test by class name, without regard to letter case.
  bool IsA(std::string_view className) const;

  // Looked up without regard to case, in this class first and then in its bases; null if none.
  const TMethodInfo* FindMethod(std::string_view name) const;
  // Fields of the base classes first, then this class's own, each in declaration order.
  std::vector<const TFieldInfo*> GetFields() const;
  // A new object of this class, or null for a class that cannot be created without arguments.
  TObjectPtr CreateInstance() const;

  // Registration helpers, used while the type is being defined.
  TTypeInfo& AddMethod(std::string name, std::function<void(TObject&, const TObjectPtr&)> invoke);
  template <class C, class R, class A>
  TTypeInfo& Method(std::string name, R (C::*fn)(A));
  template <class C, class R>
  TTypeInfo& Method(std::string name, R (C::*fn)());
  TTypeInfo& AddField(TFieldInfo field);

 private:
  std::string _name;
  const TTypeInfo* _base;
  std::function<TObjectPtr()> _factory;
  std::vector<TMethodInfo> _methods;
  std::vector<TFieldInfo> _fields;
};

// Name table of all registered classes.
class TClassRegistry {
 public:
  // Takes ownership; a second class of the same name (case-insensitive) is an error and throws.
  static TTypeInfo& Register(std::unique_ptr<TTypeInfo> info);
  // Case-insensitive; null when no class has that name.
  static const TTypeInfo* FindClass(std::string_view name);
  static TObjectPtr CreateByName(std::string_view name);
};

// The root of every object. Identity is pointer identity; "order by identity" uses a creation
// serial, so that it is the same on every run.
class TObject : public std::enable_shared_from_this<TObject> {
 public:
  TObject();
  TObject(const TObject& other);
  TObject& operator=(const TObject& other);
  virtual ~TObject() = default;

  static TTypeInfo& StaticType();
  virtual const TTypeInfo& GetType() const { return StaticType(); }
  const std::string& GetClassName() const { return GetType().GetName(); }

  virtual std::string ToString() const;
  // Negative, 0 or positive; by default the creation order of the two objects (null sorts first).
  virtual int Compare(const TObject* other) const;

  uint64_t GetSerial() const { return _serial; }

  // A shared pointer of the derived type to this object; the object must be owned by one.
  template <class T>
  std::shared_ptr<T> SelfAs() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

  // For value types (vectors, rectangles, colours) that chain by returning themselves and may
  // also live as plain values: the owning pointer when there is one, otherwise a non-owning one
  // to this object, valid while it lives. Never store the result of a plain value.
  template <class T>
  std::shared_ptr<T> SelfOrValue() {
    if (auto owned = weak_from_this().lock()) {
      return std::static_pointer_cast<T>(owned);
    }
    return std::shared_ptr<T>(std::shared_ptr<T>(), static_cast<T*>(this));
  }

 private:
  uint64_t _serial;
};

// Is-a tests on possibly-null objects.
bool IsInstanceOf(const TObject* object, const TTypeInfo& type);
bool IsInstanceOf(const TObject* object, std::string_view className);

// A text stored where any object may stand (event parties, record values, limits).
class TStringObject : public TObject {
 public:
  static TTypeInfo& StaticType();
  const TTypeInfo& GetType() const override { return StaticType(); }

  TStringObject() = default;
  explicit TStringObject(std::string text) : value(std::move(text)) {}

  std::string ToString() const override { return value; }
  // Ordinal text order against another boxed text; any other object compares by identity.
  int Compare(const TObject* other) const override;

  std::string value;
};

TObjectPtr BoxString(std::string text);
// The text of a boxed string, or null for any other object.
const std::string* UnboxString(const TObject* object);
inline const std::string* UnboxString(const TObjectPtr& object) {
  return UnboxString(object.get());
}

// An array of objects stored where any object may stand (a record value holding several
// records, such as a sprite pack's children or a collection's animations). Its length is fixed
// by its entries; entries may be null.
class TObjectArray : public TObject {
 public:
  static TTypeInfo& StaticType();
  const TTypeInfo& GetType() const override { return StaticType(); }

  TObjectArray() = default;
  explicit TObjectArray(std::vector<TObjectPtr> entries) : items(std::move(entries)) {}

  std::vector<TObjectPtr> items;
};

// --- declaration macros ------------------------------------------------------------------------

// At the very top of a class body (it leaves access at private, the class default).
#define QUORM_CLASS(Class, Base)              \
 public:                                      \
  using BaseClass = Base;                     \
  static TTypeInfo& StaticType();             \
  const TTypeInfo& GetType() const override { \
    return Class::StaticType();               \
  }                                           \
                                              \
 private:

// In the class's .cpp. The _WITH form takes a callable that fills methods and fields:
//   QUORM_REGISTER_CLASS_WITH(TMyApp, [](TTypeInfo& t) { t.Method("OnClick", &TMyApp::OnClick); })
#define QUORM_REGISTER_CLASS_WITH(Class, define)                                         \
  TTypeInfo& Class::StaticType() {                                                       \
    static TTypeInfo& info =                                                             \
        QuormDetail::DefineType<Class>(#Class, &Class::BaseClass::StaticType(), define); \
    return info;                                                                         \
  }                                                                                      \
  [[maybe_unused]] static const TTypeInfo& quormRegistered_##Class = Class::StaticType();

#define QUORM_REGISTER_CLASS(Class) QUORM_REGISTER_CLASS_WITH(Class, nullptr)

namespace QuormDetail {

template <class C>
std::function<TObjectPtr()> MakeFactory() {
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
    return [] { return std::static_pointer_cast<TObject>(std::make_shared<C>()); };
  } else {
    return nullptr;
  }
}

template <class C, class Define>
TTypeInfo& DefineType(const char* name, const TTypeInfo* base, Define define) {
  auto info = std::make_unique<TTypeInfo>(name, base, MakeFactory<C>());
  if constexpr (!std::is_null_pointer_v<Define>) {
    define(*info);
  }
  return TClassRegistry::Register(std::move(info));
}

// Turns the one argument object into what a method's parameter wants.
template <class A>
struct ArgCast;
template <class T>
struct ArgCast<std::shared_ptr<T>> {
  static std::shared_ptr<T> From(const TObjectPtr& arg) {
    if constexpr (std::is_same_v<T, TObject>) {
      return arg;
    } else {
      return std::dynamic_pointer_cast<T>(arg);
    }
  }
};
template <class T>
struct ArgCast<T*> {
  static T* From(const TObjectPtr& arg) { return dynamic_cast<T*>(arg.get()); }
};

}  // namespace QuormDetail

// The name is moved on, which the check misses inside a template.
template <class C, class R, class A>
// NOLINTNEXTLINE(performance-unnecessary-value-param)
TTypeInfo& TTypeInfo::Method(std::string name, R (C::*fn)(A)) {
  using Arg = std::remove_cv_t<std::remove_reference_t<A>>;
  return AddMethod(std::move(name), [fn](TObject& object, const TObjectPtr& arg) {
    (static_cast<C&>(object).*fn)(QuormDetail::ArgCast<Arg>::From(arg));
  });
}

template <class C, class R>
// NOLINTNEXTLINE(performance-unnecessary-value-param)
TTypeInfo& TTypeInfo::Method(std::string name, R (C::*fn)()) {
  return AddMethod(std::move(name),
                   [fn](TObject& object, const TObjectPtr&) { (static_cast<C&>(object).*fn)(); });
}

// A list of objects: unlike an array, a container that copies rebuild from its present entries.
class TObjectList : public TObject {
  QUORM_CLASS(TObjectList, TObject)
 public:
  TObjectList() = default;
  explicit TObjectList(std::vector<TObjectPtr> entries) : items(std::move(entries)) {}

  std::vector<TObjectPtr> items;
};

// Ordered maps of objects, by text key and by integer key.
class TObjectMap : public TObject {
  QUORM_CLASS(TObjectMap, TObject)
 public:
  std::map<std::string, TObjectPtr> items;
};

class TObjectIntMap : public TObject {
  QUORM_CLASS(TObjectIntMap, TObject)
 public:
  std::map<int64_t, TObjectPtr> items;
};
