#pragma once
// A stack of saved drawing states. Drawing code pushes the state (colours, blend mode, origin,
// scale, rotation, viewport), changes what it needs and pops to hand the state back unchanged;
// the GUI manager does so around every narrowed viewport. The stack lives for the whole program.
// Main thread only, inside the render pass.

#include <memory>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class TRenderConfig;
using TRenderConfigPtr = std::shared_ptr<TRenderConfig>;

// One saved state; only Push fills it.
class TRenderConfig : public TObject {
  QUORM_CLASS(TRenderConfig, TObject)
 public:
  TColorPtr clsColor;
  TColorPtr color;  // drawing colour with its alpha
  int blendMode = 0;
  TVec2DPtr scale;
  TVec2DPtr origin;
  float rotation = 0;
  TRectanglePtr viewPort;  // as the graphics manager reports it (designed coordinates)

  // The stack; the last element is the top.
  static std::vector<TRenderConfigPtr> list;

  // Restores and removes the top; null (restoring nothing) for an empty stack.
  static TRenderConfigPtr Pop();
  // Removes the configuration without restoring anything.
  static void RemoveConfig(const TRenderConfigPtr& config);
  // Saves the current state on top of the stack.
  static TRenderConfigPtr Push();
  // The intersection of all stacked viewports; null for an empty stack.
  static TRectanglePtr GetStackedViewPort();
  // Sets the graphics manager's viewport to the stacked one (the whole window for an empty
  // stack); returns null.
  static TRectanglePtr SetStackedViewPort();
};
