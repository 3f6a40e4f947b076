#include "render/module_binding.h"

#include "project/module_type_table.h"

#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace texmill
{

namespace
{

using namespace noise::module;

// Whether member function F takes exactly these arguments.
template <class F, class... Args>
struct Takes : std::false_type
{
};

template <class C, class... Args>
struct Takes<void (C::*)(Args...), Args...> : std::true_type
{
};

template <auto F, class... Args>
constexpr bool kTakes = Takes<decltype(F), Args...>::value;

// One parameter item's setter: the kind of item it takes, and Set, which
// calls the noise library on a module of the binding's type T (a setter of
// another class does not compile there).
struct ItemSetter
{
  /// Sets nothing itself: the item after it, which must be an UpperBound,
  /// sets both.
  static constexpr bool setByNext = false;
};

template <auto F>
struct Real : ItemSetter
{
  static_assert(kTakes<F, double>, "a Real item's setter takes one double");
  static constexpr ParamKind kind = ParamKind::Real;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    (module.*F)(value.real);
  }
};

template <auto F>
struct Int : ItemSetter
{
  static_assert(kTakes<F, int>, "an Int item's setter takes one int");
  static constexpr ParamKind kind = ParamKind::Int;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    (module.*F)(value.integer);
  }
};

template <auto F>
struct Quality : ItemSetter
{
  static_assert(kTakes<F, noise::NoiseQuality>, "a Quality item's setter takes one noise::NoiseQuality");
  static constexpr ParamKind kind = ParamKind::Quality;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    (module.*F)(static_cast<noise::NoiseQuality>(value.integer));
  }
};

template <auto F>
struct Flag : ItemSetter
{
  static_assert(kTakes<F, bool>, "a Bool item's setter takes one bool");
  static constexpr ParamKind kind = ParamKind::Bool;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    (module.*F)(value.flag);
  }
};

template <int I>
struct Source : ItemSetter
{
  static constexpr ParamKind kind = ParamKind::Source;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    module.SetSourceModule(I, *value.source);
  }
};

template <auto F>
struct Control : ItemSetter
{
  static_assert(kTakes<F, const Module&>, "a control module's setter takes one module");
  static constexpr ParamKind kind = ParamKind::Source;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    (module.*F)(*value.source);
  }
};

// A lower bound is read and checked with the upper bound after it, and set
// together with it.
struct LowerBound
{
  static constexpr bool setByNext = true;
  static constexpr ParamKind kind = ParamKind::Real;
  template <class T>
  static void Set(T&, const ParamValue&)
  {
  }
};

template <auto F>
struct Bounds : ItemSetter
{
  static_assert(kTakes<F, double, double>, "an UpperBound item's setter takes the lower and the upper bound");
  static constexpr ParamKind kind = ParamKind::UpperBound;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    (module.*F)(value.lower, value.real);
  }
};

template <auto F>
struct CurvePoints : ItemSetter
{
  static_assert(kTakes<F, double, double>, "a CurvePoints item's setter takes an input and an output value");
  static constexpr ParamKind kind = ParamKind::CurvePoints;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    for (std::size_t i = 0; i + 1 < value.points.size(); i += 2) {
      (module.*F)(value.points[i], value.points[i + 1]);
    }
  }
};

template <auto F>
struct TerracePoints : ItemSetter
{
  static_assert(kTakes<F, double>, "a TerracePoints item's setter takes one value");
  static constexpr ParamKind kind = ParamKind::TerracePoints;
  template <class T>
  static void Set(T& module, const ParamValue& value)
  {
    for (double point : value.points) {
      (module.*F)(point);
    }
  }
};

template <class T>
std::unique_ptr<Module> Make()
{
  return std::make_unique<T>();
}

template <class T, class S>
void Apply(Module& module, const ParamValue& value)
{
  S::Set(static_cast<T&>(module), value);
}

// Bind calls these only where a binding does not match the table's entry:
// a call to a function that is not constexpr stops the compiler at that
// binding, and the function's name says what is wrong.
void TheTableHasNoTypeOfThisName() {}
void TheSetterCountDiffersFromTheTypesItemCount() {}
void ASetterTakesAnotherKindThanItsItem() {}
void ALowerBoundIsNotFollowedByAnUpperBound() {}
void ATypeOfTheTableHasNoBinding() {}

/// The binding of the table's type name to module class T, with one
/// setter S for each of its parameter items, in the entry's order.
template <class T, class... S>
constexpr ModuleBinding Bind(const char* name)
{
  const std::size_t index = module_table::IndexOf(name);
  const std::array<ParamKind, sizeof...(S)> kinds{S::kind...};
  const std::array<bool, sizeof...(S)> setByNext{S::setByNext...};
  if (index == std::size(module_table::kTypes)) {
    TheTableHasNoTypeOfThisName();
    return {};
  }
  const ModuleType& type = module_table::kTypes[index];
  if (type.paramCount != sizeof...(S)) {
    TheSetterCountDiffersFromTheTypesItemCount();
  } else {
    for (std::size_t i = 0; i < sizeof...(S); ++i) {
      if (kinds[i] != type.params[i].kind) {
        ASetterTakesAnotherKindThanItsItem();
      }
      if (setByNext[i] && (i + 1 == sizeof...(S) || kinds[i + 1] != ParamKind::UpperBound)) {
        ALowerBoundIsNotFollowedByAnUpperBound();
      }
    }
  }
  return {name, &Make<T>, {&Apply<T, S>...}, sizeof...(S)};
}

template <class T>
constexpr ModuleBinding Fractal(const char* name)
{
  return Bind<T, Real<&T::SetFrequency>, Real<&T::SetLacunarity>, Int<&T::SetOctaveCount>, Real<&T::SetPersistence>,
              Quality<&T::SetNoiseQuality>, Int<&T::SetSeed>>(name);
}

template <class T, int... I>
constexpr ModuleBinding SourcesOnly(const char* name, std::integer_sequence<int, I...>)
{
  return Bind<T, Source<I>...>(name);
}

/// A type whose items are its count sources.
template <class T, int count>
constexpr ModuleBinding WithSources(const char* name)
{
  return SourcesOnly<T>(name, std::make_integer_sequence<int, count>());
}

static_assert(BILLOW_MAX_OCTAVE == kMaxOctaves && PERLIN_MAX_OCTAVE == kMaxOctaves &&
                  RIDGED_MAX_OCTAVE == kMaxOctaves,
              "octave bounds of the module type table");

// One binding per type of the table, in any order.
constexpr ModuleBinding kBindings[] = {
    Fractal<Billow>("Billow"),
    Bind<Const, Real<&Const::SetConstValue>>("Const"),
    Bind<Cylinders, Real<&Cylinders::SetFrequency>>("Cylinders"),
    Fractal<Perlin>("Perlin"),
    Bind<RidgedMulti, Real<&RidgedMulti::SetFrequency>, Real<&RidgedMulti::SetLacunarity>,
         Int<&RidgedMulti::SetOctaveCount>, Quality<&RidgedMulti::SetNoiseQuality>, Int<&RidgedMulti::SetSeed>>(
        "RidgedMulti"),
    Bind<Spheres, Real<&Spheres::SetFrequency>>("Spheres"),
    Bind<Voronoi, Flag<&Voronoi::EnableDistance>, Real<&Voronoi::SetDisplacement>, Real<&Voronoi::SetFrequency>,
         Int<&Voronoi::SetSeed>>("Voronoi"),
    WithSources<Displace, 4>("Displace"),
    Bind<RotatePoint, Source<0>, Real<&RotatePoint::SetXAngle>, Real<&RotatePoint::SetYAngle>,
         Real<&RotatePoint::SetZAngle>>("RotatePoint"),
    Bind<ScalePoint, Source<0>, Real<&ScalePoint::SetXScale>, Real<&ScalePoint::SetYScale>,
         Real<&ScalePoint::SetZScale>>("ScalePoint"),
    Bind<TranslatePoint, Source<0>, Real<&TranslatePoint::SetXTranslation>, Real<&TranslatePoint::SetYTranslation>,
         Real<&TranslatePoint::SetZTranslation>>("TranslatePoint"),
    Bind<Turbulence, Source<0>, Real<&Turbulence::SetFrequency>, Real<&Turbulence::SetPower>,
         Int<&Turbulence::SetRoughness>, Int<&Turbulence::SetSeed>>("Turbulence"),
    WithSources<Abs, 1>("Abs"),
    Bind<Clamp, Source<0>, LowerBound, Bounds<&Clamp::SetBounds>>("Clamp"),
    Bind<Curve, Source<0>, CurvePoints<&Curve::AddControlPoint>>("Curve"),
    Bind<Exponent, Source<0>, Real<&Exponent::SetExponent>>("Exponent"),
    WithSources<Invert, 1>("Invert"),
    Bind<ScaleBias, Source<0>, Real<&ScaleBias::SetBias>, Real<&ScaleBias::SetScale>>("ScaleBias"),
    Bind<Terrace, Source<0>, TerracePoints<&Terrace::AddControlPoint>, Flag<&Terrace::InvertTerraces>>("Terrace"),
    WithSources<Add, 2>("Add"),
    WithSources<Max, 2>("Max"),
    WithSources<Min, 2>("Min"),
    WithSources<Multiply, 2>("Multiply"),
    WithSources<Power, 2>("Power"),
    WithSources<Blend, 3>("Blend"),
    Bind<Select, Source<0>, Source<1>, Control<&Select::SetControlModule>, Real<&Select::SetEdgeFalloff>, LowerBound,
         Bounds<&Select::SetBounds>>("Select"),
    WithSources<Cache, 1>("Cache"),
    Bind<Checkerboard>("Checkerboard"),
};

/// Whether the table's entry at typeIndex has a binding; where it has none,
/// the compiler's error names the index.
constexpr bool IsBound(std::size_t typeIndex)
{
  for (const ModuleBinding& binding : kBindings) {
    if (module_table::SameText(binding.name, module_table::kTypes[typeIndex].name)) {
      return true;
    }
  }
  ATypeOfTheTableHasNoBinding();
  return false;
}

template <std::size_t... I>
constexpr bool EveryTypeIsBound(std::index_sequence<I...>)
{
  return (IsBound(I) && ...);
}

// With each binding naming a type of the table (Bind checks that), equal
// counts and every type bound make it one binding per type.
constexpr std::size_t kTypeCount = std::size(module_table::kTypes);
static_assert(EveryTypeIsBound(std::make_index_sequence<kTypeCount>()) && std::size(kBindings) == kTypeCount,
              "one binding per type of the module-type table");

} // namespace

const ModuleBinding* FindBinding(const ModuleType& type)
{
  for (const ModuleBinding& binding : kBindings) {
    if (std::strcmp(binding.name, type.name) == 0) {
      return &binding;
    }
  }
  return nullptr;
}

} // namespace texmill
