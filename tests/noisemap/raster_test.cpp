/*
 * Checks how a grid sizes, pads, keeps and drops its cell buffer, with every test body run once
 * for NoiseMap and once for ColorImage. The bodies get their sample values from the fixture's
 * Cell, which forwards to the CellOf specialisation for the grid type, so they never name a cell
 * type. Tests that loop over sizes make a new grid for each case, so no case inherits a buffer or
 * border value from the one before.
 */
#include "noisemap_test_support.h"

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::NoiseMap;

namespace
{

// The two grids share their layout rules; each test runs on both.
template <typename Grid>
struct CellOf;
template <>
struct CellOf<NoiseMap>
{
  // The half keeps Cell(0) different from a zeroed cell, and is exact in a float for the small
  // numbers used here, so EXPECT_EQ can compare directly.
  static float Make(int i) { return static_cast<float>(i) + 0.5f; }
};
template <>
struct CellOf<ColorImage>
{
  // The low two bytes of i go into separate channels, so 300 gives 44 and 1.
  static Color Make(int i) { return Color(i & 0xFF, (i >> 8) & 0xFF, 7, 9); }
};

template <typename Grid>
class RasterTest : public ::testing::Test
{
protected:
  static auto Cell(int i) { return CellOf<Grid>::Make(i); }
  Grid grid;
};

typedef ::testing::Types<NoiseMap, ColorImage> Grids;
TYPED_TEST_SUITE(RasterTest, Grids);

TYPED_TEST(RasterTest, NewGridIsEmpty)
{
  EXPECT_EQ(this->grid.GetWidth(), 0);
  EXPECT_EQ(this->grid.GetHeight(), 0);
  EXPECT_EQ(this->grid.GetStride(), 0);
  EXPECT_EQ(this->grid.GetCapacity(), 0);
  EXPECT_EQ(this->grid.GetValue(0, 0), this->grid.GetBorderValue());
}

TYPED_TEST(RasterTest, StrideIsWidthRoundedUpToFour)
{
  const struct
  {
    int width, height, stride;
  } cases[] = {{1, 1, 4}, {3, 2, 4}, {4, 1, 4}, {5, 1, 8}, {8, 3, 8}, {9, 1, 12}, {32767, 1, 32768}};
  for (const auto& c : cases) {
    TypeParam grid;
    grid.Resize(c.width, c.height);
    EXPECT_EQ(grid.GetWidth(), c.width);
    EXPECT_EQ(grid.GetHeight(), c.height);
    EXPECT_EQ(grid.GetStride(), c.stride) << "width " << c.width;
    EXPECT_GE(grid.GetCapacity(), c.stride * c.height);
    // With a single row, 1 % height is 0 and the check compares row 0 with itself instead of
    // asking for a row that isn't there.
    EXPECT_EQ(grid.Row(1 % c.height) - grid.Row(0), (1 % c.height) * c.stride);
  }
}

TYPED_TEST(RasterTest, CellsAreAddressedThroughStrideAndBorderCoversOutside)
{
  TypeParam& grid = this->grid;
  grid.Resize(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      grid.SetValue(x, y, this->Cell(y * 10 + x));
    }
  }
  EXPECT_EQ(grid.Row(2)[4], this->Cell(24));
  EXPECT_EQ(grid.Row(1)[0], this->Cell(10));
  EXPECT_EQ(grid.GetValue(3, 2), this->Cell(23));

  grid.SetBorderValue(this->Cell(77));
  // Column 5 falls within the stride of 8, so it is padding in memory, yet it must read as border
  // like any other outside cell.
  const int outside[][2] = {{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {5, 2}, {-1, -1}};
  for (const auto& p : outside) {
    EXPECT_EQ(grid.GetValue(p[0], p[1]), this->Cell(77)) << p[0] << "," << p[1];
    grid.SetValue(p[0], p[1], this->Cell(1)); // ignored
  }
  EXPECT_EQ(grid.Row(0)[4], this->Cell(4));
  EXPECT_EQ(grid.Row(1)[0], this->Cell(10));
}

TYPED_TEST(RasterTest, BufferThatFitsIsKeptWithItsContents)
{
  TypeParam& grid = this->grid;
  grid.Resize(4, 2); // 8 cells
  grid.SetValue(1, 0, this->Cell(42));
  const auto* buffer = grid.Row(0);

  // Three columns still take a stride of 4, so 4 * 2 = 8 cells fit the buffer exactly.
  grid.Resize(3, 2);
  EXPECT_EQ(grid.Row(0), buffer);
  EXPECT_EQ(grid.GetCapacity(), 8);
  EXPECT_EQ(grid.GetStride(), 4);
  EXPECT_EQ(grid.GetValue(1, 0), this->Cell(42));

  grid.Resize(1, 1);
  EXPECT_EQ(grid.Row(0), buffer);
  EXPECT_EQ(grid.GetCapacity(), 8);

  grid.Resize(5, 2); // 16 cells: grows
  EXPECT_EQ(grid.GetCapacity(), 16);
  EXPECT_EQ(grid.GetWidth(), 5);
}

TYPED_TEST(RasterTest, ZeroSideEmptiesTheGrid)
{
  const int sizes[][2] = {{0, 5}, {5, 0}, {0, 0}};
  for (const auto& s : sizes) {
    TypeParam grid;
    grid.Resize(6, 6);
    // Set before the second Resize, so that the reset has a non-default border value to clear.
    grid.SetBorderValue(this->Cell(3));
    grid.Resize(s[0], s[1]);
    EXPECT_EQ(grid.GetWidth(), 0);
    EXPECT_EQ(grid.GetHeight(), 0);
    EXPECT_EQ(grid.GetStride(), 0);
    EXPECT_EQ(grid.GetCapacity(), 0);
    EXPECT_EQ(grid.GetBorderValue(), decltype(this->Cell(0)){}) << "a reset clears the border value";
  }
}

TYPED_TEST(RasterTest, SizeOutOfRangeThrowsAndLeavesGridUnchanged)
{
  // 32768 is the first side refused; the stride test above accepts 32767.
  const int sizes[][2] = {{32768, 1}, {1, 32768}, {-1, 1}, {1, -1}, {-5, 40000}};
  for (const auto& s : sizes) {
    TypeParam grid;
    grid.Resize(3, 2);
    grid.SetValue(2, 1, this->Cell(5));
    EXPECT_THROW(grid.Resize(s[0], s[1]), noise::ExceptionInvalidParam) << s[0] << "x" << s[1];
    EXPECT_EQ(grid.GetWidth(), 3);
    EXPECT_EQ(grid.GetHeight(), 2);
    EXPECT_EQ(grid.GetValue(2, 1), this->Cell(5));
  }
}

} // namespace
