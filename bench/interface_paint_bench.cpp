// What the interface's painting costs per frame: the five pixel sprites (repainted every frame,
// nothing cached), a whole headless frame drawing them, a frame laying out the agreement's whole
// text (wrapped at spaces every frame, as the agreement page shows it), and decoding one film
// patch (done 12 times a second while the setup card shows).
#include <benchmark/benchmark.h>

#include <string>

#include "app/interface/art/film_container.h"
#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/ui.h"
#include "brindlepot_interface_assets.h"
#include "platform/image/png_image.h"
#include "support/ui_harness.h"

namespace {

using namespace brindlepot;

constexpr app::PixelSprite kSprites[] = {app::PixelSprite::Cat, app::PixelSprite::WindowsComputer,
                                         app::PixelSprite::MacComputer, app::PixelSprite::Mouse,
                                         app::PixelSprite::Keyboard};

void BM_PaintEverySprite(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto sprite : kSprites) benchmark::DoNotOptimize(app::paint_pixel_sprite(10, 10, sprite, 3, 1));
  }
}
BENCHMARK(BM_PaintEverySprite);

void BM_HeadlessFrameWithEverySprite(benchmark::State& state) {
  test::UiHarness harness([](app::Ui& ui) {
    ui.begin_window("Sprites");
    for (const auto sprite : kSprites) app::pixel_sprite(ui, sprite, 3);
    ui.end_window();
  });
  for (auto _ : state) harness.frame();
}
BENCHMARK(BM_HeadlessFrameWithEverySprite);

void BM_HeadlessFrameWrappingTheAgreement(benchmark::State& state) {
  const auto bytes = app::assets::find_asset("user-agreement.md");
  const std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  test::UiHarness harness([&text](app::Ui& ui) {
    ui.begin_window("Agreement");
    ui.begin_column(760);
    ui.styled_text(text, {12.5f, {240, 245, 250}, true, app::FontFamily::Monospace});
    ui.end_column();
    ui.end_window();
  });
  for (auto _ : state) harness.frame();
}
BENCHMARK(BM_HeadlessFrameWrappingTheAgreement);

void BM_DecodeFilmPatch(benchmark::State& state) {
  const auto film = app::FilmContainer::parse(*app::assets::find_asset("setup.qzfilm"));
  if (!film) {
    state.SkipWithError("the embedded film does not parse");
    return;
  }
  std::size_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::decode_png_rgba(film->frames[index].png));
    index = (index + 1) % film->frames.size();
  }
}
BENCHMARK(BM_DecodeFilmPatch);

}  // namespace
