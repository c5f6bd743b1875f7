/*
 * Plays effects through plain and position-dependent channels and checks which volume, pan, depth
 * and sound frame come out. A source asks its own channel for an effect name to play a sound
 * registered with the shared manager, and its position is measured against the manager's default
 * receiver. Results are read from the channel or by pulling single frames out of the mixer. A
 * source that has played is registered with the manager, whose later updates and muting then reach
 * its channels. The engine probe has to be set before the manager is first fetched, because that
 * fetch starts the audio engine.
 */
#include "quorm/base.sfx.sfxchannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

class TTestListener : public TSoundSourcePosition {
 public:
  // GetCenter hands out this very object, so a test moves the listener by changing it in place.
  TVec3DPtr center = std::make_shared<TVec3D>();
  TVec3DPtr GetCenter() override { return center; }
  bool IsMovable() override { return true; }
  std::string GetClassIdentifier() override { return "Listener"; }
};

// A source whose channels are its SfxChannels by effect name.
class TTestSource : public TSoundSourceElement {
 public:
  TVec3DPtr center = std::make_shared<TVec3D>();
  // The answers of GetIsHearable and OnPlaySfx. If either is false when PlaySfx is called, nothing
  // plays and the source is not registered.
  bool hearable = true;
  bool allowed = true;
  // One settings object for all effect names; it is used when PlaySfx is given null settings, so
  // tests change it before playing.
  std::shared_ptr<TSfxSettings> settings = TSfxSettings::Create();

  TVec3DPtr GetCenter() override { return center; }
  bool IsMovable() override { return true; }
  std::string GetClassIdentifier() override { return "TestSfx"; }
  bool GetIsHearable() override { return hearable; }
  std::shared_ptr<TSfxChannel> GetChannelForSfx(const std::string& name) override {
    return GetSfxChannelByName(name);
  }
  std::shared_ptr<TSfxSettings> GetSfxSettings(const std::string&) override { return settings; }
  bool OnPlaySfx(const std::string&) override { return allowed; }
};

// Frames 0, 1, 2 ... in units of 1/32768, so the mix tells which frame plays.
TSoundPtr Ramp() {
  // Samples are interleaved left and right, so the two pushes make one stereo frame.
  std::vector<float> frames;
  for (int i = 0; i < 1000; ++i) {
    frames.push_back(static_cast<float>(i) / 32768);
    frames.push_back(static_cast<float>(i) / 32768);
  }
  return std::make_shared<TSound>(frames, 44100);
}

// Pulls one stereo frame and scales the left sample back, so the result is the frame number times
// the volume. Each call also moves the playing channels on by one frame, so the order and number
// of calls matter.
float MixOne() {
  float out[2];
  MixAudio(out, 1);
  return out[0] * 32768;
}

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    // Accepting every engine name lets the manager run with effects enabled on a machine without a
    // sound device.
    SetAudioEngineProbe([](const std::string&) { return true; });
    manager = GetSoundManager();
    // The sound is named "Step" but its playlist is "steps"; some tests below rely on there being
    // no playlist "Step".
    manager->AddSound("Step", Ramp(), "steps");
    listener = std::make_shared<TTestListener>();
    manager->SetDefaultReceiver(listener);
  }
  void TearDown() override { ResetFramework(); }

  // A source with a dynamic channel "Step" at the given position.
  std::shared_ptr<TTestSource> Source(float x, float y, float z) {
    auto source = std::make_shared<TTestSource>();
    source->center->SetXYZ(x, y, z);
    source->AddDynamicSfxChannel("Step", 0);
    return source;
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
  std::shared_ptr<TSoundManager> manager;
  std::shared_ptr<TTestListener> listener;
};

}  // namespace

TEST_F(SfxTest, IdsCountEveryPositionAndMakeGuids) {
  auto listener2 = std::make_shared<TTestListener>();  // the fixture made the first
  auto source = std::make_shared<TTestSource>();
  // Listeners and sources draw from one counter, which has to start afresh for each test for these
  // fixed numbers to hold.
  EXPECT_EQ(listener2->ID, 2);
  EXPECT_EQ(source->ID, 3);
  EXPECT_EQ(source->GetGUID(), "TestSfx-3");
  EXPECT_EQ(listener2->GetGUID(), "Listener-2");
  source->SetGUID("door");
  EXPECT_EQ(source->GetGUID(), "door");
}

TEST_F(SfxTest, VolumeByDistance) {
  auto settings = TSfxSettings::Create();
  // Without a nearby range the volume is 0.8 * (1 - (d / 1000)^2), with d cut to a whole number:
  // 500 and 500.9 both give 0.8 * 0.75 = 0.6, and from 1000 on it is 0. Inside a nearby range of
  // 100 the volume is 1.0, but at exactly 100 the curve applies again: 0.8 * 0.99 = 0.792.
  struct Case {
    float x, z;
    int32_t nearby;
    float volume;
  };
  const std::vector<Case> cases = {
      {0, 0, -1, 0.8f},   {500, 0, -1, 0.6f},    {300, 400, -1, 0.6f},   // z counts
      {1000, 0, -1, 0},   {1001, 0, -1, 0},      {500.9f, 0, -1, 0.6f},  // truncated
      {50, 0, 100, 1.0f}, {100, 0, 100, 0.792f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " " << c.nearby);
    settings->nearbyDistanceRange = c.nearby;
    auto source = Source(c.x, 0, c.z);
    EXPECT_NEAR(settings->GetVolumeByDistance(source, listener), c.volume, 1e-6);
  }
  // The minimum replaces the 0 that a distance beyond 1000 would give, and it is also the answer
  // when there is no source to measure.
  settings->minVolume = 0.1f;
  EXPECT_FLOAT_EQ(settings->GetVolumeByDistance(Source(2000, 0, 0), listener), 0.1f);
  EXPECT_FLOAT_EQ(settings->GetVolumeByDistance(nullptr, listener), 0.1f);
}

TEST_F(SfxTest, DynamicChannelFollowsPositions) {
  listener->center->SetXYZ(100, 50, 0);
  manager->sfxVolume = 0.5f;
  // Pan is the x offset divided by 170 and held within -1 to 1: 85 gives 0.5, -400 gives -1. Depth
  // is the angle towards front or back as a share of 90 degrees, and pan shrinks by what depth
  // takes. In the last case x is off by -170 and z by 294.45, so the distance is 340, depth 60 /
  // 90 = 2/3 and pan -1 * (1 - 2/3) = -1/3.
  struct Case {
    float x, y, z, volume, pan, depth;
  };
  const std::vector<Case> cases = {
      {185, 50, 0, 0.5f * 0.8f * (1 - 0.085f * 0.085f), 0.5f, 0},
      {-300, 50, 0, 0.5f * 0.8f * (1 - 0.16f), -1, 0},
      {100, 50, 0, 0.4f, 0, 0},
      {100, 50, 200, 0.5f * 0.8f * (1 - 0.04f), 0, 1},    // straight in front
      {100, 50, -200, 0.5f * 0.8f * (1 - 0.04f), 0, -1},  // straight behind
      {200, 50, 100, 0.5f * 0.8f * (1 - 0.141f * 0.141f), 0.5f * 100 / 170.0f, 0.5f},  // 45 degrees
      {-70, 50, 294.45f, 0.5f * 0.8f * (1 - 0.1156f), -1.0f / 3, 2.0f / 3},            // 60 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
    auto source = Source(c.x, c.y, c.z);
    source->PlaySfx("Step", nullptr);
    const TChannelPtr channel = source->GetSfxChannelByName("Step")->GetChannel();
    EXPECT_NEAR(channel->GetVolume(), c.volume, 1e-4);
    EXPECT_NEAR(channel->GetPan(), c.pan, 1e-4);
    EXPECT_NEAR(channel->GetDepth(), c.depth, 1e-4);
  }

  // Forced values win; a forced volume leaves out the manager's effect volume.
  auto source = Source(185, 50, 100);
  source->settings->forceVolume = 1;
  source->settings->defaultVolume = 0.9f;
  source->settings->forcePan = 1;
  source->settings->defaultPan = -0.25f;
  source->settings->forceDepth = 1;
  source->settings->defaultDepth = 0.75f;
  source->PlaySfx("Step", nullptr);
  const TChannelPtr channel = source->GetSfxChannelByName("Step")->GetChannel();
  EXPECT_FLOAT_EQ(channel->GetVolume(), 0.9f);
  EXPECT_FLOAT_EQ(channel->GetPan(), -0.25f);
  EXPECT_FLOAT_EQ(channel->GetDepth(), 0.75f);

  // Without a receiver there is no direction: the plain volume.
  manager->SetDefaultReceiver(nullptr);
  source = Source(185, 50, 0);
  // This path has its own factor of 0.75, as on a plain channel, and gives 0.5 * 0.75 * 0.8 = 0.3.
  // The distance of the source plays no part.
  source->settings->defaultVolume = 0.8f;
  source->PlaySfx("Step", nullptr);
  EXPECT_FLOAT_EQ(source->GetSfxChannelByName("Step")->GetChannel()->GetVolume(),
                  0.5f * 0.75f * 0.8f);
}

TEST_F(SfxTest, PlainChannelPlaysByNameOrPlaylist) {
  manager->sfxVolume = 0.8f;
  auto settings = TSfxSettings::Create();
  settings->defaultVolume = 0.5f;
  auto channel = TSfxChannel::Create();
  // The lookup ignores case, but CurrentSfx keeps the caller's spelling.
  channel->PlaySfx("STEP", settings);
  EXPECT_TRUE(channel->IsActive());
  EXPECT_EQ(channel->CurrentSfx, "STEP");
  EXPECT_EQ(channel->CurrentSettings, settings);
  EXPECT_FLOAT_EQ(channel->GetChannel()->GetVolume(), 0.8f * 0.75f * 0.5f);
  // Frame 0 is silent at any volume; only the second frame, 1 * 0.3, shows that the volume reaches
  // the mix.
  EXPECT_FLOAT_EQ(MixOne(), 0.8f * 0.75f * 0.5f * 0);
  EXPECT_FLOAT_EQ(MixOne(), 0.8f * 0.75f * 0.5f * 1);

  channel->Stop();
  EXPECT_FALSE(channel->IsActive());
  // The playlist holds one sound, so the random choice is certain.
  channel->PlayRandomSfx("steps", nullptr);  // no settings: the defaults
  EXPECT_TRUE(channel->IsActive());
  EXPECT_FLOAT_EQ(channel->GetChannel()->GetVolume(), 0.8f * 0.75f);
  channel->Stop();
  channel->PlaySfx("unknown", settings);
  EXPECT_FALSE(channel->IsActive());

  manager->MuteSfx(true);
  // A new channel is used so that the empty CurrentSfx shows that a muted play records nothing;
  // the earlier channel already carries a name.
  auto muted = TSfxChannel::Create();
  muted->PlaySfx("Step", settings);
  EXPECT_FALSE(muted->IsActive());
  EXPECT_EQ(muted->CurrentSfx, "");
}

TEST_F(SfxTest, SourcePlaysOnlyWhenHearableAndAllowed) {
  auto refused = Source(0, 0, 0);
  refused->allowed = false;
  refused->PlaySfx("Step", nullptr);
  auto deaf = Source(0, 0, 0);
  deaf->hearable = false;
  deaf->PlaySfx("Step", nullptr);
  // Neither source may appear in the manager, which shows that both questions are asked before the
  // source is registered.
  for (const auto& source : {refused, deaf}) {
    EXPECT_FALSE(source->GetSfxChannelByName("Step")->IsActive());
    EXPECT_EQ(manager->GetSoundSource(source->GetGUID()), nullptr);
  }

  auto source = Source(0, 0, 0);
  source->PlaySfx("Unknown channel", nullptr);  // no channel: registered, nothing played
  EXPECT_EQ(manager->GetSoundSource(source->GetGUID()), source);
  source->PlayRandomSfx("Step", nullptr);  // the channel "Step" plays from the playlist "Step"
  EXPECT_FALSE(source->GetSfxChannelByName("Step")->IsActive());
}

TEST_F(SfxTest, PlayOrContinueLeavesAPlayingEffectAlone) {
  auto source = Source(0, 0, 0);
  source->PlayOrContinueSfx("Step", nullptr);
  // Frames 0 to 9 are used up here. If the effect goes on, the next frame gives 10 * 0.8 = 8; a
  // restart would give 0.
  for (int i = 0; i < 10; ++i) {
    MixOne();
  }
  source->PlayOrContinueSfx("Step", nullptr);
  EXPECT_NEAR(MixOne(), 10 * 0.8f, 1e-3);
  source->PlaySfx("Step", nullptr);  // a plain play restarts
  EXPECT_NEAR(MixOne(), 0, 1e-3);
  source->Stop("Step");
  EXPECT_FALSE(source->GetSfxChannelByName("Step")->IsActive());
  source->PlayOrContinueRandomSfx("Step", nullptr);  // no playlist "Step": nothing plays
  EXPECT_FALSE(source->GetSfxChannelByName("Step")->IsActive());
}

TEST_F(SfxTest, MutingChannels) {
  manager->sfxVolume = 0.6f;
  auto fresh = TSfxChannel::Create();
  fresh->Mute(true);  // never played: nothing to mute
  EXPECT_FLOAT_EQ(fresh->GetChannel()->GetVolume(), 1.0f);

  auto plain = TSfxChannel::Create();
  plain->PlaySfx("Step", nullptr);
  plain->Mute(true);
  EXPECT_FLOAT_EQ(plain->GetChannel()->GetVolume(), 0);
  // Unmuting sets the manager's effect volume itself, 0.6, and not the 0.6 * 0.75 = 0.45 the
  // channel had when it started.
  plain->Mute(false);
  EXPECT_FLOAT_EQ(plain->GetChannel()->GetVolume(), 0.6f);

  // Finishing audibly: a plain channel keeps its volume, a dynamic one its position's.
  plain->MuteAfterCurrentSfx = 1;
  plain->PlaySfx("Step", nullptr);
  plain->Mute(true);
  EXPECT_FLOAT_EQ(plain->GetChannel()->GetVolume(), 0.6f * 0.75f);
  plain->Stop();
  plain->Mute(true);
  EXPECT_FLOAT_EQ(plain->GetChannel()->GetVolume(), 0);

  auto source = std::make_shared<TTestSource>();
  source->center->SetXYZ(500, 0, 0);
  // The 1 asks for the same audible finish. At distance 500 the position gives 0.8 * 0.75 = 0.6,
  // times the manager's 0.6.
  source->AddDynamicSfxChannel("Step", 1);
  source->PlaySfx("Step", nullptr);
  source->Mute(true);
  EXPECT_FLOAT_EQ(source->GetSfxChannelByName("Step")->GetChannel()->GetVolume(), 0.6f * 0.6f);
}

TEST_F(SfxTest, ManagerUpdatesAndMutesRegisteredSources) {
  auto near = Source(0, 0, 0);
  auto far = Source(500, 0, 0);
  near->PlaySfx("Step", nullptr);
  far->PlaySfx("Step", nullptr);
  const TChannelPtr nearChannel = near->GetSfxChannelByName("Step")->GetChannel();
  const TChannelPtr farChannel = far->GetSfxChannelByName("Step")->GetChannel();
  EXPECT_FLOAT_EQ(farChannel->GetVolume(), 0.6f);

  far->center->SetX(0);  // moved: the next update follows
  // Nothing is played again after these changes: Update alone gives the moved source its new
  // volume and silences the one that can no longer be heard.
  near->hearable = false;
  manager->Update();
  EXPECT_FLOAT_EQ(farChannel->GetVolume(), 0.8f);
  EXPECT_FLOAT_EQ(nearChannel->GetVolume(), 0);

  EXPECT_TRUE(manager->MuteSfx(true));
  EXPECT_FLOAT_EQ(farChannel->GetVolume(), 0);
  far->center->SetX(500);
  manager->Update();  // muted effects are not updated
  EXPECT_FLOAT_EQ(farChannel->GetVolume(), 0);
  EXPECT_TRUE(manager->MuteSfx(false));
  // The source stands at 500 by now, which would mean 0.6, but unmuting does not look at
  // positions; an update does.
  EXPECT_FLOAT_EQ(farChannel->GetVolume(), 1.0f);  // the manager's effect volume
}
