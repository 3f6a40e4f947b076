/*
 * Keeps the example projects in one fixed array, whose order is the menu's, and hands them out by
 * position; ExampleFile joins an entry's file name to the caller's folder.
 */
#include "project/examples.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <iterator>

namespace texmill
{

namespace
{

// wxTRANSLATE only marks a title for the message catalogue, so the text handed out is still
// untranslated.
const ExampleProject kExamples[] = {
  {"marble.xml", wxTRANSLATE("&Marble")},
  {"wood.xml", wxTRANSLATE("&Wood")},
  {"granite.xml", wxTRANSLATE("&Granite")},
  {"clouds.xml", wxTRANSLATE("&Clouds")},
  {"lava.xml", wxTRANSLATE("&Lava")},
  {"stone-tile.xml", wxTRANSLATE("Seamless &Stone Tile")},
  {"terrain.xml", wxTRANSLATE("&Terrain Height Map")},
  {"planet.xml", wxTRANSLATE("&Planet")},
};

} // namespace

std::size_t ExampleCount()
{
  return std::size(kExamples);
}

const ExampleProject& GetExample(std::size_t n)
{
  // n must be below ExampleCount().
  return kExamples[n];
}

wxString ExampleFile(const wxString& folder, std::size_t n)
{
  return wxFileName(folder, wxString::FromUTF8(kExamples[n].fileName)).GetFullPath();
}

} // namespace texmill
