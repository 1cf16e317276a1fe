// One dictation HUD frame. The dictation service draws one on the runtime thread whenever the
// microphone level changes (every 60 ms or more while listening), so a frame must stay well
// under 4 ms even at scale 2 with three preview lines in several scripts.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/overlays/dictation_hud_renderer.h"
#include "support/hud_font_folder.h"
#include "support/scoped_env.h"

namespace {

using brindlepot::platform::DictationHudRenderer;
using brindlepot::platform::HudFonts;
using brindlepot::platform::HudTone;

// Latin, CJK, Devanagari and Hebrew over three lines, with Debian's fonts standing in for the
// Windows fallback fonts (loaded once, before timing, as in the program after the first frame).
const std::string kPreview =
    "Dictation works in many scripts: \u4F60\u597D\u4E16\u754C\u3002 "
    "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E, "
    "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD and caf\u00E9 au lait, then enough plain words to wrap the "
    "preview onto a third line and a fourth, of which the first is dropped";

void BM_DictationHudThreeMixedLinesAtScale2(benchmark::State& state) {
  const brindlepot::test::WindowsFontFolder* stand_ins = brindlepot::test::stand_in_font_folder();
  if (stand_ins == nullptr) {
    state.SkipWithError(brindlepot::test::kStandInFontsMissing);
    return;
  }
  const brindlepot::test::ScopedEnv windir("WINDIR", stand_ins->windir().string());
  HudFonts fonts;
  const DictationHudRenderer renderer(fonts);
  std::uint8_t level = 0;
  const auto first = renderer.render("Listening", "Release the key to insert the text", HudTone::listening(level),
                                     kPreview, 2.0F);
  if (first.height != 262) state.SkipWithError("the preview does not take three lines");
  for (auto _ : state) {
    level = static_cast<std::uint8_t>((level + 7) % 101);
    benchmark::DoNotOptimize(renderer.render("Listening", "Release the key to insert the text",
                                             HudTone::listening(level), kPreview, 2.0F));
  }
}
BENCHMARK(BM_DictationHudThreeMixedLinesAtScale2)->Unit(benchmark::kMillisecond);

void BM_DictationHudWritingAtScale1(benchmark::State& state) {
  HudFonts fonts;
  const DictationHudRenderer renderer(fonts);
  std::uint32_t step = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        renderer.render("Writing\u2026", "Turning speech into text", HudTone::writing(step++), "", 1.0F));
  }
}
BENCHMARK(BM_DictationHudWritingAtScale1)->Unit(benchmark::kMillisecond);

}  // namespace
