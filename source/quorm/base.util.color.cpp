/*
 * Stores a colour as three integer channels plus a float alpha and converts it between packed
 * integers, hex text, XYZ, L*a*b*, HSL and HSV. The adjusters write into the object and hand it
 * back so calls chain; Copy first when the source must stay as it is. AdjustSaturation and
 * AdjustBrightness pass through ToHSL and FromHSL, and the colour difference passes through ToXYZ
 * and ToLAB. Clamping differs by path: Mix, the RGB adjusters and FromHSL limit channels to 0 ..
 * 255, while InitRGBA, FromXYZ and FromHSV store what results. The constants and listed colours
 * are shared objects, so a change to one is seen by every holder.
 */
#include "quorm/base.util.color.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.mathhelper.h"

QUORM_REGISTER_CLASS(TColor)

std::vector<TColorPtr> TColor::list;
// Defined in this order on purpose: they are created at start-up black, white, red, green, blue.
const TColorPtr TColor::clBlack = TColor::Create(0, 0, 0, 1.0f);
const TColorPtr TColor::clWhite = TColor::Create(255, 255, 255, 1.0f);
const TColorPtr TColor::clRed = TColor::Create(255, 0, 0, 1.0f);
const TColorPtr TColor::clGreen = TColor::Create(0, 255, 0, 1.0f);
const TColorPtr TColor::clBlue = TColor::Create(0, 0, 255, 1.0f);

namespace {

// The clamp comes before the conversion to integer, so a huge sum ends at 0 or 255. Narrowing to
// float loses nothing that matters, since whole values within the range are exact.
int32_t ClampChannel(double value) {
  return SaturateToInt(MathHelper::Clamp(static_cast<float>(value), 0, 255));
}

// Truncates first, then clamps.
int32_t TruncClampChannel(float value) {
  // The fraction is dropped, not rounded: 127.5 gives 127, and 300.7 becomes 300 and then 255.
  return SaturateToInt(MathHelper::Clamp(static_cast<float>(SaturateToInt(value)), 0, 255));
}

// Undoes the sRGB gamma curve and scales to 0 .. 100. The threshold lies at about channel 10.3, so
// 10 takes the straight line below and 11 the power curve; channel 255 gives 100.
float Linearize(int32_t channel) {
  const float c = static_cast<float>(channel) / 255.0f;
  if (c > 0.04045f) {
    return 100.0f * std::pow((c + 0.055f) / 1.055f, 2.4f);
  }
  return 100.0f * c / 12.92f;
}

// Cube root with a straight line near zero, where the root would be infinitely steep. Both
// branches give about 0.2069 at the threshold, so there is no visible jump.
float LabF(float t) {
  if (t > 0.008856f) {
    return std::pow(t, 1.0f / 3.0f);
  }
  return 7.787f * t + 16.0f / 116.0f;
}

// Inverse of LabF. The branch is chosen on the cube because the threshold applies to LabF's input,
// not its result: f = 0.5 returns 0.125, while f = 16/116 takes the line and returns 0.
float LabFInverse(float f) {
  const float cube = f * f * f;
  if (cube >= 0.008856f) {
    return cube;
  }
  return (f - 16.0f / 116.0f) / 7.787f;
}

int32_t GammaChannel(float c) {
  if (c > 0.0031308f) {
    return SaturateToInt(255.0f * (1.055f * std::pow(c, 1 / 2.4f) - 0.055f));
  }
  return SaturateToInt(3294.6f * c);
}

// Gives one channel of an HSL colour, with t as a position on the hue circle counted in whole
// turns. The value climbs from p to q in the first sixth, holds q until one half, and is back at p
// by two thirds. One wrap step is enough because FromHSL shifts a hue of 0 .. 1 by just a third
// either way.
float HueChannel(float p, float q, float t) {
  if (t < 0) {
    t += 1;
  }
  if (t > 1) {
    t -= 1;
  }
  if (t < 1.0f / 6) {
    return p + (q - p) * 6 * t;
  }
  if (t < 0.5f) {
    return q;
  }
  if (t < 2.0f / 3) {
    return p + (q - p) * (2.0f / 3 - t) * 6;
  }
  return p;
}

bool IsGrey(int32_t r, int32_t g, int32_t b, bool tolerant) {
  if (r == g && r == b) {
    return true;
  }
  // Green and blue are each compared with red, not with each other, so 100, 99, 101 passes.
  return tolerant && std::abs(r - g) <= 1 && std::abs(r - b) <= 1;
}

const char kHexDigits[] = "0123456789ABCDEF";

// Writes exactly two digits, which keeps the pairs aligned for FromHex. Just the low eight bits
// count: 256 is written as "00".
void AppendHexByte(std::string& text, int32_t value) {
  const auto byte = static_cast<uint32_t>(value) & 0xFFU;
  text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 0xFU];
}

}  // namespace

// --- packed values -----------------------------------------------------------------------------

int32_t ARGB_Alpha(int32_t argb) {
  // The unsigned shift fills with zeros; a signed one would turn alpha 255 into -1.
  return static_cast<int32_t>(static_cast<uint32_t>(argb) >> 24);
}
int32_t ARGB_Red(int32_t argb) {
  // The mask drops the alpha bits, and any copies of the sign bit, that the shift brings down.
  return (argb >> 16) & 0xFF;
}
int32_t ARGB_Green(int32_t argb) {
  return (argb >> 8) & 0xFF;
}
int32_t ARGB_Blue(int32_t argb) {
  return argb & 0xFF;
}

// The parts are added, so a channel above 255 carries into its neighbour: blue 256 raises green by
// 1. In range, (255, 255, 128, 0) gives 0xFFFF8000.
int32_t ARGB_Color(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
  // Unsigned, so an alpha above 255 wraps instead of overflowing.
  const uint32_t sum = static_cast<uint32_t>(alpha) * 0x1000000U +
                       static_cast<uint32_t>(red) * 0x10000U +
                       static_cast<uint32_t>(green) * 0x100U + static_cast<uint32_t>(blue);
  return static_cast<int32_t>(sum);
}

// Here each part is masked, so an oversized channel loses its high bits and cannot disturb the
// next one. Alpha 255, red 255, green 128, blue 0 gives 0xFF0080FF.
int32_t RGBA_Color(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
  const uint32_t packed = (static_cast<uint32_t>(red) & 0xFFU) |
                          ((static_cast<uint32_t>(green) & 0xFFU) << 8) |
                          ((static_cast<uint32_t>(blue) & 0xFFU) << 16) |
                          ((static_cast<uint32_t>(alpha) & 0xFFU) << 24);
  return static_cast<int32_t>(packed);
}

// -1 cannot be mistaken for a result, because an unpacked red is 0 .. 255. With tolerant, red
// stands for all three channels even if the others are 1 off.
int32_t isMonochrome(int32_t argb, bool tolerant, bool allowTransparent) {
  const int32_t red = ARGB_Red(argb);
  if (!IsGrey(red, ARGB_Green(argb), ARGB_Blue(argb), tolerant)) {
    return -1;
  }
  if (ARGB_Alpha(argb) == 0 && !allowTransparent) {
    return -1;
  }
  return red;
}

// --- TColor ------------------------------------------------------------------------------------

TColorPtr TColor::Create(int32_t red, int32_t green, int32_t blue, float alpha) {
  // The object is owned by a shared_ptr before InitRGBA runs, so the reference handed back refers
  // to an owned object.
  return std::make_shared<TColor>()->InitRGBA(red, green, blue, alpha);
}

TColorPtr TColor::CreateGrey(int32_t grey, float alpha) {
  return Create(grey, grey, grey, alpha);
}

TColorPtr TColor::CreateFromMix(const TColor& c1, const TColor& c2, float f) {
  // Mixing into a copy leaves both inputs unchanged; f = 0 gives the colour of c1 and f = 1 that
  // of c2.
  return c1.Copy()->Mix(c2, f);
}

TColorPtr TColor::InitRGBA(int32_t red, int32_t green, int32_t blue, float alpha) {
  r = red;
  g = green;
  b = blue;
  a = alpha;
  return SelfOrValue<TColor>();
}

std::string TColor::ToRGBString(std::string_view separator) const {
  std::string text = std::to_string(r);
  text += separator;
  text += std::to_string(g);
  text += separator;
  text += std::to_string(b);
  return text;
}

TColorPtr TColor::FromName(std::string_view name, float alpha) {
  const std::string lower = LowerCase(name);
  TColorPtr named;
  if (lower == "red") {
    named = clRed;
  } else if (lower == "green") {
    named = clGreen;
  } else if (lower == "blue") {
    named = clBlue;
  } else if (lower == "black") {
    named = clBlack;
  } else if (lower == "white") {
    named = clWhite;
  }
  if (!named) {
    return clWhite->Copy()->AdjustAlpha(1.0f, true);
  }
  // The constants are shared, so alpha is set on a copy; passing true replaces the alpha instead
  // of adding to it.
  return named->Copy()->AdjustAlpha(alpha, true);
}

TColorPtr TColor::Copy() const {
  return Create(r, g, b, a);
}

TColorPtr TColor::CopyFrom(const TColorPtr& other) {
  if (other) {
    InitRGBA(other->r, other->g, other->b, other->a);
  }
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AddToList() {
  // The list keeps what it holds alive: a plain value is listed as a copy.
  TColorPtr self = weak_from_this().expired() ? Copy() : SelfAs<TColor>();
  // Compares pointers, not channel values: listing the same object again moves it, while two equal
  // colours in separate objects both stay.
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  list.push_back(self);
  return self;
}

TColorPtr TColor::getFromList(const TColor& color) {
  return getFromListByRGBA(color.r, color.g, color.b, color.a);
}

TColorPtr TColor::getFromListByRGBA(int32_t red, int32_t green, int32_t blue, float alpha) {
  for (const TColorPtr& c : list) {
    // Alpha must match to the last bit: a listed 0.5 is not found with the 128/255 that FromInt
    // produces. The match is the listed object itself, not a copy.
    if (c->r == red && c->g == green && c->b == blue && c->a == alpha) {
      return c;
    }
  }
  return nullptr;
}

// The weights add up to 1, so a grey returns its own channel value. Pure red gives about 139.
float TColor::GetBrightness() const {
  const float rf = static_cast<float>(r);
  const float gf = static_cast<float>(g);
  const float bf = static_cast<float>(b);
  return std::sqrt(0.299f * rf * rf + 0.587f * gf * gf + 0.114f * bf * bf);
}

TColorPtr TColor::Mix(const TColor& other, float f) {
  f = MathHelper::Clamp(f, 0, 1);
  // Truncation pulls results down, so 0 and 255 at f = 0.5 give 127. Repeated small steps upwards
  // can therefore stall: 10 moved halfway to 11 is 10.5 and is stored as 10 again.
  const auto blend = [f](int32_t mine, int32_t theirs) {
    return TruncClampChannel(static_cast<float>(mine) * (1 - f) + static_cast<float>(theirs) * f);
  };
  r = blend(r, other.r);
  g = blend(g, other.g);
  b = blend(b, other.b);
  a = MathHelper::Clamp(a * (1 - f) + other.a * f, 0, 1);
  return SelfOrValue<TColor>();
}

// Scales each channel by 1 + f: 0.5 turns 100 into 150, and -1 gives black. A channel at 0 stays
// there.
TColorPtr TColor::AdjustRelative(float f) {
  r = TruncClampChannel(static_cast<float>(r) * (1 + f));
  g = TruncClampChannel(static_cast<float>(g) * (1 + f));
  b = TruncClampChannel(static_cast<float>(b) * (1 + f));
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AdjustFactor(int32_t n) {
  // In 64 bits: a large n must not overflow before the clamp.
  r = ClampChannel(static_cast<double>(static_cast<int64_t>(r) + n));
  g = ClampChannel(static_cast<double>(static_cast<int64_t>(g) + n));
  b = ClampChannel(static_cast<double>(static_cast<int64_t>(b) + n));
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AdjustSaturationRGB(float f) {
  const float s = 1 + f;
  // Must be read before the channels change, since all three are moved relative to the same
  // brightness. Pure red with f = -1 becomes 139, 139, 139.
  const float p = GetBrightness();
  r = TruncClampChannel(p + (static_cast<float>(r) - p) * s);
  g = TruncClampChannel(p + (static_cast<float>(g) - p) * s);
  b = TruncClampChannel(p + (static_cast<float>(b) - p) * s);
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AdjustSaturation(float f) {
  float h = 0;
  float s = 0;
  float l = 0;
  ToHSL(h, s, l);
  // A grey has saturation 0 and so stays grey whatever f is. The product is not capped; FromHSL
  // clamps the resulting channels.
  FromHSL(h, s * (1 + f), l);
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AdjustBrightness(float f) {
  float h = 0;
  float s = 0;
  float l = 0;
  ToHSL(h, s, l);
  // Black stays black, as its lightness is 0. Lightness may pass 1: 0.6 with f = 1 gives 1.2,
  // which FromHSL turns into white.
  FromHSL(h, s, l * (1 + f));
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AdjustAlpha(float f, bool absolute) {
  a = absolute ? f : a + f;
  return SelfOrValue<TColor>();
}

TColorPtr TColor::AdjustRGB(int32_t red, int32_t green, int32_t blue, bool absolute) {
  const auto adjust = [absolute](int32_t channel, int32_t value) {
    return ClampChannel(absolute ? value
                                 : static_cast<double>(static_cast<int64_t>(channel) + value));
  };
  r = adjust(r, red);
  g = adjust(g, green);
  b = adjust(b, blue);
  return SelfOrValue<TColor>();
}

// Doubles keep the squares from overflowing. The fraction is dropped: black to white is 441.67 and
// returns 441.
int32_t TColor::GetEuclideanDistance(const TColor& other) const {
  const double dr = static_cast<double>(r) - other.r;
  const double dg = static_cast<double>(g) - other.g;
  const double db = static_cast<double>(b) - other.b;
  return SaturateToInt(std::sqrt(dr * dr + dg * dg + db * db));
}

// Selects the formula behind the unqualified name. GetCIELABDelta selects it separately, so change
// both together or the two will disagree.
float TColor::GetCIELABDelta_ByLAB(float L, float labA, float labB) const {
  return GetCIELABDelta_CIE76_ByLAB(L, labA, labB);
}

float TColor::GetCIELABDelta(const TColor& other) const {
  return GetCIELABDelta_CIE76(other);
}

float TColor::GetCIELABDelta_CIE76_ByLAB(float L, float labA, float labB) const {
  float myL = 0;
  float myA = 0;
  float myB = 0;
  ToLAB(myL, myA, myB);
  const float dL = myL - L;
  const float dA = myA - labA;
  const float dB = myB - labB;
  // Straight-line distance in L*a*b* space; black against white gives about 100.
  return std::sqrt(dL * dL + dA * dA + dB * dB);
}

float TColor::GetCIELABDelta_CIE76(const TColor& other) const {
  float L = 0;
  float labA = 0;
  float labB = 0;
  other.ToLAB(L, labA, labB);
  return GetCIELABDelta_CIE76_ByLAB(L, labA, labB);
}

// White yields roughly 95.05, 100, 108.9, close to the reference white that ToLAB divides by.
void TColor::ToXYZ(float& outX, float& outY, float& outZ) const {
  const float R = Linearize(r);
  const float G = Linearize(g);
  const float B = Linearize(b);
  outX = 0.4124f * R + 0.3576f * G + 0.1805f * B;
  outY = 0.2126f * R + 0.7152f * G + 0.0722f * B;
  outZ = 0.0193f * R + 0.1192f * G + 0.9505f * B;
}

void TColor::ToLAB(float& outL, float& outA, float& outB) const {
  float x = 0;
  float y = 0;
  float z = 0;
  ToXYZ(x, y, z);
  const float fx = LabF(x / 95.047f);
  const float fy = LabF(y / 100.0f);
  const float fz = LabF(z / 108.883f);
  outL = 116.0f * fy - 16.0f;
  // For a grey the three ratios are nearly equal, so both differences come out near 0 and the
  // colour lies on the L axis alone.
  outA = 500.0f * (fx - fy);
  outB = 200.0f * (fy - fz);
}

// Solves the ToLAB formulas backwards, fy first because the other two are offsets from it. L = 100
// with both offsets 0 returns the reference white 95.047, 100, 108.883.
void TColor::LAB2XYZ(float L, float labA, float labB, float& outX, float& outY, float& outZ) {
  const float fy = (L + 16.0f) / 116.0f;
  const float fx = labA / 500.0f + fy;
  const float fz = fy - labB / 200.0f;
  outX = LabFInverse(fx) * 95.047f;
  outY = LabFInverse(fy) * 100.0f;
  outZ = LabFInverse(fz) * 108.883f;
}

TColorPtr TColor::FromXYZ(float x, float y, float z) {
  // GammaChannel works on 0 .. 1, whereas the inputs are on the 0 .. 100 scale of ToXYZ.
  x /= 100.0f;
  y /= 100.0f;
  z /= 100.0f;
  r = GammaChannel(3.2406f * x - 1.5372f * y - 0.4986f * z);
  g = GammaChannel(-0.9689f * x + 1.8758f * y + 0.0415f * z);
  b = GammaChannel(0.0557f * x - 0.2040f * y + 1.0570f * z);
  return SelfOrValue<TColor>();
}

void TColor::FromLab(float L, float labA, float labB) {
  float x = 0;
  float y = 0;
  float z = 0;
  LAB2XYZ(L, labA, labB, x, y, z);
  FromXYZ(x, y, z);
}

void TColor::ToHSL(float& outH, float& outS, float& outL) const {
  const float rf = static_cast<float>(r) / 255.0f;
  const float gf = static_cast<float>(g) / 255.0f;
  const float bf = static_cast<float>(b) / 255.0f;
  const float max = std::max({rf, gf, bf});
  const float min = std::min({rf, gf, bf});
  outL = (max + min) / 2;
  // Leaving here avoids a division by zero: d is 0 for every grey, and so is one of the saturation
  // divisors for black and white.
  if (max == min) {
    outH = 0;
    outS = 0;
    return;
  }
  const float d = max - min;
  outS = outL > 0.5f ? d / (2 - max - min) : d / (max + min);
  float h = 0;
  if (max == rf) {
    // Adding 6 keeps the hue from going negative when blue exceeds green: 255, 0, 128 gives 5.498
    // and a hue of about 0.916.
    h = (gf - bf) / d + (g < b ? 6.0f : 0.0f);
  } else if (max == gf) {
    h = (bf - rf) / d + 2;
  } else {
    h = (rf - gf) / d + 4;
  }
  outH = h / 6;
}

void TColor::FromHSL(float h, float s, float l) {
  if (std::fabs(s) < 0.0001f) {
    const int32_t grey =
        SaturateToInt(MathHelper::Clamp(static_cast<float>(SaturateToInt(l * 255)), 0, 255));
    r = g = b = grey;
    return;
  }
  // q and p are the highest and lowest channel, with l halfway between them. For l = 0.5 and s = 1
  // they are 1 and 0, and h = 0 then gives pure red.
  const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
  const float p = 2 * l - q;
  const auto channel = [p, q](float t) {
    return SaturateToInt(MathHelper::Clamp(HueChannel(p, q, t) * 255, 0, 255));
  };
  r = channel(h + 1.0f / 3);
  g = channel(h);
  b = channel(h - 1.0f / 3);
}

void TColor::ToHSV(float& outH, float& outS, float& outV) const {
  int32_t min = b;
  if (r < g && r < b) {
    min = r;
  } else if (g < b) {
    min = g;
  }
  // base is the hue at which the largest channel stands alone, and numerator the signed pull
  // towards its neighbours. On ties the later branches still work: red and green both 255 choose
  // green, giving 120 - 60 = 60, yellow.
  int32_t max = b;
  float base = 240;
  int32_t numerator = r - g;
  if (r > g && r > b) {
    max = r;
    base = 0;
    numerator = g - b;
  } else if (g > b) {
    max = g;
    base = 120;
    numerator = b - r;
  }
  const float maxF = static_cast<float>(max) / 255.0f;
  const float d = maxF - static_cast<float>(min) / 255.0f;
  // A grey colour has no hue, and black no saturation: both report 0 instead of dividing by 0.
  outH = d == 0 ? 0 : base + 60 * (static_cast<float>(numerator) / 255.0f) / d;
  outS = maxF == 0 ? 0 : d / maxF;
  outV = maxF;
}

// ToHSV reports v as 0 .. 1, so multiply it by 255 before passing it here. For h = 90, s = 1, v =
// 255 the sector is 1 and f is 0.5, which gives 127, 255, 0.
TColorPtr TColor::FromHSV(float h, float s, float v, float alpha) {
  const float hh = h / 60;
  const int32_t sector = SaturateToInt(hh) % 6;
  const float f = hh - static_cast<float>(sector);
  const float p = v * (1 - s);
  const float q = v * (1 - f * s);
  const float t = v * (1 - (1 - f) * s);
  const auto assign = [this](float red, float green, float blue) {
    r = SaturateToInt(red);
    g = SaturateToInt(green);
    b = SaturateToInt(blue);
  };
  switch (sector) {
    case 0:
      assign(v, t, p);
      break;
    case 1:
      assign(q, v, p);
      break;
    case 2:
      assign(p, v, t);
      break;
    case 3:
      assign(p, q, v);
      break;
    case 4:
      assign(t, p, v);
      break;
    case 5:
      assign(v, p, q);
      break;
    default:  // a negative hue can give a negative sector: the channels stay
      break;
  }
  a = alpha;
  return SelfOrValue<TColor>();
}

int32_t TColor::isMonochrome(bool tolerant, bool allowTransparent) const {
  if (!IsGrey(r, g, b, tolerant)) {
    return -1;
  }
  if (a == 0 && !allowTransparent) {
    return -1;
  }
  return r;
}

TColorPtr TColor::FromInt(int32_t argb) {
  r = ARGB_Red(argb);
  g = ARGB_Green(argb);
  b = ARGB_Blue(argb);
  a = static_cast<float>(ARGB_Alpha(argb) / 255.0);
  return SelfOrValue<TColor>();
}

int32_t TColor::ToInt() const {
  // The product stays in single precision: only then does every alpha byte survive FromInt.
  return ARGB_Color(SaturateToInt(std::ceil(a * 255.0f)), r, g, b);
}

std::string TColor::ToHex() const {
  std::string text;
  AppendHexByte(text, r);
  AppendHexByte(text, g);
  AppendHexByte(text, b);
  if (a < 1) {
    // Rounding up keeps a faint alpha above zero: 0.001 gives 0.255 and is written as "01".
    AppendHexByte(text, SaturateToInt(std::ceil(a * 255.0f)));
  }
  return text;
}

TColorPtr TColor::FromHex(std::string_view text) {
  if (!text.empty() && text[0] == '#') {
    text.remove_prefix(1);
  }
  // Channels without a pair keep their old value, so six digits leave alpha untouched. An odd last
  // digit forms a pair of its own, and pairs after the fourth are parsed but dropped.
  for (int pair = 0; !text.empty(); ++pair) {
    const std::string_view digits = text.substr(0, 2);
    text.remove_prefix(digits.size());
    const int32_t value = ParseInt("$" + std::string(digits));
    switch (pair) {
      case 0:
        r = value;
        break;
      case 1:
        g = value;
        break;
      case 2:
        b = value;
        break;
      case 3:
        a = static_cast<float>(value / 255.0);
        break;
      default:
        break;
    }
  }
  return SelfOrValue<TColor>();
}

std::string TColor::ToString() const {
  // Nine significant digits are enough to read the same float back.
  return std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         FormatDouble("%#.9g", a);
}

// The drawing alpha is left alone; setRGBA sets both.
TColorPtr TColor::setRGB() {
  SetColor(r, g, b);
  return SelfOrValue<TColor>();
}

TColorPtr TColor::setCls() {
  SetClsColor(r, g, b);
  return SelfOrValue<TColor>();
}

TColorPtr TColor::setRGBA() {
  SetColor(r, g, b);
  SetAlpha(a);
  return SelfOrValue<TColor>();
}

TColorPtr TColor::get() {
  GetColor(r, g, b);
  a = GetAlpha();
  return SelfOrValue<TColor>();
}

TColorPtr TColor::getFromClsColor() {
  GetClsColor(r, g, b);
  a = GetAlpha();
  return SelfOrValue<TColor>();
}
