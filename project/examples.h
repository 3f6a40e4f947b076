// examples.h: the example projects shipped with Texmill (data/examples/,
// installed to share/texmill/examples/), each a settings file showing a use.

#ifndef TEXMILL_PROJECT_EXAMPLES_H
#define TEXMILL_PROJECT_EXAMPLES_H

#include <wx/string.h>

#include <cstddef>

namespace texmill
{

struct ExampleProject
{
  const char* fileName; ///< in the examples folder, e.g. "marble.xml"
  const char* title;    ///< the menu text, with its mnemonic, e.g. "&Marble"
};

/// The examples, in menu order.
std::size_t ExampleCount();
const ExampleProject& GetExample(std::size_t n);

/// The example's file in the folder.
wxString ExampleFile(const wxString& folder, std::size_t n);

} // namespace texmill

#endif
