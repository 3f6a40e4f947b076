// project_bridge.h: the Project and the window's tree side by side while
// the tree still holds the project: a Project read from a tree, its colour
// list and surface settings, and a tree filled from a Project.

#ifndef TEXMILL_PROJECT_PROJECT_BRIDGE_H
#define TEXMILL_PROJECT_PROJECT_BRIDGE_H

#include "project/colour_list_view.h"
#include "project/edits.h"
#include "project/project.h"
#include "project/project_tree.h"
#include "project/values.h"

namespace texmill
{

/// The root's children of a tree as items (texts and bold marks), not yet
/// read.
std::vector<ProjectItem> ItemsOfTree(const ProjectTree& tree);

/// The project the tree, the colour list and the surface settings hold. A
/// tree without a root gives an empty project (no label, no sections).
Project ProjectFromTree(const ProjectTree& tree, const ColourListView& colours, const SurfaceSettings& surface);

/// Replaces the tree with the project's items: the root bold and blue,
/// every item bold where the project marks it. Expands nothing.
void FillTree(const Project& project, ProjectTree& tree);

/// FillTree, and the colour list and surface settings set from the
/// project.
void ApplyProject(const Project& project, ProjectTree& tree, ColourListView& colours, SurfaceSettings& surface);

/// The project a new window starts with, as FillDefaultProject writes it.
Project DefaultProject(NumberFormat format);

} // namespace texmill

#endif
