// The output step: a noise map to the plan's picture or height-field file.

#include "render/render_plan.h"

#include "project/file_replace.h"
#include "render/output_formats.h"

#include <wx/intl.h>

#include <algorithm>
#include <string>

namespace texmill
{

namespace
{

using noise::utils::Color;
using noise::utils::ColorImage;

// Metres between terrain points in exported .ter files.
const float kTerrainSpacing = 240.0f;
const double kNormalBumpHeight = 4.0;

[[noreturn]] void Stop(const wxString& line, bool output = false)
{
  throw RenderFailure{line, output};
}

void SetUpTextureRenderer(const RenderPlan& plan, noise::utils::TextureRenderer& renderer)
{
  renderer.ClearColorPoints();
  // Already in increasing order: each point goes to the end.
  for (const noise::utils::GradientPoint& point : plan.gradient) {
    renderer.AddColorPoint(point.pos, point.color);
  }
  renderer.SetLightEnabled(true);
  renderer.SetLightAzimuth(plan.light.azimuth);
  renderer.SetLightBrightness(plan.light.brightness);
  renderer.SetLightColor(plan.light.colour);
  renderer.SetLightContrast(plan.light.contrast);
  renderer.SetLightElevation(plan.light.elevation);
  renderer.SetLightIntensity(plan.light.intensity);
}

// Copies rows firstRow up to endRow of the part of the image at (left,
// top) into the picture: the texture's colours and alpha, in grey if asked,
// or the normal map's colours, opaque. Stops at the first row that finds
// work cancelled.
void CopyToPicture(const ColorImage& image, int left, int top, PictureBuffer& picture, RenderMode mode,
                   int firstRow, int endRow, const noise::utils::WorkControl& work)
{
  const int width = std::min(image.GetWidth() - left, picture.width);
  const int height = std::min({image.GetHeight() - top, picture.height, endRow});
  for (int y = firstRow; y < height; ++y) {
    if (work.IsCancelled()) {
      return;
    }
    const Color* cells = image.Row(y + top) + left;
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    unsigned char* rgb = picture.rgb + rowStart * 3;
    unsigned char* alpha = picture.alpha + rowStart;
    // One loop per mode: a test per pixel costs more than the copy.
    switch (mode) {
    case RenderMode::Grayscale:
      for (int x = 0; x < width; ++x, rgb += 3) {
        const Color& cell = cells[x];
        rgb[0] = rgb[1] = rgb[2] = static_cast<unsigned char>((cell.red + cell.green + cell.blue) / 3);
        alpha[x] = cell.alpha;
      }
      break;
    case RenderMode::Normals:
      for (int x = 0; x < width; ++x, rgb += 3) {
        const Color& cell = cells[x];
        rgb[0] = cell.red;
        rgb[1] = cell.green;
        rgb[2] = cell.blue;
        alpha[x] = 255;
      }
      break;
    default:
      for (int x = 0; x < width; ++x, rgb += 3) {
        const Color& cell = cells[x];
        rgb[0] = cell.red;
        rgb[1] = cell.green;
        rgb[2] = cell.blue;
        alpha[x] = cell.alpha;
      }
      break;
    }
  }
}

std::string FileNameBytes(const wxString& name)
{
  return std::string(name.fn_str().data());
}

// Writes the height field to a file name (as bytes) and says what it holds.
// A cancel of work stops it with ExceptionCancelled.
wxString WriteHeightField(const RenderPlan& plan, const RenderMap& map, const wxString& fileName,
                          const std::string& writtenName, const noise::utils::WorkControl& work)
{
  switch (plan.mode) {
  case RenderMode::Terrain: {
    noise::utils::TerrainWriter writer;
    writer.SetSource(map.map);
    writer.SetFileName(writtenName);
    writer.SetSpacing(kTerrainSpacing);
    writer.Write(&work);
    return DescribeTerrainFile(fileName, writer.GetWrittenSamples(), kTerrainSpacing);
  }
  case RenderMode::Raw:
    return DescribeRawFile(fileName,
                           noise::utils::WriteRawHeightField(map.map, writtenName, map.width, map.height, &work));
  default:
    break;
  }
  HeightMapRequest request;
  request.form = OutputFormatOfMode(plan.mode)->heightMap;
  request.fixedRange = plan.fixedHeightRange;
  request.range = plan.heightRange;
  request.place = plan.place;
  const RenderTile part = plan.Part();
  request.place.originX += part.x * plan.place.cellWidth;
  request.place.originY += part.y * plan.place.cellHeight;
  return WriteHeightMap(map.map, map.statistics, request, writtenName, &work);
}

} // namespace

PictureBuffer RenderPictureOutput(const RenderPlan& plan, const RenderMap& map, RenderRunner& runner,
                                  StatusSink& status, PreviewPixels* preview)
{
  const int threads = runner.GetThreadCount();
  noise::utils::WorkControl& work = runner.GetWorkControl();
  ColorImage colours;
  PictureBuffer picture;
  // The picture is made and filled on the step's thread too: for a large
  // one that is a good part of the render.
  const auto fill = [&] {
    if (!work.IsCancelled()) {
      // The copy writes every pixel where the image covers the part, as it
      // always should; where it did not, the rest stays black and opaque.
      const bool covered = colours.GetWidth() - map.left >= map.width && colours.GetHeight() - map.top >= map.height;
      if (covered) {
        picture.Allocate(map.width, map.height);
      } else {
        picture.Reset(map.width, map.height);
      }
      ForEachRowBand(picture.height, threads, [&](int first, int end) {
        CopyToPicture(colours, map.left, map.top, picture, plan.mode, first, end, work);
      });
      if (preview != nullptr) {
        FillPreviewPixels(picture, *preview, threads, &work);
      }
    }
  };
  if (plan.mode == RenderMode::Normals) {
    noise::utils::NormalMapRenderer normalRenderer;
    normalRenderer.SetSource(map.map);
    // A part's map holds its neighbours already, wrapped where they must be.
    const bool whole = map.left == 0 && map.top == 0 && map.width == map.map.GetWidth() &&
                       map.height == map.map.GetHeight();
    normalRenderer.SetWrap(whole && plan.seamless);
    normalRenderer.SetTarget(colours);
    normalRenderer.SetBumpHeight(kNormalBumpHeight);
    status.SetStatusText(_("Rendering Normal Map..."));
    noise::utils::RgbPicture none;
    runner.Run([&] {
      colours.Resize(map.map.GetWidth(), map.map.GetHeight());
      normalRenderer.Render(work, threads, none);
      fill();
    });
  } else {
    noise::utils::TextureRenderer renderer;
    SetUpTextureRenderer(plan, renderer);
    renderer.SetTarget(colours);
    renderer.SetSource(map.map);
    status.SetStatusText(_("Rendering Vedodir..."));
    runner.Run([&] {
      renderer.Render(work, threads);
      fill();
    });
  }
  return picture;
}

wxString HeightFieldWriteFailedLine(RenderMode mode, const wxString& fileName)
{
  return wxGetTranslation(OutputFormatOfMode(mode)->writeFailed) + Quoted(fileName) + _(". Export stopped.");
}

wxString WriteHeightFieldOutput(const RenderPlan& plan, const RenderMap& map, const wxString& fileName,
                                RenderRunner& runner, StatusSink& status)
{
  status.SetStatusText(wxGetTranslation(OutputFormatOfMode(plan.mode)->exportingLine));
  const noise::utils::WorkControl& work = runner.GetWorkControl();
  wxString written;
  bool replaced = false;
  try {
    // On the runner's thread, as the other steps: the window goes on
    // answering while a large file is written.
    runner.Run([&] {
      try {
        replaced = ReplaceFile(fileName, [&](const wxString& temporaryName) {
          written = WriteHeightField(plan, map, fileName, FileNameBytes(temporaryName), work);
          // A cancel during the write keeps the file that was there.
          return !work.IsCancelled();
        });
      } catch (const noise::utils::ExceptionCancelled&) {
        // The part written is gone with the temporary file; the runner
        // reports the cancel.
        replaced = false;
      } catch (const noise::ExceptionUnknown&) {
        replaced = false;
      }
    });
  } catch (const RenderCancelled&) {
    // A cancel that comes once the file is in place has nothing to stop.
    if (!replaced) {
      throw;
    }
  }
  if (!replaced) {
    Stop(HeightFieldWriteFailedLine(plan.mode, fileName), true);
  }
  return written;
}

} // namespace texmill
