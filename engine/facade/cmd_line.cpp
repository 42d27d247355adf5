#include "engine/facade/cmd_line.h"

#include <atomic>
#include <cstring>
#include <string>

#include "engine/base/code_pages.h"
#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "engine/gps/error_pr.h"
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

// ---- The hand-over ----

// The box's own words: the second process has loaded no language.
constexpr char kCajaTexto[] = "The file could not be handed to the running program:\n";
constexpr char kCajaTitulo[] = "Quorv";

std::u16string A_Ancho(int codepage, std::string const& bytes) {
  TCodePages const& paginas = TCodePages::Global();
  int const n = paginas.To_Wide(codepage, bytes.c_str(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string r(static_cast<size_t>(n) + 1, u'\0');
  paginas.To_Wide(codepage, bytes.c_str(), static_cast<int>(bytes.size()), r.data(), n + 1);
  r.resize(static_cast<size_t>(n));
  return r;
}

std::string A_Bytes(int codepage, std::u16string const& texto) {
  TCodePages const& paginas = TCodePages::Global();
  int const n = paginas.From_Wide(codepage, texto.c_str(), static_cast<int>(texto.size()), nullptr, 0);
  std::string r(static_cast<size_t>(n) + 1, '\0');
  paginas.From_Wide(codepage, texto.c_str(), static_cast<int>(texto.size()), r.data(), n + 1);
  r.resize(static_cast<size_t>(n));
  return r;
}

// The code page the running engine reads the request in: the engine's own, else the settings'
// default (UTF-8), which is what a second process has before it reads any setting.
int Codepage_Motor() { return DUString::default_codepage != 0 ? DUString::default_codepage : TCodePages::kUtf8; }

// The 8-bit form; false when a character has no byte in the code page (the running engine would look
// for another name).
bool A_Motor(std::u16string const& texto, std::string& bytes) {
  int const cp = Codepage_Motor();
  bytes = A_Bytes(cp, texto);
  return A_Ancho(cp, bytes) == texto;
}

// The file's name in the system's internal form. A name the second start got relative to its own
// working folder names that folder's file; the running engine has a working folder of its own.
std::string Absoluto(std::u16string const& linea) {
  std::string nombre = A_Bytes(TCodePages::kUtf8, linea);
  if (nombre[0] != '/' && nombre[0] != plat::kDirSep) {
    std::string carpeta = plat::SystemNameRaw(plat::CurrentFolder().c_str());
    if (!carpeta.empty() && carpeta.back() != '/') carpeta += '/';
    nombre = carpeta + nombre;
  }
  return plat::InternalName(nombre.c_str());
}

void Registra(std::string const& linea) {
  try {
    Registro_GPS().Write(linea.c_str(), true);
  } catch (TErrorTexto const&) {
    // A log that cannot rotate loses the line.
  }
}

// The user asked for the file: losing it silently would leave them wondering, so the reason is logged
// and the box names the file.
void Falla(std::string const& nombre, char const* motivo) {
  // As the user knows it.
  std::string const utf8 = plat::SystemNameRaw(nombre.c_str());
  Registra(std::string("Command line not handed over (") + motivo + "): " + utf8);
  std::string const texto = std::string(kCajaTexto) + utf8;
  plat::MessageBoxW(texto.c_str(), kCajaTitulo, plat::kMB_OK | plat::kMB_ICONEXCLAMATION);
}

void Entrega(std::u16string const& linea) {
  std::string const nombre = Absoluto(linea);
  std::string ocho;
  if (!A_Motor(A_Ancho(TCodePages::kUtf8, nombre), ocho)) {
    Falla(nombre, "the name has characters the engine code page does not hold");
    return;
  }
  std::u16string ruta_ancha = A_Ancho(TCodePages::kUtf8, plat::ProgramFolder());
  ruta_ancha += u'\\';
  ruta_ancha += A_Ancho(TCodePages::kUtf8, kHandOverLibrary);
  std::string ruta;
  void* biblioteca = nullptr;
  if (A_Motor(ruta_ancha, ruta)) biblioteca = LoadLibrary8(ruta.c_str());
  if (biblioteca == nullptr) {
    Falla(nombre, "the hand-over library QuorvPORT.so is missing or does not load");
    return;
  }
  auto const inicia = reinterpret_cast<TFuncHandOverInit>(plat::GetProcAddress(biblioteca, kHandOverInit));
  auto const abre = reinterpret_cast<TFuncHandOverOpenFile>(plat::GetProcAddress(biblioteca, kHandOverOpenFile));
  char const* motivo = nullptr;
  if (inicia == nullptr || abre == nullptr) {
    motivo = "the hand-over library lacks its entries";
  } else if (inicia() == 0) {
    motivo = "the hand-over library found no way to the running program";
  } else if (abre(ocho.c_str()) == 0) {
    motivo = "the running program did not take the file";
  }
  plat::FreeLibrary(biblioteca);
  if (motivo != nullptr) Falla(nombre, motivo);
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
  std::u16string const linea = commandLine != nullptr ? commandLine : u"";
  auto envia = [windowClass](uint32_t mensaje) {
    if (!plat::PostToWindowClass(windowClass, mensaje)) {
      Registra("Command line: the running window did not take message " + std::to_string(mensaje));
    }
  };
  if (linea == u"/reloadkey") {
    envia(plat::kReloadKeysMessage);
  } else if (linea == u"/reloadmenu") {
    envia(plat::kReloadMenuMessage);
  } else if (linea == u"/compileskins" || linea.empty()) {
    // Nothing to hand over: the running window only comes to the front.
  } else {
    try {
      Entrega(linea);
    } catch (...) {
      // Whatever failed on the way, the second start still ends and the user hears of it.
      Falla(A_Bytes(TCodePages::kUtf8, linea), "an error on the way");
    }
  }
  plat::RaiseWindowClass(windowClass);
  return false;
}
