// Drawing throughput of the OpenGL driver into a 1920 x 1080 picture, side by side with a plain
// OpenGL program that draws the same frames (platform.gfx.baseline.h). Run under a display, e.g.
// LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_gfx
//
// Each iteration is one frame: clear, draw, flip without waiting for the display. The program
// first checks that both draw the same picture, then runs three rounds in which every case runs
// for the driver and for the baseline in turn, and ends with a table of the medians and their
// ratios: frames per second and main-thread CPU time per frame (the benchmark's CPU column).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform.gfx.baseline.h"
#include "platform/platform.font.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.h"
#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kSpriteSize = 32;
constexpr float kSpriteAlpha = 0.8f;
constexpr uint32_t kSpriteTint = 0xCCFFFFFFu;  // bytes R, G, B, A: white at alpha 0.8
constexpr uint32_t kTextTint = 0xFFFFFFFFu;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// --- the scenes, the same for both ------------------------------------------------------------

// A disc over a faint square, with colour ramps: 0xAARRGGBB.
uint32_t SpritePixel(int x, int y) {
  const int dx = x - 16, dy = y - 16;
  const uint32_t alpha = dx * dx + dy * dy < 256 ? 255u : 64u;
  return alpha << 24 | static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 8);
}

std::vector<std::array<float, 2>> SpritePositions(int count) {
  std::vector<std::array<float, 2>> positions;
  positions.reserve(static_cast<size_t>(std::max(count, 0)));
  ResetRand();
  for (int i = 0; i < count; ++i) {
    positions.push_back({static_cast<float>(Rand(0, kWidth - kSpriteSize)),
                         static_cast<float>(Rand(0, kHeight - kSpriteSize))});
  }
  return positions;
}

struct TTextScene {
  std::shared_ptr<TImageFont> font;
  std::string row;  // ASCII, as wide as the picture
  int lines = 0, lineHeight = 0;
};

// Null without the font.
const TTextScene* TextScene() {
  static TTextScene scene;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (std::filesystem::exists(kFontPath)) {
      scene.font = LoadImageFont(kFontPath, 16, SMOOTHFONT);
    }
    if (scene.font) {
      const std::string line =
          "The quick brown fox jumps over the lazy dog; 0123456789 office devices, wages & "
          "skills. ";
      scene.lineHeight = scene.font->Height();
      scene.lines = kHeight / scene.lineHeight;
      while (scene.font->TextWidth(scene.row + line) < kWidth) scene.row += line;
    }
  }
  return scene.font ? &scene : nullptr;
}

// --- the driver -------------------------------------------------------------------------------

bool OpenPicture() {
  if (CurrentGraphics()) return true;
  if (!Graphics(kWidth, kHeight)) return false;
  SetBlend(ALPHABLEND);
  return true;
}

TImagePtr SpriteImage() {
  auto pixmap = TPixmap::Create(kSpriteSize, kSpriteSize, PF_RGBA8888);
  for (int y = 0; y < kSpriteSize; ++y) {
    for (int x = 0; x < kSpriteSize; ++x) pixmap->WritePixel(x, y, SpritePixel(x, y));
  }
  return LoadImage(pixmap, FILTEREDIMAGE);
}

// The driver draws a frame equal to the last one only where the window asks for it again; the
// baseline draws every frame whole, and so must the driver here: each frame is asked for anew.
void DrawWhole() {
  InjectWindowExposed();
  Cls();
}

void DrawSprites(const TImagePtr& image, const std::vector<std::array<float, 2>>& positions) {
  DrawWhole();
  for (const auto& [x, y] : positions) DrawImage(image, x, y);
}

void DrawTextScreen(const TTextScene& scene) {
  DrawWhole();
  for (int i = 0; i < scene.lines; ++i) {
    DrawText(scene.row, 0, static_cast<float>(i * scene.lineHeight));
  }
}

// Frames drawn before the timed ones, outside the timing: the first frames after a window is
// shown again pay for work (buffers, caches) that belongs to neither side, and the side that runs
// first in a round would pay it more often than the other.
void WarmUp(const std::function<void()>& frame) {
  constexpr int kWarmUpFrames = 10;
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
}

void ReportFrames(benchmark::State& state, double itemsPerFrame, int drawCalls) {
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls_per_frame"] = drawCalls;
  state.counters["items_per_frame"] = itemsPerFrame;
}

void BM_Sprites(benchmark::State& state) {
  if (!OpenPicture()) {
    state.SkipWithError("no display");
    return;
  }
  const auto positions = SpritePositions(static_cast<int>(state.range(0)));
  const auto image = SpriteImage();
  SetColor(255, 255, 255);
  SetAlpha(kSpriteAlpha);
  const auto frame = [&] {
    DrawSprites(image, positions);
    Flip(0);
  };
  WarmUp(frame);
  for (auto _ : state) frame();
  SetAlpha(1);
  ReportFrames(state, static_cast<double>(positions.size()),
               GetGraphicsDriver()->LastFrameDrawCalls());
}

void BM_TextScreen(benchmark::State& state) {
  const TTextScene* scene = TextScene();
  if (!scene || !OpenPicture()) {
    state.SkipWithError("no display or no DejaVu font");
    return;
  }
  SetImageFont(scene->font);
  SetColor(255, 255, 255);
  const auto frame = [&] {
    DrawTextScreen(*scene);
    Flip(0);
  };
  WarmUp(frame);
  for (auto _ : state) frame();
  SetImageFont(nullptr);
  ReportFrames(state, static_cast<double>(scene->lines) * static_cast<double>(scene->row.size()),
               GetGraphicsDriver()->LastFrameDrawCalls());
}

// --- the baseline -------------------------------------------------------------------------------

// Made and destroyed by main, while the window system is up.
std::unique_ptr<TRawGlBaseline> gBaseline;

TRawGlBaseline& Baseline() {
  return *gBaseline;
}

// The baseline runs in its own window; the driver's is hidden meanwhile.
bool OpenBaseline() {
  CloseGraphics();
  return Baseline().Open(kWidth, kHeight);
}

GLuint BaselineSpriteTexture() {
  static GLuint texture = 0;
  if (!texture) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kSpriteSize; ++y) {
      for (int x = 0; x < kSpriteSize; ++x) {
        const uint32_t p = SpritePixel(x, y);
        rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                 static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
      }
    }
    texture = Baseline().Texture(rgba.data(), kSpriteSize, kSpriteSize, kSpriteSize * 4, false);
  }
  return texture;
}

void BaselineSprites(GLuint texture, const std::vector<std::array<float, 2>>& positions) {
  TRawGlBaseline& b = Baseline();
  b.BeginFrame();
  for (const auto& [x, y] : positions) {
    b.Quad(x, y, x + kSpriteSize, y + kSpriteSize, 0, 0, 1, 1, kSpriteTint);
  }
  b.Draw(texture);
}

// Where each ASCII character's glyph sits in the font's atlas, and how it is placed on the line.
struct TGlyphQuad {
  bool ink = false;
  float x = 0, y = 0, width = 0, height = 0, advance = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct TBaselineText {
  std::array<TGlyphQuad, 128> glyphs;
  GLuint atlas = 0;
};

const TBaselineText& BaselineText(const TTextScene& scene) {
  static TBaselineText text;
  if (text.atlas) return text;
  TImageFont& font = *scene.font;
  for (const unsigned char c : scene.row) {
    TGlyphQuad& q = text.glyphs[c];
    const int index = font.CharToGlyph(c);
    const auto glyph = font.LoadGlyph(index);
    int ax = 0, ay = 0;
    if (!glyph) continue;
    q.x = glyph->x, q.y = glyph->y, q.width = glyph->width, q.height = glyph->height;
    q.advance = glyph->advance;
    q.ink = glyph->image && font.PlaceInAtlas(index, ax, ay);
    if (!q.ink) continue;
    const float aw = static_cast<float>(font.Atlas()->width);
    const float ah = static_cast<float>(font.Atlas()->height);
    q.u0 = static_cast<float>(ax) / aw, q.v0 = static_cast<float>(ay) / ah;
    q.u1 = q.u0 + q.width / aw, q.v1 = q.v0 + q.height / ah;
  }
  const TPixmap& pixels = *font.Atlas()->frames[0];
  text.atlas = Baseline().Texture(pixels.PixelPtr(0, 0), pixels.Width(), pixels.Height(),
                                  pixels.Pitch(), (font.Atlas()->flags & MIPMAPPEDIMAGE) != 0);
  return text;
}

void BaselineTextScreen(const TTextScene& scene, const TBaselineText& text) {
  TRawGlBaseline& b = Baseline();
  b.BeginFrame();
  for (int i = 0; i < scene.lines; ++i) {
    const float y = static_cast<float>(i * scene.lineHeight);
    float pen = 0;
    for (const unsigned char c : scene.row) {
      const TGlyphQuad& g = text.glyphs[c];
      const float gx = pen + g.x;
      pen += g.advance;
      if (g.ink)
        b.Quad(gx, y + g.y, gx + g.width, y + (g.y + g.height), g.u0, g.v0, g.u1, g.v1, kTextTint);
    }
  }
  b.Draw(text.atlas);
}

void BM_SpritesBaseline(benchmark::State& state) {
  if (!OpenBaseline()) {
    state.SkipWithError("no display");
    return;
  }
  const auto positions = SpritePositions(static_cast<int>(state.range(0)));
  const GLuint texture = BaselineSpriteTexture();
  const auto frame = [&] {
    BaselineSprites(texture, positions);
    Baseline().Swap();
  };
  WarmUp(frame);
  for (auto _ : state) frame();
  Baseline().Close();
  ReportFrames(state, static_cast<double>(positions.size()), 1);
}

void BM_TextScreenBaseline(benchmark::State& state) {
  const TTextScene* scene = TextScene();
  if (!scene || !OpenBaseline()) {
    state.SkipWithError("no display or no DejaVu font");
    return;
  }
  const TBaselineText& text = BaselineText(*scene);
  const auto frame = [&] {
    BaselineTextScreen(*scene, text);
    Baseline().Swap();
  };
  WarmUp(frame);
  for (auto _ : state) frame();
  Baseline().Close();
  ReportFrames(state, static_cast<double>(scene->lines) * static_cast<double>(scene->row.size()),
               1);
}

BENCHMARK(BM_Sprites)
    ->Name("sprites/driver")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SpritesBaseline)
    ->Name("sprites/baseline")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TextScreen)->Name("text/driver")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextScreenBaseline)
    ->Name("text/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- same picture? -----------------------------------------------------------------------------

// Prints how far one frame of the driver and one of the baseline differ (RGB).
void ComparePictures(const char* name, const std::function<void()>& drawDriverFrame,
                     const std::function<void()>& drawBaselineFrame) {
  if (!OpenPicture()) return;
  drawDriverFrame();
  const TPixmapPtr ours = GrabPixmap(0, 0, kWidth, kHeight);
  if (!OpenBaseline()) return;
  drawBaselineFrame();
  const std::vector<uint8_t> theirs = Baseline().ReadPixels();
  Baseline().Close();
  long differing = 0;
  int largest = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* a = ours->PixelPtr(0, y);
    const uint8_t* b = theirs.data() + static_cast<size_t>(y) * kWidth * 4;
    for (int x = 0; x < kWidth * 4; x += 4) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[x + c] - b[x + c]));
      differing += worst > 0;
      largest = std::max(largest, worst);
    }
  }
  std::printf("picture %-14s %s (%ld pixels differ, by at most %d)\n", name,
              differing == 0 ? "identical" : "DIFFERS", differing, largest);
}

void ComparePictures() {
  const auto positions = SpritePositions(10000);
  const auto image = SpriteImage();
  ComparePictures(
      "sprites/10000",
      [&] {
        SetColor(255, 255, 255);
        SetAlpha(kSpriteAlpha);
        DrawSprites(image, positions);
        SetAlpha(1);
      },
      [&] { BaselineSprites(BaselineSpriteTexture(), positions); });
  if (const TTextScene* scene = TextScene()) {
    ComparePictures(
        "text",
        [&] {
          SetImageFont(scene->font);
          SetColor(255, 255, 255);
          DrawTextScreen(*scene);
          SetImageFont(nullptr);
        },
        [&] { BaselineTextScreen(*scene, BaselineText(*scene)); });
  }
}

// --- side by side -------------------------------------------------------------------------------

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The console table as usual, and the frame rates and CPU times of every run for the summary.
class TSideBySideReporter : public benchmark::ConsoleReporter {
 public:
  TSideBySideReporter() : ConsoleReporter(OO_Tabular) {}

  bool ReportContext(const Context& context) override {
    if (_contextShown) return true;
    _contextShown = true;
    const bool ok = ConsoleReporter::ReportContext(context);
    name_field_width_ = 32;
    return ok;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.real_accumulated_time <= 0) continue;
      // "sprites/driver/1000/real_time": case "sprites/1000", side "driver".
      std::string name = run.benchmark_name();
      name = name.substr(0, name.rfind("/real_time"));
      const size_t side = name.find('/');
      const size_t sideEnd = name.find('/', side + 1);
      const std::string who = name.substr(
          side + 1, sideEnd == std::string::npos ? std::string::npos : sideEnd - side - 1);
      const std::string key =
          name.substr(0, side) + (sideEnd == std::string::npos ? "" : name.substr(sideEnd));
      TFigures& f = (who == "baseline" ? _cases[key].baseline : _cases[key].driver);
      const auto frames = static_cast<double>(run.iterations);
      f.fps.push_back(frames / run.real_accumulated_time);
      f.cpuMs.push_back(run.cpu_accumulated_time / frames * 1000.0);
    }
  }

  void PrintSideBySide() const {
    std::printf("\nMedians of the interleaved rounds; ratio = driver / baseline\n");
    std::printf("%-16s %10s %10s %7s   %14s %14s %7s\n", "case", "fps driver", "baseline", "ratio",
                "CPU ms driver", "baseline", "ratio");
    for (const auto& [name, c] : _cases) {
      const double fpsD = Median(c.driver.fps), fpsB = Median(c.baseline.fps);
      const double cpuD = Median(c.driver.cpuMs), cpuB = Median(c.baseline.cpuMs);
      std::printf("%-16s %10.1f %10.1f %7.2f   %14.3f %14.3f %7.2f\n", name.c_str(), fpsD, fpsB,
                  fpsB > 0 ? fpsD / fpsB : 0.0, cpuD, cpuB, cpuB > 0 ? cpuD / cpuB : 0.0);
    }
  }

 private:
  struct TFigures {
    std::vector<double> fps, cpuMs;
  };
  struct TCase {
    TFigures driver, baseline;
  };
  std::map<std::string, TCase> _cases;
  bool _contextShown = false;
};

int Run(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  double load[3] = {};
  if (getloadavg(load, 3) == 3) {
    std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
  gBaseline = std::make_unique<TRawGlBaseline>();
  ComparePictures();

  // Benchmark names are "<scene>/<side>/<argument>/real_time".
  const std::vector<std::array<std::string, 2>> cases = {
      {"sprites", "/1000/"}, {"sprites", "/10000/"}, {"sprites", "/100000/"}, {"text", "/"}};
  // --benchmark_filter picks cases as usual.
  const std::regex only(benchmark::GetBenchmarkFilter());
  TSideBySideReporter reporter;
  // More rounds (ROUNDS=n in the environment) steady the medians on a busy machine.
  const char* roundsText = std::getenv("ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 3;
  for (int round = 0; round < rounds; ++round) {
    // Who goes first alternates, so that neither always runs on a warmer machine.
    const std::array<const char*, 2> sides = round % 2
                                                 ? std::array<const char*, 2>{"baseline", "driver"}
                                                 : std::array<const char*, 2>{"driver", "baseline"};
    for (const auto& [scene, argument] : cases) {
      for (const char* side : sides) {
        const std::string name = scene + "/" + side + argument;
        if (std::regex_search(name, only)) {
          benchmark::RunSpecifiedBenchmarks(&reporter, "^" + name);
        }
      }
    }
  }
  reporter.PrintSideBySide();
  if (getloadavg(load, 3) == 3) {
    std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
  gBaseline.reset();
  CloseGraphics();
  benchmark::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A filter that is no regular expression, or a driver that fails to start, ends the run with
  // its message.
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}
