/*
 * Keeps a tree of entities that is updated and drawn from the top down, and a collection that
 * finds entities by GUID. A parent holds its children strongly and a child points back weakly, so
 * adding and removing must keep both sides in step. Screen position and size are not stored: they
 * are worked out on demand by walking up through the parents. Movement scales the timer's delta by
 * a world speed factor before it applies the velocity.
 */
#include "quorm/base.framework.entity.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.numeric.h"
#include "quorm/base.util.deltatimer.h"

QUORM_REGISTER_CLASS(TEntityBase)
QUORM_REGISTER_CLASS(TRenderableEntity)
QUORM_REGISTER_CLASS(TEntity)
QUORM_REGISTER_CLASS(TEntityCollection)

int TEntityBase::LastID = 0;
// GetWorldSpeedFactor uses this only for an entity with neither a factor of its own nor a custom
// factor function.
float TEntity::globalWorldSpeedFactor = 1.0f;
// Multiplied into every result of GetWorldSpeedFactor, so it also reaches entities with a factor
// of their own.
float TEntity::globalWorldSpeedFactorMod = 1.0f;

namespace {

// A screen extent that starts at `start` with length `length`, cut off at the parent's far edge
// `limit`. Edges are truncated to whole pixels before the difference is taken.
float ClippedExtent(float start, float length, float limit) {
  if (length < 0) {
    return 0;
  }
  // Start 10.6 and length 5.5 end at 16.1, which gives 16 - 10 = 6 pixels. The difference is taken
  // in 64 bits so that two values at opposite ends of the int range cannot overflow it.
  const int64_t end = SaturateToInt(std::min(start + length, limit));
  const int64_t begin = SaturateToInt(start);
  // A start beyond the limit gives a negative difference: start 120 with limit 100 is -20,
  // returned as 0.
  return static_cast<float>(std::max<int64_t>(0, end - begin));
}

}  // namespace

// --- TEntityBase -------------------------------------------------------------------------------

TEntityBase::TEntityBase() : id(++LastID) {
  // While this constructor runs the object is only a TEntityBase, so the virtual call resolves
  // to the base generator: every entity starts out as "entitybase-<id>".
  SetGUID("");
}

// GUID can be empty again after construction; the name is then generated on the first request and
// kept, so later calls return the same one.
std::string TEntityBase::GetGUID() {
  if (GUID.empty()) {
    GUID = GenerateGUID();
  }
  return GUID;
}

// An empty string asks for a generated name. Called on a finished TEntity with id 7 it gives
// "entity-7", replacing the "entitybase-7" set during construction.
int TEntityBase::SetGUID(const std::string& guid) {
  GUID = guid.empty() ? GenerateGUID() : guid;
  return 0;
}

std::string TEntityBase::GenerateGUID() const {
  return "entitybase-" + std::to_string(id);
}

// --- TRenderableEntity -------------------------------------------------------------------------

bool TRenderableEntity::hasEntityOption(int bit) const {
  // One matching bit is enough, so a combined mask does not test that all its bits are set.
  return (_entityOptions & bit) != 0;
}

void TRenderableEntity::setEntityOption(int bit, bool enable) {
  if (enable) {
    _entityOptions |= bit;
  } else {
    _entityOptions &= ~bit;
  }
}

bool TRenderableEntity::HasChild(const TRenderableEntityPtr& child) const {
  return std::find(childEntities.begin(), childEntities.end(), child) != childEntities.end();
}

// With three children, index 1 inserts before the second, while -1 or 3 appends. Child and offset
// go to the same index in both arrays because RenderChildren pairs them by position.
int TRenderableEntity::AddChild(const TRenderableEntityPtr& child, const TVec2DPtr& offset,
                                int index) {
  if (!child) {
    return 0;
  }
  // A missing offset is stored as a zero vector, not left out, so that the arrays keep the same
  // length.
  TVec2DPtr childOffset = offset ? offset : std::make_shared<TVec2D>();
  if (index >= 0 && static_cast<std::size_t>(index) < childEntities.size()) {
    childEntities.insert(childEntities.begin() + index, child);
    childOffsets.insert(childOffsets.begin() + index, std::move(childOffset));
  } else {
    childEntities.push_back(child);
    childOffsets.push_back(std::move(childOffset));
  }
  // Empty when this entity is not owned by a shared pointer; the child then has no parent.
  child->parent = std::static_pointer_cast<TRenderableEntity>(weak_from_this().lock());
  return 0;
}

// Takes out every occurrence of the child, and returns 0 whether or not one was found.
int TRenderableEntity::RemoveChild(const TRenderableEntityPtr& child) {
  if (!child) {
    return 0;
  }
  // Backwards, so that removals do not shift the indexes still to be visited.
  for (auto i = static_cast<int>(childEntities.size()) - 1; i >= 0; --i) {
    if (childEntities[static_cast<std::size_t>(i)] == child) {
      RemoveChildAtIndex(i);
    }
  }
  return 0;
}

// Any negative index means the last child. With three children, -1 and -5 both remove index 2, and
// 3 removes nothing. Returns 1 only when a child was taken out.
int TRenderableEntity::RemoveChildAtIndex(int index) {
  if (childEntities.empty()) {
    return 0;
  }
  if (index < 0) {
    index = static_cast<int>(childEntities.size()) - 1;
  }
  const auto at = static_cast<std::size_t>(index);
  if (at >= childEntities.size()) {
    return 0;
  }
  if (childEntities[at]) {
    // Done before the erase, which may drop the last reference to the child. A child that lives on
    // elsewhere then computes its screen position without a parent.
    childEntities[at]->parent.reset();
  }
  childEntities.erase(childEntities.begin() + index);
  // The two arrays are public; keep going even if someone left them of different lengths.
  if (at < childOffsets.size()) {
    childOffsets.erase(childOffsets.begin() + index);
  }
  return 1;
}

int TRenderableEntity::Render(float x, float y, const TVec2DPtr& alignment) {
  return RenderChildren(x, y, alignment);
}

// Moves the area for the length of one Render, so that drawing based on GetScreenX and GetScreenY
// lands there. With a parent, x and y are still relative to it. The old position is written back
// afterwards, which also undoes a move made during that Render.
int TRenderableEntity::RenderAt(float x, float y, const TVec2DPtr& alignment) {
  const float oldX = area->GetX();
  const float oldY = area->GetY();
  area->SetXY(x, y);
  Render(0, 0, alignment);
  area->SetXY(oldX, oldY);
  return 0;
}

int TRenderableEntity::Update() {
  return UpdateChildren();
}

int TRenderableEntity::RenderChildren(float x, float y, const TVec2DPtr& alignment) {
  // By index, so that a child's Render may add or remove children without invalidating the walk.
  for (std::size_t i = 0; i < childEntities.size(); ++i) {
    // The copied pointer keeps the child alive even if its Render removes it from the list.
    const TRenderableEntityPtr child = childEntities[i];
    if (!child) {
      continue;
    }
    const TVec2DPtr offset = i < childOffsets.size() ? childOffsets[i] : nullptr;
    const float dx = offset ? offset->x : 0.0f;
    const float dy = offset ? offset->y : 0.0f;
    // Offsets add up on the way down: a child offset by 5 inside one offset by 10 receives 15 when
    // the top is rendered at 0.
    child->Render(x + dx, y + dy, alignment);
  }
  return 0;
}

int TRenderableEntity::UpdateChildren() {
  // By index; a child that removed itself in its update leaves its place to the next child,
  // which is then updated at the same index.
  for (std::size_t i = 0; i < childEntities.size();) {
    const TRenderableEntityPtr child = childEntities[i];
    if (child) {
      child->Update();
    }
    // The size is tested again because the update may have shortened the list. A null entry equals
    // itself and is stepped over.
    if (i < childEntities.size() && childEntities[i] == child) {
      ++i;
    }
  }
  return 0;
}

bool TRenderableEntity::OverlapsVisually(const TRenderableEntityPtr& other) const {
  if (!other) {
    return false;
  }
  return GetScreenBoundingBox()->Intersects(*other->GetScreenBoundingBox());
}

TRectanglePtr TRenderableEntity::GetScreenArea() const {
  auto rect = std::make_shared<TRectangle>();
  rect->setXYWH(GetScreenX(), GetScreenY(), GetScreenWidth(), GetScreenHeight());
  return rect;
}

// A child at 20 under a parent at 100 is at 120, plus whatever the parent's GetChildX returns. The
// childOffsets take no part here; they reach a child only through the arguments of Render.
float TRenderableEntity::GetScreenX() const {
  const TRenderableEntityPtr owner = parent.lock();
  if (owner && !hasEntityOption(OPTION_IGNORE_PARENT_SCREENCOORDS)) {
    return owner->GetScreenX() + owner->GetChildX(this) + area->GetX();
  }
  return area->GetX();
}

float TRenderableEntity::GetScreenY() const {
  const TRenderableEntityPtr owner = parent.lock();
  if (owner && !hasEntityOption(OPTION_IGNORE_PARENT_SCREENCOORDS)) {
    return owner->GetScreenY() + owner->GetChildY(this) + area->GetY();
  }
  return area->GetY();
}

// A child at 20 with width 60, in a parent at 100 with width 50, runs from 120 to 180 and is cut
// at 150, leaving 30. The parent's width is itself clipped by its own parent. Only the far edge
// cuts, and a parent with negative width sets no limit.
float TRenderableEntity::GetScreenWidth() const {
  const TRenderableEntityPtr owner = parent.lock();
  if (owner && !hasEntityOption(OPTION_IGNORE_PARENT_SCREENLIMIT) && owner->area->GetW() >= 0) {
    return ClippedExtent(GetScreenX(), area->GetW(), owner->GetScreenX() + owner->GetScreenWidth());
  }
  return std::max(0.0f, area->GetW());
}

float TRenderableEntity::GetScreenHeight() const {
  const TRenderableEntityPtr owner = parent.lock();
  // Judged separately from the width, so a parent may limit one axis and leave the other free.
  if (owner && !hasEntityOption(OPTION_IGNORE_PARENT_SCREENLIMIT) && owner->area->GetH() >= 0) {
    return ClippedExtent(GetScreenY(), area->GetH(),
                         owner->GetScreenY() + owner->GetScreenHeight());
  }
  return std::max(0.0f, area->GetH());
}

TVec2DPtr TRenderableEntity::GetScreenPos() const {
  auto pos = std::make_shared<TVec2D>();
  pos->SetXY(GetScreenX(), GetScreenY());
  return pos;
}

float TRenderableEntity::GetChildX(const TRenderableEntity* /*child*/) const {
  return 0;
}

float TRenderableEntity::GetChildY(const TRenderableEntity* /*child*/) const {
  return 0;
}

bool TRenderableEntity::HasSize() const {
  return area->GetW() > 0 && area->GetH() > 0;
}

std::string TRenderableEntity::GenerateGUID() const {
  return "renderableentity-" + std::to_string(id);
}

// --- TEntity -----------------------------------------------------------------------------------

TEntity::TEntity() {
  name = "TEntity";
}

float TEntity::GetGlobalWorldSpeedFactor() {
  return globalWorldSpeedFactor * globalWorldSpeedFactorMod;
}

// The entity's own factor wins, then the custom function, then the global factor. Zero is a valid
// own factor and stops the entity; a negative one means unset. An own factor of 0.5 with a global
// modifier of 2 gives 1, whatever globalWorldSpeedFactor is.
float TEntity::GetWorldSpeedFactor() const {
  if (worldSpeedFactor >= 0) {
    return worldSpeedFactor * globalWorldSpeedFactorMod;
  }
  if (HasCustomSpeedFactorFunc()) {
    return RunCustomSpeedFactorFunc() * globalWorldSpeedFactorMod;
  }
  return GetGlobalWorldSpeedFactor();
}

int TEntity::SetVelocity(float x, float y) {
  if (!velocity) {
    velocity = std::make_shared<TVec2D>();
  }
  velocity->SetXY(x, y);
  return 0;
}

float TEntity::GetSpeed() const {
  const TVec2DPtr v = GetVelocity();
  return v ? v->GetMagnitude() : 0.0f;
}

float TEntity::GetDeltaTime() const {
  return GetDeltaTimer().GetDelta() * GetWorldSpeedFactor();
}

// The old position is recorded before the velocity is looked at, so for an entity without one it
// equals the current position. Velocity 100 with delta 0.05 and speed factor 2 moves it by 10.
int TEntity::Move() {
  oldPosition->SetXY(area->GetX(), area->GetY());
  const TVec2DPtr v = GetVelocity();
  if (!v) {
    return 0;
  }
  const float dt = GetDeltaTime();
  area->MoveXY(v->x * dt, v->y * dt);
  return 0;
}

// Children update first and so still see this entity where it was before its move.
int TEntity::Update() {
  UpdateChildren();
  Move();
  return 0;
}

std::string TEntity::GenerateGUID() const {
  return "entity-" + std::to_string(id);
}

// --- TEntityCollection -------------------------------------------------------------------------

TEntityCollection* TEntityCollection::Initialize() {
  entries.clear();
  entriesCount = -1;
  _entriesMapEnumerator.reset();
  return this;
}

TEntityBasePtr TEntityCollection::GetByGUID(const std::string& guid) const {
  const auto found = entries.find(guid);
  return found == entries.end() ? nullptr : found->second;
}

// -1 marks the count as stale; it is taken from the map on the next request. Code that changes the
// entries must set it back to -1, as Add and Remove do.
int TEntityCollection::GetCount() {
  if (entriesCount < 0) {
    entriesCount = static_cast<int>(entries.size());
  }
  return entriesCount;
}

// An entity with a GUID already present replaces the earlier one, and the result is still 1.
int TEntityCollection::Add(const TEntityBasePtr& entity) {
  if (!entity) {
    return 0;
  }
  entries[entity->GetGUID()] = entity;
  entriesCount = -1;
  return 1;
}

// Matches by the present GUID, not by object, so the GUID must not change between Add and Remove.
int TEntityCollection::Remove(const TEntityBasePtr& entity) {
  if (!entity || entity->GUID.empty()) {
    return 0;
  }
  if (entries.erase(entity->GUID) == 0) {
    return 0;
  }
  entriesCount = -1;
  return 1;
}

// The collection has a single enumeration state: a second call restarts the walk, also for a loop
// already under way.
TEntityCollection* TEntityCollection::ObjectEnumerator() {
  _entriesMapEnumerator = TEnumeratorState{};
  return this;
}

// Remembers the last key instead of an iterator, so entries may be removed during the walk. With
// keys a, b and c, after a was returned and b removed, the next is c. An entry added before the
// last key is not visited.
std::map<std::string, TEntityBasePtr>::const_iterator TEntityCollection::NextEntry() const {
  if (!_entriesMapEnumerator) {
    return entries.end();
  }
  if (!_entriesMapEnumerator->started) {
    return entries.begin();
  }
  return entries.upper_bound(_entriesMapEnumerator->lastKey);
}

bool TEntityCollection::HasNext() const {
  return NextEntry() != entries.end();
}

// Returns null at the end, and also when ObjectEnumerator was not called first.
TEntityBasePtr TEntityCollection::NextObject() {
  const auto next = NextEntry();
  if (next == entries.end()) {
    return nullptr;
  }
  _entriesMapEnumerator->started = true;
  _entriesMapEnumerator->lastKey = next->first;
  return next->second;
}
