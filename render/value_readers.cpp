/*
 * Hands the project's value readers to the render and the window, showing their status lines on
 * the way. Each Parse method calls the matching Read function, which returns a value, a success
 * flag and its lines, and sends those lines in order to the sink given at construction. The sink
 * is held by reference and must outlive the readers.
 */
#include "render/value_readers.h"

#include "noisemap/noiseutils.h"
#include "project/values.h"

namespace texmill
{

// The readers themselves live with the project's values; these show their
// lines through the sink, as the render and the window expect.
static_assert(kMaxPictureSide == noise::utils::RASTER_MAX_WIDTH, "the project's picture limit is the map layer's");

namespace
{

// U differs from T only where the caller wants another type. The value is moved out, so a list of
// control points is not copied.
template <class T, class U = T>
Reading<U> Shown(StatusSink& status, ValueRead<T>&& read)
{
  for (const StatusLine& line : read.lines) {
    status.SetStatusLine(line);
  }
  return Reading<U>{static_cast<U>(std::move(read.value)), read.ok};
}

} // namespace

ValueReaders::ValueReaders(StatusSink& status) : m_status(status) {}

wxString ValueReaders::ValueOf(const wxString& label)
{
  return ValueOfLabel(label);
}

Reading<double> ValueReaders::ParseDouble(const wxString& label)
{
  return Shown(m_status, ReadReal(label));
}

Reading<int> ValueReaders::ParseBoundedInt(const wxString& label, int lower, int upper)
{
  return Shown(m_status, ReadBoundedInt(label, lower, upper));
}

Reading<int> ValueReaders::ParseQuality(const wxString& label)
{
  // U cannot be deduced from the arguments and would default to Quality, so both types are named.
  return Shown<Quality, int>(m_status, ReadQuality(label));
}

Reading<bool> ValueReaders::ParseBool(const wxString& label)
{
  return Shown(m_status, ReadBool(label));
}

Reading<int> ValueReaders::ParseSourceModule(const wxString& label, const wxArrayString& moduleNames,
                                             int builtCount)
{
  return Shown(m_status, ReadSourceIndex(label, moduleNames, builtCount));
}

Reading<std::vector<double>> ValueReaders::ParseControlPoints(const wxString& label, int minCount)
{
  return Shown(m_status, ReadControlPoints(label, minCount));
}

std::optional<ProjectLabel> ValueReaders::ParseProjectLabel(const wxString& label)
{
  ValueRead<std::optional<ProjectLabelValue>> read = ReadProjectLabelValue(label);
  for (const StatusLine& line : read.lines) {
    m_status.SetStatusLine(line);
  }
  // Tested after the loop, so that a refused size still shows its line.
  if (!read.value) {
    return std::nullopt;
  }
  ProjectLabel result;
  result.name = read.value->name;
  result.width = read.value->width;
  result.height = read.value->height;
  return result;
}

} // namespace texmill
