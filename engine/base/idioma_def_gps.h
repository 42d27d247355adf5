#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/idioma_def.h"
#include "engine/base/vectores.h"

class TintConfig;
class TstringConfig;

// The engine's sections after the three of every definition; each adds nothing but its header name
// and its letter (the position in the definition's list).
#define QUORV_SECCION_IDIOMA(Clase, nombre, letra)                  \
  class QUORV_API Clase : public TIdiomaSeccion {                   \
   public:                                                          \
    Clase() : TIdiomaSeccion(nombre, letra) {}                      \
  }

QUORV_SECCION_IDIOMA(TIdiomaMacros, "Macros", 'D');
QUORV_SECCION_IDIOMA(TIdiomaQuorv, "Competicion", 'F');
QUORV_SECCION_IDIOMA(TIdiomaOpciones, "Opciones", 'G');
QUORV_SECCION_IDIOMA(TIdiomaMenu, "Menu", 'H');
QUORV_SECCION_IDIOMA(TIdiomaVuelos, "Vuelos", 'I');
QUORV_SECCION_IDIOMA(TIdiomaRutas, "Rutas", 'J');
QUORV_SECCION_IDIOMA(TIdiomaMapas, "Mapas", 'K');
QUORV_SECCION_IDIOMA(TIdiomaBalizas, "Balizas", 'L');
QUORV_SECCION_IDIOMA(TIdiomaComm, "Comunicaciones", 'M');
QUORV_SECCION_IDIOMA(TIdiomaRelieves, "Relieves", 'N');
QUORV_SECCION_IDIOMA(TIdiomaRace, "Race", 'O');
QUORV_SECCION_IDIOMA(TIdiomaOLC, "OLC", 'P');
QUORV_SECCION_IDIOMA(TIdiomaTrackServer, "TrackServer", 'Q');
QUORV_SECCION_IDIOMA(TIdiomaMovingmap, "MovingMap", 'R');
QUORV_SECCION_IDIOMA(TIdiomaGraficas, "Graphs", 'S');
QUORV_SECCION_IDIOMA(TIdiomaPocketQuorvComm, "QuorvPocketComm", 'T');
QUORV_SECCION_IDIOMA(TIdiomaCapas, "Layers", 'U');
QUORV_SECCION_IDIOMA(TIdioma3D, "3D", 'V');
QUORV_SECCION_IDIOMA(TIdiomaFotos, "Fotos", 'W');
QUORV_SECCION_IDIOMA(TIdiomaVideo, "Video", 'X');
QUORV_SECCION_IDIOMA(TIdiomaProject1, "Project1", 'Y');

#undef QUORV_SECCION_IDIOMA

// The engine's own section "DivizADI" (letter E). Line 1 is the product name.
class QUORV_API TIdiomaGPS : public TIdiomaSeccion {
 public:
  TIdiomaGPS() : TIdiomaSeccion("DivizADI", 'E') {}

  // The text of line 20 after the last reading; null while the section has no such line.
  DString const* Linea20() const { return linea20_; }
  void Guarda_Linea20() { linea20_ = Texto(20); }

 private:
  DString const* linea20_ = nullptr;
};

// The engine's language definition: "idioma.def" of the program folder with the engine's 25 sections,
// the alternatives <4/...> and then <1/...> of this edition, texts held in UTF-8 and the word macros
// %VUELO% and %VUELOS%. One object serves the whole engine and the application (`Global`).
class QUORV_API TIdiomaDefGPS : public TIdiomaDef {
 public:
  static constexpr int kNumSecciones = 25;
  static constexpr int kPrimeraOpcion = 4;
  static constexpr int kSegundaOpcion = 1;
  // The settings object fixes the language code page at UTF-8.
  static constexpr int kCodepageIdioma = 65001;
  static constexpr char const* kNombreProducto = "QuorvGPS Tarvik";

  TIdiomaDefGPS();
  ~TIdiomaDefGPS() override;

  // Called once at engine start with the configured language; the choices are this edition's
  // whatever is passed. Registers the sections (once: a second call does not double the list), reads
  // and applies the shown-languages mask.
  bool Init2(int idioma, DString& error, int primera = -1, int segunda = -1) override;
  // Always with the first flag: this definition may add lines at every reading. Line 1 of section E
  // holds the product name afterwards, even when the reading failed.
  bool Lee(DString& error, bool primero = true) override;
  void Replace_Word_Macros(Vector<TMacroIdiomaDef>& macros) override;

  // "es", "fr", ... by language index; "en" for 0 and any other index; below 0 the configured one.
  static char const* Language_Code(int idioma);

  // The engine-wide definition.
  static TIdiomaDefGPS& Global();
  // The section of a letter ('A' to 'Y'), registered or not yet; null for another letter.
  TIdiomaSeccion* Seccion_Letra(char letra);
  // Line `numero` of the section with that letter of the engine's definition, "_???_" (with the log
  // line and the message) when it is missing.
  static DString const& Texto(char letra, int numero);
  // A line that the caller uses as a printf format: the line when its conversions are exactly
  // `conversiones` (see Conversiones_Coinciden), otherwise, and before the definition is loaded, the
  // caller's built-in English `defecto`.
  static char const* Formato(char letra, int numero, char const* conversiones, char const* defecto);

  TIdiomaWindows Windows;
  TIdiomaPrinter Printer;
  TIdiomaMacros Macros;
  TIdiomaGPS DivizADI;
  TIdiomaQuorv Competicion;
  TIdiomaOpciones Opciones;
  TIdiomaMenu Menu;
  TIdiomaVuelos Vuelos;
  TIdiomaRutas Rutas;
  TIdiomaMapas Mapas;
  TIdiomaBalizas Balizas;
  TIdiomaComm Comunicaciones;
  TIdiomaRelieves Relieves;
  TIdiomaRace Race;
  TIdiomaOLC OLC;
  TIdiomaTrackServer TrackServer;
  TIdiomaMovingmap MovingMap;
  TIdiomaGraficas Graphs;
  TIdiomaPocketQuorvComm QuorvPocketComm;
  TIdiomaCapas Layers;
  TIdioma3D Seccion3D;
  TIdiomaFotos Fotos;
  TIdiomaVideo Video;
  TIdiomaProject1 Project1;

 private:
  // Every section in list order, from Idiomas (A) to Project1 (Y).
  TIdiomaSeccion* orden_[kNumSecciones];
};

// The two settings of section "General" the definition reads: "num_idioma" (the configured language)
// and "ActivatedLanguages" (the shown-languages mask). Until the engine's settings object binds its
// own, the definition keeps a pair bound to no store with their defaults (-1, "1111101011101111").
QUORV_API void Bind_Idioma_Settings(TintConfig* num_idioma, TstringConfig* idiomas_activados);
QUORV_API TintConfig& Num_Idioma_Setting();
// Makes the engine's definition (TIdiomaDefGPS::Global), with no language read: the library's load.
QUORV_API void Make_Language_Definition();
QUORV_API TstringConfig& Activated_Languages_Setting();
