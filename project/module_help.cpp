/*
 * Builds the help texts for module types and their parameters. A type's text comes from the table
 * entry found by its name; a parameter's joins its own help line with a sentence from RangeText,
 * which derives the accepted values from the parameter's kind and bounds.
 */
#include "project/module_help.h"

#include <wx/intl.h>

#include <climits>

namespace texmill
{

namespace
{

wxString RangeText(const ParamSpec& param)
{
  switch (param.kind) {
  case ParamKind::Source:
    return _("One of the modules above, as \"index label\".");
  case ParamKind::Real:
    return _("A real number.");
  case ParamKind::UpperBound:
    return _("A real number above the lower bound.");
  case ParamKind::Int:
    // INT_MAX stands for no upper bound worth naming: bounds 0 and INT_MAX read "An integer from
    // 0."
    return param.upper == INT_MAX ? wxString::Format(_("An integer from %d."), param.lower)
                                 : wxString::Format(_("An integer from %d to %d."), param.lower, param.upper);
  case ParamKind::Quality:
    return _("QUALITY_FAST, QUALITY_STD or QUALITY_BEST.");
  case ParamKind::Bool:
    return _("true or false.");
  case ParamKind::CurvePoints:
    // The reader takes fewer values, but a curve of fewer points never
    // builds: the help names what builds.
    return wxString::Format(_("Input and output values in pairs, at least %d pairs (%d values)."),
                            kFewestCurvePoints, 2 * kFewestCurvePoints);
  case ParamKind::TerracePoints:
    return wxString::Format(_("Distinct values, at least %d of them."), param.lower);
  }
  return wxString();
}

} // namespace

wxString ModuleTypeHelp(const wxString& typeName)
{
  const ModuleType* type = FindModuleType(typeName);
  return type != nullptr ? wxString::FromUTF8(type->help) : wxString();
}

wxString ParameterHelp(const ModuleType&, const ParamSpec& param)
{
  const wxString meaning = wxString::FromUTF8(param.help);
  // Without a help line the range sentence stands alone, so that no stray space leads it.
  return meaning.empty() ? RangeText(param) : meaning + " " + RangeText(param);
}

} // namespace texmill
