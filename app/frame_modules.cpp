// Adding and deleting noise modules.

#include "app/texmill_frame.h"

void TexmillFrame::AddModule()
{
}

void TexmillFrame::DeleteModule()
{
}

void TexmillFrame::OnAddModule(wxCommandEvent& event)
{
  AddModule();
}

void TexmillFrame::OnDeleteModule(wxCommandEvent& event)
{
  DeleteModule();
}

void TexmillFrame::OnContextAddModule(wxCommandEvent& event)
{
  AddModule();
}

void TexmillFrame::OnContextDeleteModule(wxCommandEvent& event)
{
  DeleteModule();
}
