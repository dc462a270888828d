#include "audio/frame_tap.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace {

// Interleaved stereo frames: left = 1000 + k, right = -(1000 + k), k counting from `first`.
std::vector<int16_t> stereo(int first, int frames) {
  std::vector<int16_t> out;
  for (int k = first; k < first + frames; ++k) {
    out.push_back(static_cast<int16_t>(1000 + k));
    out.push_back(static_cast<int16_t>(-(1000 + k)));
  }
  return out;
}

struct Tapped {
  FrameRing ring{8192};
  FrameTap tap{ring};
};

TEST(FrameTap, StoresTheSelectedChannelOfEveryFrameInOrder) {
  Tapped t;
  t.tap.deliveryStarted(11025);
  // Deliveries of odd sizes, larger than the tap's chunk, one after the other.
  t.tap.framesDelivered(0, stereo(0, 3));
  t.tap.framesDelivered(3, stereo(3, 1500));
  EXPECT_EQ(t.ring.sampleRate(), 11025u);
  ASSERT_EQ(t.ring.endIndex() - t.ring.oldestIndex(), 1503u);
  for (uint64_t i = t.ring.oldestIndex(); i < t.ring.endIndex(); ++i) {
    EXPECT_EQ(t.ring.at(i), (1000 + static_cast<int>(i - t.ring.oldestIndex())) / 32768.0f);
  }

  t.tap.selectChannel(1);
  t.tap.framesDelivered(1503, stereo(1503, 2));
  EXPECT_EQ(t.ring.endIndex() - t.ring.oldestIndex(), 2u) << "a channel change is a gap";
  EXPECT_EQ(t.ring.at(t.ring.oldestIndex()), -(1000 + 1503) / 32768.0f);
}

// Frames of more than 16 bits keep every bit they have in the ring.
TEST(FrameTap, KeepsFullResolutionFrames) {
  Tapped t;
  t.tap.deliveryStarted(192000);
  const std::vector<float> frames = {1e-6f, -0.5f, -0.7071068f, 0.25f, 1.5f, 0.0f};
  t.tap.framesDelivered(0, std::span<const float>(frames));
  EXPECT_EQ(t.ring.sampleRate(), 192000u);
  ASSERT_EQ(t.ring.endIndex() - t.ring.oldestIndex(), 3u);
  const std::span<const float> kept = t.ring.slice(t.ring.oldestIndex(), t.ring.endIndex());
  EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()),
            (std::vector<float>{1e-6f, -0.7071068f, 1.5f}));
}

// Whatever breaks the sound's continuity starts a new run of the ring.
TEST(FrameTap, EveryBreakOfTheSoundIsAGap) {
  struct Case {
    const char* name;
    void (*breakIt)(FrameTap&);
    uint64_t nextIndex;  // the device index of the frames that follow
    uint64_t runFrames;  // frames in the ring's run after them
  };
  const Case cases[] = {
      {"frames continue", [](FrameTap&) {}, 100, 110},
      {"frames lost", [](FrameTap&) {}, 130, 10},
      {"device restarted", [](FrameTap& tap) { tap.deliveryStarted(44100); }, 0, 10},
      {"channel changed", [](FrameTap& tap) { tap.selectChannel(1); }, 100, 10},
  };
  for (const Case& c : cases) {
    Tapped t;
    t.tap.deliveryStarted(44100);
    t.tap.framesDelivered(0, stereo(0, 100));
    c.breakIt(t.tap);
    t.tap.framesDelivered(c.nextIndex, stereo(0, 10));
    EXPECT_EQ(t.ring.endIndex() - t.ring.runStart(), c.runFrames) << c.name;
  }
}

TEST(FrameTap, NothingIsStoredWhileTheDeviceIsStopped) {
  Tapped t;
  t.tap.deliveryStarted(44100);
  t.tap.framesDelivered(0, stereo(0, 100));
  t.tap.deliveryStopped();
  t.tap.framesDelivered(100, stereo(100, 10));
  EXPECT_EQ(t.ring.endIndex(), 100u);
  EXPECT_EQ(t.ring.runStart(), 100u) << "the stop is a gap";
}

}  // namespace
