#pragma once
// The colour value of the whole system (GUI and text colours, sprite tints, clear colours) and
// the helpers on packed 0xAARRGGBB pixel values. Colours are shared by reference; setters and
// adjusters change the colour in place and return it (it must be owned by a std::shared_ptr).
// Conversions to and from HSL, HSV, CIE XYZ and CIE L*a*b* compute in single precision.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.object.h"

class TColor;
using TColorPtr = std::shared_ptr<TColor>;

// Parts of a packed 0xAARRGGBB value, each 0 .. 255.
int32_t ARGB_Alpha(int32_t argb);
int32_t ARGB_Red(int32_t argb);
int32_t ARGB_Green(int32_t argb);
int32_t ARGB_Blue(int32_t argb);
// alpha * 2^24 + red * 2^16 + green * 2^8 + blue, unmasked (32-bit wrap-around).
int32_t ARGB_Color(int32_t alpha, int32_t red, int32_t green, int32_t blue);
// The low bytes in memory order red, green, blue, alpha (red in bits 0-7).
int32_t RGBA_Color(int32_t alpha, int32_t red, int32_t green, int32_t blue);
// The red value of a grey pixel, else -1. Tolerant grey allows channels 1 apart; a fully
// transparent pixel counts only with allowTransparent.
int32_t isMonochrome(int32_t argb, bool tolerant, bool allowTransparent);

class TColor : public TObject {
  QUORM_CLASS(TColor, TObject)

 public:
  int32_t r = 0;  // 0 .. 255
  int32_t g = 0;
  int32_t b = 0;
  float a = 1.0f;  // 0 .. 1

  // Colours kept by AddToList, in order.
  static std::vector<TColorPtr> list;
  // Shared constants: Copy() before changing one.
  static const TColorPtr clBlack;
  static const TColorPtr clWhite;
  static const TColorPtr clRed;
  static const TColorPtr clGreen;
  static const TColorPtr clBlue;

  static TColorPtr Create(int32_t r, int32_t g, int32_t b, float a);
  static TColorPtr CreateGrey(int32_t grey, float a);
  static TColorPtr CreateFromMix(const TColor& c1, const TColor& c2, float f);
  // Stores the values as given (no clamping).
  virtual TColorPtr InitRGBA(int32_t r, int32_t g, int32_t b, float a);
  virtual std::string ToRGBString(std::string_view separator) const;
  // "red", "green", "blue", "black" or "white" in any case, with the given alpha; any other
  // name gives opaque white.
  static TColorPtr FromName(std::string_view name, float alpha);
  virtual TColorPtr Copy() const;
  // A null colour changes nothing.
  virtual TColorPtr CopyFrom(const TColorPtr& other);
  // Moves the colour to the end of `list`.
  virtual TColorPtr AddToList();
  static TColorPtr getFromList(const TColor& color);
  // The first listed colour with these channels and exactly this alpha; null when none.
  static TColorPtr getFromListByRGBA(int32_t r, int32_t g, int32_t b, float a);
  // Perceived brightness 0 .. 255.
  virtual float GetBrightness() const;
  // Moves towards `other` by f (clamped to 0 .. 1).
  virtual TColorPtr Mix(const TColor& other, float f);
  virtual TColorPtr AdjustRelative(float f);
  virtual TColorPtr AdjustFactor(int32_t n);
  // Towards (negative f) or away from grey of the same perceived brightness.
  virtual TColorPtr AdjustSaturationRGB(float f);
  virtual TColorPtr AdjustSaturation(float f);
  virtual TColorPtr AdjustBrightness(float f);
  // Alpha is not clamped.
  virtual TColorPtr AdjustAlpha(float f, bool absolute);
  virtual TColorPtr AdjustRGB(int32_t r, int32_t g, int32_t b, bool absolute);
  virtual int32_t GetEuclideanDistance(const TColor& other) const;
  virtual float GetCIELABDelta_ByLAB(float L, float a, float b) const;
  virtual float GetCIELABDelta(const TColor& other) const;
  virtual float GetCIELABDelta_CIE76_ByLAB(float L, float a, float b) const;
  virtual float GetCIELABDelta_CIE76(const TColor& other) const;
  // CIE XYZ on the scale 0 .. 100 (sRGB, D65).
  virtual void ToXYZ(float& outX, float& outY, float& outZ) const;
  virtual void ToLAB(float& outL, float& outA, float& outB) const;
  static void LAB2XYZ(float L, float a, float b, float& outX, float& outY, float& outZ);
  // Out-of-gamut values give channels outside 0 .. 255 (not clamped); alpha stays.
  virtual TColorPtr FromXYZ(float x, float y, float z);
  virtual void FromLab(float L, float a, float b);
  // Hue, saturation and lightness, each 0 .. 1.
  virtual void ToHSL(float& outH, float& outS, float& outL) const;
  virtual void FromHSL(float h, float s, float l);
  // Hue in degrees (a grey colour reports hue 0, black also saturation 0); s and v 0 .. 1.
  virtual void ToHSV(float& outH, float& outS, float& outV) const;
  // v on the channel scale 0 .. 255.
  virtual TColorPtr FromHSV(float h, float s, float v, float alpha);
  virtual int32_t isMonochrome(bool tolerant, bool allowTransparent) const;
  virtual TColorPtr FromInt(int32_t argb);
  virtual int32_t ToInt() const;
  // "FF8000", or "FF800080" when alpha is below 1.
  virtual std::string ToHex() const;
  // Pairs of hex digits (after an optional "#") set r, g, b and alpha in turn.
  virtual TColorPtr FromHex(std::string_view text);

  // The drawing layer's current colour becomes (r, g, b).
  virtual TColorPtr setRGB();
  // The drawing layer's clear colour becomes (r, g, b).
  virtual TColorPtr setCls();
  // The current colour becomes (r, g, b) and the current alpha a.
  virtual TColorPtr setRGBA();
  // Takes the current colour and alpha of the drawing layer.
  virtual TColorPtr get();
  // Takes the clear colour, with the current drawing alpha.
  virtual TColorPtr getFromClsColor();

  // "255, 0, 0, 1.00000000"
  std::string ToString() const override;
};
