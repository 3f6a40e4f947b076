/*
 * Writes a noise map as a 16-bit or 32-bit float height file and words the outcome for the status
 * line. The file is written before its text is built, so an exception from a writer passes to the
 * caller and no text is returned. Float forms take their text from the statistics alone, while the
 * 16-bit forms first settle a range and then add the cell counts their writer reports. Terrain and
 * raw files are only described here, from samples already written.
 */
#include "render/height_export.h"

#include "render/map_report.h"
#include "render/value_readers.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <cmath>

namespace texmill
{

namespace
{

using noise::utils::HeightRange;
using noise::utils::MapStatistics;
using noise::utils::WrittenSamples;

// Fewer different heights than this read as terraces on a terrain.
const int kFewLevels = 16;

wxString Cells(std::int64_t count)
{
  // The cast is needed because %lld takes a long long, and std::int64_t is a plain long on some
  // platforms.
  return wxString::Format("%lld", static_cast<long long>(count));
}

/// The notes on the cells the 16-bit scale could not hold as they were.
wxString ScaleNotes(const noise::utils::HeightWriteReport& report)
{
  wxString notes;
  const std::int64_t clamped = report.below + report.above;
  if (clamped > 0) {
    notes += wxString::Format(_(" %s cells outside that range were clamped."), Cells(clamped));
  }
  if (report.notANumber > 0) {
    notes += wxString::Format(_(" %s cells that are not a number were stored as 0."), Cells(report.notANumber));
  }
  return notes;
}

// Gives a bracket that continues a sentence, or nothing from 16 levels up; the callers add the
// full stop after it.
wxString FewLevelsHint(const WrittenSamples& written)
{
  return written.levels < kFewLevels ? _(" (use a ScaleBias module or a 16-bit export for more levels)") : wxString();
}

wxString BaseName(const wxString& fileName)
{
  return wxFileName(fileName).GetFullName();
}

} // namespace

bool ParseHeightRange(const wxString& text, HeightRange& range)
{
  // One semicolon anywhere frees the commas to be decimal signs: "0,5;1,5" splits into 0,5 and
  // 1,5, while "0,5" alone splits into 0 and 5.
  const wxUniChar separator = text.Find(';') != wxNOT_FOUND ? ';' : ',';
  // Exactly two numbers: "1,2,3" could be read two ways.
  if (text.Freq(separator) != 1) {
    return false;
  }
  const int at = text.Find(separator);
  const wxString lowText = text.Left(static_cast<size_t>(at)).Strip(wxString::both);
  const wxString highText = text.Mid(static_cast<size_t>(at) + 1).Strip(wxString::both);
  double low = 0.0;
  double high = 0.0;
  if (!ConvertNumber(lowText, low) || !ConvertNumber(highText, high)) {
    return false;
  }
  // Equal ends are refused too. The range is assigned only after this last test, so a refused text
  // leaves the caller's values alone.
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) {
    return false;
  }
  range.low = low;
  range.high = high;
  return true;
}

wxString WriteHeightMap(const noise::utils::NoiseMap& map, const MapStatistics& statistics,
                        const HeightMapRequest& request, const std::string& fileName,
                        const noise::utils::WorkControl* work)
{
  // The request's range plays no part in the float forms, even when it is fixed.
  if (IsFloatHeightMap(request.form)) {
    if (request.form == HeightMapForm::FloatTiff) {
      noise::utils::WriteHeightMapFloatTiff(map, fileName, work, request.place);
    } else {
      noise::utils::WriteHeightMapFloatExr(map, fileName, work);
    }
    wxString line;
    // Emptiness is asked first because a summary without finite cells has 0 at both ends and could
    // pass for a map flat at 0.
    if (statistics.IsEmpty()) {
      line = _(" The map holds no finite height.");
    } else if (statistics.IsFlat()) {
      line = wxString::Format(_(" The map is flat at %s, stored as 32-bit floats."), FormatValue(statistics.minimum));
    } else {
      const RangeTexts range = FormatRange(statistics.minimum, statistics.maximum);
      line = wxString::Format(_(" Heights %s to %s stored as 32-bit floats."), range.low, range.high);
    }
    if (statistics.nonFinite > 0) {
      line += wxString::Format(_(" %s cells are not finite numbers."), Cells(statistics.nonFinite));
    }
    return line;
  }

  HeightRange range = request.range;
  if (!request.fixedRange) {
    // An empty summary (no finite cell) gives a flat range at 0.
    range.low = statistics.minimum;
    range.high = statistics.maximum;
  }
  const noise::utils::HeightWriteReport report =
    request.form == HeightMapForm::Png16 ? noise::utils::WriteHeightMapPng16(map, fileName, range, work)
                                         : noise::utils::WriteHeightMapR16(map, fileName, range, work);
  wxString line;
  // These two sentences hold only for the map's own range. Under a fixed range of 0 to 10, a map
  // flat at 5 is not at the bottom of the scale, so it gets the general text.
  if (!request.fixedRange && statistics.IsEmpty()) {
    line = _(" The map holds no finite height: every height stored as 0.");
  } else if (!request.fixedRange && statistics.IsFlat()) {
    line = wxString::Format(_(" The map is flat at %s: every height stored as 0."), FormatValue(statistics.minimum));
  } else {
    const RangeTexts texts = FormatRange(range.low, range.high);
    line = wxString::Format(_(" Heights %s to %s stored as 0 to 65535."), texts.low, texts.high);
  }
  return line + ScaleNotes(report);
}

wxString DescribeTerrainFile(const wxString& fileName, const WrittenSamples& written, float spacing)
{
  // A TerraGen reader takes elevation * height scale / 65536 terrain units
  // of spacing metres each.
  const double heightScale = std::floor(32768.0 / static_cast<double>(spacing));
  // Metres for one step of elevation. Spacing 30 gives a height scale of floor(1092.27) = 1092 and
  // a step of 1092 / 65536 * 30, about 0.49988; the floor keeps it from being exactly half a
  // metre.
  const double metres = heightScale / 65536.0 * static_cast<double>(spacing);
  const RangeTexts range = FormatRange(written.lowest * metres, written.highest * metres);
  return wxString::Format(_(" Wrote %s: heights %s to %s"), BaseName(fileName), range.low, range.high) +
         FewLevelsHint(written) + ".";
}

wxString DescribeRawFile(const wxString& fileName, const WrittenSamples& written)
{
  // Raw samples are shown as stored, with no scale to metres.
  const RangeTexts range = FormatRange(written.lowest, written.highest);
  return wxString::Format(_(" Wrote %s: heights %s to %s"), BaseName(fileName), range.low, range.high) +
         FewLevelsHint(written) + ".";
}

} // namespace texmill
