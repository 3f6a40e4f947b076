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

RenderPicture MemoryRenderView::NewPicture(int width, int height)
{
  imageWidth = width;
  imageHeight = height;
  const std::size_t cells = static_cast<std::size_t>(width) * height;
  rgb.assign(cells * 3, 0);
  alpha.assign(cells, 255);
  RenderPicture picture;
  picture.rgb.data = rgb.data();
  picture.rgb.width = width;
  picture.rgb.height = height;
  picture.alpha = alpha.data();
  return picture;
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
