#include "quorm/base.gfx.spriteatlas.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/platform.gfx.h"

QUORM_REGISTER_CLASS(TSpritePacker)
QUORM_REGISTER_CLASS(TSpriteAtlas)

// Binary-tree packing: every leaf is a free rectangle. Placing an element walks the tree (first
// child first) to the first free leaf that is large enough, cuts it into the part that fits the
// element and the rest, along the axis that leaves the larger remainder whole, and repeats on
// the fitting part until a leaf of exactly the element's size sits in its top-left corner.
// The walk order and the cut rule fix every position, so fonts and sprite packs come out the
// same on every run.

void TSpritePacker::setRect(int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  x = rx;
  y = ry;
  w = rw;
  h = rh;
}

TSpritePacker* TSpritePacker::pack(int32_t width, int32_t height) {
  if (childNode1 || childNode2) {
    TSpritePacker* found = childNode1 ? childNode1->pack(width, height) : nullptr;
    if (found) {
      return found;
    }
    return childNode2 ? childNode2->pack(width, height) : nullptr;
  }
  if (occupied || width > w || height > h) {
    return nullptr;
  }
  if (width == w && height == h) {
    occupied = 1;
    return this;
  }
  splitArea(width, height);
  return childNode1->pack(width, height);
}

void TSpritePacker::splitArea(int32_t width, int32_t height) {
  // 64-bit differences: sizes outside the usual range must not overflow.
  const int64_t dw = static_cast<int64_t>(w) - width;
  const int64_t dh = static_cast<int64_t>(h) - height;
  childNode1 = std::make_shared<TSpritePacker>();
  childNode2 = std::make_shared<TSpritePacker>();
  if (dw > dh) {
    childNode1->setRect(x, y, width, h);
    childNode2->setRect(x + width, y, w - width, h);
  } else {
    childNode1->setRect(x, y, w, height);
    childNode2->setRect(x, y + height, w, h - height);
  }
}

std::string TSpritePacker::ToString() const {
  return "rect : " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
         std::to_string(h);
}

TSpriteAtlasPtr TSpriteAtlas::Create(int32_t width, int32_t height) {
  auto atlas = std::make_shared<TSpriteAtlas>();
  atlas->w = width;
  atlas->h = height;
  atlas->packer->setRect(0, 0, width, height);
  return atlas;
}

int32_t TSpriteAtlas::AddElement(const std::string& name, int32_t width, int32_t height) {
  TSpritePacker* node = packer->pack(width, height);
  while (!node) {
    const int32_t oldW = w;
    const int32_t oldH = h;
    IncreaseSize(0, 0);
    // Growth stops at the largest int; without that check the loop would never end.
    if (w == oldW && h == oldH) {
      throw std::runtime_error("TSpriteAtlas.AddElement: no room for \"" + name +
                               "\" in an atlas of the largest size");
    }
    Repack();
    node = packer->pack(width, height);
  }
  elements[name] =
      std::make_shared<TRectangle>()->Init(static_cast<float>(node->x), static_cast<float>(node->y),
                                           static_cast<float>(width), static_cast<float>(height));
  return 0;
}

void TSpriteAtlas::Repack() {
  // A placement below may grow the atlas and repack it again (from the elements placed so far);
  // this pass then goes on with the next name of its own copy.
  const std::map<std::string, TRectanglePtr> previous = elements;
  packer = std::make_shared<TSpritePacker>();
  packer->setRect(0, 0, w, h);
  elements.clear();
  for (const auto& [name, rect] : previous) {
    AddElement(name, rect->GetIntW(), rect->GetIntH());
  }
}

void TSpriteAtlas::Draw(float x, float y) {
  SetColor(255, 100, 100);
  DrawRect(x, y, static_cast<float>(w), static_cast<float>(h));
  SetColor(50, 100, 200);
  for (const auto& [name, rect] : elements) {
    DrawRect(rect->GetX() + 1, rect->GetY() + 1, rect->GetW() - 2, rect->GetH() - 2);
  }
}

void TSpriteAtlas::IncreaseSize(int32_t width, int32_t height) {
  if (width != 0 || height != 0) {
    if (width != 0) {
      w = width;
    }
    if (height != 0) {
      h = height;
    }
  } else if (h < w) {
    h = nextPow2(h);
  } else {
    w = nextPow2(w);
  }
  packer->setRect(0, 0, w, h);
}

int32_t TSpriteAtlas::nextPow2(int32_t n) {
  int64_t p = 1;
  while (p <= n) {
    p *= 2;
  }
  return static_cast<int32_t>(std::min<int64_t>(p, std::numeric_limits<int32_t>::max()));
}
