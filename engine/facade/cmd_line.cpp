#include "engine/facade/cmd_line.h"

#include <atomic>
#include <cstring>
#include <string>

#include "engine/base/code_pages.h"
#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "platform/message_box.h"
#include "platform/window_class.h"

namespace {

std::atomic<HINSTANCE> g_instancia{nullptr};

constexpr char16_t kReemplazo = 0xFFFD;
constexpr int kLineaSinAyuda = 233;
constexpr int kLineaProducto = 1;
// The language whose help page is the Spanish one.
constexpr int kIdiomaAyudaEspanol = 8;
constexpr int kIdiomaIngles = 1;

// The UTF-16 form of a text in the engine code page, as the platform's UTF-8; false when a byte
// sequence does not convert.
bool Texto_Sistema(char const* texto, std::string& utf8) {
  if (texto == nullptr) return false;
  DUString ancho(texto, -1, DUString::default_codepage);
  char16_t const* unidades = ancho;
  for (char16_t const* p = unidades; *p != 0; ++p) {
    if (*p == kReemplazo) return false;
  }
  TCodePages const& paginas = TCodePages::Global();
  int const n = paginas.From_Wide(TCodePages::kUtf8, unidades, -1, nullptr, 0);
  std::string r(static_cast<size_t>(n) + 1, '\0');
  paginas.From_Wide(TCodePages::kUtf8, unidades, -1, r.data(), n + 1);
  r.resize(std::strlen(r.c_str()));
  utf8 = r;
  return true;
}

// The engine library's load-time initialiser: its own handle, before any caller can ask for it.
[[gnu::constructor]] void Inicio_Biblioteca() {
  Set_Library_Instance(plat::Library_Of_Address(reinterpret_cast<void const*>(&Inicio_Biblioteca)));
}

}  // namespace

bool Set_Library_Instance(HINSTANCE instancia) {
  g_instancia.store(instancia);
  return true;
}

HINSTANCE Library_Instance() { return g_instancia.load(); }

int CopyFile8(char const* from, char const* to, int failIfExists) {
  std::string desde;
  std::string hacia;
  if (!Texto_Sistema(from, desde) || !Texto_Sistema(to, hacia)) return 0;
  return plat::CopyFile(desde.c_str(), hacia.c_str(), failIfExists != 0) ? 1 : 0;
}

int MessageBox8(HWND /*owner*/, char const* text, char const* caption, unsigned style) {
  std::string texto;
  std::string titulo;
  if (!Texto_Sistema(text, texto) || !Texto_Sistema(caption, titulo)) return 0;
  return plat::MessageBoxW(texto.c_str(), titulo.c_str(), style);
}

void* LoadLibrary8(char const* path) {
  std::string nombre;
  if (!Texto_Sistema(path, nombre)) return nullptr;
  if (nombre.find('/') == std::string::npos && nombre.find('\\') == std::string::npos) return nullptr;
  std::string error;
  return plat::LoadLibrary(plat::SystemName(nombre.c_str()).c_str(), error);
}

void Show_Help_Page() {
  int const idioma = Num_Idioma_Setting();
  char const* codigo = idioma == kIdiomaAyudaEspanol ? "es" : TIdiomaDefGPS::Language_Code(idioma);
  DString carpeta(TStringNomFitx::Ret_Path_Exe());
  carpeta += "\\help\\";
  DString pagina(carpeta);
  pagina += "vozezariri_";
  pagina += codigo;
  pagina += ".htm";
  std::string sistema;
  bool existe = Texto_Sistema(pagina.c_str(), sistema) && plat::FileExists(sistema.c_str());
  if (!existe && idioma != kIdiomaIngles) {
    pagina = carpeta;
    pagina += "vozezariri_en.htm";
    existe = Texto_Sistema(pagina.c_str(), sistema) && plat::FileExists(sistema.c_str());
  }
  if (existe) {
    plat::Open_With_Desktop(sistema.c_str());
    return;
  }
  MessageBox8(nullptr, TIdiomaDefGPS::Texto('E', kLineaSinAyuda).c_str(),
              TIdiomaDefGPS::Texto('E', kLineaProducto).c_str(), 0);
}

bool Ejecuta_CmdLine(char16_t const* commandLine, char const* windowClass) {
  if (!plat::FindWindowClass(windowClass)) return true;
  std::u16string const line = commandLine != nullptr ? std::u16string(commandLine) : std::u16string();
  if (line == u"/reloadkey") {
    plat::PostToWindowClass(windowClass, plat::kReloadKeysMessage);
  } else if (line == u"/reloadmenu") {
    plat::PostToWindowClass(windowClass, plat::kReloadMenuMessage);
  }
  plat::RaiseWindowClass(windowClass);
  return false;
}
