// The time line of a live measurement: each reading's time since the command started never
// runs back (a mode change shortens or lengthens the buffer), and every break in capture is a
// gap before the next reading.

#include "app/measure/capture_timeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Counts what reaches the listener behind the time line.
class CountingListener : public AudioFrameListener {
 public:
  void deliveryStarted(uint32_t) override { ++starts; }
  void framesDelivered(uint64_t, std::span<const float> interleaved) override {
    frames += interleaved.size() / 2;
  }
  void deliveryStopped() override { ++stops; }
  int starts = 0;
  int stops = 0;
  std::size_t frames = 0;
};

class CaptureTimelineTest : public ::testing::Test {
 protected:
  // `frames` frames of the device, from frame index `first`, delivered at `atSeconds`.
  void deliver(uint64_t first, std::size_t frames, double atSeconds) {
    now = atSeconds;
    buffer.assign(2 * frames, 0);
    timeline.framesDelivered(first, buffer);
  }

  double now = 0;
  std::vector<float> buffer;
  CountingListener next;
  CaptureTimeline timeline{next, [this] { return now; }};
};

constexpr double kFftBuffer = 4096.0 / 44100;  // 0.093 s
constexpr double kLfBuffer = 4096.0 / 11025;   // 0.372 s

TEST_F(CaptureTimelineTest, AModeChangeIsAGapAndTimeNeverRunsBack) {
  // LF: two readings, each when its buffer began.
  timeline.deliveryStarted(11025);
  deliver(0, 4096, 0.40);
  const auto first = timeline.readingCompleted(kLfBuffer);
  deliver(4096, 4096, 0.80);
  const auto second = timeline.readingCompleted(kLfBuffer);
  EXPECT_NEAR(first.seconds, 0.40 - kLfBuffer, 1e-12);
  EXPECT_NEAR(second.seconds, 0.80 - kLfBuffer, 1e-12);
  EXPECT_FALSE(first.gapSeconds || second.gapSeconds);

  // FFT from 0.81 s: the restart is a gap, and the first FFT reading comes after it even though
  // its shorter buffer would put it before the last LF reading's end.
  now = 0.81;
  timeline.deliveryStopped();
  timeline.deliveryStarted(44100);
  deliver(0, 4096, 0.82);
  const auto third = timeline.readingCompleted(kFftBuffer);
  ASSERT_TRUE(third.gapSeconds);
  EXPECT_DOUBLE_EQ(*third.gapSeconds, 0.81);
  EXPECT_GE(third.seconds, *third.gapSeconds);
  EXPECT_GE(third.seconds, second.seconds);
  deliver(4096, 4096, 0.95);
  const auto fourth = timeline.readingCompleted(kFftBuffer);
  EXPECT_FALSE(fourth.gapSeconds);
  EXPECT_NEAR(fourth.seconds, 0.95 - kFftBuffer, 1e-12);

  // Everything reached the listener behind it.
  EXPECT_EQ(next.starts, 2);
  EXPECT_EQ(next.stops, 1);
  EXPECT_EQ(next.frames, 4u * 4096);
}

TEST_F(CaptureTimelineTest, LostFramesAreAGap) {
  timeline.deliveryStarted(44100);
  deliver(0, 1024, 0.1);
  deliver(1024, 1024, 0.2);
  EXPECT_FALSE(timeline.readingCompleted(kFftBuffer).gapSeconds);
  deliver(4096, 1024, 0.3);  // frames 2048..4095 never came
  const auto stamp = timeline.readingCompleted(kFftBuffer);
  ASSERT_TRUE(stamp.gapSeconds);
  EXPECT_DOUBLE_EQ(*stamp.gapSeconds, 0.3);
  EXPECT_FALSE(timeline.readingCompleted(kFftBuffer).gapSeconds);  // told once
}

}  // namespace
