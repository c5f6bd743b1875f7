#pragma once
// TGUISimpleRect: the plainest GUI object, a managed rectangle without content.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.h"

class TGUISimpleRect;
using TGUISimpleRectPtr = std::shared_ptr<TGUISimpleRect>;

class TGUISimpleRect : public TGUIobject {
  QUORM_CLASS(TGUISimpleRect, TGUIobject)

 public:
  int DrawContent() override { return 0; }
  // Sets position, size (a null dimension keeps -1, -1) and state limit, then registers with
  // the GUI manager.
  virtual TGUISimpleRectPtr Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                   const std::string& limitState = "");
  // The screen rectangle filled at half alpha in the current colour.
  virtual int DrawDebug();
};
