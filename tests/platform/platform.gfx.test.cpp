// The drawing layer's state, images and call recording, without a window.

#include "platform/platform.gfx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.filebudget.h"
#include "platform/platform.gfx.frame.h"
#include "platform/platform.gfx.recording.h"
#include "support/test.support.h"

namespace {

TEST(DrawState, SettersAndGettersRoundTripAndViewportSizesStayPositive) {
  TRecordingGraphics recording;
  SetColor(300, -4, 7);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 7);
  SetClsColor(1, 2, 3);
  GetClsColor(r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
  SetAlpha(0.25f);
  EXPECT_EQ(GetAlpha(), 0.25f);
  SetBlend(LIGHTBLEND);
  EXPECT_EQ(GetBlend(), LIGHTBLEND);
  SetOrigin(3, 4);
  SetScale(2, 0.5f);
  SetRotation(-90);
  float x, y;
  GetOrigin(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  GetScale(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0.5f);
  EXPECT_EQ(GetRotation(), -90);
  SetViewport(-5, 6, -10, 20);
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  EXPECT_EQ(vx, -5);
  EXPECT_EQ(vy, 6);
  EXPECT_EQ(vw, 0);
  EXPECT_EQ(vh, 20);
  SetMaskColor(255, 0, 128);
  GetMaskColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 128);
  ResetDrawState();
  EXPECT_EQ(GetBlend(), SOLIDBLEND);
}

// Drawing code tints and fades for a moment; the caller's colour and alpha come back when the
// remembered state goes, also when the drawing ends early.
TEST(DrawState, ARememberedColorComesBackOnRestoreAndWhenItGoes) {
  TRecordingGraphics recording;
  SetColor(10, 20, 30);
  SetAlpha(0.5f);
  const auto expectState = [](int red, float alpha) {
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r, red);
    EXPECT_EQ(GetAlpha(), alpha);
  };
  try {
    const TRememberedColor remembered;
    EXPECT_EQ(remembered.Alpha(), 0.5f);
    SetColor(200, 0, 0);
    SetAlpha(0.1f);
    remembered.Restore();
    expectState(10, 0.5f);
    SetColor(250, 0, 0);
    SetAlpha(0.2f);
    throw 1;
  } catch (int) {
  }
  expectState(10, 0.5f);
  ResetDrawState();
}

TEST(DrawState, WindowsOpenAtTheirSizeOrTheDesktopsAndReportFailure) {
  TRecordingGraphics recording;
  EXPECT_EQ(GraphicsWidth(), 0);
  auto context = Graphics(640, 480, 0, 60);
  ASSERT_TRUE(context);
  EXPECT_EQ(GraphicsWidth(), 640);
  EXPECT_EQ(VirtualResolutionWidth(), 640);
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  EXPECT_EQ(vw, 640);
  EXPECT_EQ(vh, 480);
  ASSERT_TRUE(Graphics(800, 600, 32, 60));
  EXPECT_EQ(GraphicsWidth(), 1920);  // full screen keeps the desktop's mode
  EXPECT_EQ(GraphicsDepth(), 32);
  EndGraphics();
  EXPECT_FALSE(CurrentGraphics());
  EXPECT_EQ(GraphicsHeight(), 0);
  EXPECT_EQ(GraphicsFailure(), "");
  // A failed opening keeps the driver's reason, or says that it gave none.
  recording.Backend().failOpen = true;
  recording.Backend().failure = "SDL_CreateWindow: no desktop";
  EXPECT_FALSE(Graphics(640, 480));
  EXPECT_EQ(GraphicsFailure(), "SDL_CreateWindow: no desktop");
  recording.Backend().failure.clear();
  EXPECT_FALSE(Graphics(640, 480));
  EXPECT_EQ(GraphicsFailure(), "the driver gave no reason");
  EXPECT_FALSE(Graphics(0, 480));
  EXPECT_EQ(GraphicsFailure(), "no window of 0 x 480");
  recording.Backend().failOpen = false;
  ASSERT_TRUE(Graphics(640, 480));
  EXPECT_EQ(GraphicsFailure(), "");
}

// Every drawing call puts its point in the picture's pixels alike: the origin added, then each
// axis scaled by its own pixels a unit, which a virtual resolution makes differ.
TEST(DrawState, EveryCallPutsItsPointInPixelsOfEachAxis) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(200, 150));
  ResetDrawState();
  SetVirtualResolution(100, 300);  // 2 pixels a unit across, half a pixel down
  SetOrigin(3, 4);
  const auto image = CreateImage(4, 4);
  const struct {
    const char* name;
    std::function<void()> draw;
  } draws[] = {
      {"rectangle", [] { DrawRect(10, 20, 4, 4); }},
      {"image", [&] { DrawImage(image, 10, 20); }},
      {"part of an image", [&] { DrawSubImageRect(image, 10, 20, 4, 4, 0, 0, 4, 4, 0, 0); }},
  };
  for (const auto& d : draws) {
    SCOPED_TRACE(d.name);
    d.draw();
    const TVertexStore& vertices = recording.Backend().Record()->Vertices();
    ASSERT_GE(vertices.size(), 4u);
    const TVertex* quad = &vertices[vertices.size() - 4];
    const float corners[4][2] = {{26, 12}, {34, 12}, {34, 14}, {26, 14}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(quad[k].x, corners[k][0]) << k;
      EXPECT_EQ(quad[k].y, corners[k][1]) << k;
    }
  }
}

TEST(DrawState, TheRecordingBackendKeepsCallsWithTheirState) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(100, 100));
  auto& calls = recording.Backend().calls;
  SetColor(10, 20, 30);
  SetAlpha(0.5f);
  Cls();
  DrawRect(1, 2, 3, 4);
  SetRotation(45);
  auto image = CreateImage(8, 4, 2);
  SetImageHandle(image, 4, 2);
  DrawImage(image, 5, 6, 1);
  DrawImage(image, 5, 6, 2);  // no such frame: nothing drawn
  DrawSubImageRect(image, 1, 1, 16, 8, 0, 0, 8, 4, 8, 4, 0);
  DrawText("hi", 7, 8);
  DrawPoly({0, 0, 1, 0, 1, 1});
  Flip(1);
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].kind, TDrawKind::Cls);
  EXPECT_EQ(calls[1].kind, TDrawKind::Rect);
  EXPECT_EQ(calls[1].state.r, 10);
  EXPECT_EQ(calls[1].state.alpha, 0.5f);
  EXPECT_EQ(calls[1].height, 4);
  EXPECT_EQ(calls[2].kind, TDrawKind::Image);
  EXPECT_EQ(calls[2].image, image.get());
  EXPECT_EQ(calls[2].frame, 1);
  EXPECT_EQ(calls[2].hx, 4);
  EXPECT_EQ(calls[2].state.rotation, 45);
  EXPECT_EQ(calls[3].kind, TDrawKind::ImagePart);
  EXPECT_EQ(calls[3].sw, 8);
  EXPECT_EQ(calls[4].text, "hi");
  EXPECT_EQ(calls[5].points.size(), 6u);
  EXPECT_EQ(recording.Backend().flips, 1);
  EXPECT_EQ(recording.Backend().lastSync, 1);
  HideMouse();
  EXPECT_FALSE(recording.Backend().mouseVisible);
}

TEST(Images, FramesFromCellsLockAndHandles) {
  auto sheet = TPixmap::Create(6, 4, PF_RGBA8888);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) sheet->WritePixel(x, y, 0xFF000000u | (y / 2 * 3 + x / 2));
  }
  auto image = LoadAnimImage(sheet, 2, 2, 1, 4, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->FrameCount(), 4);
  EXPECT_EQ(image->width, 2);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(image->frames[f]->ReadPixel(1, 1), 0xFF000000u | (f + 1));
  EXPECT_FALSE(LoadAnimImage(sheet, 2, 2, 3, 4, 0));  // more cells than the sheet holds

  // Frames own their pixels: changing the sheet afterwards does not reach them.
  sheet->ClearPixels(0);
  EXPECT_EQ(image->frames[0]->ReadPixel(0, 0), 0xFF000001u);

  image->textures[2].dirty = false;
  auto locked = LockImage(image, 2);
  ASSERT_EQ(locked, image->frames[2]);
  UnlockImage(image, 2);
  EXPECT_TRUE(image->textures[2].dirty);
  EXPECT_FALSE(LockImage(image, 4));

  MidHandleImage(image);
  EXPECT_EQ(image->handleX, 1);
  EXPECT_EQ(CreateImage(4, 4)->flags, kDefaultImageFlags);
  EXPECT_FALSE(CreateImage(0, 4));
  EXPECT_FALSE(LoadImage(std::string("no/such.png")));
}

// Every pixmap pays for its buffer where it is made and every image for its textures (a
// software renderer keeps each texture in the process too), whoever makes them: the budget's
// figure is at each step the bytes held. A 10 x 20 RGBA picture holds 800 bytes, with its texture
// 1600; a colour-only one is read as RGB, rows padded to 4 bytes (640), and its image's frame is
// an RGBA copy of its own; cells cut from a sheet are copies of their own too.
TEST(Images, PixmapsAndImagesHoldWhatTheirPixelsAndTexturesTake) {
  TTempFolder folder;
  const auto save = [&folder](const std::string& name, int width, int height, int format) {
    std::string path = folder.Path(name).string();
    EXPECT_TRUE(SavePixmapPNG(*TPixmap::Create(width, height, format), path));
    return path;
  };
  const struct {
    const char* name;
    std::string path;
    std::function<TImagePtr(const TPixmapPtr&)> load;
    int64_t pixels, withImage, imageAlone;
  } cases[] = {
      {"shared RGBA", save("rgba.png", 10, 20, PF_RGBA8888),
       [](const TPixmapPtr& p) { return LoadImageSharing(p, 0); }, 800, 1600, 1600},
      {"copied RGBA", save("copy.png", 10, 20, PF_RGBA8888),
       [](const TPixmapPtr& p) { return LoadImage(p, 0); }, 800, 2400, 1600},
      {"colour-only made RGBA", save("rgb.png", 10, 20, PF_RGB888),
       [](const TPixmapPtr& p) { return LoadImageSharing(p, -1); }, 640, 2240, 1600},
      // Four cells of 10 x 10 from a 20 x 20 sheet, the last three of them drawn.
      {"cells of a sheet", save("sheet.png", 20, 20, PF_RGBA8888),
       [](const TPixmapPtr& p) { return LoadAnimImage(p, 10, 10, 1, 3, 0); }, 1600, 4000, 2400},
  };
  const TFileBudgetOverride budget(int64_t{1} << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPixmapPtr pixmap = LoadPixmap(c.path);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(FileBudgetCharged(), c.pixels);
    EXPECT_EQ(FileBudgetCharged(), pixmap->BufferBytes());
    TImagePtr image = c.load(pixmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(FileBudgetCharged(), c.withImage);
    pixmap.reset();
    EXPECT_EQ(FileBudgetCharged(), c.imageAlone);
    image.reset();
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
  // Pixels made in memory cost as a file's do: the pixmap made here goes once its image copied it.
  TImagePtr made = LoadImage(TPixmap::Create(10, 20, PF_RGBA8888), 0);
  ASSERT_TRUE(made);
  EXPECT_EQ(FileBudgetCharged(), 1600);
  TImagePtr created = CreateImage(10, 20, 2);
  ASSERT_TRUE(created);
  EXPECT_EQ(FileBudgetCharged(), 1600 + 3200);
  TPixmapPtr window = created->frames[1]->Window(0, 0, 5, 5);
  EXPECT_EQ(window->FileCharge(), created->frames[1]->FileCharge());
  const TPixmapPtr copy = window->Copy();
  EXPECT_EQ(FileBudgetCharged(), 1600 + 3200 + 100);
  made.reset();
  created.reset();
  EXPECT_EQ(FileBudgetCharged(), 800 + 100);
  window.reset();
  EXPECT_EQ(FileBudgetCharged(), 100);
}

// The pixels' charge goes back when the last of what holds them goes, whichever that is: the
// pixmap, a window onto it or an image of it.
TEST(Images, APixmapsChargeGoesBackWithItsLastHolder) {
  TTempFolder folder;
  const std::string path = folder.Path("a.png").string();
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(10, 20, PF_RGBA8888), path));
  const TFileBudgetOverride budget(int64_t{1} << 20);
  TPixmapPtr pixmap = LoadPixmap(path);
  ASSERT_TRUE(pixmap);
  TPixmapPtr window = pixmap->Window(0, 0, 5, 5);
  TImagePtr image = LoadImageSharing(pixmap, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(FileBudgetCharged(), 1600);
  pixmap.reset();
  EXPECT_EQ(FileBudgetCharged(), 1600);
  image.reset();
  EXPECT_EQ(FileBudgetCharged(), 800);
  window.reset();
  EXPECT_EQ(FileBudgetCharged(), 0);

  pixmap = LoadPixmap(path);
  image = LoadImageSharing(pixmap, 0);
  window = LockImage(image, 0)->Window(1, 1, 2, 2);
  pixmap.reset();
  image.reset();
  EXPECT_EQ(FileBudgetCharged(), 800);
  window.reset();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// An image whose texture would pass the budget is refused when it is made, saying so, and the
// pixels' charge goes back with the pixmap; a pixmap the budget has no room for is not made.
TEST(Images, AnImageWhoseTextureDoesNotFitIsRefused) {
  TTempFolder folder;
  const std::string path = folder.Path("a.png").string();
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(10, 20, PF_RGBA8888), path));
  {
    const TFileBudgetOverride budget(1599);
    TPixmapPtr pixmap = LoadPixmap(path);
    ASSERT_TRUE(pixmap);
    TPictureInfo info;
    EXPECT_FALSE(LoadImageSharing(pixmap, 0, &info));
    EXPECT_EQ(info.problem, TPictureInfo::TEXTURE_OVER_BUDGET);
    EXPECT_EQ(info.width, 10);
    EXPECT_EQ(info.height, 20);
    EXPECT_FALSE(LoadImage(pixmap, 0));
    EXPECT_FALSE(LoadAnimImage(pixmap, 10, 10, 0, 2, 0));
    EXPECT_EQ(FileBudgetCharged(), 800);
    pixmap.reset();
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
  // An image made in memory is refused as one of a file is, and takes nothing then.
  const TFileBudgetOverride budget(2399);
  const TImagePtr first = CreateImage(10, 10, 2, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(FileBudgetCharged(), 1600);
  EXPECT_FALSE(CreateImage(10, 10, 2, 0));
  EXPECT_FALSE(TPixmap::Create(10, 20, PF_RGBA8888));
  EXPECT_TRUE(TPixmap::Create(10, 19, PF_RGBA8888));
  EXPECT_EQ(FileBudgetCharged(), 1600);
}

// Hands out a texture id for each image frame drawn and keeps the ids handed back.
class TTexturingBackend : public TRecordingBackend {
 public:
  std::vector<uint32_t> released;
  void Draw(int, const TPixelRect&, const TImage* image, int frame, const TVertex*,
            size_t) override {
    if (image) {
      const_cast<TImage*>(image)->textures[static_cast<size_t>(frame)].id = 7;
    }
  }
  void ReleaseTextures(const std::vector<uint32_t>& ids) override {
    released.insert(released.end(), ids.begin(), ids.end());
  }
};

class ImageTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDrawBackendOverride(backend);
    SetGraphicsDriver(backend);
    ResetPlatform();
  }
  void TearDown() override {
    SetDrawBackendOverride(nullptr);
    ResetPlatform();
  }
  std::shared_ptr<TTexturingBackend> backend = std::make_shared<TTexturingBackend>();
};

TEST_F(ImageTextures, ADyingImageHandsItsTexturesToTheBackendThatDrewIt) {
  ASSERT_TRUE(Graphics(16, 16));
  auto image = CreateImage(2, 2, 2);
  DrawImage(image, 0, 0, 1);
  CloseGraphics();  // the backend keeps its textures while closed
  image.reset();
  EXPECT_EQ(backend->released, std::vector<uint32_t>{7});
}

}  // namespace
