#pragma once
// TTileMapPersonUnit: a person's body on the office map. It appears at the spawn point when the
// person's shift begins, walks A* routes to the first device without a worker and works there,
// walks to a free floor cell to rest when energy runs low, idles, and walks back to the spawn
// point and disappears at the end of the shift or when the person is fired. The action state,
// task, energy and shift live in the person; the unit reads and writes them there. It owns its
// frame animations and its thought bubbles (children). The map's entity layer owns the unit;
// the unit holds its person. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game.mapitems.h"
#include "game/game.person.h"
#include "quorm/base.gfx.spriteframeanimation.h"
#include "quorm/base.util.event.h"

class TTileMapPersonUnit;
using TTileMapPersonUnitPtr = std::shared_ptr<TTileMapPersonUnit>;

class TTileMapPersonUnit : public TTileMapUnit {
  QUORM_CLASS(TTileMapPersonUnit, TTileMapUnit)

 public:
  static constexpr int32_t spawnCol = 10;
  static constexpr int32_t spawnRow = 19;
  static constexpr int64_t spawnDuration = 1000;  // real milliseconds

  // Makes a thought bubble entity for a unit in place of the rising, fading map text (tests
  // watch the bubbles through it). Null: a TTileMapEventEffect.
  static std::function<TRenderableEntityPtr(const std::string& text, int32_t stayTime)>
      thoughtBubbleFactory;
  // Draws a sprite by name with its top-left at (x, y) in place of the sprite registry (tests
  // watch the drawing through it). Null: the registry's sprite is drawn.
  static std::function<int(const std::string& spriteName, float x, float y)> drawSprite;

  // Whether the in-game screen has this person selected; null: none is.
  static std::function<bool(const TPerson& person)> isSelectedPerson;
  // Draws one line of the debug overlay as a text block of height 12 (bitmap font "default",
  // size 11). Null: the overlay is not drawn.
  static std::function<void(const std::string& text, float x, float y, float width)> drawDebugLine;

  std::shared_ptr<TPerson> person;
  std::string spriteBaseName;
  int32_t lookDirection = 0;
  TSpriteFrameAnimationCollectionPtr frameAnimations;
  std::string targetItemGUID;

  // Fills the animations (one draw for the idle frame times) and draws the walking speed.
  TTileMapPersonUnit();

  int32_t IsPersonUnit() const override { return 1; }
  std::string GetPersonGUID() const override;
  int Render(float xOffset, float yOffset, const TVec2DPtr& alignment) override;
  int Update() override;
  int SetTarget(int32_t column, int32_t rowIndex) override;
  int RemoveTarget() override;
  int OnReachTargetStep() override;
  int OnReachTarget() override;

  int UnsetPerson() override;
  // Binds the person and registers the unit's two listeners (after construction).
  virtual int SetPerson(const std::shared_ptr<TPerson>& newPerson);
  virtual int PlaceAtSpawnPoint();
  virtual int GoToSpawnPoint();
  virtual int StartFromSpawnPoint();
  virtual int onAssignWorker(const TEventPtr& event);
  virtual int onCreateProductionPoints(const TEventPtr& event);
  // The kind is not used.
  virtual int CreateThoughtBubble(int32_t kind, const std::string& text, int32_t stayTime);
  virtual int MoveToProductionDevice(const std::string& deviceGUID);
  virtual TSpriteFrameAnimationCollectionPtr GetFrameAnimations();
  virtual std::string GetAnimationToUse();
  virtual int GetPersonCurrentTask();
  virtual int GetPersonActionState();
  virtual int SetPersonCurrentTask(int task);
  virtual int SetPersonActionState(int state);
  virtual int StartIdling();
  virtual int StopIdling();
  virtual int IsIdling();
  virtual int TargetUsableProductionDevice();
  virtual int TargetSparetimeDevice();
  virtual int CheckTargetItem();
  virtual int UpdateAnimation();
  virtual int UpdateSpawningAndDespawningAction();

  // The overlay drawn (while TGame::debug is on) for the selected person at (x, y).
  virtual int RenderDebug(float x, float y);
  // Fade of the person while spawning or despawning, 0 to 1.
  float GetSpawnFade() const;

 private:
  std::vector<TLinkPtr> _registeredPersonEventListeners;
  int PathLength() const;
  // Plans around cells that became blocked on the way; 1 when the route changed.
  int KeepRouteClear();
  // Walks off a blocked cell the person stands on or is heading for; 1 when it set out.
  int LeaveBlockedCell();
  bool IsCellWalkable(int32_t cellCol, int32_t cellRow) const;
  // Turns a walker heading into a blocked cell to the cell it is nearest to; true when it did.
  bool HeadForNearestCellIfBlocked();
  int32_t CellCol() const { return static_cast<int32_t>(col); }
  int32_t CellRow() const { return static_cast<int32_t>(row); }
};
