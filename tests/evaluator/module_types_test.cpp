// Every module type of the table has a vector form: a type the vector
// evaluator cannot take would run libnoise's own code point by point, as
// right but many times slower, and nothing else would show it.

#include "evaluator/vector_evaluator.h"
#include "project/module_type_table.h"
#include "render/module_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace texmill;

/// Types that may run libnoise's own code, each with the reason. A type
/// goes here only when a vector form cannot give libnoise's values.
const std::map<std::string, const char*> kScalarOnly = {};

std::vector<double> ReadNumbers(const char* text)
{
  std::vector<double> numbers;
  const char* at = text;
  while (*at != '\0') {
    char* end = nullptr;
    numbers.push_back(std::strtod(at, &end));
    if (end == at || (*end != ',' && *end != '\0')) {
      ADD_FAILURE() << "not a list of numbers: " << text;
      break;
    }
    at = *end == ',' ? end + 1 : end;
  }
  return numbers;
}

int QualityOf(const char* text)
{
  return std::strcmp(text, "QUALITY_FAST") == 0 ? noise::QUALITY_FAST
         : std::strcmp(text, "QUALITY_STD") == 0 ? noise::QUALITY_STD
                                                  : noise::QUALITY_BEST;
}

/// A module of the type with its default parameters, each source a Const
/// of its own (kept in sources).
std::unique_ptr<noise::module::Module> MakeDefault(const ModuleType& type, const ModuleBinding& binding,
                                                   std::vector<std::unique_ptr<noise::module::Const>>& sources)
{
  std::unique_ptr<noise::module::Module> module = binding.make();
  double lastReal = 0.0;
  for (std::size_t k = 0; k < type.paramCount; ++k) {
    const ParamSpec& param = type.params[k];
    ParamValue value;
    switch (param.kind) {
    case ParamKind::Source:
      sources.push_back(std::make_unique<noise::module::Const>());
      sources.back()->SetConstValue(0.25 * static_cast<double>(sources.size()));
      value.source = sources.back().get();
      break;
    case ParamKind::Real:
    case ParamKind::UpperBound:
      value.lower = lastReal;
      value.real = std::strtod(param.defaultValue, nullptr);
      lastReal = value.real;
      break;
    case ParamKind::Int:
      value.integer = std::atoi(param.defaultValue);
      break;
    case ParamKind::Quality:
      value.integer = QualityOf(param.defaultValue);
      break;
    case ParamKind::Bool:
      value.flag = std::strcmp(param.defaultValue, "true") == 0;
      break;
    case ParamKind::CurvePoints:
    case ParamKind::TerracePoints:
      value.points = ReadNumbers(param.defaultValue);
      break;
    }
    binding.setters[k](*module, value);
  }
  return module;
}

TEST(ModuleTypes, EveryTypeHasAVectorFormUnlessListedWithItsReason)
{
  for (const ModuleType& type : module_table::kTypes) {
    SCOPED_TRACE(type.name);
    const ModuleBinding* binding = FindBinding(type);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->setterCount, type.paramCount);
    std::vector<std::unique_ptr<noise::module::Const>> sources;
    const std::unique_ptr<noise::module::Module> module = MakeDefault(type, *binding, sources);

    VectorEvaluator evaluator(*module);
    const bool scalarOnly = kScalarOnly.count(type.name) != 0;
    EXPECT_EQ(evaluator.GetScalarModuleCount(), scalarOnly ? 1 : 0)
        << (scalarOnly ? "listed as running libnoise's own code, yet evaluated by vector kernels: take it off the list"
                       : "runs libnoise's own code point by point: give it a vector form, or list it with the reason");
    // libnoise's own code reads its sources itself.
    EXPECT_EQ(evaluator.GetVectorModuleCount(), scalarOnly ? 0 : static_cast<int>(sources.size()) + 1);

    // And it gives libnoise's value.
    const double x[1] = {0.3}, y[1] = {-0.7}, z[1] = {1.9};
    double value = 0.0;
    evaluator.GetValues(x, y, z, &value, 1);
    EXPECT_EQ(value, module->GetValue(x[0], y[0], z[0]));
  }
  for (const auto& listed : kScalarOnly) {
    EXPECT_NE(FindModuleType(listed.first), nullptr) << listed.first << " is listed but is no type";
    EXPECT_STRNE(listed.second, "") << listed.first << " is listed without its reason";
  }
}

} // namespace
