#pragma once
// General helpers used across the system: interval and point tests, a list shuffle, a map
// count, point tweening, influence curves, and a deep copy of objects through the fields they
// expose to the class registry. Static functions only; never instantiated.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class THelper {
 public:
  THelper() = delete;

  // atan(x * factor) / atan(factor): 0 at x = 0, 1 at x = 1, steeper for a larger factor.
  static double ATanFunction(double x, double factor);
  // Logistic growth from `start` at x = 0 towards `limit`.
  static double logisticFunction(double x, double limit, double rate, double start);
  // Close to 1 for small x, falling to 0.
  static double LogisticalInfluence(double x, double strength);
  // tanh(2.5 strength x) plus an optional ripple (ripple = 0: none), clamped to 0 .. 1.
  static double LogisticalInfluence_Tangens(double x, double strength, int32_t ripple);
  // 1 - (e^(-strength x) + ripple term), not clamped.
  static double LogisticalInfluence_Euler(double x, double strength, int32_t ripple);

  // The number of non-null values.
  template <class Key, class Value>
  static int32_t CountMap(const std::map<Key, std::shared_ptr<Value>>& map);
  // A shuffled copy; the given list stays as it is. Every swap partner is drawn from the whole
  // list with RandRange, so the draws of the shared random source decide the order.
  template <class T>
  static std::vector<T> ShuffleList(const std::vector<T>& list);

  // Whether the mouse manager's position of this update (designed coordinates, truncated) lies
  // in the rectangle, as IsIn.
  static bool MouseIn(int32_t x, int32_t y, int32_t w, int32_t h);
  // MouseIn with the rectangle's values truncated.
  static bool MouseInRect(const TRectangle& rect);
  // x in rx .. rx + rw and y in ry .. ry + rh, the right and lower edge excluded.
  static bool IsIn(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t rw, int32_t rh);
  // Whether the closed intervals a1 .. a2 and b1 .. b2 (ends in any order) overlap or touch.
  static bool DoMeet(float a1, float a2, float b1, float b2);
  // p2 at tween 0, p1 at tween 1; `steady` snaps to the end once within 0.1 of it.
  static TVec2DPtr GetTweenedPoint(const TVec2D& p1, const TVec2D& p2, float tween, bool steady);

  // A deep copy through the registered fields: strings stay shared, a class with a method
  // "CloneObject" copies itself, every other object is created anew and its fields copied
  // (plain values by value, objects deeply, unless the field carries "NoClone" or
  // "CloneUseReference"); a method "onGotCloned" then runs on the copy. `skipFields` lists field
  // names separated by blanks, in any letter case. An object met again while it is itself being
  // copied (a reference cycle) becomes a reference to its copy.
  static TObjectPtr CloneObject(const TObjectPtr& object, std::string_view skipFields = {});
  // Sets each field of `target` that has the name of a field of `source` (not skipped) and a
  // type that is or derives from that field's type, to the source's value (objects shared).
  // A null source makes the target null. Returns the target.
  static TObjectPtr TakeOverObjectValues(const TObjectPtr& source, TObjectPtr& target,
                                         std::string_view skipFields = {});
};

template <class Key, class Value>
int32_t THelper::CountMap(const std::map<Key, std::shared_ptr<Value>>& map) {
  int32_t count = 0;
  for (const auto& entry : map) {
    if (entry.second) {
      ++count;
    }
  }
  return count;
}

template <class T>
std::vector<T> THelper::ShuffleList(const std::vector<T>& list) {
  std::vector<T> items = list;
  const auto count = static_cast<int32_t>(items.size());
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t j = RandRange(0, count - 1);
    std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
  }
  return items;
}
