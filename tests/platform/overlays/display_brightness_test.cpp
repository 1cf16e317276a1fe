#include "platform/overlays/display_brightness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "platform/overlays/level_hud.h"
#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> levels_from(int first, int last, int step) {
  std::vector<std::uint8_t> levels;
  for (int level = first; level <= last; level += step) levels.push_back(static_cast<std::uint8_t>(level));
  return levels;
}

TEST(PickBrightnessLevel, MovesAtLeastTenPointsOrAsFarAsItCan) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> levels;
    std::uint8_t current;
    bool up;
    std::optional<std::uint8_t> want;
  };
  const auto tens = levels_from(0, 100, 10);
  const auto ones = levels_from(0, 100, 1);
  const std::vector<std::uint8_t> quarters{25, 50, 75, 100};
  const Case cases[] = {
      {"tens up", tens, 50, true, 60},
      {"tens down", tens, 50, false, 40},
      {"ones up near the top", ones, 95, true, 100},
      {"ones up at the top", ones, 100, true, std::nullopt},
      {"ones down near the bottom", ones, 5, false, 0},
      {"quarters down", quarters, 30, false, 25},
      {"quarters up", quarters, 30, true, 50},
      {"no levels", {}, 50, true, std::nullopt},
      {"levels above 100 are never chosen", {50, 120, 200}, 50, true, std::nullopt},
      {"unsorted levels", {90, 10, 70, 40, 60}, 50, true, 60},
      {"current above 245 aims at 255", {100, 250}, 246, true, std::nullopt},
      {"down from above 100", {20, 90, 100}, 150, false, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pick_brightness_level(c.levels, c.current, c.up), c.want) << c.name;
  }
}

// What the fake display driver holds and what it was asked.
struct LcdState {
  bool present = true;
  std::vector<std::uint8_t> levels = levels_from(0, 100, 10);
  std::optional<std::uint32_t> levels_reported;  // the driver's byte count when it lies
  bool levels_fail = false;
  DisplayBrightnessRecord record{1, 50, 20};
  std::optional<std::uint32_t> record_reported;
  bool record_fails = false;
  bool set_fails = false;
  int opens = 0;
  int closes = 0;
  std::vector<DisplayBrightnessRecord> writes;
};

class FakeLcdDevice final : public LcdDevice {
 public:
  explicit FakeLcdDevice(LcdState& state) : state_(state) {}
  ~FakeLcdDevice() override { ++state_.closes; }

  std::optional<std::uint32_t> query_supported_levels(std::span<std::uint8_t> levels) override {
    if (state_.levels_fail) return std::nullopt;
    std::copy_n(state_.levels.begin(), std::min(state_.levels.size(), levels.size()), levels.begin());
    return state_.levels_reported.value_or(static_cast<std::uint32_t>(state_.levels.size()));
  }
  std::optional<std::uint32_t> query_display_brightness(std::span<std::uint8_t> record) override {
    if (state_.record_fails) return std::nullopt;
    const std::array<std::uint8_t, 3> bytes{state_.record.policy, state_.record.ac, state_.record.dc};
    std::copy_n(bytes.begin(), std::min<std::size_t>(3, record.size()), record.begin());
    return state_.record_reported.value_or(3);
  }
  bool set_display_brightness(const DisplayBrightnessRecord& record) override {
    state_.writes.push_back(record);
    return !state_.set_fails;
  }

 private:
  LcdState& state_;
};

class BrightnessStepperTest : public ::testing::Test {
 protected:
  BrightnessStepper make_stepper() {
    return BrightnessStepper(
        [this]() -> std::unique_ptr<LcdDevice> {
          if (!lcd.present) return nullptr;
          ++lcd.opens;
          return std::make_unique<FakeLcdDevice>(lcd);
        },
        [this]() -> std::expected<std::shared_ptr<HudSender>, std::error_code> {
          ++hud_starts;
          if (hud_refused) return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
          return std::make_shared<HudSender>(hud_sender, "test::level_hud");
        },
        [this] { return scale; }, clock);
  }

  std::vector<HudShow> shown() {
    std::vector<HudShow> shows;
    while (auto command = hud_receiver.try_recv()) shows.push_back(std::get<HudShow>(std::move(*command)));
    return shows;
  }

  test::FakeClock clock;
  LcdState lcd;
  float scale = 1.25F;
  int hud_starts = 0;
  bool hud_refused = false;
  std::pair<core::Sender<HudCommand>, core::Receiver<HudCommand>> hud_channel = core::make_channel<HudCommand>();
  core::Sender<HudCommand> hud_sender = hud_channel.first;
  core::Receiver<HudCommand>& hud_receiver = hud_channel.second;
};

TEST_F(BrightnessStepperTest, WritesBothValuesAndShowsTheNewLevelForOneAndAHalfSeconds) {
  BrightnessStepper stepper = make_stepper();
  ASSERT_TRUE(stepper.step(true));
  EXPECT_EQ(lcd.writes, (std::vector<DisplayBrightnessRecord>{{3, 60, 60}}));
  EXPECT_EQ(lcd.opens, 1);
  EXPECT_EQ(lcd.closes, 1);
  const auto shows = shown();
  ASSERT_EQ(shows.size(), 1U);
  EXPECT_EQ(shows[0].frame, render_level_hud(60, 1.25F));
  EXPECT_EQ(shows[0].display_for, core::Duration(1500ms));
}

TEST_F(BrightnessStepperTest, PolicyBitZeroPicksTheAcValue) {
  struct Case {
    std::uint8_t policy;
    std::uint8_t want;  // one step down from the current level
  };
  for (const Case& c : {Case{2, 10}, Case{1, 40}, Case{3, 40}, Case{0, 10}}) {
    LcdState fresh;
    fresh.record = {c.policy, 50, 20};  // AC 50, DC 20
    lcd = fresh;
    BrightnessStepper stepper = make_stepper();
    ASSERT_TRUE(stepper.step(false));
    ASSERT_EQ(lcd.writes.size(), 1U) << int{c.policy};
    EXPECT_EQ(lcd.writes[0].ac, c.want) << int{c.policy};
  }
}

TEST_F(BrightnessStepperTest, WithoutANextLevelNothingIsWrittenAndTheCurrentLevelIsShown) {
  lcd.levels.clear();
  lcd.record = {1, 130, 0};
  BrightnessStepper stepper = make_stepper();
  ASSERT_TRUE(stepper.step(true));
  EXPECT_TRUE(lcd.writes.empty());
  const auto shows = shown();
  ASSERT_EQ(shows.size(), 1U);
  EXPECT_EQ(shows[0].frame, render_level_hud(100, 1.25F));
}

TEST_F(BrightnessStepperTest, StepsUnder110MsApartAreSilentSuccesses) {
  BrightnessStepper stepper = make_stepper();
  ASSERT_TRUE(stepper.step(true));
  clock.advance(50ms);
  ASSERT_TRUE(stepper.step(true));
  EXPECT_EQ(lcd.opens, 1);
  EXPECT_EQ(shown().size(), 1U);
  clock.advance(70ms);  // 120 ms after the first
  ASSERT_TRUE(stepper.step(true));
  EXPECT_EQ(lcd.opens, 2);
  EXPECT_EQ(shown().size(), 1U);

  // A clock that went back counts as no time passed.
  clock.advance(-5s);
  ASSERT_TRUE(stepper.step(true));
  EXPECT_EQ(lcd.opens, 2);
}

TEST_F(BrightnessStepperTest, EveryDeviceFailureIsUnsupportedClosesTheDeviceAndShowsNothing) {
  struct Case {
    std::string name;
    void (*spoil)(LcdState&);
  };
  const Case cases[] = {
      {"no device", [](LcdState& s) { s.present = false; }},
      {"levels refused", [](LcdState& s) { s.levels_fail = true; }},
      {"levels over 256 bytes", [](LcdState& s) { s.levels_reported = 257; }},
      {"current refused", [](LcdState& s) { s.record_fails = true; }},
      {"current short", [](LcdState& s) { s.record_reported = 2; }},
      {"set refused", [](LcdState& s) { s.set_fails = true; }},
  };
  for (const Case& c : cases) {
    lcd = LcdState{};
    c.spoil(lcd);
    BrightnessStepper stepper = make_stepper();
    const PlatformResult<> result = stepper.step(true);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().kind(), PlatformError::Kind::Unsupported) << c.name;
    EXPECT_EQ(result.error().text(), "Brightness control is not available for this display; use its own controls.");
    EXPECT_EQ(lcd.opens, lcd.closes) << c.name;
    EXPECT_EQ(hud_starts, 0) << c.name;
    // The failed attempt was stamped: a step right after it is paced out.
    clock.advance(10ms);
    EXPECT_TRUE(stepper.step(true)) << c.name;
    clock.advance(1s);
  }
}

TEST_F(BrightnessStepperTest, LevelHudStartsOnceAndAFailedStartIsRemembered) {
  hud_refused = true;
  BrightnessStepper stepper = make_stepper();
  ASSERT_TRUE(stepper.step(true));
  clock.advance(200ms);
  ASSERT_TRUE(stepper.step(true));
  EXPECT_EQ(hud_starts, 1);
  EXPECT_EQ(lcd.writes.size(), 2U);

  BrightnessStepper working = make_stepper();
  hud_refused = false;
  hud_starts = 0;
  ASSERT_TRUE(working.step(false));
  clock.advance(200ms);
  ASSERT_TRUE(working.step(false));
  EXPECT_EQ(hud_starts, 1);
  EXPECT_EQ(shown().size(), 2U);
}

}  // namespace
}  // namespace brindlepot::platform
