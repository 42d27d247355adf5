/*
 * Maps a value to a colour by finding the two stops around it and mixing their colours. One path
 * works in doubles straight from the stops, the other in integers from tables that a caller
 * prepares first and reads while it holds the lock. The tables are derived from the stops, so each
 * method that changes the stops frees them and they must be prepared again before the next integer
 * lookup. Files are packed and parsed in plain memory, with the lock taken just to copy the stops
 * out or swap them in. The altitude gradient adds fixed default stops and one shared instance.
 */
#include "engine/maps/elevation/color_variable_params.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"

namespace {

constexpr int32_t kVersionFichero = 1;
// Per stop: colour, fixed flag, fixed value, automatic value.
constexpr int64_t kBytesStop = 4 + 1 + 8 + 8;
// Version, minimum, maximum and stop count, 24 bytes. Both sizes must match what Save_File writes
// field by field, without struct padding.
constexpr int64_t kBytesCabecera = 4 + 8 + 8 + 4;

// Byte 0 is red, 1 green, 2 blue: 0x000096FF gives 255, 150, 0.
int Componente(int32_t color, int k) { return (color >> (8 * k)) & 0xFF; }

// t is the share of c1 in 256ths: 0 gives c0 exactly, and 64 between components 0 and 200 gives
// 200 * 64 >> 8 = 50.
TColorIG Mezcla(int32_t c0, int32_t c1, int t) {
  int comp[3];
  for (int k = 0; k < 3; ++k) comp[k] = (Componente(c1, k) * t + Componente(c0, k) * (256 - t)) >> 8;
  return TColorIG(comp[0], comp[1], comp[2]);
}

int Compara_Stops(TColorDeg const* a, TColorDeg const* b, void*) {
  return a->Value() < b->Value() ? -1 : (b->Value() < a->Value() ? 1 : 0);
}

template <class T>
void Pon(std::vector<uint8_t>& b, T v) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  b.insert(b.end(), bytes, bytes + sizeof(T));
}

// Advances the caller's pointer, so calls must follow the order of the Pon calls. The caller
// checks beforehand that the bytes are there; memcpy is needed because the fields of a 21-byte
// stop are not aligned.
template <class T>
T Toma(uint8_t const*& p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  p += sizeof(T);
  return v;
}

}  // namespace

TColorVariableParams::TColorVariableParams()
    : maximo(0),
      minimo(0),
      stops_(10, 10, true),
      tabla_colores_(nullptr),
      desplaza_tabla_(16),
      tabla_span_(nullptr),
      tabla_valores_(nullptr) {
  // The table pointers must already be null here, because setting the preset ends in Free_Tables,
  // which deletes them.
  Set_Preset_Rainbow();
}

TColorVariableParams::~TColorVariableParams() { Free_Tables(); }

// Callers such as Pon_Stops already hold the lock, so it has to be re-entrant. The pointers go
// back to null because a null tabla_colores_ is what marks the tables as not prepared.
void TColorVariableParams::Free_Tables() {
  TCriticalSectionLock lock(&seccion_, true);
  delete[] tabla_colores_;
  delete[] tabla_span_;
  delete[] tabla_valores_;
  tabla_colores_ = nullptr;
  tabla_span_ = nullptr;
  tabla_valores_ = nullptr;
}

void TColorVariableParams::Prepare_Tables() {
  TCriticalSectionLock lock(&seccion_, true);
  if (tabla_colores_ != nullptr) return;
  int n = stops_.Count();
  // The trailing () zeroes the arrays: the fourth entry of each stop and the span of the last stop
  // are not written below.
  tabla_colores_ = new int32_t[4 * static_cast<size_t>(n) + 4]();
  tabla_span_ = new int32_t[static_cast<size_t>(n) + 1]();
  tabla_valores_ = new int32_t[static_cast<size_t>(n) + 1]();
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) tabla_colores_[4 * i + k] = Componente(stops_[i].color, k);
    double v = stops_[i].Value();
    // Clamped so that a far-out stop cannot overflow the conversion.
    tabla_valores_[i] = static_cast<int32_t>(std::fmax(-2e9, std::fmin(2e9, std::trunc(v))));
  }
  // From the integer values, which the lookup interpolates between: a span from the doubles could
  // give weights beyond 2^24 and wrap the colour.
  for (int i = 0; i + 1 < n; ++i) {
    // In 64 bits, since clamped values can lie 4e9 apart. Stops at 1000 and 2000 give 65536 / 1000
    // = 65; stops at 1 and 1.001 both truncate to 1 and give 0.
    int64_t span = static_cast<int64_t>(tabla_valores_[i + 1]) - tabla_valores_[i];
    tabla_span_[i] = span >= 1 ? static_cast<int32_t>(65536 / span) : 0;
  }
}

TColorIG TColorVariableParams::Get_Color(double x) {
  TCriticalSectionLock lock(&seccion_, true);
  int n = stops_.Count();
  for (int i = 0; i + 1 < n; ++i) {
    double v0 = stops_[i].Value();
    double v1 = stops_[i + 1].Value();
    // Half open, so a pair of stops at one value never matches and the next segment answers for
    // that value. In the cold-warm preset 0 is yellow, while just below 0 is almost cyan.
    if (v0 <= x && v1 > x) {
      double span = v1 - v0;
      if (std::fabs(span) < 1e-5) return TColorIG(static_cast<int>(stops_[i].color));
      // With stops at 1000 and 2000, x = 1250 gives t = 64, a quarter of the way.
      int t = static_cast<int>((x - v0) / span * 256);
      return Mezcla(stops_[i].color, stops_[i + 1].color, t);
    }
  }
  // Must come before the next line, which would index stop -1 in an empty gradient.
  if (n < 2) return TColorIG(0);
  // Outside the stops the nearest end colour holds. The last stop's own value also ends up here.
  return TColorIG(static_cast<int>(x < stops_[0].Value() ? stops_[0].color : stops_[n - 1].color));
}

TColorIG TColorVariableParams::Get_Color_Int(int32_t x) const {
  int n = stops_.Count();
  if (tabla_colores_ == nullptr || n < 2) return TColorIG(0);
  for (int i = 0; i + 1 < n; ++i) {
    if (tabla_valores_[i] <= x && x < tabla_valores_[i + 1]) {
      int64_t span = static_cast<int64_t>(tabla_valores_[i + 1]) - tabla_valores_[i];
      int32_t const* c0 = tabla_colores_ + 4 * i;
      if (span < 1) return TColorIG(c0[0], c0[1], c0[2]);
      int32_t const* c1 = c0 + 4;
      uint32_t r = static_cast<uint32_t>(static_cast<int64_t>(x) - tabla_valores_[i]);
      uint32_t peso = static_cast<uint32_t>(tabla_span_[i]);
      // For stops at 1000 and 2000 and x = 1250: r = 250, peso = 65, w1 = 16250 << 8 and w0 =
      // 48750 << 8. Components 0 and 200 then give 49, where Get_Color gives 50. As peso * span is
      // at most 65536, the weights add up to at most 2^24 and a component of 255 still fits 32
      // bits.
      uint32_t w1 = (peso * r) << 8;
      uint32_t w0 = (peso * (static_cast<uint32_t>(span) - r)) << 8;
      int desplaza = desplaza_tabla_ + 8;
      int comp[3];
      for (int k = 0; k < 3; ++k) {
        comp[k] = static_cast<int>(((static_cast<uint32_t>(c1[k]) * w1 + static_cast<uint32_t>(c0[k]) * w0) >> desplaza) & 0xFF);
      }
      return TColorIG(comp[0], comp[1], comp[2]);
    }
  }
  int32_t const* c = x < tabla_valores_[0] ? tabla_colores_ : tabla_colores_ + 4 * (n - 1);
  return TColorIG(c[0], c[1], c[2]);
}

bool TColorVariableParams::Set_Range(double a, double b) {
  TCriticalSectionLock lock(&seccion_, true);
  int n = stops_.Count();
  if (n < 2) return false;
  minimo = a < b ? a : b;
  maximo = a < b ? b : a;
  if (stops_[0].fijo == 0) stops_[0].valor_auto = minimo;
  if (stops_[n - 1].fijo == 0) stops_[n - 1].valor_auto = maximo;
  // j is the next fixed stop after i, or the last stop if there is none; it is searched again once
  // i has passed it.
  int j = -1;
  for (int i = 1; i <= n - 2; ++i) {
    if (stops_[i].fijo != 0) continue;
    if (j <= i) {
      j = n - 1;
      for (int k = i + 1; k < n - 1; ++k) {
        if (stops_[k].fijo != 0) {
          j = k;
          break;
        }
      }
    }
    // From the effective value of the stop before, fixed or not, so that stops between two fixed
    // ones are spread between those.
    double anterior = stops_[i - 1].Value();
    // Divides what is left into equal steps. With stop 0 at 0 and stop 3 fixed at 30, stop 1 gets
    // 0 + 30 / 3 = 10 and stop 2 gets 10 + 20 / 2 = 20.
    stops_[i].valor_auto = anterior + (stops_[j].Value() - anterior) / (j - i + 1);
  }
  // A fixed stop can fall outside the new ends, for example 0 with a range of 10 to 20, and the
  // lookups need ascending values.
  stops_.QuickSort(0, n - 1, Compara_Stops, nullptr);
  Free_Tables();
  return true;
}

void TColorVariableParams::Add_Stop(TColorDeg* stop) {
  TCriticalSectionLock lock(&seccion_, true);
  stops_.Add(stop);
  // The integer lookup takes its count from stops_, so tables sized for the old count must not
  // survive.
  Free_Tables();
}

void TColorVariableParams::Clear_Stops() {
  TCriticalSectionLock lock(&seccion_, true);
  stops_.Clear(true);
  Free_Tables();
}

// Copies each stop, so callers can pass local arrays. Nothing is sorted here: the array must
// already be in ascending order.
void TColorVariableParams::Pon_Stops(TColorDeg const* stops, int n) {
  TCriticalSectionLock lock(&seccion_, true);
  stops_.Clear(true);
  for (int i = 0; i < n; ++i) stops_.Insert(new TColorDeg(stops[i]));
  Free_Tables();
}

void TColorVariableParams::Set_Preset_Rainbow() {
  // All six follow the range: Set_Range(0, 100) puts them at 0, 20, 40, 60, 80 and 100.
  TColorDeg stops[] = {{TColoresIG::F_LtBlue(), 1, false},   {TColoresIG::F_LtCyan(), 2, false},
                       {TColoresIG::F_LtGreen(), 3, false},  {TColoresIG::F_Yellow(), 4, false},
                       {TColorIG(255, 150, 0), 5, false},    {TColoresIG::F_LtRed(), 6, false}};
  Pon_Stops(stops, 6);
}

void TColorVariableParams::Set_Preset_Cold_Warm() {
  // The two stops fixed at 0 make a sharp change from cyan to yellow there, while the outer ones
  // follow the range.
  TColorDeg stops[] = {{TColoresIG::F_LtBlue(), -1, false},
                       {TColoresIG::F_LtCyan(), 0, true},
                       {TColoresIG::F_Yellow(), 0, true},
                       {TColoresIG::F_LtRed(), 2, false}};
  Pon_Stops(stops, 4);
}

void TColorVariableParams::Set_Preset_Warm_Green() {
  TColorDeg stops[] = {{TColoresIG::F_LtRed(), -1, false},
                       {TColoresIG::F_Yellow(), 0, true},
                       {TColoresIG::F_Yellow(), 0, true},
                       {TColoresIG::F_LtGreen(), 1, false}};
  Pon_Stops(stops, 4);
}

bool TColorVariableParams::Save_File(char const* path, DString* error) {
  std::vector<uint8_t> b;
  {
    // The lock covers the copying alone, so lookups do not wait for the disk.
    TCriticalSectionLock lock(&seccion_, true);
    Pon<int32_t>(b, kVersionFichero);
    Pon<double>(b, minimo);
    Pon<double>(b, maximo);
    Pon<int32_t>(b, stops_.Count());
    for (int i = 0; i < stops_.Count(); ++i) {
      TColorDeg const& s = stops_[i];
      Pon<int32_t>(b, s.color);
      Pon<uint8_t>(b, s.fijo);
      Pon<double>(b, s.valor_fijo);
      Pon<double>(b, s.valor_auto);
    }
  }
  TFicheroZKV f;
  DString motivo;
  if (!f.Abre(TStringNomFitx(path), FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE, &motivo)) {
    if (error != nullptr) *error += motivo;
    return false;
  }
  bool ok = f.PonTokenBin(b.data(), static_cast<int>(b.size()), nullptr, -1);
  // The first close ends the data, the second puts it in place of the old file.
  ok = f.Cierra(&motivo) && ok;
  // The call stands to the left of && so that it runs even after a failure; ok stays false once a
  // step has failed.
  ok = f.Cierra(&motivo) && ok;
  if (!ok && error != nullptr) *error += motivo;
  return ok;
}

bool TColorVariableParams::Load_File(char const* path, DString& error) {
  TStringNomFitx nombre(path);
  TFicheroZKV f;
  DString motivo;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY, &motivo)) {
    error += "Error opening ";
    error += nombre.nom_fitx_ext();
    return false;
  }
  int64_t tam = f.FileSize64();
  uint8_t cabecera[kBytesCabecera];
  if (tam < 4 || !f.LeeBytes(cabecera, 4)) {
    error += "Error reading ";
    error += path;
    return false;
  }
  uint8_t const* p = cabecera;
  if (Toma<int32_t>(p) != kVersionFichero) {
    error += "Version error in ";
    error += path;
    return false;
  }
  // Fills the header from byte 4, exactly where p stands after the version.
  if (tam < kBytesCabecera || !f.LeeBytes(cabecera + 4, static_cast<int>(kBytesCabecera - 4))) {
    error += "Error reading ";
    error += path;
    return false;
  }
  double minimo_f = Toma<double>(p);
  double maximo_f = Toma<double>(p);
  int32_t n = Toma<int32_t>(p);
  // The count is believed only as far as the file holds stops.
  if (n < 0 || n > (tam - kBytesCabecera) / kBytesStop || n > INT32_MAX / kBytesStop) {
    error += "Error reading ";
    error += path;
    return false;
  }
  // The count check above also keeps this size within the int passed to LeeBytes. Nine stops take
  // 189 bytes, in a file of 213.
  std::vector<uint8_t> datos(static_cast<size_t>(n) * kBytesStop);
  if (n > 0 && !f.LeeBytes(datos.data(), static_cast<int>(datos.size()))) {
    error += "Error reading ";
    error += path;
    return false;
  }
  p = datos.data();
  // In order of value; stops of one value keep the file's order, so that a saved gradient loads back
  // as it was saved (the colour at a shared value is the later stop's).
  std::vector<std::unique_ptr<TColorDeg>> nuevos;
  for (int32_t i = 0; i < n; ++i) {
    auto s = std::make_unique<TColorDeg>();
    s->color = Toma<int32_t>(p);
    s->fijo = Toma<uint8_t>(p);
    s->valor_fijo = Toma<double>(p);
    s->valor_auto = Toma<double>(p);
    // A NaN would break the ordering that upper_bound needs.
    if (!std::isfinite(s->Value())) {
      error += "Error reading ";
      error += path;
      return false;
    }
    auto sitio = std::upper_bound(nuevos.begin(), nuevos.end(), s->Value(),
                                  [](double v, std::unique_ptr<TColorDeg> const& o) { return v < o->Value(); });
    nuevos.insert(sitio, std::move(s));
  }
  // Everything has been read and checked by now, so a failure above leaves the gradient untouched.
  TCriticalSectionLock lock(&seccion_, true);
  stops_.Clear(true);
  for (auto& s : nuevos) stops_.Insert(s.release());
  minimo = minimo_f;
  maximo = maximo_f;
  Free_Tables();
  return true;
}

// ---- The altitude gradient ----

void TColorVariableHipsometrico::Set_Default_Stops(bool altitudes) {
  if (!altitudes) {
    Set_Preset_Rainbow();
    return;
  }
  // All nine are fixed, so Set_Range moves none of them. The pair at 1 and 1.001 makes a sharp
  // edge from blue to green; in the integer tables both are 1, so there the value 1 is already
  // green.
  TColorDeg stops[] = {{TColoresIG::F_Black(), -10000, true},   {TColoresIG::F_DarkBlue(), -5000, true},
                       {TColoresIG::F_LtBlue(), -10, true},     {TColoresIG::F_LtBlue(), 1, true},
                       {TColoresIG::F_LtGreen(), 1.001, true},  {TColoresIG::F_Yellow(), 1000, true},
                       {TColoresIG::F_Brown(), 2000, true},     {TColoresIG::F_White(), 3000, true},
                       {TColoresIG::F_LtCyan(), 4000, true}};
  Pon_Stops(stops, 9);
}

void TColorVariableHipsometrico::Reset_Default() {
  // Held over both calls, so that no other thread sees the new stops with the old range.
  TCriticalSectionLock lock(&seccion_, true);
  Set_Default_Stops(true);
  Set_Range(0, 4000);
}

bool TColorVariableHipsometrico::Save() {
  Free_Tables();
  TStringNomFitx nombre(Nombre_Fichero());
  nombre.Set_Path_AppData();
  return Save_File(nombre.c_str());
}

void TColorVariableHipsometrico::Load_At_Start() {
  TStringNomFitx nombre(Nombre_Fichero());
  nombre.Set_Path_AppData();
  DString error;
  // A failed load changes nothing, hence the explicit defaults; the error text is dropped.
  if (!Load_File(nombre.c_str(), error)) Reset_Default();
}

namespace {

// Lives until the library is unloaded: loader threads may still colour a tile while the program ends.
TColorVariableHipsometrico*& Colores_Hipsometricos() {
  static TColorVariableHipsometrico* colores = new TColorVariableHipsometrico();
  return colores;
}

}  // namespace

TColorVariableHipsometrico& Hypsometric_Colors() { return *Colores_Hipsometricos(); }

void Release_Hypsometric_Colors() {
  // The static is not built a second time, so Hypsometric_Colors must not be called after this.
  delete Colores_Hipsometricos();
  Colores_Hipsometricos() = nullptr;
}
