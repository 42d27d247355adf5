// The facade's language operations: the engine's language tables and code pages as the application's
// pages ask for them.

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/facade/quorv_gps_engine_interface.h"

namespace {

// A missing line reads as nothing: the application shows its own text, never a marker.
char const* Linea_O_Vacia(TIdiomaSeccion const& seccion, int32_t n) {
  DString const* linea = seccion.Texto(n);
  return linea != nullptr ? linea->c_str() : "";
}

}  // namespace

void TQuorvGPSEngineInterface::Sustituye_Id_Idioma(DString& texto) {
  Protegida("Sustituye_Id_Idioma", false, [&] {
    TIdiomaDefGPS::Global().Sustituye_Id_Idioma(texto);
    return true;
  });
}

// The definition's own short name is the base's placeholder "XX"; the application builds file names
// from this code ("advice_es.txt"), so the configured language's code is answered.
char const* TQuorvGPSEngineInterface::NomCurtIdioma2() const { return TIdiomaDefGPS::Language_Code(-1); }

char const* TQuorvGPSEngineInterface::Get_Idioma_Movingmap(int32_t n) {
  return Protegida("Get_Idioma_Movingmap", "", [&] { return Linea_O_Vacia(TIdiomaDefGPS::Global().MovingMap, n); });
}

char const* TQuorvGPSEngineInterface::Get_Idioma_GPS(int32_t n) {
  return Protegida("Get_Idioma_GPS", "", [&] { return Linea_O_Vacia(TIdiomaDefGPS::Global().DivizADI, n); });
}

int32_t TQuorvGPSEngineInterface::GetIdioma_Codepage() { return DUString::default_codepage; }

int32_t TQuorvGPSEngineInterface::IsCodePage_RigtToLeft(int32_t codepage) {
  return TCodePages::IsCodePage_RigtToLeft(codepage) ? 1 : 0;
}
