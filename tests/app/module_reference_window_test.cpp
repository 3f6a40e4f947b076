// Help > Module Reference in the real window.

#include "tests/app/gui_test_util.h"

#include "project/module_types.h"

#include <wx/listctrl.h>

#include <cstdlib>

using namespace texmill_test;

namespace
{

using ModuleReference = TexmillFrameTest;

// Runs the command twice on one window, first from a parameter and then from its module, so both
// the first opening and the reuse of an open window are checked before the window is closed.
TEST_F(ModuleReference, ListsEveryTypeAndOpensAtTheSelection)
{
  // A parameter selected: the reference opens at that parameter.
  const wxTreeItemId octaves = Item("OctaveCount=6");
  ASSERT_TRUE(octaves.IsOk());
  Tree()->SelectItem(octaves);
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUMODULEREFERENCE));
  texmill::ModuleReferenceWindow* reference = frame->GetModuleReference();
  ASSERT_NE(reference, nullptr);
  EXPECT_TRUE(WaitFor([reference] { return reference->IsShownOnScreen(); }));
  EXPECT_EQ(reference->GetTitle(), "Module Reference");

  wxListCtrl* list = reference->GetList();
  ASSERT_EQ(static_cast<std::size_t>(list->GetItemCount()), reference->GetEntries().size());
  // The type may sit at any row because the list also holds parameter entries, so each name is
  // searched for through the rows. A row counts only if its second column has text too.
  for (std::size_t n = 0; n < texmill::ModuleTypeCount(); ++n) {
    const wxString name = texmill::GetModuleType(n).name;
    bool listed = false;
    for (long row = 0; row < list->GetItemCount() && !listed; ++row) {
      listed = list->GetItemText(row, 0) == name && !list->GetItemText(row, 1).empty();
    }
    EXPECT_TRUE(listed) << name;
  }

  // The shown entry's index serves both as a subscript into the entries and as a list row, so the
  // two must keep the same order. The bounds check stops the test before a bad subscript.
  std::size_t shown = reference->GetShownEntry();
  ASSERT_LT(shown, reference->GetEntries().size());
  EXPECT_EQ(reference->GetEntries()[shown].typeName, "Perlin");
  EXPECT_EQ(reference->GetEntries()[shown].key, "OctaveCount");
  EXPECT_EQ(list->GetItemText(static_cast<long>(shown), 2), "6");
  EXPECT_TRUE(WaitFor([reference] { return reference->GetDetailText().Contains("Default: 6."); }))
    << reference->GetDetailText();

  // The module itself selected, F1 again: the same window, at the type.
  Tree()->SelectItem(Item("Perlin"));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUMODULEREFERENCE));
  EXPECT_EQ(frame->GetModuleReference(), reference);
  shown = reference->GetShownEntry();
  ASSERT_LT(shown, reference->GetEntries().size());
  EXPECT_EQ(reference->GetEntries()[shown].typeName, "Perlin");
  // An empty key marks the entry of the type itself; a parameter's entry carries its name there,
  // as OctaveCount did above.
  EXPECT_TRUE(reference->GetEntries()[shown].key.empty());

  // Closed, it opens afresh.
  reference->Close();
  // The frame's pointer may clear only after Close returns, hence the wait. The local pointer must
  // not be used from here on.
  EXPECT_TRUE(WaitFor([this] { return frame->GetModuleReference() == nullptr; }));
}

TEST_F(ModuleReference, EscapeClosesItWhereverTheFocusIsAndOtherKeysReachTheList)
{
  // Each pass opens its own window, since the Escape that ends a pass closes it.
  for (const char* focus : {"list", "detail text"}) {
    SCOPED_TRACE(focus);
    Tree()->SelectItem(Item("Perlin"));
    ASSERT_TRUE(SendMenuCommand(frame, ID_MENUMODULEREFERENCE));
    texmill::ModuleReferenceWindow* reference = frame->GetModuleReference();
    ASSERT_NE(reference, nullptr);
    ASSERT_TRUE(WaitFor([reference] { return reference->IsShownOnScreen(); }));
    wxListCtrl* list = reference->GetList();
    wxWindow* target = list;
    // Wrapped in std::string to compare the text; two plain char pointers would compare addresses.
    if (std::string(focus) != "list") {
      // Finds the detail text by its place right after the list among the window's children, so
      // this depends on their order.
      target = list->GetNextSibling();
      ASSERT_NE(target, nullptr);
    }
    // xdotool names no window, so its keys go to whichever has the focus.
    ASSERT_TRUE(FocusForKeys(target));

    // A real key press, through the display server as a user's.
    if (target == list) {
      // Read before the key press, so that one Down must move the shown entry by exactly one.
      const std::size_t before = reference->GetShownEntry();
      ASSERT_EQ(std::system("xdotool key --delay 40 Down"), 0);
      EXPECT_TRUE(WaitFor([reference, before] { return reference->GetShownEntry() == before + 1; }));
      EXPECT_EQ(frame->GetModuleReference(), reference);
    }
    ASSERT_EQ(std::system("xdotool key --delay 40 Escape"), 0);
    EXPECT_TRUE(WaitFor([this] { return frame->GetModuleReference() == nullptr; }));
  }
}

} // namespace
