#include "engine/facade/config_rtng.h"

TConfigRtngBase::TConfigRtngBase(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                                 char const* defecto, TintConfig& modo, TintConfig& usa_perfiles, bool por_modo)
    // The inner text is the one the store knows; the outer setting only interprets it.
    : TvarConfig(false, seccion, clave, nullptr),
      texto(registra, seccion, clave, almacen, defecto),
      modo_(modo),
      usa_perfiles_(usa_perfiles),
      por_modo_(por_modo) {
  this->seccion = seccion;
  this->clave = clave;
}

int TConfigRtngBase::Modo() {
  int m = modo_;
  return m == 1 ? 1 : 0;
}

int TConfigRtngBase::Slot() { return static_cast<int>(usa_perfiles_) != 0 ? 4 * Modo() : 6; }

bool TConfigRtngBase::Carga() {
  // The store reaches the inner text by section and key; a text changed there is parsed again.
  char const* actual = texto.c_str();
  if (leido && cargado_ == (actual != nullptr ? actual : "")) return true;
  leido = false;
  Vector<DString> palabras(kSlots, 4);
  DString lista(actual != nullptr ? actual : "");
  lista.Separa_En_Palabras(",", palabras, kSlots, false, -1);
  if (palabras.Count() == 0) return false;
  for (int i = 0; i < kSlots; ++i) Parse(i, palabras[i < palabras.Count() ? i : 0]);
  cargado_ = lista;
  leido = true;
  return true;
}

void TConfigRtngBase::Guarda_Lista() {
  DString lista;
  for (int i = 0; i < kSlots; ++i) {
    Escribe(i, lista);
    lista += ",";
  }
  texto = lista.c_str();
  cargado_ = lista;
}

void TConfigRtngBase::SetValorStr(char const* t, bool guarda) {
  if (guarda) {
    Asigna_Texto(t);
    return;
  }
  // A stored list read in memory only: the slots come from it at the next read.
  texto.SetValorStr(t, false);
  leido = false;
}

void TConfigRtngBase::GetValorStr(DString& salida) {
  salida = "";
  if (Carga()) Escribe(Slot(), salida);
}

void TConfigRtngBase::ResetValor() {
  leido = false;
  texto.ResetValor();
}

// ---- TintConfigRtngMode ----

TintConfigRtngMode::TintConfigRtngMode(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                                       char const* defecto, TintConfig& modo, TintConfig& usa_perfiles)
    : TConfigRtngBase(registra, seccion, clave, almacen, defecto, modo, usa_perfiles, true) {}

int TintConfigRtngMode::Slot() { return TConfigRtngBase::Slot(); }

int TintConfigRtngMode::GetValor() { return Carga() ? valores[Slot()] : 0; }

TintConfigRtngMode& TintConfigRtngMode::operator=(int32_t v) {
  if (Carga() && valores[Slot()] == v) return *this;
  // With no word stored the list is made from this value in every slot.
  if (!leido) {
    for (int32_t& s : valores) s = v;
    leido = true;
  }
  valores[Slot()] = v;
  Guarda_Lista();
  return *this;
}

void TintConfigRtngMode::Parse(int slot, DString const& palabra) { valores[slot] = palabra.atoi(); }

void TintConfigRtngMode::Escribe(int slot, DString& salida) { salida << valores[slot]; }

bool TintConfigRtngMode::Asigna_Texto(char const* t) {
  *this = CDString(t).atoi();
  return true;
}

// ---- TintConfigRtng ----

namespace {

// A vehicle type addresses one of a mode's four slots.
int Vehiculo(TintConfigRtngMode& selector) {
  int v = selector.GetValor();
  return v >= 0 && v < 4 ? v : 0;
}

}  // namespace

TintConfigRtng::TintConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                               char const* defecto, TintConfigRtngMode& selector, TintConfig& modo,
                               TintConfig& usa_perfiles, bool por_modo)
    : TConfigRtngBase(registra, seccion, clave, almacen, defecto, modo, usa_perfiles, por_modo), selector_(selector) {}

int TintConfigRtng::Slot() {
  if (static_cast<int>(usa_perfiles_) == 0) return 6;
  return (por_modo_ ? 0 : Vehiculo(selector_)) + 4 * Modo();
}

int TintConfigRtng::GetValor() { return Carga() ? valores[Slot()] : 0; }

TintConfigRtng& TintConfigRtng::operator=(int32_t v) {
  if (Carga() && valores[Slot()] == v) return *this;
  if (!leido) {
    for (int32_t& s : valores) s = v;
    leido = true;
  }
  valores[Slot()] = v;
  Guarda_Lista();
  return *this;
}

void TintConfigRtng::Parse(int slot, DString const& palabra) { valores[slot] = palabra.atoi(); }

void TintConfigRtng::Escribe(int slot, DString& salida) { salida << valores[slot]; }

bool TintConfigRtng::Asigna_Texto(char const* t) {
  *this = CDString(t).atoi();
  return true;
}

// ---- TfloatConfigRtng ----

TfloatConfigRtng::TfloatConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                                   char const* defecto, TintConfigRtngMode& selector, TintConfig& modo,
                                   TintConfig& usa_perfiles, bool por_modo)
    : TConfigRtngBase(registra, seccion, clave, almacen, defecto, modo, usa_perfiles, por_modo), selector_(selector) {}

int TfloatConfigRtng::Slot() {
  if (static_cast<int>(usa_perfiles_) == 0) return 6;
  return (por_modo_ ? 0 : Vehiculo(selector_)) + 4 * Modo();
}

float TfloatConfigRtng::GetValor() { return Carga() ? valores[Slot()] : 0.0f; }

TfloatConfigRtng& TfloatConfigRtng::operator=(float v) {
  if (Carga() && valores[Slot()] == v) return *this;
  if (!leido) {
    for (float& s : valores) s = v;
    leido = true;
  }
  valores[Slot()] = v;
  Guarda_Lista();
  return *this;
}

void TfloatConfigRtng::Parse(int slot, DString const& palabra) {
  valores[slot] = static_cast<float>(palabra.atof(false));
}

void TfloatConfigRtng::Escribe(int slot, DString& salida) { salida << valores[slot]; }

bool TfloatConfigRtng::Asigna_Texto(char const* t) {
  *this = static_cast<float>(CDString(t).atof(false));
  return true;
}
