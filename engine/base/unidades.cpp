#include "engine/base/unidades.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/gl3d/vector2d.h"

namespace {

// ---- Values the units take from the settings and the language tables ----
//
// Everything this file reads of the settings store and of the language file goes through these few
// functions. The settings are the engine settings object's once it binds them; until then the engine's
// own, bound to no store, with their defaults. Conversions run on worker threads too (route guidance,
// field texts), so every access to the settings goes under one lock.

enum Clave_Unidad {
  kUnidad_Distancia,
  kUnidad_Alturas,
  kUnidad_Velocidad,
  kUnidad_Vario,
  kUnidad_Temperatura,
  kUnidad_Aceleracion,
  kUnidad_Anillo,
  kUnidad_Escala_Mapa,
  kUnidad_Area,
  kUnidad_Energia,
  kNumClaves,
  kSinClave = -1,
};

char const* const kSeccionUnits = "Units";
// Keys of section "Units", in the order of Clave_Unidad.
char const* const kClavesUnits[kNumClaves] = {
    "Unidad_Distancia", "Unidad_Alturas",     "Unidad_Velocidad", "Unidad_Vario", "Unidad_Temperatura",
    "Unidad_Aceleracion", "Unidad_Anillo", "Unidad_Escala_Mapa", "Unidad_Area",  "Unidad_Energia"};

// Setting "Resolucion_Pant_mmPIX" of section "Mapa": millimetres per screen pixel.
constexpr float kResolucionPantDefecto = 0.48f;

struct Ajustes {
  TCriticalSection seccion;
  // -1: the magnitude's default unit.
  TintConfig propios[kNumClaves] = {
      {true, kSeccionUnits, kClavesUnits[0], nullptr, -1}, {true, kSeccionUnits, kClavesUnits[1], nullptr, -1},
      {true, kSeccionUnits, kClavesUnits[2], nullptr, -1}, {true, kSeccionUnits, kClavesUnits[3], nullptr, -1},
      {true, kSeccionUnits, kClavesUnits[4], nullptr, -1}, {true, kSeccionUnits, kClavesUnits[5], nullptr, -1},
      {true, kSeccionUnits, kClavesUnits[6], nullptr, -1}, {true, kSeccionUnits, kClavesUnits[7], nullptr, -1},
      {true, kSeccionUnits, kClavesUnits[8], nullptr, -1}, {true, kSeccionUnits, kClavesUnits[9], nullptr, -1}};
  TfloatConfig resolucion_propia{true, "Mapa", "Resolucion_Pant_mmPIX", nullptr, kResolucionPantDefecto};
  TintConfig* unidades[kNumClaves] = {};
  TfloatConfig* resolucion = nullptr;

  Ajustes() { Vincula(nullptr); }
  // Under the lock, or before anyone else can see the object.
  void Vincula(TAjustesUnidades const* otros) {
    TintConfig* const dados[kNumClaves] = {
        otros ? otros->distancia : nullptr,   otros ? otros->alturas : nullptr,
        otros ? otros->velocidad : nullptr,   otros ? otros->vario : nullptr,
        otros ? otros->temperatura : nullptr, otros ? otros->aceleracion : nullptr,
        otros ? otros->anillo : nullptr,      otros ? otros->escala_mapa : nullptr,
        otros ? otros->area : nullptr,        otros ? otros->energia : nullptr};
    for (int i = 0; i < kNumClaves; ++i) unidades[i] = dados[i] != nullptr ? dados[i] : &propios[i];
    TfloatConfig* const r = otros ? otros->resolucion_pant_mmPIX : nullptr;
    resolucion = r != nullptr ? r : &resolucion_propia;
  }
};

Ajustes& Los_Ajustes() {
  static Ajustes ajustes;
  return ajustes;
}

int32_t Lee_Ajuste_Units(Clave_Unidad clave) {
  Ajustes& a = Los_Ajustes();
  TCriticalSectionLock lock(&a.seccion, true);
  return static_cast<int>(*a.unidades[clave]);
}

void Escribe_Ajuste_Units(Clave_Unidad clave, int32_t valor) {
  Ajustes& a = Los_Ajustes();
  TCriticalSectionLock lock(&a.seccion, true);
  *a.unidades[clave] = valor;
}

double Lee_Resolucion_Pant_mmPIX() {
  float mm = 0.0f;
  {
    Ajustes& a = Los_Ajustes();
    TCriticalSectionLock lock(&a.seccion, true);
    mm = *a.resolucion;
  }
  // The setting is a float; the value it stands for is the decimal it was written as (0.48, not
  // 0.4799999893), which its shortest text gives back.
  char texto[32];
  auto const escrito = std::to_chars(texto, texto + sizeof(texto), mm);
  double valor = static_cast<double>(mm);
  if (escrito.ec == std::errc()) std::from_chars(texto, escrito.ptr, valor);
  return valor;
}

// Line 97 of the language section "DivizADI", the name of the degree unit. Until the language file is
// loaded the degree mark itself names it.
char const* Texto_Unidad_Grados();

// The engine's text code page: the settings object fixes it at UTF-8.
constexpr int kCodepageTextoEngine = 65001;

// ---- Tables ----

constexpr double kMilla = 1609.344;
constexpr double kMillaNautica = 1852.0;
constexpr double kGravedad = 9.80665;
constexpr double kCeroAbsoluto = 273.15;
// Below this a pace or a speed has no meaningful inverse.
constexpr double kInversionMin = 0.00001;
constexpr int kPaso = 27;
constexpr int kEscala = 81;
constexpr int kGrados = 40;

struct Unidad {
  TEnumUnidades unidad;
  char const* nombre;  // null: taken from elsewhere (temperatures, degrees, scale)
  double factor;       // international value of one unit
  int decimales;
};

Unidad const kUnidades[] = {
    {10, "m", 1.0, 1},
    {11, "km", 1000.0, 3},
    {12, "Mi", kMilla, 3},
    {13, "nm", kMillaNautica, 3},
    {14, "ft", 0.3048, 0},
    {15, "brazas", 1.8288, 1},
    {20, "m/s", 1.0, 1},
    {21, "km/h", 1.0 / 3.6, 1},
    {22, "MPH", kMilla / 3600.0, 1},
    {23, "kt", kMillaNautica / 3600.0, 1},
    {24, "ft/min", 0.00508, 0},
    {25, "m/min", 1.0 / 60.0, 0},
    {26, "m/h", 1.0 / 3600.0, 0},
    {kPaso, "min/km", 1000.0 / 60.0, 1},
    {30, nullptr, 1.0, 0},
    {31, nullptr, 1.0, 1},
    {32, "K", 1.0, 1},
    {kGrados, nullptr, 0.017453292519943295, 0},
    {41, "rad", 1.0, 1},
    {50, "m/s2", 1.0, 2},
    {51, "g", kGravedad, 3},
    {52, "km/h/s", 1.0 / 3.6, 2},
    {53, "cm/s2", 0.01, 1},
    {60, "W", 1.0, 1},
    {70, "", 1.0, 2},
    {71, "%", 0.01, 1},
    {80, "m/pixel", 1.0, 0},
    {kEscala, nullptr, 1.0, 0},
    {82, "pixel/m", 1.0, 1},
    {90, "", 1.0, 1},
    {100, "s", 1.0, 1},
    {101, "min", 60.0, 1},
    {102, "h", 3600.0, 1},
    {110, "m2", 1.0, 1},
    {111, "hect", 10000.0, 3},
    {112, "km2", 1000000.0, 3},
    {120, "", 1.0, 0},
    {121, "", 1.0, 2},
    {122, "", 1.0, 1},
    {130, "J", 1.0, 1},
    {131, "KJ", 1000.0, 1},
    {132, "cal", 4.186, 1},
    {133, "Kcal", 4186.0, 1},
    {134, "MJ", 1000000.0, 1},
    {135, "KWh", 3600000.0, 1},
    {140, "Kg", 1.0, 1},
    {150, "Mb", 1.0, 1},
    {160, "Pa", 1.0, 0},
    {161, "hP", 100.0, 0},
};

Unidad const* Busca_Tabla(TEnumUnidades u) {
  for (Unidad const& d : kUnidades)
    if (d.unidad == u) return &d;
  return nullptr;
}

double Factor(TEnumUnidades u) {
  if (u == kEscala) {
    double const mm = Lee_Resolucion_Pant_mmPIX();
    // A resolution that is not a positive number would make every scale infinite or negative.
    return (std::isfinite(mm) && mm > 0.0 ? mm : static_cast<double>(kResolucionPantDefecto)) * 0.001;
  }
  Unidad const* d = Busca_Tabla(u);
  return d != nullptr ? d->factor : 1.0;
}

double Invierte(double v) { return std::fabs(v) > kInversionMin ? 1.0 / v : 0.0; }

struct Magnitud {
  TEnumTipoMagnitudes magnitud;
  Clave_Unidad clave;
  TEnumUnidades base;
  TEnumUnidades defecto;
  TEnumUnidades lista[6];  // units offered, 0-terminated
};

Magnitud const kMagnitudes[] = {
    {1, kUnidad_Distancia, 10, 11, {11, 12, 13, 10, 14}},
    {2, kUnidad_Alturas, 10, 10, {10, 14}},
    {3, kUnidad_Velocidad, 20, 21, {21, 22, 23, 27}},
    {4, kUnidad_Vario, 20, 26, {20, 24, 25, 26}},
    {5, kUnidad_Temperatura, 30, 30, {30, 31, 32}},
    {6, kSinClave, 40, 40, {40, 41}},
    {7, kUnidad_Aceleracion, 50, 50, {50, 51, 52}},
    {8, kUnidad_Anillo, 10, 10, {11, 12, 13, 10, 14}},
    {9, kSinClave, 60, 60, {}},
    {11, kSinClave, 70, 70, {}},
    {12, kSinClave, 70, 71, {}},
    {13, kUnidad_Escala_Mapa, 80, 80, {80, 81, 82}},
    {14, kSinClave, 90, 90, {}},
    {15, kSinClave, 100, 102, {}},
    {17, kUnidad_Area, 110, 110, {110, 111, 112}},
    {20, kSinClave, 120, 120, {}},
    {38, kSinClave, 120, 120, {}},
    {39, kSinClave, 120, 120, {}},
    {21, kSinClave, 120, 121, {}},
    {40, kSinClave, 120, 121, {}},
    {22, kSinClave, 120, 122, {}},
    {23, kUnidad_Energia, 130, 130, {130, 131, 132, 133, 134, 135}},
    {24, kSinClave, 140, 140, {140}},
    {31, kSinClave, 150, 150, {}},
    {35, kSinClave, 160, 161, {160, 161}},
};

Magnitud const* Busca_Magnitud(TEnumTipoMagnitudes m) {
  for (Magnitud const& d : kMagnitudes)
    if (d.magnitud == m) return &d;
  return nullptr;
}

// A unit of the family that starts at `base` (units are numbered in tens per family).
bool De_Familia(TEnumUnidades u, TEnumUnidades base) {
  return base > 0 && u >= base && u < base + 10 && Busca_Tabla(u) != nullptr;
}

bool Es_Temperatura(TEnumUnidades u) { return u >= 30 && u <= 32; }

double A_Celsius(double v, TEnumUnidades desde) {
  if (desde == 32) return v - kCeroAbsoluto;
  if (desde == 31) return (v - 32.0) * 0.5555555555555556;
  return v;
}

double De_Celsius(double c, TEnumUnidades hacia) {
  if (hacia == 32) return c + kCeroAbsoluto;
  if (hacia == 31) return c * 1.8 + 32.0;
  return c;
}

char const* Signo_Grados() {
  // The masculine ordinal of Windows-1252 serves as the degree mark; in UTF-8 it takes two bytes.
  return kCodepageTextoEngine == 65001 ? "\xC2\xBA" : "\xBA";
}

char const* Texto_Unidad_Grados() { return TIdiomaDefGPS::Formato('E', 97, "", Signo_Grados()); }

// Length of the decimal text of the truncated integer part, a minus sign included: the digits the
// number printer spends before the decimal point.
int Longitud_Parte_Entera(double v) {
  char buf[32];
  int const n = std::snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(std::trunc(v)));
  return n > 0 ? n : 1;
}

}  // namespace

TUnidades::TUnidades() {
  nombre_celsius_ = Signo_Grados();
  nombre_celsius_ += "C";
  nombre_fahrenheit_ = Signo_Grados();
  nombre_fahrenheit_ += "F";
}

TUnidades::TUnidades(TUnidades const& otro)
    : nombre_celsius_(otro.nombre_celsius_), nombre_fahrenheit_(otro.nombre_fahrenheit_) {}

TUnidades& TUnidades::operator=(TUnidades const& otro) {
  nombre_celsius_ = otro.nombre_celsius_;
  nombre_fahrenheit_ = otro.nombre_fahrenheit_;
  return *this;
}

TEnumUnidades TUnidades::Unidad_Por_Defecto(TEnumTipoMagnitudes magnitud) const {
  Magnitud const* m = Busca_Magnitud(magnitud);
  if (m == nullptr) return 0;
  if (m->clave == kSinClave) return m->defecto;
  int32_t const guardado = Lee_Ajuste_Units(m->clave);
  if (guardado < 0 || guardado >= 10) return m->defecto;
  // A stored value that names no unit of the family (an edited settings file) falls back.
  TEnumUnidades const u = m->base + guardado;
  return De_Familia(u, m->base) ? u : m->defecto;
}

void TUnidades::Cambia_Default_Unit(TEnumTipoMagnitudes magnitud, TEnumUnidades unidad) {
  Magnitud const* m = Busca_Magnitud(magnitud);
  if (m == nullptr || m->clave == kSinClave || !De_Familia(unidad, m->base)) return;
  Escribe_Ajuste_Units(m->clave, unidad - m->base);
}

char const* TUnidades::Nombre_Unidad(TEnumUnidades unidad, bool lista) const {
  switch (unidad) {
    case 30: return nombre_celsius_.c_str();
    case 31: return nombre_fahrenheit_.c_str();
    case kGrados: return Texto_Unidad_Grados();
    case kEscala: return lista ? "1:XXX.XXX" : "";
    default: break;
  }
  Unidad const* d = Busca_Tabla(unidad);
  return d != nullptr ? d->nombre : "";
}

char const* TUnidades::Nombre_Unidad_Mag(TEnumTipoMagnitudes magnitud) const {
  return Nombre_Unidad(Unidad_Por_Defecto(magnitud), false);
}

double TUnidades::Convierte(double valor, TEnumTipoMagnitudes magnitud, TEnumUnidades desde,
                            TEnumUnidades hacia) const {
  if (desde == hacia) return valor;
  if (magnitud == 5) return De_Celsius(A_Celsius(valor, desde), hacia);
  double v = valor;
  if (desde == kPaso) v = Invierte(v);
  v *= Factor(desde);
  v /= Factor(hacia);
  if (hacia == kPaso) v = Invierte(v);
  return v;
}

double TUnidades::Convierte_a_Metrico(double valor, TEnumTipoMagnitudes magnitud, TEnumUnidades unidad) const {
  if (unidad == -1) unidad = Unidad_Por_Defecto(magnitud);
  if (magnitud == 5) return De_Celsius(A_Celsius(valor, Es_Temperatura(unidad) ? unidad : 30), 32);
  double v = valor;
  if (unidad == kPaso) v = Invierte(v);
  return v * Factor(unidad);
}

double TUnidades::Convierte_a_Usuario(double valor, TEnumTipoMagnitudes magnitud) const {
  TEnumUnidades const u = Unidad_Por_Defecto(magnitud);
  if (magnitud == 5) return u == 32 ? valor : De_Celsius(valor - kCeroAbsoluto, u);
  double v = valor;
  if (magnitud == 6) NormalizeAngle2Pi(v);
  v /= Factor(u);
  if (u == kPaso) v = Invierte(v);
  return v;
}

TEnumUnidades TUnidades::Busca_Unidad(char const* nombre) const {
  if (nombre == nullptr || nombre[0] == 0) return 0;
  // The order of recognition; cm/s2, W, s, min, h and Mb are not recognised by name.
  static constexpr TEnumUnidades kOrden[] = {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 27,
                                             26, 30, 31, 32, 40, 41, 50, 51, 52, 71, 80, 81, 82,
                                             110, 111, 112, 130, 131, 132, 133, 134, 135, 140, 160, 161};
  for (TEnumUnidades u : kOrden)
    if (std::strcmp(nombre, Nombre_Unidad(u, true)) == 0) return u;
  return 0;
}

double TUnidades::Lee_String_Unit(TEnumTipoMagnitudes magnitud, char const* texto) const {
  if (texto == nullptr) return 0.0;
  char const* p = texto;
  while ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-') ++p;
  double numero = 0.0;
  // from_chars reads in the C locale whatever the process locale is.
  std::from_chars(texto, p, numero);

  char nombre[64];
  size_t n = 0;
  for (char const* c = p; *c != 0; ++c) {
    if (*c == ' ' || *c == '\t') continue;
    // No unit name is this long: the text names no unit.
    if (n + 1 >= sizeof(nombre)) return numero;
    nombre[n++] = *c;
  }
  nombre[n] = 0;

  TEnumUnidades const destino = Unidad_Por_Defecto(magnitud);
  TEnumUnidades const unidad = Busca_Unidad(nombre);
  Magnitud const* m = Busca_Magnitud(magnitud);
  // A unit of another magnitude (a speed typed for a distance) would convert to nonsense.
  if (unidad == 0 || m == nullptr || !De_Familia(unidad, m->base)) return numero;
  return Convierte(numero, magnitud, unidad, destino);
}

int TUnidades::Decimales_Display(TEnumTipoMagnitudes magnitud) const {
  TEnumUnidades const u = Unidad_Por_Defecto(magnitud);
  if (u == 10) return magnitud == 2 ? 0 : 1;
  Unidad const* d = Busca_Tabla(u);
  return d != nullptr ? d->decimales : 1;
}

int TUnidades::Cifras_Display(TEnumTipoMagnitudes magnitud) const {
  return Unidad_Por_Defecto(magnitud) == kGrados ? 3 : 0;
}

void TUnidades::Convierte_a_Longitud_Oportuna(double& metros, TEnumUnidades& unidad, DString& texto, bool corta,
                                              int redondeo, bool con_unidad) const {
  double v = Convierte_a_Usuario(metros, 1);
  unidad = Unidad_Por_Defecto(1);
  if (v <= 2.1 && corta) {
    v = Convierte_a_Usuario(metros, 8);
    unidad = Unidad_Por_Defecto(8);
  }

  int cifras = 4;
  if (redondeo == 1) {
    cifras = 0;
    double const a = std::fabs(v);
    if (a >= 1e-11 && std::isfinite(a)) {
      // Within the value's own decade, so that 0.3 stays 0.3 rather than becoming 1.
      int exponente = static_cast<int>(std::floor(std::log10(a)));
      // Scaled by an exact power of ten, so 0.25 reads 2.5 and not a hair below it.
      double const m = exponente >= 0 ? a / std::pow(10.0, exponente) : a * std::pow(10.0, -exponente);
      double simple;
      if (m < 1.25)
        simple = 1.0;
      else if (m < 1.75)
        simple = 1.5;
      else if (m < 2.5)
        simple = 2.0;
      else if (m < 4.0)
        simple = 3.0;
      else if (m < 6.25)
        simple = 5.0;
      else if (m < 8.75)
        simple = 7.5;
      else {
        simple = 1.0;
        ++exponente;
      }
      // Negative powers divide by an exact power of ten, so 0.3 is the double nearest 0.3.
      double const r = exponente >= 0 ? simple * std::pow(10.0, exponente) : simple / std::pow(10.0, -exponente);
      v = std::copysign(r, v);
      int decimales = exponente < 0 ? -exponente : 0;
      if ((simple == 1.5 || simple == 7.5) && exponente <= 0) ++decimales;
      cifras = decimales > 0 ? Longitud_Parte_Entera(v) + decimales : 0;
    }
  }
  metros = v;
  texto.Print_Float_Cifras(v, cifras);
  if (con_unidad) {
    texto += " ";
    texto += Nombre_Unidad(unidad, false);
  }
}

void TUnidades::Rellena_Lista_Combo(Vector<TEnumUnidades>& lista, TEnumTipoMagnitudes magnitud) const {
  lista.Clear(true);
  Magnitud const* m = Busca_Magnitud(magnitud);
  if (m == nullptr) return;
  for (TEnumUnidades const& u : m->lista) {
    if (u == 0) break;
    lista.Add(&u);
  }
}

void TUnidades::Rellena_Lista_Combo(Vector<DString>& nombres, TEnumTipoMagnitudes magnitud) const {
  nombres.Clear(true);
  Magnitud const* m = Busca_Magnitud(magnitud);
  if (m == nullptr) return;
  for (TEnumUnidades u : m->lista) {
    if (u == 0) break;
    DString const nombre(Nombre_Unidad(u, true));
    nombres.Add(&nombre);
  }
}

TEnumUnidades TUnidades::Unidad_Internacional(TEnumTipoMagnitudes magnitud) {
  switch (magnitud) {
    case 1:
    case 2:
    case 8: return 10;
    case 3:
    case 4: return 20;
    case 5: return 32;
    case 6: return 41;
    case 7: return 50;
    case 9: return 60;
    case 12: return 70;
    case 15: return 100;
    case 17: return 110;
    case 24: return 140;
    case 35: return 160;
    default: return 0;
  }
}

TEnumUnidades TUnidades::Unidad_Standard_IGC(TEnumTipoMagnitudes magnitud) {
  switch (magnitud) {
    case 1:
    case 8: return 11;
    case 3: return 21;
    case 6: return 40;
    case 7: return 53;
    default: return Unidad_Internacional(magnitud);
  }
}

bool TUnidades::IsMagnitudeString(TEnumTipoMagnitudes magnitud) {
  return magnitud == 0 || magnitud == 28 || magnitud == 29 || magnitud == 32;
}

void Bind_Units_Settings(TAjustesUnidades const* ajustes) {
  Ajustes& a = Los_Ajustes();
  TCriticalSectionLock lock(&a.seccion, true);
  a.Vincula(ajustes);
}

TUnidades& Unidades_Engine() {
  static TUnidades unidades;
  return unidades;
}
