/*
 * Gives the rectangle its geometry through CreateBase and Resize before handing it to the GUI
 * manager, so the manager receives an object already placed and sized.
 */
#include "quorm/base.gfx.gui.simplerect.h"

#include "platform/platform.gfx.h"

QUORM_REGISTER_CLASS(TGUISimpleRect)

TGUISimpleRectPtr TGUISimpleRect::Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                         const std::string& limitState) {
  CreateBase(position, dimension, limitState);
  Resize(dimension ? dimension->x : -1, dimension ? dimension->y : -1);
  TGUIManager::GetInstance()->Add(SelfAs<TGUIobject>(), 0);
  return SelfAs<TGUISimpleRect>();
}

int TGUISimpleRect::DrawDebug() {
  SetAlpha(0.5f);
  DrawRect(GetScreenX(), GetScreenY(), GetScreenWidth(), GetScreenHeight());
  // Alpha ends at 1, whatever it was before the call.
  SetAlpha(1.0f);
  return 0;
}
