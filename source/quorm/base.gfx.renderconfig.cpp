/*
 * Copies the platform's global drawing state into a TRenderConfig and writes it back later, with
 * the static list as the stack between the two. Pushes and pops have to be paired in reverse
 * order, since Pop restores whatever lies on top. Viewports go through the graphics manager, the
 * rest through TColor and the platform's own calls. The stacked viewport is worked out from the
 * saved ones and leaves the stack as it is.
 */
#include "quorm/base.gfx.renderconfig.h"

#include <algorithm>

#include "platform/platform.gfx.h"
#include "quorm/base.util.graphicsmanager.h"

QUORM_REGISTER_CLASS(TRenderConfig)

std::vector<TRenderConfigPtr> TRenderConfig::list;

TRenderConfigPtr TRenderConfig::Push() {
  auto config = std::make_shared<TRenderConfig>();
  config->color = std::make_shared<TColor>()->get();
  config->clsColor = std::make_shared<TColor>()->getFromClsColor();
  config->blendMode = GetBlend();
  config->rotation = GetRotation();
  float x = 0;
  float y = 0;
  GetOrigin(x, y);
  config->origin = std::make_shared<TVec2D>()->Init(x, y);
  // x and y are reused here, so the origin has to be stored before this call overwrites them.
  GetScale(x, y);
  config->scale = std::make_shared<TVec2D>()->Init(x, y);
  int vx = 0, vy = 0, vw = 0, vh = 0;
  GetGraphicsManager()->GetViewport(vx, vy, vw, vh);
  config->viewPort =
      std::make_shared<TRectangle>()->Init(static_cast<float>(vx), static_cast<float>(vy),
                                           static_cast<float>(vw), static_cast<float>(vh));
  list.push_back(config);
  return config;
}

TRenderConfigPtr TRenderConfig::Pop() {
  if (list.empty()) {
    return nullptr;
  }
  TRenderConfigPtr config = list.back();
  list.pop_back();
  config->color->setRGBA();
  config->clsColor->setCls();
  SetBlend(config->blendMode);
  SetOrigin(config->origin->x, config->origin->y);
  SetScale(config->scale->x, config->scale->y);
  SetRotation(config->rotation);
  GetGraphicsManager()->SetViewport(config->viewPort->GetIntX(), config->viewPort->GetIntY(),
                                    config->viewPort->GetIntW(), config->viewPort->GetIntH());
  return config;
}

// The entry is matched by pointer and may lie anywhere in the stack; one that is not listed
// changes nothing.
void TRenderConfig::RemoveConfig(const TRenderConfigPtr& config) {
  const auto found = std::find(list.begin(), list.end(), config);
  if (found != list.end()) {
    list.erase(found);
  }
}

TRectanglePtr TRenderConfig::GetStackedViewPort() {
  if (list.empty()) {
    return nullptr;
  }
  // Works on a copy, because Intersect changes its object and would otherwise shrink the saved
  // viewport that Pop restores.
  TRectanglePtr result = list.front()->viewPort->Copy();
  for (size_t i = 1; i < list.size(); ++i) {
    result->Intersect(*list[i]->viewPort);
  }
  return result;
}

TRectanglePtr TRenderConfig::SetStackedViewPort() {
  const auto gm = GetGraphicsManager();
  if (const auto stacked = GetStackedViewPort()) {
    gm->SetViewport(stacked->GetIntX(), stacked->GetIntY(), stacked->GetIntW(), stacked->GetIntH());
  } else {
    gm->SetViewport(0, 0, gm->GetRealWidth(), gm->GetRealHeight());
  }
  return nullptr;
}
