#include "engine/base/configuracion.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/code_pages.h"

#include "engine/base/dustring.h"
#include "engine/base/ini_manager.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "platform/registry.h"
#include "platform/wintypes.h"

namespace {

// The registry store takes its key paths and value names as UTF-8.
DString Texto_A_Utf8(char const* texto) {
  DString t(texto);
  if (t.IsEmpty()) return t;
  t.SetCodepage(DUString::default_codepage);
  t.ChangeCodepage(65001);
  return t;
}

// A byte that the process code page gives no character for (a byte that is not UTF-8 at code page
// 65001, such as the 0xFE and 0xFF that stand for line breaks in text settings, or a byte a code page
// leaves undefined) travels in the REG_SZ value as the lone low surrogate U+DC00 + byte, which no
// converted text holds, so that every text setting reads back byte for byte.
constexpr char16_t kEscapeByte = 0xDC00;

bool Es_Escape(char16_t u) { return u >= kEscapeByte + 0x80 && u <= kEscapeByte + 0xFF; }

void Pon_Unidades(std::vector<uint8_t>& v, char16_t u) {
  v.push_back(static_cast<uint8_t>(u & 0xFF));
  v.push_back(static_cast<uint8_t>(u >> 8));
}

// The text of the process code page as the bytes of a REG_SZ value (UTF-16LE with its terminator).
std::vector<uint8_t> Valor_Registro(char const* texto) {
  std::vector<uint8_t> v;
  TCodePages const& cps = TCodePages::Global();
  int const cp = DUString::default_codepage;
  int const n = texto != nullptr ? static_cast<int>(std::strlen(texto)) : 0;
  // The whole text at once when it converts there and back unchanged: the common case, and the only
  // one for multi-byte code pages other than UTF-8.
  if (n > 0) {
    int unidades = cps.To_Wide(cp, texto, n, nullptr, 0);
    std::vector<char16_t> wide(static_cast<size_t>(unidades) + 1);
    int hechas = cps.To_Wide(cp, texto, n, wide.data(), unidades + 1);
    bool escapes = false;
    for (int i = 0; i < hechas; ++i) escapes = escapes || Es_Escape(wide[static_cast<size_t>(i)]);
    int bytes = hechas > 0 && !escapes ? cps.From_Wide(cp, wide.data(), hechas, nullptr, 0) : -1;
    if (bytes == n) {
      std::vector<char> vuelta(static_cast<size_t>(bytes) + 1);
      cps.From_Wide(cp, wide.data(), hechas, vuelta.data(), bytes + 1);
      if (std::memcmp(vuelta.data(), texto, static_cast<size_t>(n)) == 0) {
        for (int i = 0; i < hechas; ++i) Pon_Unidades(v, wide[static_cast<size_t>(i)]);
        Pon_Unidades(v, 0);
        return v;
      }
    }
  }
  unsigned char const* p = reinterpret_cast<unsigned char const*>(texto);
  for (int i = 0; i < n;) {
    if (p[i] < 0x80) {
      Pon_Unidades(v, p[i++]);
      continue;
    }
    if (cp == TCodePages::kUtf8) {
      int tomados = 1;
      bool valido = true;
      char32_t c = TCodePages::Decodifica_Utf8(p + i, n - i, tomados, valido);
      if (!valido) {
        Pon_Unidades(v, static_cast<char16_t>(kEscapeByte + p[i++]));
        continue;
      }
      if (c >= 0x10000) {
        Pon_Unidades(v, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        Pon_Unidades(v, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        Pon_Unidades(v, static_cast<char16_t>(c));
      }
      i += tomados;
      continue;
    }
    // A single byte of another code page: its character when that converts back to the same byte.
    char16_t u[4] = {0, 0, 0, 0};
    char b[8] = {0};
    int k = cps.To_Wide(cp, reinterpret_cast<char const*>(p + i), 1, u, 4);
    bool bien = k == 1 && !Es_Escape(u[0]) && u[0] != 0xFFFD && cps.From_Wide(cp, u, 1, b, 8) == 1 &&
                static_cast<unsigned char>(b[0]) == p[i];
    Pon_Unidades(v, bien ? u[0] : static_cast<char16_t>(kEscapeByte + p[i]));
    ++i;
  }
  Pon_Unidades(v, 0);
  return v;
}

// The UTF-16 text of a registry value (up to its first NUL unit) in the process code page; escaped
// bytes come back as they were.
DString Texto_Registro(std::vector<uint8_t> const& datos) {
  std::vector<char16_t> wide;
  for (size_t i = 0; i + 1 < datos.size(); i += 2) {
    char16_t u = static_cast<char16_t>(datos[i] | (datos[i + 1] << 8));
    if (u == 0) break;
    wide.push_back(u);
  }
  TCodePages const& cps = TCodePages::Global();
  int const cp = DUString::default_codepage;
  DString texto;
  texto.Empty();
  size_t i = 0;
  while (i < wide.size()) {
    // A run of converted text, or one escaped byte. A low surrogate right after a high one is half of
    // a real character, never an escape.
    bool escape = Es_Escape(wide[i]) && (i == 0 || wide[i - 1] < 0xD800 || wide[i - 1] > 0xDBFF);
    if (escape) {
      texto += static_cast<char>(wide[i] - kEscapeByte);
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < wide.size() && !(Es_Escape(wide[j]) && (wide[j - 1] < 0xD800 || wide[j - 1] > 0xDBFF))) ++j;
    int unidades = static_cast<int>(j - i);
    int bytes = cps.From_Wide(cp, wide.data() + i, unidades, nullptr, 0);
    if (bytes > 0) {
      std::vector<char> trozo(static_cast<size_t>(bytes) + 1);
      cps.From_Wide(cp, wide.data() + i, unidades, trozo.data(), bytes + 1);
      trozo[static_cast<size_t>(bytes)] = 0;
      texto += trozo.data();
    }
    i = j;
  }
  texto.SetCodepage(cp == 1 ? 0 : cp);
  return texto;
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
  std::vector<uint8_t> datos;
  DString nombre = Texto_A_Utf8(clave);
  bool ok = clave_reg.QueryValue(nombre.c_str(), nullptr, &datos);
  clave_reg.Close();
  if (!ok) return false;
  texto = Texto_Registro(datos);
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
  std::vector<uint8_t> valor = Valor_Registro(texto);
  clave_reg.SetValue(nombre.c_str(), REG_SZ, valor.data(), valor.size());
  clave_reg.Close();
}

bool TConfiguracion::Flush(DString* informe) {
  return ini_ == nullptr || ini_->Flush(informe);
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
