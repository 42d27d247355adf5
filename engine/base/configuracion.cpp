#include "engine/base/configuracion.h"

#include <cstring>
#include <string>

#include "engine/base/dustring.h"
#include "engine/base/ini_manager.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "platform/file_names.h"
#include "platform/registry.h"

namespace {

char const kRamaRegistro[] = "SOFTWARE\\QuorvGPS\\";

std::string Clave_Registro(char const* seccion) {
  std::string ruta = kRamaRegistro;
  // The registry takes its key paths in UTF-8.
  ruta += plat::NameToUtf8(seccion != nullptr ? seccion : "", DUString::default_codepage);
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
  std::string nombre = plat::NameToUtf8(clave != nullptr ? clave : "", DUString::default_codepage);
  bool ok = clave_reg.QueryText(nombre.c_str(), &utf8);
  clave_reg.Close();
  if (!ok) return false;
  texto = plat::NameFromUtf8(utf8.c_str(), DUString::default_codepage).c_str();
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
  std::string nombre = plat::NameToUtf8(clave != nullptr ? clave : "", DUString::default_codepage);
  std::string valor = plat::NameToUtf8(texto != nullptr ? texto : "", DUString::default_codepage);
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
