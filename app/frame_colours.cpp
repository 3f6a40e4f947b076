// The render colour list's commands.

#include "app/texmill_frame.h"

void TexmillFrame::OnColourListDoubleClick(wxCommandEvent& event)
{
}

void TexmillFrame::OnAddColourPoint(wxCommandEvent& event)
{
}

void TexmillFrame::OnRemoveColourPoint(wxCommandEvent& event)
{
}
