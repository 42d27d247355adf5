#include "engine/facade/config_rtng.h"

TConfigRtngBase::TConfigRtngBase(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                                 char const* defecto, TintConfigRtngMode* selector, TintConfig& modo,
                                 TintConfig& usa_perfiles, bool por_modo)
    // The inner text is the one the store knows; the outer setting only interprets it.
    : TvarConfig(false, seccion, clave, nullptr),
      texto(registra, seccion, clave, almacen, defecto),
      selector_(selector),
      modo_(modo),
      usa_perfiles_(usa_perfiles),
      por_modo_(por_modo) {
  this->seccion = seccion;
  this->clave = clave;
}

int TConfigRtngBase::Slot() {
  if (static_cast<int>(usa_perfiles_) == 0) return 6;
  int const m = static_cast<int>(modo_) == 1 ? 1 : 0;
  int vehiculo = 0;
  if (selector_ != nullptr && !por_modo_) {
    vehiculo = selector_->GetValor();
    if (vehiculo < 0 || vehiculo > 3) vehiculo = 0;
  }
  return vehiculo + 4 * m;
}

bool TConfigRtngBase::Carga() {
  // The store reaches the inner text by section and key; a text changed there is parsed again.
  char const* actual = texto.c_str();
  if (actual == nullptr) actual = "";
  if (leido && cargado_ == actual) return true;
  leido = false;
  Vector<DString> palabras(kSlots, 4);
  DString lista(actual);
  lista.Separa_En_Palabras(Separador(), palabras, kSlots, false, -1);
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
    lista += Separador();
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

// ---- Texts ----

void TstringConfigRtng::GetValor(DString*& valor) {
  if (!Carga()) {
    vacio_ = "";
    valor = &vacio_;
    return;
  }
  valor = &valores[Slot()];
}

DString TstringConfigRtng::Valor() {
  DString* v = nullptr;
  GetValor(v);
  return *v;
}

char const* TstringConfigRtng::c_str() {
  DString* v = nullptr;
  GetValor(v);
  return v->c_str();
}

void TstringConfigRtng::Asigna_Texto(char const* t) {
  if (Carga() && valores[Slot()] == t) return;
  if (!leido) {
    for (DString& s : valores) s = t;
    leido = true;
  }
  valores[Slot()] = t;
  Guarda_Lista();
}

TstringConfigRtng& TstringConfigRtng::operator=(TstringConfig& otro) {
  Asigna_Texto(otro.c_str());
  return *this;
}

TstringConfigRtng& TstringConfigRtng::operator=(DString const& v) {
  Asigna_Texto(v.c_str());
  return *this;
}

TstringConfigRtng& TstringConfigRtng::operator=(char const* v) {
  Asigna_Texto(v != nullptr ? v : "");
  return *this;
}
