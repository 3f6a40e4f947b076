// The settings file: saving and loading the project.

#include "app/texmill_frame.h"

void TexmillFrame::SaveSettingsFile(const wxString& fileName)
{
}

void TexmillFrame::LoadSettingsFile(const wxString& fileName)
{
}

void TexmillFrame::OnOpenSettings(wxCommandEvent& event)
{
}

void TexmillFrame::OnSaveSettings(wxCommandEvent& event)
{
}

void TexmillFrame::OnSaveSettingsAs(wxCommandEvent& event)
{
}
