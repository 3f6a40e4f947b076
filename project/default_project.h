// default_project.h: the project a new window starts with, and the number
// format of built-in default texts.

#ifndef TEXMILL_PROJECT_DEFAULT_PROJECT_H
#define TEXMILL_PROJECT_DEFAULT_PROJECT_H

#include "project/project_tree.h"

namespace texmill
{

/// The project label of a new project, also put back when a label is broken.
extern const char* const kDefaultProjectLabel;

/// A built-in default text in the build's number format: with decimalComma
/// every "." becomes ",", so that "Frequency=1.0" reads "Frequency=1,0".
/// Texts without a decimal point pass unchanged.
wxString DefaultText(const char* text, bool decimalComma);

/// Fills an empty tree with the default project: the blue bold root, the
/// Modules section with one Perlin module, the Renderer section with the
/// light parameters and the three surface sections. Does not expand or
/// collapse anything.
void FillDefaultProject(ProjectTree& tree, bool decimalComma);

/// Collapses the tree and opens the root, the Modules and the Renderer
/// section: how a new or loaded project is shown.
void ExpandRootAndSections(ProjectTree& tree);

} // namespace texmill

#endif
