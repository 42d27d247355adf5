/*
 * Loads, saves and fits speed polars, lists of points with a speed, a sink and an active mark. Lee
 * parses the text file, replaces the points, sorts them by speed and calls Fit, which runs the
 * least-squares fit that modelo selects. The fit leaves a formula object and the speeds, sink and
 * ratio derived from it, with kSinValor for those it could not find. GravateComo writes the same
 * "Point=" lines that Lee reads. One default polar is shared by the whole process, loaded on
 * demand under a mutex and kept until Delete_Default_Polar.
 */
#include "engine/navigation/polar.h"

#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/dstring_numeros.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"

namespace {

constexpr char kCarpetaPolares[] = "polars";
// Lines of the language section "DivizADI", each with the file name in its "%s".
constexpr int32_t kLineaNoAbre = 50;
constexpr int32_t kLineaNoCrea = 51;

// The built-in English of a language line when the shipped one is not a format with one "%s".
DString Texto_Fichero(int32_t linea, char const* nombre) {
  char const* defecto = linea == kLineaNoAbre ? "Cannot open file %s" : "Cannot create file %s";
  DString texto(TIdiomaDefGPS::Formato('E', linea, "s", defecto));
  // The name goes in by text replacement and not through a printf call, so a percent sign in it is
  // not taken for a conversion.
  texto.Sustituye("%s", nombre);
  return texto;
}

// The points are written in the C locale whatever the process locale, as other programs read them.
std::string Formatea_C(char const* formato, ...) {
  // Created once, on the first call, and kept for the life of the process.
  static locale_t const c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  char buffer[256];
  va_list args;
  va_start(args, formato);
  // uselocale changes the calling thread alone, so other threads keep their locale. The previous
  // one is put back straight after formatting.
  locale_t const anterior = c != static_cast<locale_t>(nullptr) ? uselocale(c) : static_cast<locale_t>(nullptr);
  int const n = std::vsnprintf(buffer, sizeof buffer, formato, args);
  if (anterior != static_cast<locale_t>(nullptr)) uselocale(anterior);
  va_end(args);
  if (n < 0) return std::string();
  // A value too long for the buffer would be cut into another number: it is written whole.
  if (static_cast<size_t>(n) >= sizeof buffer) {
    // The length vsnprintf returns leaves out the terminating zero, hence the extra byte.
    std::vector<char> grande(static_cast<size_t>(n) + 1);
    // The first vsnprintf has used up the argument list, so it must be started again before a
    // second pass.
    va_start(args, formato);
    if (c != static_cast<locale_t>(nullptr)) uselocale(c);
    std::vsnprintf(grande.data(), grande.size(), formato, args);
    if (anterior != static_cast<locale_t>(nullptr)) uselocale(anterior);
    va_end(args);
    return std::string(grande.data(), static_cast<size_t>(n));
  }
  return std::string(buffer, static_cast<size_t>(n));
}

// Strips spaces and tabs at both ends; a blank string gives an empty one.
std::string Recorta(std::string const& s) {
  size_t const a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t const b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Splits at commas and trims each piece. Empty pieces are kept, so positions hold: "25,,1" gives
// "25", "" and "1", and an empty value gives one empty word.
std::vector<std::string> Palabras(std::string const& valor) {
  std::vector<std::string> palabras;
  size_t inicio = 0;
  for (;;) {
    size_t const coma = valor.find(',', inicio);
    palabras.push_back(Recorta(valor.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio)));
    if (coma == std::string::npos) break;
    inicio = coma + 1;
  }
  return palabras;
}

bool Finito(std::initializer_list<double> valores) {
  for (double v : valores) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The mutex is a local static, so it exists by the first call whatever the order in which globals
// are initialised.
std::mutex& Seccion_Defecto() {
  static std::mutex m;
  return m;
}
// Owned here and guarded by Seccion_Defecto; null until a load succeeds.
TPolar* g_polar_defecto = nullptr;

}  // namespace

// ---- Functions ----

TFuncionMat::~TFuncionMat() = default;

double TFormulaParabolica::Valor(double x) const { return a * x * x + b * x + c; }

double TFormulaParabolica::Resuelve(double y, double x0) const {
  if (a == 0.0) return 0.0;
  double const argumento = x0 * x0 - (b * x0 - c - y) / a;
  // Written as a negated test so that a NaN argument also answers 0 instead of reaching sqrt.
  if (!(argumento >= 0.0)) return 0.0;
  return std::sqrt(argumento) - x0;
}

double TFormulaCubica::Valor(double x) const {
  // b / x has no value at 0, so speeds nearer to it than 0.0001 answer a fixed number instead of a
  // huge or infinite one.
  if (std::fabs(x) < 0.0001) return -100.0;
  return a * x * x * x + b / x;
}

double TFormulaCubica::Resuelve(double /*y*/, double /*x0*/) const { return 0.0; }

// ---- The polar ----

TPolar::TPolar() : TElementoGPS(TipoObj_Polar, nullptr), puntos(10, 10, true) {}

TPolar::~TPolar() = default;

// Tries the name as given, then its bare file name in the "polars" folder of the program. Points
// are gathered in a separate list first, so a file that can't be opened or holds a bad number
// leaves the polar's own points as they were.
bool TPolar::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/) {
  TFicheroZKV fichero;
  TStringNomFitx abierto = nombre;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    DString ruta = TStringNomFitx::Ret_Path_Exe();
    if (!ruta.IsEmpty()) ruta += "\\";
    ruta += kCarpetaPolares;
    ruta += "\\";
    ruta += nombre.nom_fitx_ext();
    abierto = TStringNomFitx(ruta.c_str());
    if (!fichero.Abre(abierto, FZKV_READ | FZKV_TEXT)) {
      error = Texto_Fichero(kLineaNoAbre, nombre.c_str());
      return false;
    }
  }
  std::vector<std::unique_ptr<TPuntPolar>> leidos;
  DString linea;
  // The first line holds the version.
  fichero.get_linea_CR(linea);
  int32_t numero = 1;
  while (fichero.get_linea_CR(linea)) {
    ++numero;
    std::string const texto(linea.c_str());
    // An empty line ends the reading, and points after it are not loaded.
    if (texto.empty()) break;
    size_t const igual = texto.find('=');
    // Lines with another key, or with fewer than three values, are skipped. A value that is not a
    // number makes the whole load fail instead.
    if (igual == std::string::npos || Recorta(texto.substr(0, igual)) != "Point") continue;
    std::vector<std::string> const palabras = Palabras(texto.substr(igual + 1));
    if (palabras.size() < 3) continue;
    double valores[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
      if (!Datof_Completo(palabras[static_cast<size_t>(i)].c_str(), false, valores[i])) {
        error.Dsprintf("Not a polar point: %s, line %d", abierto.c_str(), numero);
        return false;
      }
    }
    auto p = std::make_unique<TPuntPolar>();
    p->velocidad = valores[0];
    p->descenso = valores[1];
    // "Point=25,0.7,1" is an active point with speed 25 and sink 0.7; a third value other than 0
    // also counts as active.
    p->activo = valores[2] != 0.0 ? 1 : 0;
    leidos.push_back(std::move(p));
  }
  fichero.Cierra();
  puntos.Clear(true);
  // release hands each point over to the list, which holds it from here on.
  for (auto& p : leidos) puntos.Insert(p.release());
  Ordena_Puntos();
  Fit();
  nom = abierto;
  flags &= ~kFlagVacio;
  return true;
}

// Rebuilds the list by ascending speed; empty slots are dropped on the way.
void TPolar::Ordena_Puntos() {
  // A selection sort over the slots, as the file's order is kept among points of one speed only by
  // chance either way; the lists are a dozen points.
  std::vector<TPuntPolar*> orden;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) orden.push_back(&puntos[i]);
  }
  for (size_t i = 0; i + 1 < orden.size(); ++i) {
    size_t menor = i;
    for (size_t j = i + 1; j < orden.size(); ++j) {
      if (orden[j]->velocidad < orden[menor]->velocidad) menor = j;
    }
    std::swap(orden[i], orden[menor]);
  }
  // The pointers in orden go straight back into the list, so this Clear must not delete the
  // points.
  puntos.Clear(false);
  for (TPuntPolar* p : orden) puntos.Insert(p);
}

bool TPolar::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/,
                         char const* /*opciones*/) {
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE | FZKV_NO_BOM)) {
    error = Texto_Fichero(kLineaNoCrea, nombre.c_str());
    return false;
  }
  // The whole text is built in memory and written in one call. nom changes only after the file has
  // closed without error, so a failed save keeps the old name.
  std::string texto = "version=1\r\n";
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    TPuntPolar const& p = puntos[i];
    // Six decimals are kept, so a reloaded point may differ from the saved one beyond the sixth.
    texto += Formatea_C("Point=%.6f,%.6f,%d\r\n", p.velocidad, p.descenso, p.activo != 0 ? 1 : 0);
  }
  if (!fichero.GuardaBytes(texto.data(), static_cast<int>(texto.size()))) {
    fichero.Abandona();
    error = Texto_Fichero(kLineaNoCrea, nombre.c_str());
    return false;
  }
  DString cierre;
  if (!fichero.Cierra(&cierre) || !fichero.Cierra(&cierre)) {
    error = Texto_Fichero(kLineaNoCrea, nombre.c_str());
    if (!cierre.IsEmpty()) {
      error += ": ";
      error += cierre;
    }
    return false;
  }
  nom = nombre;
  TeGuarde();
  flags &= ~kFlagVacio;
  return true;
}

void TPolar::Set_Default_New_Name() {
  // The folder's own "%" must not read as a conversion of the numbering pattern.
  DString patron = TStringNomFitx::Ret_Path_Exe();
  patron.Sustituye("%", "%%");
  if (!patron.IsEmpty()) patron += "\\";
  patron += kCarpetaPolares;
  patron += "\\polar%d.pol";
  SetNewNameAutoNumeric(patron.c_str());
}

void TPolar::Fit() {
  formula.reset();
  // Every fit starts without values, so none is left from an earlier point set.
  velocidad_descenso_minimo = velocidad_mejor_planeo = descenso_minimo = reservado = planeo_maximo = kSinValor;
  // Count can include empty slots, so each fit counts the points it really uses again. A modelo
  // other than the two below leaves no formula.
  if (puntos.Count() < 3) return;
  if (modelo == kModeloCubica) {
    Fit_Cubica();
  } else if (modelo == kModeloParabola) {
    Fit_Parabola();
  }
}

void TPolar::Fit_Parabola() {
  // The normal equations of y = a·v² + b·v + c are solved in the speed less the mean speed (the same
  // parabola, written about another origin): the raw powers of speeds around 10 m/s make a system
  // whose closed-form solution loses most of its digits.
  int32_t n = 0;
  double media = 0.0;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    media += puntos[i].velocidad;
    ++n;
  }
  if (n < 3) return;
  media /= n;
  double s4 = 0.0, s3 = 0.0, s2 = 0.0, s1 = 0.0, s0 = 0.0, sy2 = 0.0, sy1 = 0.0, sy0 = 0.0;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    double const u = puntos[i].velocidad - media;
    // Sink is stored positive downwards and fitted negated, so the curve lies below zero and
    // minimum sink is its top.
    double const y = -puntos[i].descenso;
    double const u2 = u * u;
    s4 += u2 * u2;
    s3 += u2 * u;
    s2 += u2;
    s1 += u;
    s0 += 1.0;
    sy2 += y * u2;
    sy1 += y * u;
    sy0 += y;
  }
  auto const det3 = [](double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                       double a33) {
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
  };
  double const det = det3(s4, s3, s2, s3, s2, s1, s2, s1, s0);
  // The determinant is measured against the product of its diagonal, so the test doesn't depend on
  // the scale of the speeds. Points at fewer than three different speeds fix no parabola: their
  // determinant is 0 but for rounding, and they are turned away here.
  if (!Finito({det, s4 * s2 * s0}) || !(std::fabs(det) > kToleranciaDeterminante * s4 * s2 * s0)) return;
  double const alfa = det3(sy2, s3, s2, sy1, s2, s1, sy0, s1, s0) / det;
  double const beta = det3(s4, sy2, s2, s3, sy1, s1, s2, sy0, s0) / det;
  double const gamma = det3(s4, s3, sy2, s3, s2, sy1, s2, s1, sy0) / det;
  double const a = alfa;
  // Undoes the shift by expanding alfa·(v - media)² + beta·(v - media) + gamma. With alfa -0.01,
  // beta -0.02, gamma -0.8 and media 20, b is -0.02 + 0.4 = 0.38 and c is -4 + 0.4 - 0.8 = -4.4.
  double const b = beta - 2.0 * alfa * media;
  double const c = alfa * media * media - beta * media + gamma;
  if (!Finito({a, b, c}) || a == 0.0) return;
  auto parabola = std::make_unique<TFormulaParabolica>(a, b, c);
  // The vertex of the parabola: with a = -0.01 and b = 0.38 it lies at speed 19.
  double const v_min = -b / (2.0 * a);
  double const d_min = parabola->Valor(v_min);
  if (!Finito({v_min, d_min})) return;
  velocidad_descenso_minimo = v_min;
  descenso_minimo = d_min;
  // With c / a negative no line from the origin touches the curve. The two minimum sink values set
  // above stay, but formula remains null.
  if (c / a < 0.0) return;
  // The best glide is where valor / v = a·v + b + c / v stops changing, that is at v² = c / a.
  // With a = -0.01 and c = -4.4 this is the root of 440, about 20.98.
  double const v_planeo = std::sqrt(c / a);
  double const valor = parabola->Valor(v_planeo);
  velocidad_mejor_planeo = v_planeo;
  // At c = 0 the tangent from the origin touches at speed 0, where no ratio exists.
  if (valor != 0.0 && std::isfinite(v_planeo / valor)) planeo_maximo = v_planeo / valor;
  formula = std::move(parabola);
}

void TPolar::Fit_Cubica() {
  // Linear least squares over the two terms v³ and 1/v; a point at speed 0 has no 1/v and is left out.
  double s66 = 0.0, s62 = 0.0, s22 = 0.0, sy3 = 0.0, sy1 = 0.0;
  int32_t n = 0;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    double const v = puntos[i].velocidad;
    if (std::fabs(v) < 0.0001) continue;
    double const y = -puntos[i].descenso;
    double const v3 = v * v * v;
    double const inv = 1.0 / v;
    s66 += v3 * v3;
    s62 += v3 * inv;
    s22 += inv * inv;
    sy3 += y * v3;
    sy1 += y * inv;
    ++n;
  }
  if (n < 2) return;
  // For points whose speeds all have the same magnitude, v³ and 1/v are proportional and the
  // determinant vanishes, so the relative test below refuses them.
  double const det = s66 * s22 - s62 * s62;
  if (!Finito({det, s66 * s22}) || !(std::fabs(det) > kToleranciaDeterminante * s66 * s22)) return;
  double const a = (sy3 * s22 - s62 * sy1) / det;
  double const b = (s66 * sy1 - s62 * sy3) / det;
  if (!Finito({a, b}) || a == 0.0) return;
  auto cubica = std::make_unique<TFormulaCubica>(a, b);
  // The slope 3·a·v² - b / v² is zero at v⁴ = b / (3a), and the ratio a·v² + b / v² turns at v⁴ =
  // b / a, hence the fourth roots below. With b / a = 1000000 the best glide is at about 31.6 and
  // the minimum sink at about 24.0.
  double const r_min = b / (3.0 * a);
  double const r_planeo = b / a;
  // Both quotients are positive only when a and b have the same sign. Otherwise the formula is
  // still kept, but the derived values stay at kSinValor.
  if (r_min > 1e-7 && r_planeo > 1e-7) {
    double const v_min = std::pow(r_min, 0.25);
    double const v_planeo = std::pow(r_planeo, 0.25);
    double const d_min = std::fabs(cubica->Valor(v_min));
    double const valor = a * v_planeo * v_planeo * v_planeo + b / v_planeo;
    if (Finito({v_min, v_planeo, d_min})) {
      velocidad_descenso_minimo = v_min;
      velocidad_mejor_planeo = v_planeo;
      descenso_minimo = d_min;
      if (valor != 0.0 && std::isfinite(v_planeo / valor)) planeo_maximo = v_planeo / valor;
    }
  }
  formula = std::move(cubica);
}

// ---- The default polar ----

TPolar* GetDefaultPolar(bool crear) {
  // The lock is held through the load, so two threads can't both create the polar. After a failed
  // load the pointer is still null and the next call with crear tries again. The caller doesn't
  // own the result, which is valid until Delete_Default_Polar.
  std::lock_guard<std::mutex> lock(Seccion_Defecto());
  if (g_polar_defecto != nullptr || !crear) return g_polar_defecto;
  auto polar = std::make_unique<TPolar>();
  DString error;
  if (!polar->Lee(TStringNomFitx(TConfig::Global().Default_Polar.c_str()), error, nullptr)) return nullptr;
  g_polar_defecto = polar.release();
  return g_polar_defecto;
}

void Delete_Default_Polar() {
  TPolar* polar = nullptr;
  {
    std::lock_guard<std::mutex> lock(Seccion_Defecto());
    // The pointer is taken out under the lock and deleted after it is released, so the destructor
    // doesn't run with the mutex held. Without a default polar the delete does nothing.
    std::swap(polar, g_polar_defecto);
  }
  delete polar;
}
