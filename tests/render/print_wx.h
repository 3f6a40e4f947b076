// Lets GoogleTest print wxString values as text instead of as a list of
// characters.

#ifndef TEXMILL_TESTS_READERS_PRINT_WX_H
#define TEXMILL_TESTS_READERS_PRINT_WX_H

#include <wx/string.h>

#include <ostream>

inline void PrintTo(const wxString& s, std::ostream* os) { *os << '"' << s.utf8_str().data() << '"'; }

#endif
