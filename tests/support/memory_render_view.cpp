#include "tests/support/memory_render_view.h"

#include "project/default_project.h"
#include "render/colour_list.h"

namespace texmill
{

MemoryRenderView::MemoryRenderView(bool decimalComma)
{
  FillDefaultProject(tree, decimalComma);
  ResetColourList(colours, decimalComma);
}

void MemoryRenderView::TakePicture(PictureBuffer&& picture)
{
  imageWidth = picture.width;
  imageHeight = picture.height;
  const std::size_t cells = picture.GetPixelCount();
  rgb.assign(picture.rgb, picture.rgb + cells * 3);
  alpha.assign(picture.alpha, picture.alpha + cells);
}

MemoryRenderView::Pixel MemoryRenderView::GetPixel(int x, int y) const
{
  if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight) {
    return Pixel{0, 0, 0, 0};
  }
  const std::size_t at = static_cast<std::size_t>(y) * imageWidth + x;
  return Pixel{rgb[at * 3], rgb[at * 3 + 1], rgb[at * 3 + 2], alpha[at]};
}

} // namespace texmill
