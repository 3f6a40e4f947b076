// memory_render_view.h: a RenderView held in memory, so that a project in a
// MemoryTree renders into a picture without a window (tests, fuzz targets).

#ifndef TEXMILL_TESTS_SUPPORT_MEMORY_RENDER_VIEW_H
#define TEXMILL_TESTS_SUPPORT_MEMORY_RENDER_VIEW_H

#include "project/colour_list_view.h"
#include "project/memory_tree.h"
#include "render/render_job.h"
#include "render/render_runner.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace texmill
{

/// A RenderView held in memory: the default project, the default colour
/// list, a picture in byte vectors and the control states as plain fields.
class MemoryRenderView : public RenderView
{
public:
  explicit MemoryRenderView(bool decimalComma = false);

  ProjectTree& GetProjectTree() override { return tree; }
  StatusSink& GetStatusSink() override { return status; }
  ColourListView& GetColourList() override { return colours; }
  noise::utils::Progress& GetProgress() override { return *progress; }
  /// Runs the steps on a thread while this view's progress is called.
  RenderRunner& GetRunner() override
  {
    runner.SetProgress(*progress);
    return runner;
  }
  RenderSurface GetSurface() const override { return surface; }
  bool IsSeamless() const override { return seamless; }
  void ShowRenderRunning(bool running) override { shownRunning = running; }
  /// The current image's pixels.
  PictureView GetCurrentPicture() const
  {
    return rgb.empty() ? PictureView() : PictureView(imageWidth, imageHeight, rgb.data(), alpha.data());
  }
  void TakePicture(PictureBuffer&& picture) override;
  PreviewPixels PreparePreview(int, int, std::uint64_t spareBytes) override
  {
    previewSpare = spareBytes;
    return PreviewPixels();
  }
  void RefreshPreview(const PreviewPixels* = nullptr) override { ++refreshCount; }
  std::uint64_t GetAvailableMemory() const override
  {
    return availableMemory != 0 ? availableMemory : MachineAvailableMemory();
  }

  struct Pixel
  {
    std::uint8_t red, green, blue, alpha;
  };
  /// The current image's pixel; (0, 0, 0, 0) outside it.
  Pixel GetPixel(int x, int y) const;

  MemoryTree tree;
  MemoryStatus status;
  MemoryColourList colours;
  noise::utils::NullProgress nullProgress;
  noise::utils::Progress* progress = &nullProgress;
  ThreadedRunner runner{nullProgress};
  RenderSurface surface = RenderSurface::Plane;
  bool seamless = false;
  bool shownRunning = false;
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<unsigned char> rgb;
  std::vector<unsigned char> alpha;
  int refreshCount = 0;
  /// Memory the render may take; 0: what the machine has available.
  std::uint64_t availableMemory = 0;
  /// What the last render left for a preview made beside its picture.
  std::uint64_t previewSpare = 0;
};

} // namespace texmill

#endif
