#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "platform/wintypes.h"

class TFicheroIdioma;
class TIdiomaSeccion;

// The language tables: sections of numbered lines, each holding the text of the selected language.
// They are read from one UTF-16 file that carries every language side by side, or from the binary
// cache of a previous reading. A text may refer to another line as {<letter><number>} (letter A is the
// first registered section) and to the selected language's index as {#}; `Sustituye_Id_Idioma`
// resolves those when the text is shown.
//
// Reading happens on the UI thread, or on the slow-process thread while the UI waits; lookups happen
// on the UI thread. There is no lock.

// One text of a section.
class QUORV_API TIdiomaLinea {
 public:
  TIdiomaLinea() = default;
  // Appends the new line to the section, which owns it from then on: make it with new.
  TIdiomaLinea(char const* texto, TIdiomaSeccion& seccion);
  TIdiomaLinea(TIdiomaLinea const& otra) = default;
  TIdiomaLinea& operator=(TIdiomaLinea const& otra) = default;
  virtual ~TIdiomaLinea() = default;

  char const* c_str() const { return texto.c_str(); }
  operator char const*() const { return texto.c_str(); }

  // Every occurrence, case-sensitive.
  void Sustituye(char const* antiguo, char const* nuevo) { texto.Sustituye(antiguo, nuevo); }
  // Keeps one text alternative "<n/text>": the first group in text order whose selector is one of the
  // choices ("/" is the default, wanted always); every other group disappears. A negative second
  // choice is none.
  void Sustituye_SubIdioma(int primera, int segunda);
  // Reads one entry of the file: an optional label, the texts of the languages and "FINIDIOMA"; keeps
  // the text of `idioma`, or of language 0 when that one has none.
  bool Lee(TFicheroIdioma& fichero, int idioma, DString& error);

  DString texto;
};

// A section of the tables, named in the file by its header "[name]" and in references by its letter.
class QUORV_API TIdiomaSeccion {
 public:
  // The name is a literal the section keeps without copying.
  TIdiomaSeccion(char const* nombre, char letra);
  TIdiomaSeccion(TIdiomaSeccion const&) = delete;
  TIdiomaSeccion& operator=(TIdiomaSeccion const&) = delete;
  virtual ~TIdiomaSeccion();

  // Reads the header, the "numero=" line and one entry per line. Lines are added up to the count only
  // with `primero`; a section never loses lines here.
  virtual bool Lee(TFicheroIdioma& fichero, int idioma, bool primero, DString& error);

  // The text of line i. A line that exists is recorded as the daily event log's last text; a missing
  // one goes to Error_Idioma and reads "_???_".
  DString const& operator[](int i) const;
  // The shared text of a missing line, "_???_".
  static DString const& Falta();
  // The text without recording or complaining; null when the line does not exist.
  DString const* Texto(int i) const;
  bool Existe(int i) const { return lineas.Exists(i); }
  int32_t Count() const { return lineas.Count(); }
  // One line in the common log and, once per run, a message box on the window of Set_hWnd.
  void Error_Idioma(int i) const;
  void Modifica_Linea(int i, char const* texto);
  // Marks every text with the code page, without converting it.
  void SetCodepage(int codepage);
  bool Lee_Titulo(TFicheroIdioma& fichero, DString& error);

  // Lines below this count have objects that others point at (built-in captions): a cache that would
  // take them away is refused.
  int32_t Minimo_Lineas() const { return minimo_lineas_; }
  // Exactly n lines: missing ones are created empty, lines beyond n are deleted.
  void Ajusta_Lineas(int32_t n);

  char const* Nombre() const { return nombre; }
  char Letra() const { return letra; }

  VectorQ<TIdiomaLinea> lineas;
  char const* nombre;
  char letra;

 protected:
  int32_t minimo_lineas_ = 0;
};

// The first section of every definition: the list of languages.
class QUORV_API TIdiomaIdiomas : public TIdiomaSeccion {
 public:
  TIdiomaIdiomas();
  ~TIdiomaIdiomas() override;

  // The language lines "name | short | code page | shown | right to left | keyboard pages ...", read as
  // UTF-8, up to "FINIDIOMA".
  bool Lee(TFicheroIdioma& fichero, int idioma, bool primero, DString& error) override;

  // With a mask that is not empty, every language whose mask character is not "1" (and every one past
  // the mask's end) gets an empty name, which hides it from language lists.
  void Activa_Idiomas(char const* mascara);

  // The keyboard in UTF-16, made on first request; null while the keyboard text is empty.
  char16_t const* Teclado_UTF16();
  // Forgets the UTF-16 keyboard after the keyboard text changed.
  void Olvida_Teclado_UTF16() { teclado_utf16_.reset(); }

  DString corto;
  int codepage = 0;
  // 0 = none; otherwise the code page of the texts whatever the file says.
  int codepage_forzado = 0;
  bool derecha_izquierda = false;
  // UTF-8; pages separated by "|".
  DString teclado;

 private:
  std::unique_ptr<DUString> teclado_utf16_;
};

// The default captions of dialog buttons; reading the file replaces their texts.
class QUORV_API TIdiomaWindows : public TIdiomaSeccion {
 public:
  static constexpr int kNumCaptions = 17;

  TIdiomaWindows();

  TIdiomaLinea* Aceptar;
  TIdiomaLinea* Cancelar;
  TIdiomaLinea* Nuevo;
  TIdiomaLinea* Modificar;
  TIdiomaLinea* Cerrar;
  TIdiomaLinea* Copiar;
  TIdiomaLinea* Eliminar;
  TIdiomaLinea* Si;
  TIdiomaLinea* No;
  TIdiomaLinea* Siguiente;
  TIdiomaLinea* Atras;
  TIdiomaLinea* Terminar;
  TIdiomaLinea* Parar;
  TIdiomaLinea* Explorar;
  TIdiomaLinea* Agregar;
  TIdiomaLinea* Quitar;
  TIdiomaLinea* SelectUnselect;
};

class QUORV_API TIdiomaPrinter : public TIdiomaSeccion {
 public:
  TIdiomaPrinter() : TIdiomaSeccion("Printer", 'C') {}
};

// A word macro: a name in texts and its replacement.
class QUORV_API TMacroIdiomaDef {
 public:
  DString nombre;
  DString reemplazo;
};

// The reader of the language file: UTF-16 little-endian after the byte-order mark, formed into
// logical lines.
class QUORV_API TFicheroIdioma : public TFicheroZKV {
 public:
  static constexpr int kMaxLinea = 2000;

  TFicheroIdioma();
  ~TFicheroIdioma() override;

  // Opens for binary reading and checks the UTF-16 little-endian mark FF FE.
  bool Abre_Idioma(TStringNomFitx const& nombre, DString& error);
  // The next UTF-16 unit (byte-order marks skipped), or one byte of a file without the mark; -1 at the
  // end.
  int Lee_Caracter();
  // The next logical line in the code page of `linea` (see the file grammar in idioma_def.cpp); a
  // pushed-back line comes first. False at the end of the file.
  bool Lee_Linea(DString& linea);
  // The texts of one entry up to "FINIDIOMA"; the text of `idioma`, else of language 0.
  bool Lee_Idioma(DString& texto, int idioma, DString& error);
  // The line is handed out again by the next Lee_Linea.
  void Devuelve_Linea(DString const& linea);
  // The reader's line counter: one for every line handed out (a pushed-back line counts again when
  // it is handed out again); error messages quote it.
  int Linea_Actual() const { return lineas_entregadas_; }

  bool utf16 = false;

 private:
  std::unique_ptr<char16_t[]> buffer_;
  DString devuelta_;
  bool hay_devuelta_ = false;
  // Physical lines passed so far; a CR LF pair is one.
  int lineas_fisicas_ = 0;
  bool cr_anterior_ = false;
  int linea_actual_ = 0;
  int linea_devuelta_ = 0;
  int lineas_entregadas_ = 0;
};

// Shows a message box; the application installs its own (the engine never draws a dialog). Texts are
// in the process code page. The answer is the button pressed.
using TFuncionMensajeIdioma = int (*)(HWND ventana, char const* texto, char const* titulo, uint32_t flags);

// A definition: the language list, the registered sections and how the file is read.
class QUORV_API TIdiomaDef {
 public:
  explicit TIdiomaDef(char const* nombre_fichero);
  TIdiomaDef(TIdiomaDef const&) = delete;
  TIdiomaDef& operator=(TIdiomaDef const&) = delete;
  virtual ~TIdiomaDef();

  // Stores the language and the two alternative choices; derived definitions register their sections
  // and read.
  virtual bool Init2(int idioma, DString& error, int primera, int segunda);
  // Reads the tables: the cache when it matches, else the language file (and then writes the cache).
  // On a failure the error text holds the message and the texts already read stay as read.
  virtual bool Lee(DString& error, bool primero);
  virtual char const* NomCurtIdioma2() { return "XX"; }
  // Adds the definition's word macros (none in the base).
  virtual void Replace_Word_Macros(Vector<TMacroIdiomaDef>& macros);

  // Selects the language and reads again; a failure is not reported (the previous texts stay where the
  // reading failed). The second form then applies the shown-languages mask.
  void Cambia_Idioma(int idioma);
  void Cambia_Idioma(int idioma, char const* mascara);
  // Selects the language and reads again, then applies the mask; a language the list does not hold, or
  // whose texts cannot be read, is refused with the reason, and the previous language is read again.
  bool Select_Language(int idioma, char const* mascara, DString& error);

  int Numero_Idiomas() const { return idiomas.Count(); }
  // The name of language i ("" for a hidden one); a bad index logs and reads "_???_".
  DString const& Nombre_Idioma(int i) const;
  bool IsRightToLeft() const { return idiomas.derecha_izquierda; }
  // The selected language's keyboard, or the built-in layout when it has none.
  char16_t const* GetKeyboard();
  static char16_t const* GetStaticCountryKeyboard();
  int Idioma_Seleccionado() const { return idioma_; }

  // The window that owns language error boxes, and the function that shows them.
  static void Set_hWnd(HWND ventana);
  static HWND Get_hWnd();
  static void Set_Funcion_Mensaje(TFuncionMensajeIdioma funcion);
  static TFuncionMensajeIdioma Get_Funcion_Mensaje();
  // Whether this run already showed its one language error box.
  static bool Mensaje_Mostrado();

  // Replaces references {<letter><number>} and {#} by their texts, references inside them too, to a
  // bounded depth; a reference back to a text being expanded stays as written. A brace group that is
  // not a reference stays as written.
  void Sustituye_Id_Idioma(DString& texto) const;
  // Replaces the replacement of the macro with that name (byte-exact), or appends a new macro.
  static void Pon_Macro(Vector<TMacroIdiomaDef>& macros, char const* nombre, char const* reemplazo);

  // The cache of the finished texts (idioma.fst, beside the application data or the program).
  bool Grava_Fast(DString& error);
  bool Lee_Fast(bool relajado);
  TStringNomFitx Nombre_Cache() const;

  // Appends a section to the list (its position is its reference letter).
  void Registra_Seccion(TIdiomaSeccion* seccion);
  // Empties the list of sections (they are not destroyed: the list does not own them).
  void Fin();
  bool Loaded() const { return secciones.Count() > 0; }
  int32_t Numero_Secciones() const { return secciones.Count(); }
  // The section at list position i (letter 'A' + i); null outside.
  TIdiomaSeccion* Seccion(int i) const;
  TStringNomFitx const& Nombre_Fichero() const { return nombre_fichero_; }

  // Whether the printf conversions of a format are exactly the letters given, in order ("s", "ds"):
  // "%%" is no conversion, flags, width and precision digits are allowed, "*" and "%n" never are, and
  // "l", "ll", "h" and "I64" are kept before their letter ("lds" is %ld then %s).
  static bool Conversiones_Coinciden(char const* formato, char const* conversiones);

  TIdiomaIdiomas idiomas;

 protected:
  void Sustituye_Macros();
  void Sustituye_SubIdioma();

  VectorP<TIdiomaSeccion> secciones;
  int primera_opcion_ = 0;
  int segunda_opcion_ = -1;
  int idioma_ = 0;
  TStringNomFitx nombre_fichero_;

 private:
  bool Lee_Fichero(DString& error, bool primero);
  // `pila` holds the references being expanded (section << 24 | line), one per depth.
  void Expande(DString& texto, int profundidad, int32_t* pila, int64_t& presupuesto) const;
};
