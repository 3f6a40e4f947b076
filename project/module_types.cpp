/*
 * Looks module types up by list position or by name, and turns an entry into what users read: list
 * texts, source names and default lines. Positions index the table directly, so the offered types
 * have to stand first in it, while the lookup by name goes through the whole table.
 */
#include "project/module_types.h"

#include "project/default_project.h"
#include "project/module_type_table.h"

namespace texmill
{

std::size_t ModuleTypeCount() { return module_table::kOfferedCount; }

const ModuleType& GetModuleType(std::size_t n) { return module_table::kTypes[n]; }

wxArrayString ModuleListTexts()
{
  wxArrayString texts;
  for (std::size_t n = 0; n < ModuleTypeCount(); ++n) {
    texts.Add(GetModuleType(n).listText);
  }
  return texts;
}

const ModuleType* FindModuleType(const wxString& name)
{
  for (const ModuleType& type : module_table::kTypes) {
    if (name == type.name) {
      return &type;
    }
  }
  return nullptr;
}

bool IsFirstModuleType(const wxString& name)
{
  const ModuleType* type = FindModuleType(name);
  return type != nullptr && type->offered && type->category == ModuleCategory::Generator;
}

wxString SourceName(const ModuleType& type, std::size_t index)
{
  if (index < type.paramCount && type.params[index].role != nullptr) {
    return wxString::FromUTF8(type.params[index].role);
  }
  if (type.sourceCount <= 1) {
    return "Source";
  }
  return wxString::Format("Source %zu", index + 1);
}

wxArrayString DefaultModuleLines(const ModuleType& type, bool decimalComma)
{
  wxArrayString lines;
  // Starts after the sources: their default value is null and must not reach FromUTF8.
  for (std::size_t i = static_cast<std::size_t>(type.sourceCount); i < type.paramCount; ++i) {
    wxString line = wxString::FromUTF8(type.params[i].key) + "=" + wxString::FromUTF8(type.params[i].defaultValue);
    if (decimalComma) {
      // A comma already separates list values; it must not be confused with
      // the decimal commas about to be written.
      line.Replace(",", ";");
      // Together the two steps turn "0.5,1.0" into "0.5;1.0" and then into "0,5;1,0".
      line = DefaultText(line.utf8_str(), true);
    }
    lines.Add(line);
  }
  return lines;
}

} // namespace texmill
