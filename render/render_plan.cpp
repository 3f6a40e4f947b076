// The plan itself: its part and tiles, the checks of its size and memory
// before a build, and the words of any step's failure.

#include "render/render_plan.h"

#include "render/memory_limits.h"

#include <wx/intl.h>

#include <new>

namespace texmill
{

namespace
{

// Callers rely on this not returning: nothing after a call guards against the refused size. The
// output flag stays false for a plan that is refused before anything is written.
[[noreturn]] void Stop(const wxString& line, bool output = false)
{
  throw RenderFailure{line, output};
}

// Units are steps of 1024: 1610612736 bytes are 1536 MB, shown as "1.5 GB".
wxString MemoryText(std::uint64_t bytes)
{
  const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
  return mib >= 1024.0 ? wxString::Format("%.1f GB", mib / 1024.0) : wxString::Format("%.1f MB", mib);
}

} // namespace

// A tile counts as set only when both its sides are positive, so a default one means the whole
// map. The casts to int need sides that CheckPlanSize has accepted.
RenderTile RenderPlan::Part() const
{
  if (tile.width > 0 && tile.height > 0) {
    return tile;
  }
  return RenderTile{0, 0, static_cast<int>(width), static_cast<int>(height)};
}

void CheckPlanSize(const RenderPlan& plan)
{
  const bool tiled = plan.tile.width > 0 && plan.tile.height > 0;
  const auto fits = [](unsigned width, unsigned height, int max) {
    return width >= 1 && height >= 1 && width <= static_cast<unsigned>(max) && height <= static_cast<unsigned>(max);
  };
  // One picture has the raster's limits; a tile's map is one picture of a
  // larger grid.
  if (tiled && !fits(plan.width, plan.height, noise::utils::GRID_MAX_SIDE)) {
    Stop(wxString::Format(_("Error: A map of %ux%u samples cannot be made; width and height must lie between 1 and "
                            "%d. Render stopped."),
                          plan.width, plan.height, noise::utils::GRID_MAX_SIDE));
  }
  // Only the part is held to the raster's limit, so a map too large for one picture can still be
  // made tile by tile.
  const unsigned width = tiled ? static_cast<unsigned>(plan.tile.width) : plan.width;
  const unsigned height = tiled ? static_cast<unsigned>(plan.tile.height) : plan.height;
  static_assert(noise::utils::RASTER_MAX_WIDTH == noise::utils::RASTER_MAX_HEIGHT, "one limit for both sides");
  if (!fits(width, height, noise::utils::RASTER_MAX_WIDTH)) {
    Stop(ImageSizeRefusedLine(wxString::Format("%u", width), wxString::Format("%u", height)).Text());
  }
}

std::uint64_t MachineAvailableMemory()
{
  return AvailableMemory(MemorySources());
}

// The width is widened to 64 bits before the padding and the product, so neither wraps. A 510x100
// picture pads to 512 cells a row: 51200 cells, 614400 bytes; a height field of that size takes
// 204800.
std::uint64_t RenderMemoryNeeded(bool picture, unsigned width, unsigned height)
{
  // Rows are padded to 4 cells; 4 bytes a cell for the map, and for a
  // picture 4 for the colour image and 4 for the current image (RGB and
  // alpha).
  const std::uint64_t cells = ((static_cast<std::uint64_t>(width) + 3) / 4 * 4) * height;
  return cells * (picture ? 12 : 4);
}

void CheckPlanMemory(const RenderPlan& plan, std::uint64_t available)
{
  const RenderTile part = plan.Part();
  const unsigned width = static_cast<unsigned>(part.width);
  const unsigned height = static_cast<unsigned>(part.height);
  const std::uint64_t needed = RenderMemoryNeeded(IsPictureMode(plan.mode), width, height);
  // A need equal to the available memory passes.
  if (available == 0 || needed <= available) {
    return;
  }
  Stop(wxString::Format(_("Error: An image of %ux%u pixels needs about %s of memory, but only %s is "
                          "available. Render stopped."),
                        width, height, MemoryText(needed), MemoryText(available)));
}

// Both edges of a tile come from the same rounded division, so neighbours meet without gaps. Width
// 10, nx 3 and overlap 1 give edges 0, 3, 6 and 9; each tile is 4 wide, and the last ends at 10.
RenderTile TileOf(unsigned width, unsigned height, unsigned i, unsigned j, unsigned nx, unsigned ny,
                  unsigned overlap)
{
  const auto edge = [overlap](unsigned size, unsigned k, unsigned n) {
    // The product is taken in 64 bits and divided last; an overlap larger than the size would wrap
    // the unsigned difference.
    return static_cast<int>(static_cast<unsigned long long>(size - overlap) * k / n);
  };
  RenderTile tile;
  tile.x = edge(width, i, nx);
  tile.y = edge(height, j, ny);
  tile.width = edge(width, i + 1, nx) - tile.x + static_cast<int>(overlap);
  tile.height = edge(height, j + 1, ny) - tile.y + static_cast<int>(overlap);
  return tile;
}

// Rethrows the stored exception to sort it by type, so the pointer must not be null. Handlers run
// from specific to general: the noise library's own types must stay ahead of noise::Exception, and
// std::bad_alloc ahead of std::exception, or the general line would hide theirs.
wxString DescribeRenderError(const std::exception_ptr& error, unsigned width, unsigned height)
{
  try {
    std::rethrow_exception(error);
  } catch (const RenderCancelled&) {
    return _("Render cancelled.");
  } catch (const noise::utils::ExceptionCancelled&) {
    return _("Render cancelled.");
  } catch (const RenderFailure& failure) {
    // The thrower has already worded the whole line, so it is passed on unchanged.
    return failure.line;
  } catch (const noise::ExceptionOutOfMemory&) {
    return wxString::Format(_("Error: Not enough memory to render an image of %ux%u pixels. Render stopped."),
                            width, height);
  } catch (const std::bad_alloc&) {
    return wxString::Format(_("Error: Not enough memory to render an image of %ux%u pixels. Render stopped."),
                            width, height);
  } catch (const noise::ExceptionInvalidParam&) {
    return _("Error: The noise library refused a parameter of this project. Render stopped.");
  } catch (const noise::ExceptionNoModule&) {
    return _("Error: A module lacks a source module. Render stopped.");
  } catch (const noise::Exception&) {
    return _("Error: The noise library failed. Render stopped.");
  } catch (const std::exception& e) {
    return _("Error: The render failed: ") + wxString::FromUTF8(e.what()) + _(". Render stopped.");
  } catch (...) {
    return _("Error: The render failed. Render stopped.");
  }
}

} // namespace texmill
