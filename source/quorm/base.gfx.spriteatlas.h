#pragma once
// Places named rectangles of given sizes inside one larger rectangle without overlap, growing it
// in powers of two when an element does not fit. It decides positions only and owns no pixels:
// the bitmap fonts lay out their char map with it, the game its run-time sprite packs. Users
// read the placed rectangles straight from `elements`.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.util.rectangle.h"

class TSpritePacker;
class TSpriteAtlas;
using TSpritePackerPtr = std::shared_ptr<TSpritePacker>;
using TSpriteAtlasPtr = std::shared_ptr<TSpriteAtlas>;

// One node of the packing tree: a free or used rectangle. A node has either both children or
// none; the tree owns its nodes downward.
class TSpritePacker : public TObject {
  QUORM_CLASS(TSpritePacker, TObject)
 public:
  TSpritePackerPtr childNode1;
  TSpritePackerPtr childNode2;
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  int32_t occupied = 0;  // set when an element fills this leaf exactly

  virtual void setRect(int32_t rx, int32_t ry, int32_t rw, int32_t rh);
  // The leaf that now holds an element of this size, or null when the subtree has no room.
  virtual TSpritePacker* pack(int32_t width, int32_t height);
  // Replaces both children: the first fits the size in one direction, the second is the rest.
  virtual void splitArea(int32_t width, int32_t height);

  // "rect : x y w h"
  std::string ToString() const override;
};

class TSpriteAtlas : public TObject {
  QUORM_CLASS(TSpriteAtlas, TObject)
 public:
  // Placed rectangles by name, in ascending name order.
  std::map<std::string, TRectanglePtr> elements;
  int32_t w = 0;
  int32_t h = 0;
  TSpritePackerPtr packer = std::make_shared<TSpritePacker>();  // root of the packing tree

  static TSpriteAtlasPtr Create(int32_t width, int32_t height);
  // Places the element, growing and repacking the atlas until it fits; returns 0. A name added
  // again gets a new place; its old space stays taken. Throws when the atlas has reached the
  // largest size an int can hold and still has no room.
  virtual int32_t AddElement(const std::string& name, int32_t width, int32_t height);
  // Places every element again from scratch, in ascending name order.
  virtual void Repack();
  // Debug view: the atlas as a filled rectangle at (x, y) in (255, 100, 100), then each element
  // one pixel inside its border in (50, 100, 200), at its atlas coordinates (not moved by x, y).
  // Leaves the drawing colour at the last one.
  virtual void Draw(float x, float y);
  // Non-zero values become the new width / height; with both 0 the smaller side (the width on a
  // tie) grows to the next power of two. The root node takes the new size either way.
  virtual void IncreaseSize(int32_t width, int32_t height);
  // The smallest power of two strictly greater than n (1 for n below 1), capped at INT32_MAX.
  static int32_t nextPow2(int32_t n);
};
