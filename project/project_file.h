// project_file.h: the settings file read into and written from a Project,
// the same bytes as the tree's save of the same project.

#ifndef TEXMILL_PROJECT_PROJECT_FILE_H
#define TEXMILL_PROJECT_PROJECT_FILE_H

#include "project/project.h"
#include "project/settings_file.h"

#include <optional>

namespace texmill
{

/// The project a read file describes, as ApplySettings would show it: its
/// items at their depths (an item deeper than the one before it goes below
/// that one), the colour entries; the surface and Seamless as the file
/// says, else as they are now.
Project ProjectFromSettings(const SettingsDescription& settings, RenderSurface surfaceNow, bool seamlessNow);

/// Reads the file into a project; none when ReadSettingsFile refuses it
/// (details, when given, then says why). The project label is not checked.
std::optional<Project> ReadProjectFile(const wxString& fileName, RenderSurface surfaceNow, bool seamlessNow,
                                       SettingsDescription* details = nullptr);

/// Writes the project (items, colour list, surface) as SaveSettingsFile
/// writes a tree; false, the file left as it was, when it could not be
/// written.
bool SaveSettingsFile(const wxString& fileName, const Project& project,
                      const SettingsAttributes& attributes = SettingsAttributes());

} // namespace texmill

#endif
