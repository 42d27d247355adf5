#include "engine/base/configuracion.h"

#include <cstring>
#include <string>

#include "engine/base/dustring.h"
#include "engine/base/ini_manager.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "platform/registry.h"

namespace {

// The registry store takes its texts as UTF-8: a text of the process code page as UTF-8, and a UTF-8
// text in the process code page.
DString Texto_A_Utf8(char const* texto) {
  DString t(texto);
  if (t.IsEmpty()) return t;
  t.SetCodepage(DUString::default_codepage);
  t.ChangeCodepage(65001);
  return t;
}

DString Texto_De_Utf8(char const* utf8) {
  DString t(utf8);
  if (t.IsEmpty()) return t;
  t.SetCodepage(65001);
  t.ChangeCodepage(-1);
  return t;
}

char const kRamaRegistro[] = "SOFTWARE\\QuorvGPS\\";

std::string Clave_Registro(char const* seccion) {
  std::string ruta = kRamaRegistro;
  // The registry takes its key paths in UTF-8.
  ruta += Texto_A_Utf8(seccion).c_str();
  return ruta;
}

bool Iguales(char const* a, char const* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

}  // namespace

TConfiguracion::TConfiguracion(char const* nombre, int modo) : modo_(modo), nombre_(nombre), variables_(100, 100, false) {}

TConfiguracion::~TConfiguracion() {
  delete ini_;
  ini_ = nullptr;
  // A setting that outlives its store must not reach it any more.
  for (int32_t i = 0; i < variables_.Count(); ++i) {
    if (variables_.Exists(i)) variables_[i].almacen = nullptr;
  }
  variables_.Clear(false);
}

void TConfiguracion::Nombre_Absoluto() {
  TStringNomFitx nombre(nombre_);
  nombre.Set_Path_Exe_o_AppData();
  nombre_ = nombre;
}

void TConfiguracion::Init() {
  if (modo_ != kModoIni) return;
  Nombre_Absoluto();
  delete ini_;
  ini_ = new TIniManager;
  ini_->Lee(nombre_.c_str());
}

bool TConfiguracion::GetPrivateProfileString2(DString& texto, char const* seccion, char const* clave) {
  if (modo_ == kModoIni) return ini_ != nullptr && ini_->GetPrivateProfileString(texto, seccion, clave);
  if (modo_ != kModoRegistro) return false;
  plat::RegistryKey clave_reg;
  if (!clave_reg.Open(plat::RegistryRoot::kLocalMachine, Clave_Registro(seccion).c_str(), false)) return false;
  std::string utf8;
  DString nombre = Texto_A_Utf8(clave);
  bool ok = clave_reg.QueryText(nombre.c_str(), &utf8);
  clave_reg.Close();
  if (!ok) return false;
  texto = Texto_De_Utf8(utf8.c_str());
  return true;
}

void TConfiguracion::WritePrivateProfileString2(char const* seccion, char const* clave, char const* texto) {
  if (modo_ == kModoIni) {
    if (ini_ != nullptr) ini_->WritePrivateProfileString(seccion, clave, texto);
    return;
  }
  if (modo_ != kModoRegistro) return;
  plat::RegistryKey clave_reg;
  if (!clave_reg.Open(plat::RegistryRoot::kLocalMachine, Clave_Registro(seccion).c_str(), true)) return;
  DString nombre = Texto_A_Utf8(clave);
  DString valor = Texto_A_Utf8(texto);
  clave_reg.SetText(nombre.c_str(), valor.c_str());
  clave_reg.Close();
}

void TConfiguracion::Flush() {
  if (ini_ != nullptr) ini_->Flush();
}

// ---- Settings by section and key ----

void TConfiguracion::Registra(TvarConfig* variable) {
  if (variable != nullptr) variables_.Insert(variable);
}

void TConfiguracion::Desregistra(TvarConfig* variable) { variables_.Remove_Item(variable); }

TvarConfig* TConfiguracion::Busca(char const* seccion, char const* clave) const {
  for (int32_t i = 0; i < variables_.Count(); ++i) {
    if (!variables_.Exists(i)) continue;
    TvarConfig& v = const_cast<TvarConfig&>(variables_[i]);
    if (Iguales(v.seccion, seccion) && Iguales(v.clave, clave)) return &v;
  }
  return nullptr;
}

bool TConfiguracion::SetValorStr(char const* seccion, char const* clave, char const* texto) {
  TvarConfig* v = Busca(seccion, clave);
  if (v == nullptr) return false;
  v->SetValorStr(texto != nullptr ? texto : "", true);
  return true;
}

bool TConfiguracion::GetValorStr(char const* seccion, char const* clave, DString& texto) {
  TvarConfig* v = Busca(seccion, clave);
  if (v == nullptr) return false;
  v->GetValorStr(texto);
  return true;
}

bool TConfiguracion::SetValorDefault(char const* seccion, char const* clave) {
  TvarConfig* v = Busca(seccion, clave);
  if (v == nullptr) return false;
  v->ResetValor();
  return true;
}

void TConfiguracion::SetByDefault() {
  for (int32_t i = 0; i < variables_.Count(); ++i) {
    if (variables_.Exists(i)) variables_[i].ResetValor();
  }
  // The registry keeps what the resets wrote; an INI manager there would only touch a file that the
  // store never uses.
  if (modo_ != kModoIni) return;
  delete ini_;
  ini_ = nullptr;
  Nombre_Absoluto();
  ini_ = new TIniManager;
  ini_->Borra_y_Lee(nombre_.c_str());
}
