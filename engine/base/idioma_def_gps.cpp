/*
 * Builds the engine's one language definition and hands out its texts by section letter and line
 * number. Init2 registers the sections, reads the file through Lee, and on success sets the window
 * code page and applies the language mask. Texto and Formato then look lines up through Global and
 * Seccion_Letra. The two settings come through atomic pointers that can be rebound while the
 * program runs.
 */
#include "engine/base/idioma_def_gps.h"

#include <atomic>

#include "engine/base/dustring.h"
#include "engine/base/var_config.h"

namespace {

TintConfig g_num_idioma_propio(-1);
TstringConfig g_activados_propio("1111101011101111");
// Starts on the local object and is never set to null, so the getters dereference it unchecked.
std::atomic<TintConfig*> g_num_idioma{&g_num_idioma_propio};
std::atomic<TstringConfig*> g_activados{&g_activados_propio};

}  // namespace

// Only the pointers are kept, so bound objects must outlive their use here; null for either one
// goes back to its local default.
void Bind_Idioma_Settings(TintConfig* num_idioma, TstringConfig* idiomas_activados) {
  g_num_idioma.store(num_idioma != nullptr ? num_idioma : &g_num_idioma_propio);
  g_activados.store(idiomas_activados != nullptr ? idiomas_activados : &g_activados_propio);
}

TintConfig& Num_Idioma_Setting() { return *g_num_idioma.load(); }
TstringConfig& Activated_Languages_Setting() { return *g_activados.load(); }

// The order here is the letter lookup: entry 4 must be the section of letter 'E', so a new section
// goes in at its letter's position.
TIdiomaDefGPS::TIdiomaDefGPS()
    : TIdiomaDef("idioma.def"),
      orden_{&idiomas,   &Windows, &Printer,     &Macros,         &DivizADI,   &Competicion,     &Opciones,
             &Menu,      &Vuelos,  &Rutas,       &Mapas,          &Balizas,    &Comunicaciones,  &Relieves,
             &Race,      &OLC,     &TrackServer, &MovingMap,      &Graphs,     &QuorvPocketComm, &Layers,
             &Seccion3D, &Fotos,   &Video,       &Project1} {}

TIdiomaDefGPS::~TIdiomaDefGPS() = default;

bool TIdiomaDefGPS::Init2(int idioma, DString& error, int /*primera*/, int /*segunda*/) {
  TIdiomaDef::Init2(idioma, error, kPrimeraOpcion, kSegundaOpcion);
  if (!Loaded()) {
    for (TIdiomaSeccion* seccion : orden_) Registra_Seccion(seccion);
  }
  DString mascara(Activated_Languages_Setting().c_str());
  bool ok = Lee(error, true);
  // After a failed reading the code page and the language mask stay as they were.
  if (ok) {
    Windows.SetCodepage(DUString::default_codepage);
    idiomas.Activa_Idiomas(mascara.c_str());
  }
  return ok;
}

bool TIdiomaDefGPS::Lee(DString& error, bool /*primero*/) {
  idiomas.codepage_forzado = kCodepageIdioma;
  bool ok = TIdiomaDef::Lee(error, true);
  // The product name stands in line 1 even after a failed reading, so captions never read "_???_".
  if (DivizADI.Count() < 2) DivizADI.Ajusta_Lineas(2);
  DivizADI.Modifica_Linea(1, kNombreProducto);
  // Recomputed after every reading, failed ones too: the line may have gone with a shorter section.
  DivizADI.Guarda_Linea20();
  return ok;
}

void TIdiomaDefGPS::Replace_Word_Macros(Vector<TMacroIdiomaDef>& macros) {
  Pon_Macro(macros, "%VUELO%", "track");
  Pon_Macro(macros, "%VUELOS%", "tracks");
}

char const* TIdiomaDefGPS::Language_Code(int idioma) {
  // With the default setting of -1 the index is still negative here, and the range check below
  // turns it into "en".
  if (idioma < 0) idioma = Num_Idioma_Setting();
  static char const* const kCodigos[] = {"en", "es", "fr", "it", "de", "ja", "pt", "pl",
                                         "ca", "ar", "eu", "zh", "tk", "fi", "he", "gl"};
  constexpr int kNumCodigos = static_cast<int>(sizeof kCodigos / sizeof kCodigos[0]);
  if (idioma < 0 || idioma >= kNumCodigos) return "en";
  return kCodigos[idioma];
}

TIdiomaDefGPS& TIdiomaDefGPS::Global() {
  // Built on the first call, and C++ makes that safe when several threads arrive together.
  static TIdiomaDefGPS definicion;
  return definicion;
}

void Make_Language_Definition() { TIdiomaDefGPS::Global(); }

TIdiomaSeccion* TIdiomaDefGPS::Seccion_Letra(char letra) {
  // 'E' gives 4, the DivizADI section; 'Z' gives 25 and lower-case 'a' gives 32, both out of
  // range.
  int i = letra - 'A';
  if (i < 0 || i >= kNumSecciones) return nullptr;
  return orden_[i];
}

DString const& TIdiomaDefGPS::Texto(char letra, int numero) {
  TIdiomaSeccion* seccion = Global().Seccion_Letra(letra);
  if (seccion == nullptr) return TIdiomaSeccion::Falta();
  return (*seccion)[numero];
}

char const* TIdiomaDefGPS::Formato(char letra, int numero, char const* conversiones, char const* defecto) {
  // Before the definition is read there are no lines to miss: the built-in text stands.
  if (!Global().Loaded()) return defecto;
  DString const& linea = Texto(letra, numero);
  // The returned line is not a copy, so a caller should not keep the pointer across another
  // reading.
  return Conversiones_Coinciden(linea.c_str(), conversiones) ? linea.c_str() : defecto;
}
