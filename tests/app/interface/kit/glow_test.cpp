#include "app/interface/kit/glow.h"

#include <gtest/gtest.h>

namespace brindlepot::app {
namespace {

TEST(PaintGlow, IsTwentyOneRingsOfSixtyFourVerticesJoinedByTriangles) {
  const TriangleMesh mesh = paint_glow({{100, 50}, 40, {84, 231, 181}, 1});
  ASSERT_EQ(mesh.vertices.size(), 21u * 64u);
  ASSERT_EQ(mesh.indices.size(), 20u * 64u * 2u * 3u);
  EXPECT_EQ(mesh.vertices[0].position, (Point{100, 50}));
  EXPECT_NEAR(mesh.vertices[20 * 64].position.x, 140, 1e-4);  // outer ring, angle 0
  EXPECT_NEAR(mesh.vertices[20 * 64 + 16].position.y, 90, 1e-4);  // a quarter turn on
  // The last segment of ring 1 closes onto its first vertex.
  const std::size_t last = (63u) * 6u;
  EXPECT_EQ((std::vector<std::uint32_t>(mesh.indices.begin() + last, mesh.indices.begin() + last + 6)),
            (std::vector<std::uint32_t>{63, 0, 127, 0, 64, 127}));
  EXPECT_EQ(mesh.vertices[0].colour, (PremultipliedRgba{84, 231, 181, 255}));
  EXPECT_EQ(mesh.vertices[20 * 64].colour.a, 0) << "fades to nothing at the edge";
}

TEST(PaintGlow, IntensityZeroIsTransparentAndFourSaturatesTheInnerHalf) {
  for (const ColouredVertex& v : paint_glow({{0, 0}, 10, {46, 204, 246}, 0}).vertices) {
    ASSERT_EQ(v.colour, (PremultipliedRgba{0, 0, 0, 0}));
  }
  const TriangleMesh bright = paint_glow({{0, 0}, 10, {46, 204, 246}, 4});
  for (int ring = 0; ring <= 20; ++ring) {
    const PremultipliedRgba colour = bright.vertices[static_cast<std::size_t>(ring) * 64].colour;
    if (ring <= 10) {
      EXPECT_EQ(colour, (PremultipliedRgba{46, 204, 246, 255})) << ring;
    } else {
      EXPECT_LT(colour.a, 255) << ring;
    }
  }
  // (1 − 11/20)² × 4 = 0.81.
  EXPECT_EQ(bright.vertices[11 * 64].colour.a, 207);
}

}  // namespace
}  // namespace brindlepot::app
