// Sprites, packs and nine-patch sprites against the recording drawing backend.

#include "quorm/base.gfx.sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.logger.h"

namespace {

TRectanglePtr Rect(float x, float y, float w, float h) {
  return std::make_shared<TRectangle>()->Init(x, y, w, h);
}

// Every pixel is zero, so the picture is fully transparent. Tests using it check only where and
// how large a sprite is drawn, not its colours.
TImagePtr Blank(int w, int h) {
  auto pix = TPixmap::Create(w, h, PF_RGBA8888);
  pix->ClearPixels(0);
  return LoadImage(pix, 0);
}

// A 10 x 10 nine-patch picture: marker frame with the stretch run at 4..5 on top and left, the
// content run at 3..6 on bottom and right, opaque grey inside.
TImagePtr NinePatchImage() {
  auto pix = TPixmap::Create(10, 10, PF_RGBA8888);
  pix->ClearPixels(0);
  // Columns and rows 1 to 8 are filled, which leaves the outermost ring of pixels free for the
  // markers set below.
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 9; ++x) pix->WritePixel(x, y, 0xFF808080);
  // Without the one-pixel frame the usable picture is 8 wide. A run at 4..5 has three pixels
  // before it (1 to 3) and three after it (6 to 8), giving borders of 3 and a centre of 2.
  for (int i = 4; i <= 5; ++i) {
    pix->WritePixel(i, 0, 0xFF000000);
    pix->WritePixel(0, i, 0xFF000000);
  }
  // The run at 3..6 leaves pixels 1 and 2 before it and 7 and 8 after it, so the content border is
  // 2 on each side, different from the stretch border of 3. A test that mixed up the two edges
  // would fail.
  for (int i = 3; i <= 6; ++i) {
    pix->WritePixel(i, 9, 0xFF000000);
    pix->WritePixel(9, i, 0xFF000000);
  }
  return LoadImage(pix, 0);
}

TSpritePtr NewSprite() {
  return std::make_shared<TSprite>();
}

// Fixture for all sprite tests. Drawing goes to a recording backend, so a test draws, then reads
// position, size, source rectangle, handle and graphics state from the recorded calls.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The framework is reset first so that the logger and graphics manager set up below start from
    // a fresh state, whatever an earlier test left behind.
    ResetFramework();
    InitLogger();
    auto gm = GetGraphicsManager();
    // Real and designed resolution are equal, so the coordinates expected in the tests are plain
    // numbers without a screen scale between them.
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
    // Cleared last, because the set-up above may itself draw or log. Each test can then count
    // calls and lines from zero.
    calls().clear();
    AppLog->Strings.clear();
    console.Clear();
  }
  // TearDown runs before the fixture's members are destroyed, so the recorder, console capture and
  // folder still exist while the framework is reset.
  void TearDown() override { ResetFramework(); }

  // Returns the backend's live list, not a copy. Clearing it empties the backend, and a reference
  // to one of its elements must not be used after a clear or a further draw.
  std::vector<TDrawCall>& calls() { return recording.Backend().calls; }

  // Members are built in this order before SetUp and destroyed in reverse, so files, console
  // output and drawing are already redirected when graphics start.
  TTempWorkingFolder folder;
  TCapturedConsole console;
  TRecordingGraphics recording;
};

TEST_F(SpriteTest, AlignmentsAreFractionsOfTheRectangle) {
  const struct {
    TVec2DPtr align;
    float x, y;
  } rows[] = {{ALIGN_LEFT_TOP, 0, 0},
              {ALIGN_CENTER_TOP, 0.5f, 0},
              {ALIGN_RIGHT_TOP, 1, 0},
              {ALIGN_LEFT_CENTER, 0, 0.5f},
              {ALIGN_CENTER_CENTER, 0.5f, 0.5f},
              {ALIGN_RIGHT_CENTER, 1, 0.5f},
              {ALIGN_LEFT_BOTTOM, 0, 1},
              {ALIGN_CENTER_BOTTOM, 0.5f, 1},
              {ALIGN_RIGHT_BOTTOM, 1, 1}};
  for (const auto& row : rows) {
    EXPECT_EQ(row.align->x, row.x);
    EXPECT_EQ(row.align->y, row.y);
  }
}

TEST_F(SpriteTest, PackLookupsFallBackToTheFirstSprite) {
  auto pack = std::make_shared<TSpritePack>()->Init(Blank(40, 10), "pack");
  // An empty pack has no first sprite to fall back to, so the lookups give null here. Callers can
  // rely on a result only once the pack holds something.
  EXPECT_EQ(pack->GetSprite("x"), nullptr);
  EXPECT_EQ(pack->GetSpriteByPosition(0), nullptr);

  auto button = NewSprite()->Init(pack, "Button", Rect(0, 0, 10, 10), nullptr, 0, nullptr, 7);
  auto other = NewSprite()->Init(pack, "other", Rect(10, 0, 10, 10), nullptr, 0, nullptr, 8);
  EXPECT_TRUE(pack->AddSprite(button));
  EXPECT_TRUE(pack->AddSprite(other));
  EXPECT_EQ(pack->GetSprite("BUTTON"), button);
  EXPECT_EQ(pack->GetSprite("OTHER"), other);
  // An unknown name, an unknown ID and the position one past the end (2 of 2 sprites) all give the
  // first sprite instead of null.
  EXPECT_EQ(pack->GetSprite("missing"), button);
  EXPECT_EQ(pack->GetSpriteByID(8), other);
  EXPECT_EQ(pack->GetSpriteByID(99), button);
  EXPECT_EQ(pack->GetSpriteByPosition(1), other);
  EXPECT_EQ(pack->GetSpriteByPosition(2), button);

  // A second sprite of the same name (any case) is not taken and keeps its parent.
  auto twin = NewSprite();
  twin->name = "button";
  // The result is true although the twin is refused, so it does not tell whether a sprite was
  // taken. The unchanged count and the null parent do.
  EXPECT_TRUE(pack->AddSprite(twin));
  EXPECT_EQ(pack->sprites.size(), 2u);
  EXPECT_EQ(twin->parent, nullptr);

  pack->Render(5, 6);
  // The pack draws its image as one call, 40 wide, although its two sprites together cover only
  // the first 20 pixels.
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].kind, TDrawKind::Image);
  EXPECT_EQ(calls()[0].width, 40);
}

TEST_F(SpriteTest, PackNameLookupsStayRightAcrossManySpritesAndEmptying) {
  auto pack = std::make_shared<TSpritePack>()->Init(Blank(4, 4), "pack");
  // Init with a pack as parent does not list the sprite there; only AddSprite does. This lets the
  // checks below ask about sprites that name the pack but are not in it.
  auto named = [&](const std::string& name) {
    return NewSprite()->Init(pack, name, Rect(0, 0, 1, 1));
  };
  std::vector<TSpritePtr> added;
  // Names such as Tile_1, Tile_10 and Tile_100 start alike, so a lookup has to match the whole
  // name to give the right one.
  for (int i = 0; i < 500; ++i) {
    added.push_back(named("Tile_" + std::to_string(i)));
    pack->AddSprite(added.back());
  }
  // Every case of every name finds the sprite added first; a second sprite of a listed name
  // is refused, whatever its case.
  struct Row {
    std::string asked;
    size_t expected;
  };
  const std::array<Row, 4> rows = {
      {{"tile_0", 0}, {"TILE_499", 499}, {"tIlE_250", 250}, {"Tile_1", 1}}};
  for (const auto& row : rows) {
    EXPECT_EQ(pack->GetSprite(row.asked), added[row.expected]) << row.asked;
    // HasSprite goes by name, not by object: the sprite passed in is new, yet counts as present
    // because its name is listed in another case.
    EXPECT_TRUE(pack->HasSprite(named(row.asked))) << row.asked;
    pack->AddSprite(named(row.asked));
  }
  EXPECT_EQ(pack->sprites.size(), 500u);
  EXPECT_FALSE(pack->HasSprite(named("tile_500")));
  EXPECT_EQ(pack->GetSprite("tile_500"), added[0]);

  // FindSprite gives null for an unlisted name where GetSprite falls back to the first sprite, so
  // it is the one to use when a miss must be noticed.
  EXPECT_EQ(pack->FindSprite("tile_500"), nullptr);
  EXPECT_EQ(pack->FindSprite("TILE_7"), added[7]);

  // Emptied packs forget their names too, and take sprites of those names again.
  ReleaseSpritePackCycles();
  // The test still holds the pack and all 500 sprites, so this shows the list being emptied while
  // the objects live on.
  EXPECT_TRUE(pack->sprites.empty());
  EXPECT_FALSE(pack->HasSprite(added[3]));
  EXPECT_EQ(pack->GetSprite("tile_3"), nullptr);
  EXPECT_TRUE(pack->AddSprite(added[3]));
  EXPECT_EQ(pack->GetSprite("TILE_3"), added[3]);
  EXPECT_EQ(added[3]->parent, pack);
}

TEST_F(SpriteTest, FramesFromImageConfigAndFrameSize) {
  auto fromImage = NewSprite()->InitFromImage(Blank(100, 20), "strip", 3);
  EXPECT_EQ(fromImage->frameW, 34);  // ceiling of 100 / 3
  EXPECT_EQ(fromImage->frameH, 20);
  ASSERT_NE(fromImage->parent, nullptr);
  // A sprite made straight from an image gets a pack of its own, named after the sprite with
  // "_pack" added, and is listed in it as the first sprite.
  EXPECT_EQ(fromImage->parent->name, "strip_pack");
  EXPECT_EQ(fromImage->parent->sprites.front(), fromImage);

  auto pix = TPixmap::Create(100, 20, PF_RGBA8888);
  pix->ClearPixels(0xFF808080);
  // The file goes into the fixture's temporary working folder, which is why the config can name it
  // by a relative path.
  ASSERT_TRUE(SavePixmapPNG(*pix, "strip.png"));
  auto config = std::make_shared<TData>();
  config->AddString("url", "strip.png").AddNumber("frames", 4).AddString("name", "walk");
  auto fromConfig = NewSprite()->InitFromConfig(config);
  EXPECT_EQ(fromConfig->frameW, 25);
  EXPECT_EQ(fromConfig->frameH, 20);
  EXPECT_EQ(fromConfig->parent->name, "walk_pack");

  // The explicit frame size wins over the division: two frames in a width of 64 would otherwise be
  // 32 wide, as the next case shows.
  auto sized = NewSprite()->Init(nullptr, "s", Rect(0, 0, 64, 64), nullptr, 2,
                                 std::make_shared<TVec2D>()->Init(16, 32));
  EXPECT_EQ(sized->frameW, 16);
  EXPECT_EQ(sized->frameH, 32);
  auto halfSize = NewSprite()->Init(nullptr, "s", Rect(0, 0, 64, 64), nullptr, 2,
                                    std::make_shared<TVec2D>()->Init(16, 0));
  EXPECT_EQ(halfSize->frameW, 32);  // a frame size needs both values

  sized->area->Init(0, 0, 100, 20);
  sized->frameW = 30;
  sized->frameH = 7;
  // A width of 100 holds three full frames of 30 and a partial one, and the partial one counts as
  // a column. Frame 5 is therefore column 1 of row 1, at (30, 7).
  const auto pos = sized->GetFramePos(5);  // four columns
  EXPECT_EQ(pos->x, 30);
  EXPECT_EQ(pos->y, 7);
  EXPECT_EQ(sized->GetFramePos(-1)->x, 0);

  // A missing config gives a null result, whereas a missing image throws.
  EXPECT_EQ(NewSprite()->InitFromConfig(nullptr), nullptr);
}

TEST_F(SpriteTest, FailedCreationLogsAndThrows) {
  try {
    NewSprite()->InitFromImage(nullptr, "hero");
    // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW because
    // the message text has to be compared as well.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TSprite.InitFromImage: Image is null. Cannot create \"hero\".");
  }
  auto config = std::make_shared<TData>();
  // No such file exists in the temporary folder, so loading yields no image and the error names
  // both the sprite and its url.
  config->AddString("url", "missing.png").AddString("name", "hero");
  try {
    NewSprite()->InitFromConfig(config);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "TSprite.InitFromConfig: Image is null. Cannot create \"hero\" out of "
                 "\"missing.png\".");
  }
  // Each failure is logged once besides being thrown, in the order of the calls. The log uses an
  // upper-case method name with brackets, the exception the mixed-case one.
  const auto messages = LoggedLines();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "ERR      | TSPRITE.INITFROMIMAGE(): Image is null. Cannot create \"hero\".");
  EXPECT_EQ(messages[1],
            "ERR      | TSPRITE.INITFROMCONFIG(): Image is null. Cannot create \"hero\" out of "
            "\"missing.png\".");

  // A sprite without a pack may be created, but it has no pixels, so asking for them throws.
  auto orphan = NewSprite()->Init(nullptr, "orphan", Rect(0, 0, 4, 4));
  EXPECT_THROW(orphan->GetPixmap(-1), std::runtime_error);
}

TEST_F(SpriteTest, ConfigWithParentReadsAreaOffsetsPaddingAndColour) {
  auto pix = TPixmap::Create(20, 10, PF_RGBA8888);
  pix->ClearPixels(0xFF808080);
  pix->WritePixel(12, 2, 0xFF00FF00);  // coloured pixels are not colourised
  auto pack = std::make_shared<TSpritePack>()->Init(LoadImage(pix, 0), "pack");
  auto config = std::make_shared<TData>();
  config->Add("parent", pack);
  // Numbers arrive as text and are converted. No "y" is given and the area starts at row 0, which
  // the pixel check at (10, 0) below depends on.
  config->AddString("name", "red").AddString("x", "10").AddString("w", "8").AddString("h", "6");
  config->AddString("offsetLeft", "2").AddString("offsetTop", "1");
  config->AddString("paddingRight", "3").AddString("rotated", "90");
  config->AddString("r", "255").AddString("g", "0").AddString("b", "0");
  auto sprite = NewSprite()->InitFromConfig(config);

  EXPECT_EQ(sprite->area->GetX(), 10);
  EXPECT_EQ(sprite->area->GetW(), 8);
  EXPECT_EQ(sprite->offset->GetLeft(), 2);
  EXPECT_EQ(sprite->offset->GetTop(), 1);
  EXPECT_EQ(sprite->padding->GetRight(), 3);
  EXPECT_EQ(sprite->rotated, 90);
  EXPECT_EQ(pack->sprites.size(), 1u);
  const auto packPixels = pack->image->frames[0];
  // The area covers columns 10 to 17. Grey 0x80 times red 255 of 255 stays 0x80, while green and
  // blue times 0 become 0. Column 9 is just outside and stays grey.
  EXPECT_EQ(packPixels->ReadPixel(10, 0), 0xFF800000u);  // inside: coloured
  EXPECT_EQ(packPixels->ReadPixel(12, 2), 0xFF00FF00u);
  EXPECT_EQ(packPixels->ReadPixel(9, 0), 0xFF808080u);  // outside: untouched

  // Turned by 90 degrees the height takes the width's place.
  EXPECT_EQ(sprite->GetWidth(false), 6);
  // The area's width of 8 now acts as height, so the right padding of 3 comes off it, giving 5.
  // With true the left offset of 2 comes off too, giving 3.
  EXPECT_EQ(sprite->GetHeight(false), 8 - 3);
  EXPECT_EQ(sprite->GetHeight(true), 8 - 3 - 2);
}

TEST_F(SpriteTest, PixelsImagesAndEditing) {
  auto pix = TPixmap::Create(8, 4, PF_RGBA8888);
  // Every pixel stores its own column number in the blue byte, so a colour read back later tells
  // which source column it came from.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) pix->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(x));
  // The alpha byte is 0 while the colour is not, so the opacity check below can only pass by
  // looking at alpha.
  pix->WritePixel(1, 1, 0x00000001);
  auto pack = std::make_shared<TSpritePack>()->Init(LoadImage(pix, 0), "p");
  auto sprite = NewSprite()->Init(pack, "s", Rect(0, 0, 8, 4), nullptr, 2);

  const auto frame1 = sprite->GetImage(1);
  ASSERT_NE(frame1, nullptr);
  EXPECT_EQ(frame1->width, 4);
  EXPECT_EQ(frame1->flags, 0);
  EXPECT_EQ(frame1->maskR, 255);
  // Frame 1 of two 4-pixel frames starts at source column 4, hence the stored value 4. Frame -1 on
  // the next line means the whole sprite, 8 wide.
  EXPECT_EQ(frame1->frames[0]->ReadPixel(0, 0), 0xFF000004u);
  EXPECT_EQ(sprite->GetImage(-1, true)->width, 8);
  EXPECT_EQ(sprite->GetPixmap(1)->ReadPixel(0, 0), 0xFF000004u);
  const auto animated = sprite->GetImageCopy(true);
  EXPECT_EQ(animated->FrameCount(), 2);

  // The result is the alpha value itself, 0 or 255. The bound is one frame, not the whole area, so
  // column 4 is outside: it gives 0 and writes a line to the console.
  EXPECT_EQ(sprite->PixelIsOpaque(1, 1), 0);
  EXPECT_EQ(sprite->PixelIsOpaque(2, 1), 255);
  EXPECT_EQ(sprite->PixelIsOpaque(4, 0), 0);  // frameW is 4
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0], "out of bounds: 4, 0");

  // Drawing into a pixmap: centred on (4, 4), the 8 x 4 sprite starts at (0, 2).
  auto target = TPixmap::Create(10, 10, PF_RGBA8888);
  target->ClearPixels(0);
  sprite->DrawOnImage(target, 4, 4, -1, ALIGN_CENTER_CENTER);
  EXPECT_EQ(target->ReadPixel(0, 1), 0u);
  // Sprite column 3 of row 0 lands at (3, 2), because the sprite starts at (0, 2). Row 1 of the
  // target lies above it and stays empty.
  EXPECT_EQ(target->ReadPixel(3, 2), 0xFF000003u);

  // Editing reaches the pack image, which every user of the pack sees.
  auto second = NewSprite()->Init(pack, "t", Rect(4, 0, 4, 4));
  // The pixmap is plain grey despite its name; the red comes from the colour passed to
  // SetImageContent.
  auto red = TPixmap::Create(4, 4, PF_RGBA8888);
  red->ClearPixels(0xFF808080);
  second->SetImageContent(LoadImage(red, 0), *TColor::Create(255, 0, 0, 1));
  // Column 5 lies inside the second sprite's area (4 to 7) and changes, while column 3 belongs
  // only to the first sprite and must keep its value.
  EXPECT_EQ(pack->image->frames[0]->ReadPixel(5, 1), 0xFF800000u);
  EXPECT_EQ(pack->image->frames[0]->ReadPixel(3, 1), 0xFF000003u);
  second->ClearImageData();
  EXPECT_EQ(pack->image->frames[0]->ReadPixel(5, 1), 0u);
  EXPECT_EQ(pack->image->frames[0]->ReadPixel(3, 1), 0xFF000003u);
}

TEST_F(SpriteTest, DrawPlacesTheAlignmentPointAndRestoresScaleAndRotation) {
  auto pack = std::make_shared<TSpritePack>()->Init(Blank(64, 32), "p");
  auto sprite = NewSprite()->Init(pack, "s", Rect(8, 4, 40, 20),
                                  std::make_shared<TRectangle>()->setTLBR(3, 2, 0, 0));
  // Centre-bottom puts the handle at half the width and the full height, (20, 20) of 40 x 20. The
  // position becomes 100 - 2 and 50 - 3 from the left and top offsets.
  sprite->Draw(100, 50, -1, ALIGN_CENTER_BOTTOM, 1.0f);
  ASSERT_EQ(calls().size(), 1u);
  // This is a reference into the live list, so all checks on it come before the next draw, which
  // may move the list's storage.
  const auto& whole = calls()[0];
  EXPECT_EQ(whole.x, 98);  // moved by the offsets
  EXPECT_EQ(whole.y, 47);
  EXPECT_EQ(whole.sx, 8);
  EXPECT_EQ(whole.sw, 40);
  EXPECT_EQ(whole.hx, 20);
  EXPECT_EQ(whole.hy, 20);
  EXPECT_EQ(whole.state.scaleX, 1);

  SetScale(3, 3);
  sprite->Draw(0, 0, -1, nullptr, 1.0f);
  float sx = 0, sy = 0;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 3);  // a scale of 1 leaves the platform scale alone
  // Put back by hand, since the checks after the next draw expect the scale to be 1.
  SetScale(1, 1);

  calls().clear();
  sprite->rotated = 90;
  // A turn of 90 is drawn as a rotation of -90, with the handle moved by one full width so that
  // the turned picture still starts at the given point. Scale and rotation are neutral again
  // afterwards.
  sprite->Draw(0, 0, -1, nullptr, 2.0f);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].state.scaleX, 2);
  EXPECT_EQ(calls()[0].state.rotation, -90);
  EXPECT_EQ(calls()[0].hx, 40);  // -(0 - 1) x width
  EXPECT_EQ(calls()[0].x, -4);   // offset left times the scale
  GetScale(sx, sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(GetRotation(), 0);
  sprite->rotated = 0;

  // One frame of a two-row sheet.
  calls().clear();
  auto frames = NewSprite()->Init(pack, "f", Rect(0, 0, 32, 32), nullptr, 4,
                                  std::make_shared<TVec2D>()->Init(16, 16));
  // A 32 x 32 area with 16 x 16 frames has two columns, so frame 3 is column 1 of row 1, source
  // (16, 16). The handle is taken from the frame's size, not the sheet's.
  frames->Draw(10, 10, 3, ALIGN_RIGHT_BOTTOM);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].sx, 16);
  EXPECT_EQ(calls()[0].sy, 16);
  EXPECT_EQ(calls()[0].width, 16);
  EXPECT_EQ(calls()[0].hx, 16);
  calls().clear();
  frames->Draw(10, 10, 3, nullptr, 1.0f, true);  // whole sprite
  EXPECT_EQ(calls()[0].sw, 32);
}

TEST_F(SpriteTest, DrawAreaStretchesAndClips) {
  auto pack = std::make_shared<TSpritePack>()->Init(Blank(64, 32), "p");
  auto sprite = NewSprite()->Init(pack, "s", Rect(8, 4, 40, 20));
  // A width of -1 means the sprite's own width, 40, while a height of 50 stretches the 20 source
  // rows. A width of 0, tried below, is a real size and draws nothing.
  sprite->DrawArea(10, 20, -1, 50);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].width, 40);
  EXPECT_EQ(calls()[0].height, 50);
  EXPECT_EQ(calls()[0].sh, 20);
  calls().clear();
  sprite->DrawArea(10, 20, 0, 50);
  EXPECT_TRUE(calls().empty());

  GetGraphicsManager()->SetViewport(0, 0, 500, 500);
  // The clip is cut to the current viewport: from x = 50 to its right edge at 500 leaves 450,
  // although the clip asks for 1000. The viewport applies only during the draw.
  sprite->DrawArea(10, 20, 100, 50, -1, TSprite::BORDER_NONE, Rect(50, 0, 1000, 30));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].state.viewX, 50);
  EXPECT_EQ(calls()[0].state.viewY, 0);
  EXPECT_EQ(calls()[0].state.viewW, 450);
  EXPECT_EQ(calls()[0].state.viewH, 30);
  int vx = 0, vy = 0, vw = 0, vh = 0;
  GetGraphicsManager()->GetViewport(vx, vy, vw, vh);
  EXPECT_EQ(vw, 500);
  EXPECT_EQ(vh, 500);

  calls().clear();
  // The clip does not touch the target, so nothing is drawn. The viewport must still be intact on
  // this path too, which is checked next.
  sprite->DrawResized(Rect(10, 20, 100, 50), nullptr, -1, false, Rect(300, 300, 10, 10));
  EXPECT_TRUE(calls().empty());
  GetGraphicsManager()->GetViewport(vx, vy, vw, vh);
  EXPECT_EQ(vw, 500);

  // Clipped drawing: a part of the sprite at its own size.
  sprite->DrawClipped(Rect(5, 6, 10, 8), std::make_shared<TVec2D>()->Init(3, 4));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].sx, 11);
  EXPECT_EQ(calls()[0].sy, 8);
  EXPECT_EQ(calls()[0].width, 10);
  EXPECT_EQ(calls()[0].height, 8);
}

TEST_F(SpriteTest, DrawResizedWithFramesAndOffsets) {
  auto pack = std::make_shared<TSpritePack>()->Init(Blank(64, 64), "p");
  auto sprite = NewSprite()->Init(pack, "s", Rect(0, 0, 32, 32), nullptr, 4,
                                  std::make_shared<TVec2D>()->Init(16, 16));
  // An empty target rectangle takes the size of the frame, 16, so this draws frame 3 unscaled.
  sprite->DrawResized(Rect(0, 0, 0, 0), nullptr, 3);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].sx, 16);
  EXPECT_EQ(calls()[0].sy, 16);
  EXPECT_EQ(calls()[0].width, 16);

  // Offsets widen pieces at the top and left edges into the offset space.
  calls().clear();
  auto offsetSprite = NewSprite()->Init(pack, "o", Rect(0, 0, 20, 20),
                                        std::make_shared<TRectangle>()->setTLBR(2, 3, 4, 0));
  // The offsets are top 2, left 3, bottom 4, right 0. The target moves to (97, 98) and grows to 20
  // + 3 wide and 20 + 2 + 4 high, with the source growing alike so nothing is stretched.
  offsetSprite->DrawResized(Rect(100, 100, 20, 20));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].x, 97);
  EXPECT_EQ(calls()[0].y, 98);
  EXPECT_EQ(calls()[0].width, 23);
  EXPECT_EQ(calls()[0].height, 26);  // top and bottom
  EXPECT_EQ(calls()[0].sh, 26);

  // A piece inside the area moves its source by the offsets instead; a fractional target
  // grows to whole pixels.
  calls().clear();
  // The target runs from 100.5 to 105.75 and is widened to 100 and 106, so it is 6 wide. The
  // source moves to 5 + 3 and 6 + 2.
  offsetSprite->DrawResized(Rect(100.5f, 100, 5.25f, 4), Rect(5, 6, 4, 4));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].x, 100);
  EXPECT_EQ(calls()[0].width, 6);
  EXPECT_EQ(calls()[0].sx, 8);
  EXPECT_EQ(calls()[0].sy, 8);
  EXPECT_EQ(calls()[0].sw, 4);
}

TEST_F(SpriteTest, TilesRepeatAndCutTheLastPiece) {
  auto pack = std::make_shared<TSpritePack>()->Init(Blank(64, 64), "p");
  auto sprite = NewSprite()->Init(pack, "s", Rect(4, 4, 10, 8));
  // Tiles of 10 x 8 need three columns and two rows for 25 x 12. The last column is 5 wide and the
  // last row 4 high, and the source is cut to match instead of being squeezed.
  sprite->TileDraw(0, 0, 25, 12);
  ASSERT_EQ(calls().size(), 6u);
  EXPECT_EQ(calls()[2].x, 20);
  EXPECT_EQ(calls()[2].width, 5);
  EXPECT_EQ(calls()[2].sw, 5);
  EXPECT_EQ(calls()[3].y, 8);
  EXPECT_EQ(calls()[3].height, 4);

  calls().clear();
  // Bottom alignment places the row's lower edge at y = 20, so the tiles start at 20 - 8 = 12.
  sprite->TileDrawHorizontal(0, 20, 25, ALIGN_LEFT_BOTTOM);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].y, 12);
  EXPECT_EQ(calls()[2].x, 20);
  EXPECT_EQ(calls()[2].sw, 5);

  calls().clear();
  sprite->TileDrawVertical(0, 0, 20);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[2].y, 16);
  EXPECT_EQ(calls()[2].height, 4);

  calls().clear();
  sprite->TileDraw(0, 0, 25, 12, 0);  // a scale of 0 would never finish
  EXPECT_TRUE(calls().empty());
}

TEST_F(SpriteTest, NinePatchMarkersGiveBordersAndCentre) {
  auto sprite = NewSprite()->InitFromImage(NinePatchImage(), "np");
  // InitFromImage alone leaves the markers as ordinary pixels. Enabling reads them and from then
  // on leaves the frame out of the size: 10 - 2 = 8, with a minimum of 3 + 3.
  ASSERT_TRUE(sprite->EnableNinePatch());
  const auto border = sprite->GetNinePatchBorderDimension();
  EXPECT_EQ(border->GetLeft(), 3);
  EXPECT_EQ(border->GetRight(), 3);
  EXPECT_EQ(border->GetTop(), 3);
  EXPECT_EQ(border->GetBottom(), 3);
  EXPECT_EQ(sprite->ninePatch_centerDimension->x, 2);
  const auto content = sprite->GetNinePatchContentBorder();
  EXPECT_EQ(content->GetLeft(), 2);
  EXPECT_EQ(content->GetRight(), 2);
  EXPECT_EQ(sprite->GetWidth(false), 8);
  EXPECT_EQ(sprite->GetMinWidth(false), 6);

  // A run reaching the last picture pixel leaves nothing after it.
  auto pix = TPixmap::Create(10, 10, PF_RGBA8888);
  pix->ClearPixels(0);
  for (int i = 4; i <= 8; ++i) pix->WritePixel(i, 0, 0xFF000000);
  auto toEdge = NewSprite()->InitFromImage(LoadImage(pix, 0), "edge");
  // Only the top edge carries a run, and that is enough to enable nine-patch. The run at 4..8 ends
  // at the last pixel before the frame.
  EXPECT_TRUE(toEdge->EnableNinePatch());
  EXPECT_EQ(toEdge->GetNinePatchBorderDimension()->GetRight(), 0);
  EXPECT_EQ(toEdge->GetNinePatchBorderDimension()->GetLeft(), 3);

  // Configured as nine-patch without any mark: stays plain.
  auto unmarked = TPixmap::Create(10, 10, PF_RGBA8888);
  unmarked->ClearPixels(0);
  ASSERT_TRUE(SavePixmapPNG(*unmarked, "plain.png"));
  auto config = std::make_shared<TData>();
  config->AddString("url", "plain.png").AddString("ninePatch", "1");
  auto plain = NewSprite()->InitFromConfig(config);
  // The config asks for nine-patch, but without marks it stays off. The outer pixels then count as
  // picture, so the width is 10 and not 8.
  EXPECT_FALSE(plain->IsNinePatchEnabled());
  EXPECT_EQ(plain->GetWidth(false), 10);

  // A 34 pixel wide nine-patch sprite is 32 wide without its markers.
  auto wide = NewSprite()->Init(toEdge->parent, "wide", Rect(0, 0, 34, 10));
  // Set directly, without reading any markers, to check the width rule alone: 34 less one marker
  // pixel on each side.
  wide->ninePatchEnabled = 1;
  EXPECT_EQ(wide->GetWidth(false), 32);
}

TEST_F(SpriteTest, NinePatchDrawsNinePieces) {
  auto sprite = NewSprite()->InitFromImage(NinePatchImage(), "np");
  ASSERT_TRUE(sprite->EnableNinePatch());
  // Turns each recorded call into target x, y, width, height followed by source x, y, width,
  // height, then empties the list so the next draw starts a new count.
  const auto pieces = [&] {
    std::vector<std::array<float, 8>> out;
    for (const auto& c : calls())
      out.push_back({c.x, c.y, c.width, c.height, c.sx, c.sy, c.sw, c.sh});
    calls().clear();
    return out;
  };

  sprite->DrawArea(10, 20, 100, 40);
  const auto grid = pieces();
  ASSERT_EQ(grid.size(), 9u);
  // The corners keep their 3 x 3 size and the middle takes the rest, 100 - 6 = 94 wide and 40 - 6
  // = 34 high. Sources start at 1 because pixel 0 is the marker.
  const std::array<float, 8> expected[] = {
      {10, 20, 3, 3, 1, 1, 3, 3},  {13, 20, 94, 3, 4, 1, 2, 3},  {107, 20, 3, 3, 6, 1, 3, 3},
      {10, 23, 3, 34, 1, 4, 3, 2}, {13, 23, 94, 34, 4, 4, 2, 2}, {107, 23, 3, 34, 6, 4, 3, 2},
      {10, 57, 3, 3, 1, 6, 3, 3},  {13, 57, 94, 3, 4, 6, 2, 3},  {107, 57, 3, 3, 6, 6, 3, 3}};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(grid[i], expected[i]) << "piece " << i;

  // Too small: drawn at the minimum size, max(0.2 x 4, 2) + 6 = 8 each way.
  sprite->DrawArea(0, 0, 1, 1);
  const auto tiny = pieces();
  ASSERT_EQ(tiny.size(), 9u);
  EXPECT_EQ(tiny[2][0] + tiny[2][2], 8);
  EXPECT_EQ(tiny[8][1] + tiny[8][3], 8);

  // The left border skipped: no left pieces, the middle starts at x and takes its width.
  sprite->DrawArea(10, 20, 100, 40, -1, TSprite::BORDER_LEFT);
  const auto skipped = pieces();
  ASSERT_EQ(skipped.size(), 6u);
  // The middle column starts at the left edge and is 94 + 3 = 97 wide, so the total width stays
  // 100.
  EXPECT_EQ(skipped[0][0], 10);
  EXPECT_EQ(skipped[0][2], 97);

  // Whole-sprite drawing leaves out the marker frame.
  sprite->Draw(50, 50);
  const auto whole = calls();
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].sx, 1);
  EXPECT_EQ(whole[0].sw, 8);
  EXPECT_EQ(whole[0].hx, -2);
  calls().clear();

  // Clipped: every piece inside the clip, the viewport back afterwards.
  GetGraphicsManager()->SetViewport(0, 0, 1920, 1080);
  // The clip ends at x = 50 and the right column starts at 107, so its three pieces are not drawn.
  // The middle column reaches past 50 and is cut by the viewport.
  sprite->DrawArea(10, 20, 100, 40, -1, 0, Rect(0, 0, 50, 1000));
  const auto& clippedCalls = calls();
  ASSERT_EQ(clippedCalls.size(), 6u);  // the right column misses the clip rectangle
  for (const auto& c : clippedCalls) {
    EXPECT_EQ(c.state.viewW, 50);
    EXPECT_EQ(c.state.viewH, 1000);
  }
  int vx = 0, vy = 0, vw = 0, vh = 0;
  GetGraphicsManager()->GetViewport(vx, vy, vw, vh);
  EXPECT_EQ(vw, 1920);
  EXPECT_EQ(vh, 1080);
}

}  // namespace
