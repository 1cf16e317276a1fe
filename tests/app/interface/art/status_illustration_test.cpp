/*
 * Pins the status pictures from description to drawing. illustration_shapes turns a kind and a
 * moment into shapes in unit coordinates, and paint_illustration scales those to a rectangle and
 * yields circles, outlines and polylines with premultiplied colours. The status_illustration
 * widget is run through the harness to see whether it asks for another frame. Glows and the hero
 * emblem are computed by functions of their own, whose results are checked directly without a
 * window.
 */
#include "app/interface/art/status_illustration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "app/interface/kit/ui.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

constexpr Rgb kAmber{246, 196, 59};
constexpr Rgb kRed{245, 101, 101};

// Compares only as many leading values as are listed. Their meaning depends on the kind: a filled
// circle has centre, radius, opacity; an outlined one has centre, radius, stroke width, opacity; a
// line has two end points, width, opacity; an arc has centre, radius, width, start, sweep,
// opacity, with start and sweep counted in turns.
void expect_values(const IllustrationShape& shape, std::initializer_list<float> values) {
  std::size_t i = 0;
  for (const float v : values) EXPECT_NEAR(shape.values[i++], v, 1e-5f) << "value " << i - 1;
}

TEST(IllustrationShapes, KindsAtAMomentArePinned) {
  const auto off = illustration_shapes(IllustrationKind::Off, 12.5f);
  // The lines below index the list, so a wrong count has to end the test here; the same holds for
  // the other kinds.
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0].kind, ShapeKind::OutlinedCircle);
  EXPECT_EQ(off[0].colour, (Rgb{159, 174, 195}));
  expect_values(off[0], {0.5f, 0.5f, 0.28f, 0.07f, 0.45f});
  EXPECT_EQ(off[1].colour, (Rgb{3, 18, 60}));
  EXPECT_EQ(off, illustration_shapes(IllustrationKind::Off, 0)) << "the off picture does not move";

  const auto starting = illustration_shapes(IllustrationKind::Starting, 0);
  ASSERT_EQ(starting.size(), 3u);
  EXPECT_EQ(starting[0].colour, kAmber);
  expect_values(starting[0], {0.5f, 0.5f, 0.11f, 0.95f});
  expect_values(starting[1], {0.5f, 0.5f, 0.13f, 0.05f, 0.65f});
  expect_values(starting[2], {0.5f, 0.5f, 0.28f, 0.05f, 0.325f});

  // frac(1.6 t) = 0.5 gives c = 0.125.
  const auto attention = illustration_shapes(IllustrationKind::NeedsAttention, 0.3125f);
  ASSERT_EQ(attention.size(), 3u);
  EXPECT_EQ(attention[0].colour, kRed);
  expect_values(attention[0], {0.5f, 0.5f, 0.22f, 0.25625f});
  expect_values(attention[1], {0.5f, 0.5f, 0.17f, 0.95f});
  expect_values(attention[2], {0.5f, 0.5f, 0.34f, 0.045f, 0.29375f});

  const auto connected = illustration_shapes(IllustrationKind::Connected, 0);
  ASSERT_EQ(connected.size(), 5u);
  EXPECT_EQ(connected[0].kind, ShapeKind::Line);
  expect_values(connected[0], {0.26f, 0.5f, 0.74f, 0.5f, 0.075f, 0.475f});
  EXPECT_EQ(connected[4].colour, (Rgb{46, 204, 246}));
  expect_values(connected[4], {0.74f, 0.5f, 0.135f, 0.95f});

  const auto waiting = illustration_shapes(IllustrationKind::WaitingForPermissions, 4);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[1].kind, ShapeKind::Arc);
  expect_values(waiting[1], {0.5f, 0.5f, 0.3f, 0.075f, 0.4f, 0.3f, 0.9f});

  const auto looking = illustration_shapes(IllustrationKind::Looking, 0);
  ASSERT_EQ(looking.size(), 4u);
  expect_values(looking[0], {0.735f, 0.5f, 0.2f, 0.172f});
  expect_values(looking[1], {0.735f, 0.5f, 0.115f, 0.817f});
  expect_values(looking[2], {0.265f, 0.5f, 0.2f, 0.172f});
}

TEST(PaintIllustration, ClampsOpacityAndLeavesInvisibleStrokesOut) {
  const Rect square{{10, 20}, {110, 120}};
  const std::vector<IllustrationShape> shapes{
      {ShapeKind::FilledCircle, kRed, {0.5f, 0.5f, 0.1f, 1.7f}},
      {ShapeKind::FilledCircle, kRed, {0.5f, 0.5f, 0.1f, -0.3f}},
      {ShapeKind::OutlinedCircle, kRed, {0.5f, 0.5f, 0.1f, 0.05f, 0.001f}},  // rounds to alpha 0
      {ShapeKind::Line, kRed, {0, 0, 1, 1, 0, 1}},                            // no width
      {ShapeKind::OutlinedCircle, kRed, {0.5f, 0.5f, 0.1f, 0.05f, 0.5f}},
  };
  // Three of five survive. Opacity 1.7 is clamped to alpha 255 and -0.3 to 0, yet that invisible
  // filled circle stays in the list. Only strokes are dropped: the outline with 0.001 * 255 =
  // 0.255, which rounds to 0, and the line of width 0. So painted[2] is the fifth shape.
  const auto painted = paint_illustration(shapes, square);
  ASSERT_EQ(painted.size(), 3u);
  EXPECT_EQ(std::get<FilledCircle>(painted[0]).colour, (PremultipliedRgba{245, 101, 101, 255}));
  EXPECT_EQ(std::get<FilledCircle>(painted[1]).colour, (PremultipliedRgba{0, 0, 0, 0}));
  const auto& outline = std::get<CircleOutline>(painted[2]);
  EXPECT_EQ(outline.colour, (PremultipliedRgba{123, 51, 51, 128}));  // alpha round(127.5), premultiplied
  EXPECT_FLOAT_EQ(outline.width, 5);
}

TEST(PaintIllustration, AWideSquareKeepsCirclesRoundAndPositionsSpanIt) {
  const Rect wide{{0, 0}, {200, 100}};
  const std::vector<IllustrationShape> shapes{{ShapeKind::FilledCircle, kRed, {0.25f, 0.5f, 0.1f, 1}}};
  const auto painted = paint_illustration(shapes, wide);
  const auto& circle = std::get<FilledCircle>(painted.at(0));
  // Positions scale with their own side, 0.25 * 200 and 0.5 * 100, while the radius uses the
  // shorter side, 0.1 * 100 = 10. Scaling it by both sides would give an ellipse.
  EXPECT_EQ(circle.centre, (Point{50, 50}));
  EXPECT_FLOAT_EQ(circle.radius, 10);
}

TEST(PaintIllustration, AnArcIsAPolylineOf25PointsFromStartThroughSweep) {
  const Rect wide{{0, 0}, {200, 100}};
  // Unlike a circle, the arc's radius follows both sides: 0.3 * 200 = 60 across and 0.3 * 100 = 30
  // down, so it starts at y 50 + 30 = 80 and reaches x 100 - 60 = 40 half-way. Its stroke width
  // still uses the shorter side, 0.075 * 100 = 7.5.
  const std::vector<IllustrationShape> shapes{{ShapeKind::Arc, kAmber, {0.5f, 0.5f, 0.3f, 0.075f, 0.25f, 0.5f, 1}}};
  const auto painted = paint_illustration(shapes, wide);
  const auto& arc = std::get<Polyline>(painted.at(0));
  ASSERT_EQ(arc.points.size(), 25u);
  // Start at a quarter turn (straight down), end three quarters round (straight up); the radius
  // in unit coordinates stretches with each side.
  EXPECT_NEAR(arc.points.front().x, 100, 1e-3);
  EXPECT_NEAR(arc.points.front().y, 80, 1e-3);
  EXPECT_NEAR(arc.points.back().x, 100, 1e-3);
  EXPECT_NEAR(arc.points.back().y, 20, 1e-3);
  EXPECT_NEAR(arc.points[12].x, 40, 1e-3);  // half-way: a half turn, to the left
  EXPECT_FLOAT_EQ(arc.width, 7.5f);
}

TEST(StatusIllustration, AnimatedKindsAskForARepaintAndOffDoesNot) {
  const struct {
    IllustrationKind kind;
    bool repaints;
  } cases[] = {{IllustrationKind::Off, false},
               {IllustrationKind::SharingOn, true},
               {IllustrationKind::Starting, true},
               {IllustrationKind::Looking, true}};
  for (const auto& c : cases) {
    // A new harness for each kind, so that a repaint asked for by one case can't be seen by the
    // next.
    test::UiHarness harness([&](Ui& ui) {
      ui.begin_window("w");
      status_illustration(ui, c.kind, 22);
      ui.end_window();
    });
    harness.frame();
    EXPECT_EQ(harness.ui().repaint_after().has_value(), c.repaints) << static_cast<int>(c.kind);
    // The optional may be read only when it holds a value, which the Off case must not have.
    if (c.repaints) {
      EXPECT_DOUBLE_EQ(*harness.ui().repaint_after(), 0.033);
    }
    EXPECT_EQ(harness.find("w", "status-illustration").rect.width(), 22);
  }
}

TEST(IllustrationGlows, SharingOnIsFourGlowsSizedOnTheShorterSide) {
  const auto glows = illustration_glows({{0, 0}, {200, 100}}, 0);
  ASSERT_EQ(glows.size(), 4u);
  EXPECT_EQ(glows[0].centre, (Point{100, 50}));
  // 0.44 of the shorter side, 100; measured on the longer side it would be 88.
  EXPECT_FLOAT_EQ(glows[0].radius, 44);
  EXPECT_FLOAT_EQ(glows[0].intensity, 0.35f);
  EXPECT_FLOAT_EQ(glows[2].intensity, 1.0f);
  EXPECT_EQ(glows[3].colour, (Rgb{220, 255, 242}));
}

class HeroEmblemTest : public ::testing::Test {
 protected:
  const Rect square_{{0, 0}, {40, 40}};
  // Texture 1 is the base picture, and 2 and 3 are the neon pair that the mix fades between; the
  // distinct ids let shown() tell them apart.
  const EmblemTextures textures_{{1, 256, 256}, {TextureHandle{2, 256, 256}, TextureHandle{3, 256, 256}}};

  // Keeps the order of the quads, so comparing its result checks the drawing order as well as
  // which textures are present.
  std::vector<std::uint64_t> shown(const HeroEmblemPaint& paint) const {
    std::vector<std::uint64_t> ids;
    for (const TexturedQuad& quad : paint.quads) ids.push_back(quad.texture.id);
    return ids;
  }
};

TEST_F(HeroEmblemTest, WeakStrengthGlowsAtTheRestingIntensityWhateverTheMix) {
  for (const float mix : {0.0f, 0.3f, 1.0f}) {
    // 0.22 still counts as weak: up to there neither glow may react to the mix.
    for (const float strength : {0.0f, 0.22f}) {
      const auto paint = hero_emblem_paint(square_, textures_, strength, mix);
      EXPECT_FLOAT_EQ(paint.glows[0].intensity, 0.425f) << mix;
      EXPECT_FLOAT_EQ(paint.glows[1].intensity, 0.425f) << mix;
    }
  }
  const auto weak = hero_emblem_paint(square_, textures_, 0.22f, 0.5f);
  EXPECT_EQ(shown(weak), (std::vector<std::uint64_t>{1, 2, 3})) << "both neon textures still show";
  // The tint agrees with the 210 of full strength, scaled by strength and by an even mix: 210 *
  // 0.22 * 0.5 = 23.1, rounded to 23.
  EXPECT_EQ(weak.quads[1].tint, (PremultipliedRgba{23, 23, 23, 23}));

  const auto strong = hero_emblem_paint(square_, textures_, 1, 1);
  EXPECT_FLOAT_EQ(strong.glows[0].intensity, 0.575f);
  EXPECT_FLOAT_EQ(strong.glows[1].intensity, 0.425f);
  // On the 40 wide square the centre lies at 0.38 * 40 = 15.2, left of the middle, and the radius
  // is 0.95 * 40 = 38.
  EXPECT_NEAR(strong.glows[0].centre.x, 15.2f, 1e-5);
  EXPECT_FLOAT_EQ(strong.glows[0].centre.y, 20);
  EXPECT_FLOAT_EQ(strong.glows[0].radius, 38);
}

TEST_F(HeroEmblemTest, TheMixCrossFadesTheNeonTextures) {
  const auto mix0 = hero_emblem_paint(square_, textures_, 1, 0);
  // At either end of the mix the texture with no share is left out instead of being drawn with a
  // zero tint. The base is drawn first, untinted and over the full square.
  EXPECT_EQ(shown(mix0), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(mix0.quads[1].tint, (PremultipliedRgba{210, 210, 210, 210}));
  const auto mix1 = hero_emblem_paint(square_, textures_, 1, 1);
  EXPECT_EQ(shown(mix1), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(mix1.quads[0].tint, (PremultipliedRgba{255, 255, 255, 255}));
  EXPECT_EQ(mix1.quads[0].rect, square_);
}

}  // namespace
}  // namespace brindlepot::app
