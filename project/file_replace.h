// file_replace.h: writing a file so that a failure never destroys the one
// that was there.

#ifndef TEXMILL_PROJECT_FILE_REPLACE_H
#define TEXMILL_PROJECT_FILE_REPLACE_H

#include <wx/string.h>

#include <functional>

namespace texmill
{

/// Calls write with the name of a new, empty temporary file in the same
/// folder as fileName: on Linux an unnamed file (reached through /proc),
/// which a killed process leaves nowhere; elsewhere a hidden named one.
/// When write returns true the file's bytes are synced to the disk and it
/// is renamed to fileName, replacing it at once (an existing file's
/// permissions are kept, a new file gets the usual ones), and the folder is
/// synced; otherwise, or when the temporary file cannot be made or renamed,
/// it is removed and false is returned, leaving fileName as it was.
/// Exceptions from write are passed on after the temporary file is removed.
/// A link is followed (the file it names is replaced); a device or a pipe
/// is written to directly, as it cannot be replaced.
bool ReplaceFile(const wxString& fileName, const std::function<bool(const wxString& temporaryName)>& write);

/// Whether ReplaceFile could put a file at fileName, as far as can be told
/// before writing it: its folder exists and may be written to, and the name
/// is not one of a folder (a device or a pipe must take writing). A link is
/// followed, as ReplaceFile follows it.
bool CanCreateFile(const wxString& fileName);

/// The file name with "." and extension added when the file's own name (the
/// part after the last slash) has no extension; unchanged otherwise. A
/// leading dot starts a hidden file's name, not an extension.
wxString WithDefaultExtension(const wxString& fileName, const wxString& extension);

} // namespace texmill

#endif
