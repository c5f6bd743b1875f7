#include "quorm/base.util.helper.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.mathhelper.h"

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// Field names to leave out, as " name1 name2 " in lower case for a whole-word search.
class TSkipList {
 public:
  explicit TSkipList(std::string_view fields) : _padded(" " + LowerCase(fields) + " ") {}
  bool Contains(std::string_view name) const {
    return _padded.find(" " + LowerCase(name) + " ") != std::string::npos;
  }

 private:
  std::string _padded;
};

// Objects whose copy is under way, so that a reference cycle ends at the copy being made
// instead of recursing for ever. Only the current path counts: an object met twice side by side
// (not inside itself) is copied twice.
using TCopyPath = std::vector<std::pair<const TObject*, TObjectPtr>>;

void NotifyCloned(const TObjectPtr& copy, const TObjectPtr& source) {
  if (const TMethodInfo* method = copy->GetType().FindMethod("onGotCloned")) {
    method->invoke(*copy, source);
  }
}

TObjectPtr Clone(const TObjectPtr& object, const TSkipList& skip, TCopyPath& path);

// A copy of a container; the entries are copied with an empty skip list.
template <class Container>
TObjectPtr CloneContainer(const Container& container, const TObjectPtr& object, TCopyPath& path) {
  auto copy = std::make_shared<Container>();
  path.emplace_back(object.get(), copy);
  const TSkipList none({});
  for (const auto& item : container.items) {
    if constexpr (std::is_same_v<Container, TObjectArray>) {
      copy->items.push_back(Clone(item, none, path));  // null entries keep their place
    } else if constexpr (std::is_same_v<Container, TObjectList>) {
      if (item) {
        copy->items.push_back(Clone(item, none, path));
      }
    } else {
      copy->items.emplace(item.first, Clone(item.second, none, path));
    }
  }
  path.pop_back();
  return copy;
}

TObjectPtr Clone(const TObjectPtr& object, const TSkipList& skip, TCopyPath& path) {
  if (!object) {
    return nullptr;
  }
  if (UnboxString(object)) {
    return object;  // texts never change, so sharing is a copy
  }
  for (const auto& [source, copy] : path) {
    if (source == object.get()) {
      return copy;
    }
  }

  // An array keeps its length and an empty one copies to null; a list keeps only its non-null
  // entries; maps keep every key.
  if (const auto* array = dynamic_cast<const TObjectArray*>(object.get())) {
    return array->items.empty() ? nullptr : CloneContainer(*array, object, path);
  }
  if (const auto* list = dynamic_cast<const TObjectList*>(object.get())) {
    return CloneContainer(*list, object, path);
  }
  if (const auto* map = dynamic_cast<const TObjectMap*>(object.get())) {
    return CloneContainer(*map, object, path);
  }
  if (const auto* map = dynamic_cast<const TObjectIntMap*>(object.get())) {
    return CloneContainer(*map, object, path);
  }

  const TTypeInfo& type = object->GetType();
  TObjectPtr copy = type.CreateInstance();
  if (!copy) {
    return nullptr;
  }

  if (const TMethodInfo* selfCopy = type.FindMethod("CloneObject")) {
    selfCopy->invoke(*copy, object);
    NotifyCloned(copy, object);
    return copy;
  }

  path.emplace_back(object.get(), copy);
  const TSkipList none({});
  for (const TFieldInfo* field : type.GetFields()) {
    if (skip.Contains(field->name)) {
      continue;
    }
    TObjectPtr value = field->get(*object);
    if (!value) {
      continue;
    }
    if (field->HasMetadata("NoClone")) {
      continue;
    }
    if (field->HasMetadata("CloneUseReference") || !field->type) {
      field->set(*copy, value);
    } else {
      field->set(*copy, Clone(value, none, path));
    }
  }
  path.pop_back();

  NotifyCloned(copy, object);
  return copy;
}

const TFieldInfo* FindMatchingField(const TTypeInfo& type, const TFieldInfo& like) {
  for (const TFieldInfo* field : type.GetFields()) {
    if (!EqualsIgnoreCase(field->name, like.name)) {
      continue;
    }
    if (!field->type && !like.type) {
      return field;
    }
    if (field->type && like.type && field->type->IsA(*like.type)) {
      return field;
    }
  }
  return nullptr;
}

}  // namespace

double THelper::ATanFunction(double x, double factor) {
  // The ratio of two arc tangents is the same in degrees as in radians.
  return std::atan(x * factor) / std::atan(factor);
}

double THelper::logisticFunction(double x, double limit, double rate, double start) {
  return limit / (1 + (limit / start - 1) * std::exp(-limit * rate * x));
}

double THelper::LogisticalInfluence(double x, double strength) {
  return 1 - logisticFunction(100 * x, 1, strength, 0.001);
}

double THelper::LogisticalInfluence_Tangens(double x, double strength, int32_t ripple) {
  const double wave = ripple * std::fabs(0.03f * std::sin(95 * x * kRadPerDeg));
  return MathHelper::Clamp(static_cast<float>(std::tanh(2.5 * strength * x) + wave), 0, 1);
}

double THelper::LogisticalInfluence_Euler(double x, double strength, int32_t ripple) {
  const double wave = ripple * std::fabs(0.01f * std::sin(155 * x * kRadPerDeg));
  return 1 - (std::exp(-strength * x) + wave);
}

bool THelper::MouseIn(int32_t x, int32_t y, int32_t w, int32_t h) {
  return IsIn(SaturateToInt(MOUSEMANAGER->x), SaturateToInt(MOUSEMANAGER->y), x, y, w, h);
}

bool THelper::MouseInRect(const TRectangle& rect) {
  return MouseIn(SaturateToInt(rect.position->x), SaturateToInt(rect.position->y),
                 SaturateToInt(rect.dimension->x), SaturateToInt(rect.dimension->y));
}

bool THelper::IsIn(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  // In 64 bits, so that a far edge beyond the integer range cannot wrap.
  return x >= rx && x < static_cast<int64_t>(rx) + rw && y >= ry &&
         y < static_cast<int64_t>(ry) + rh;
}

bool THelper::DoMeet(float a1, float a2, float b1, float b2) {
  return std::min(b1, b2) <= std::max(a1, a2) && std::max(b1, b2) >= std::min(a1, a2);
}

TVec2DPtr THelper::GetTweenedPoint(const TVec2D& p1, const TVec2D& p2, float tween, bool steady) {
  const auto tweenOf = steady ? &MathHelper::SteadyTween : &MathHelper::Tween;
  return std::make_shared<TVec2D>()->Init(tweenOf(p2.x, p1.x, tween), tweenOf(p2.y, p1.y, tween));
}

TObjectPtr THelper::CloneObject(const TObjectPtr& object, std::string_view skipFields) {
  TCopyPath path;
  return Clone(object, TSkipList(skipFields), path);
}

TObjectPtr THelper::TakeOverObjectValues(const TObjectPtr& source, TObjectPtr& target,
                                         std::string_view skipFields) {
  if (!source) {
    target = nullptr;
    return nullptr;
  }
  if (!target) {
    return target;
  }
  const TSkipList skip(skipFields);
  for (const TFieldInfo* field : source->GetType().GetFields()) {
    if (skip.Contains(field->name)) {
      continue;
    }
    if (const TFieldInfo* targetField = FindMatchingField(target->GetType(), *field)) {
      targetField->set(*target, field->get(*source));
    }
  }
  return target;
}
