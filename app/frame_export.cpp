// Saving the current image and exporting height fields.

#include "app/texmill_frame.h"

void TexmillFrame::SaveImage()
{
}

void TexmillFrame::SaveImageAs()
{
}

void TexmillFrame::ExportTerrain()
{
}

void TexmillFrame::ExportRaw()
{
}

void TexmillFrame::OnSaveImage(wxCommandEvent& event)
{
  SaveImage();
}

void TexmillFrame::OnSaveImageAs(wxCommandEvent& event)
{
  SaveImageAs();
}

void TexmillFrame::OnContextSaveImageAs(wxCommandEvent& event)
{
  SaveImageAs();
}

void TexmillFrame::OnExportTerrain(wxCommandEvent& event)
{
  ExportTerrain();
}

void TexmillFrame::OnExportRaw(wxCommandEvent& event)
{
  ExportRaw();
}
