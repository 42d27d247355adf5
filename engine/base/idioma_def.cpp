/*
 * Fills sections of numbered texts with one selected language, from a binary cache or a UTF-16
 * file, and expands references between those texts on request. A file reading builds UTF-16 units
 * into logical lines, lines into entries and entries into sections; macros and then text
 * alternatives are applied to the whole set before the cache is written. Sections must be
 * registered before Lee, in the order the file holds them, and the first file reading needs
 * `primero` true, since later ones cannot add lines to an ordinary section. The message window,
 * the message function and the already-shown flag are process-wide and shared by every definition.
 */
#include "engine/base/idioma_def.h"

#include <atomic>
#include <cstring>

#include "engine/base/code_pages.h"
#include "engine/base/registra.h"
#include "engine/facade/daily_event_log.h"

// The language file "idioma.def" is UTF-16 little-endian and begins with FF FE. Its logical lines:
// white space before a line is skipped (a "@" met there is dropped too); a line ends at a line feed,
// a carriage return, a NUL or a ";" that does not follow a "\" ("\;" is a semicolon of the text); the
// ";" starts a comment up to the end of the physical line; empty lines vanish; blanks at the end are
// cut and the line "VOID" is the empty text. Structure: "[Idiomas]", one quoted line per language and
// "FINIDIOMA"; then every other section as "[name]", "numero=" + count and one entry per line: an
// optional label, one quoted text per language and "FINIDIOMA".

namespace {

constexpr char const* kFaltaLinea = "_???_";
constexpr char const* kFinIdioma = "FINIDIOMA";
constexpr char const* kNoHayFin = "Error en IDIOMA: No hay FINIDIOMA";
// Lines examined for one entry: 33 languages and "FINIDIOMA".
constexpr int kMaxLineasEntrada = 34;
// Lines of the file shown after a line that lacks its quotes.
constexpr int kLineasContexto = 7;
// The shortest entry, "FINIDIOMA" in UTF-16: a count of entries that the rest of the file cannot
// hold is refused before lines are made for it.
constexpr int64_t kBytesMinimosEntrada = 18;
// References inside referenced texts are followed this deep, and expansion adds at most this many
// bytes to one text: a chain of texts that each refer twice to the next grows exponentially.
constexpr int kProfundidadMaxima = 8;
constexpr int64_t kMaxExpansion = 65536;

// Atomic because they are static state of the process, set and read without any lock; each value
// stands alone, so a new window and a new function are not seen as one change.
std::atomic<HWND> g_ventana{nullptr};
std::atomic<TFuncionMensajeIdioma> g_mensaje{nullptr};
std::atomic<bool> g_mensaje_mostrado{false};

// The error texts were written for Windows-1252; here they are kept in UTF-8 and brought into the
// process code page, the one of the language lines they are joined with.
DString Literal(char const* utf8) {
  // The bytes are first marked as UTF-8 and only then converted. Without the mark the conversion
  // would start from the wrong source encoding and spoil the accented letters.
  DString texto(utf8);
  texto.SetCodepage(TCodePages::kUtf8);
  texto.ChangeCodepage(-1);
  return texto;
}

bool Es_Blanco(char c) { return c == ' ' || c == '\t'; }

// Blanks around it trimmed, enclosed in double quotes, at least two characters.
bool Es_Texto_Entre_Comillas(DString const& linea) {
  char const* p = linea.c_str();
  int n = linea.strlen();
  int a = 0;
  while (a < n && Es_Blanco(p[a])) ++a;
  int b = n;
  while (b > a && Es_Blanco(p[b - 1])) --b;
  // The length test comes first: it keeps p[b - 1] from being read on an empty line and stops a
  // single quote from counting as both the opening and the closing one.
  return b - a >= 2 && p[a] == '"' && p[b - 1] == '"';
}

// Trims blanks and removes one pair of enclosing double quotes when present; a lone quote at one end
// stays (a text may end in an inch mark).
void Quita_Comillas(DString& texto) {
  texto.Saca_EspaciosTabs_AntesDespues();
  int n = texto.strlen();
  if (n >= 2 && texto[0] == '"' && texto[n - 1] == '"') {
    // The last character goes first, so that n - 1 is still its index. Only one pair is removed: a
    // text written as "5"" becomes 5".
    texto.Elimina(n - 1, 1);
    texto.Elimina(0, 1);
  }
}

}  // namespace

// ---- TIdiomaLinea ----

TIdiomaLinea::TIdiomaLinea(char const* texto_inicial, TIdiomaSeccion& seccion) : texto(texto_inicial) {
  seccion.lineas.Insert(this);
}

// Rewrites the text in place, group by group. With `primera` 1, "<0/Hola><1/Adios>" loses its
// first group and becomes "Adios"; with `primera` 2 both groups go and the text is empty. A wanted
// group that follows an already kept one is dropped too.
void TIdiomaLinea::Sustituye_SubIdioma(int primera, int segunda) {
  bool guardada = false;
  int pos = 0;
  for (;;) {
    int abre = texto.strchr(pos, '<');
    if (abre < 0) return;
    // A "<" counts as a group only with a "/" two places after it, so "a < b" stays as plain text
    // and the search goes on behind the sign.
    if (texto[abre + 2] != '/') {
      pos = abre + 1;
      continue;
    }
    char selector = texto[abre + 1];
    int numero = selector == '/' ? -1 : selector - '0';
    int cierra = texto.strchr(abre + 3, '>');
    // An opened group with no ">" ends the whole scan; the rest of the text stays as written.
    if (cierra < 0) return;
    DString alternativa = texto.SubString(abre + 3, cierra);
    texto.Elimina(abre, cierra - abre + 1);
    // The default selector is wanted wherever it stands, so it wins over any matching group to its
    // right: in a text that offers both, the default has to be written last.
    bool querida = numero == -1 || numero == primera || (segunda >= 0 && numero == segunda);
    if (!guardada && querida) {
      texto.Inserta(alternativa.c_str(), abre);
      guardada = true;
    }
    // The kept text is scanned again; every group it held is shorter than the group it replaced, so
    // the scan ends.
    pos = abre;
  }
}

bool TIdiomaLinea::Lee(TFicheroIdioma& fichero, int idioma, DString& error) {
  DString linea;
  if (!fichero.Lee_Linea(linea)) {
    error = kNoHayFin;
    return false;
  }
  // A quoted first line means the entry has no label: the line is already the text of language 0,
  // so it is pushed back for Lee_Idioma to count it as such. A label is simply dropped.
  if (Es_Texto_Entre_Comillas(linea)) {
    fichero.Devuelve_Linea(linea);
  } else if (linea[0] == '=') {
    // The label's text before its "=" is empty here.
    error = Literal("Error, en IDIOMA, línea '' NO debería tener un = ");
    return false;
  }
  DString resultado;
  if (!fichero.Lee_Idioma(resultado, idioma, error)) return false;
  texto = resultado;
  return true;
}

// ---- TIdiomaSeccion ----

TIdiomaSeccion::TIdiomaSeccion(char const* nombre_seccion, char letra_seccion)
    : nombre(nombre_seccion), letra(letra_seccion) {}

TIdiomaSeccion::~TIdiomaSeccion() = default;

DString const& TIdiomaSeccion::Falta() {
  // Static, because operator[] returns a reference to it that must outlive the call.
  static DString const texto(kFaltaLinea);
  return texto;
}

DString const* TIdiomaSeccion::Texto(int i) const {
  if (!lineas.Exists(i)) return nullptr;
  return &lineas[i].texto;
}

DString const& TIdiomaSeccion::operator[](int i) const {
  if (lineas.Exists(i)) {
    // Even a plain lookup has this side effect; code that must not change the log's last text uses
    // Texto, as Expande does.
    TDailyEventLog::Global()->Remember_Text_Reference(letra, i);
    return lineas[i].texto;
  }
  Error_Idioma(i);
  return Falta();
}

void TIdiomaSeccion::Error_Idioma(int i) const {
  DString linea = Literal("Error de Idioma.DEF Sección [");
  linea << nombre << Literal("] no existe la línea ") << i;
  RegistraComun(linea.c_str(), true);
  TFuncionMensajeIdioma funcion = g_mensaje.load();
  // The flag is set only when a function is installed, because the test for null comes first. An
  // error met before that leaves the one message box available for a later error. The exchange
  // lets just one caller through if two arrive together.
  if (funcion == nullptr || g_mensaje_mostrado.exchange(true)) return;
  DString texto("Error in IDIOMA.DEF. ");
  // The letter and the plain number ("C5"); the zero-padded id ("C005") is the daily log's.
  texto << letra << i;
  funcion(g_ventana.load(), texto.c_str(), "Idioma", MB_OK);
}

void TIdiomaSeccion::Modifica_Linea(int i, char const* texto) {
  if (!lineas.Exists(i)) {
    Error_Idioma(i);
    return;
  }
  lineas[i].texto = texto;
}

void TIdiomaSeccion::SetCodepage(int codepage) {
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    if (lineas.Exists(i)) lineas[i].texto.SetCodepage(codepage);
  }
}

void TIdiomaSeccion::Ajusta_Lineas(int32_t n) {
  if (n < 0) n = 0;
  while (lineas.Count() < n) lineas.New_Item();
  while (lineas.Count() > n) lineas.Remove_At(lineas.Count() - 1, true, true);
}

bool TIdiomaSeccion::Lee_Titulo(TFicheroIdioma& fichero, DString& error) {
  DString linea;
  // The result needs no test: at the end of the file the line comes back empty, does not match the
  // name and ends in the error below. The brackets are taken from a copy so that the message can
  // quote the line as read.
  fichero.Lee_Linea(linea);
  DString titulo = linea;
  titulo.Saca_Corchetes();
  if (titulo == nombre) return true;
  error = Literal("Error, en IDIOMA, línea '");
  error << linea << "' " << Literal("Debería ser [") << nombre << "]";
  return false;
}

bool TIdiomaSeccion::Lee(TFicheroIdioma& fichero, int idioma, bool primero, DString& error) {
  if (!Lee_Titulo(fichero, error)) return false;
  DString linea;
  fichero.Lee_Linea(linea);
  int igual = linea.strchr('=');
  DString clave = igual < 0 ? linea : linea.SubString(0, igual);
  DString valor = igual < 0 ? DString() : linea.SubString(igual + 1, linea.strlen());
  clave.Saca_EspaciosTabs_AntesDespues();
  valor.Saca_EspaciosTabs_AntesDespues();
  if (clave != "numero") {
    error = Literal("Error, en IDIOMA, línea '");
    error << linea << "' " << Literal("Debería ser 'numero='");
    return false;
  }
  if (valor.IsEmpty()) {
    error = "Error en IDIOMA.DEF, numero= VACIO! ";
    return false;
  }
  int n = valor.atoi();
  if (n > lineas.Count()) {
    if (!primero) {
      error = "Error, primer = false !!!!!!! ";
      return false;
    }
    // The count comes from the file, so it is checked before memory is spent on it: "numero=1000"
    // needs at least 18000 bytes after the current position. The product is made in 64 bits
    // because a large count would overflow an int.
    int64_t resto = fichero.FileSize64() - fichero.PosActual64();
    if (static_cast<int64_t>(n) * kBytesMinimosEntrada > resto) {
      error = kNoHayFin;
      return false;
    }
    Ajusta_Lineas(n);
  }
  // Existing line objects are filled again instead of being replaced, so pointers to them, such as
  // the captions of TIdiomaWindows, stay valid across a change of language.
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    if (!lineas[i].Lee(fichero, idioma, error)) return false;
  }
  return true;
}

// ---- TIdiomaIdiomas ----

TIdiomaIdiomas::TIdiomaIdiomas() : TIdiomaSeccion("Idiomas", 'A'), corto("eng") {}

TIdiomaIdiomas::~TIdiomaIdiomas() = default;

char16_t const* TIdiomaIdiomas::Teclado_UTF16() {
  if (teclado.IsEmpty()) return nullptr;
  // The converted text is kept, and the pointer handed out belongs to this object: it is good
  // until the next Lee or Olvida_Teclado_UTF16. Changing `teclado` without that call would go on
  // returning the old conversion.
  if (!teclado_utf16_) teclado_utf16_ = std::make_unique<DUString>(teclado.c_str(), -1, TCodePages::kUtf8);
  return *teclado_utf16_;
}

void TIdiomaIdiomas::Activa_Idiomas(char const* mascara) {
  if (mascara == nullptr || mascara[0] == 0) return;
  int n = static_cast<int>(std::strlen(mascara));
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    // Mask "101" on four languages empties the names at 1 and 3. The entries stay, so language
    // indexes do not move. The names are really erased: a wider mask later cannot bring them back,
    // only a new reading can.
    if (i >= n || mascara[i] != '1') lineas[i].texto.Vacia();
  }
}

bool TIdiomaIdiomas::Lee(TFicheroIdioma& fichero, int idioma, bool /*primero*/, DString& error) {
  corto = "eng";
  teclado = "";
  teclado_utf16_.reset();
  // Everything taken from the selected language's line is reset first, so nothing of the previous
  // language survives when the new line has fewer fields or the index is not in the list.
  codepage = codepage_forzado;
  // A language without the field is written left to right, whatever the previous one was.
  derecha_izquierda = false;
  DUString::default_codepage = codepage_forzado;
  if (!Lee_Titulo(fichero, error)) return false;
  // The list is rebuilt from nothing at every reading, which is why `primero` plays no part here;
  // pointers to its old lines must not be kept.
  lineas.Clear(true);
  for (int k = 0;; ++k) {
    DString linea;
    linea.SetCodepage(TCodePages::kUtf8);
    if (!fichero.Lee_Linea(linea)) break;
    if (linea == kFinIdioma) break;
    Quita_Comillas(linea);
    Vector<DString> campos(8, 8);
    linea.Separa_En_Palabras_SinEspacios("|", campos, -1, TCodePages::kUtf8);
    if (campos.Count() < 2) {
      error = "Error en IDIOMA.DEF, seccion inicial de Idiomas, falta |";
      return false;
    }
    TIdiomaLinea& nombre_idioma = lineas.New_Item();
    nombre_idioma.texto = campos[0];
    nombre_idioma.texto.SetCodepage(TCodePages::kUtf8);
    if (k == idioma) {
      corto = campos[1];
      if (campos.Count() > 2 && codepage_forzado == 0) {
        codepage = campos[2].atoi();
        DUString::default_codepage = codepage;
      }
    }
    // A hidden language keeps its place with an empty name, so that k goes on matching the index
    // used by every other section. A field that is not a number reads as 0 and hides the language
    // as well.
    if (campos.Count() > 3 && campos[3].atoi() == 0) nombre_idioma.texto.Vacia();
    if (k == idioma) {
      if (campos.Count() > 4) derecha_izquierda = campos[4].atoi() != 0;
      if (campos.Count() > 5) {
        teclado = campos[5];
        // The keyboard uses "|" between its own pages, the same sign that separates the fields, so
        // the split has cut it apart. Fields 5, 6 and 7 holding "AB", "12" and "!?" are joined
        // again as "AB|12|!?".
        for (int32_t j = 6; j < campos.Count(); ++j) teclado << "|" << campos[j];
        teclado.SetCodepage(TCodePages::kUtf8);
      }
    }
  }
  return true;
}

// ---- TIdiomaWindows ----

TIdiomaWindows::TIdiomaWindows() : TIdiomaSeccion("Windows", 'B') {
  // The order of creation is the line number: Aceptar is 0 and SelectUnselect is 16, and the
  // file's entries replace the texts by that position. A new caption needs its place in the file
  // as well, and kNumCaptions has to grow with it.
  Aceptar = new TIdiomaLinea("&Aceptar", *this);
  Cancelar = new TIdiomaLinea("&Cancelar", *this);
  Nuevo = new TIdiomaLinea("&Nuevo", *this);
  Modificar = new TIdiomaLinea("&Modificar", *this);
  Cerrar = new TIdiomaLinea("&Cerrar", *this);
  Copiar = new TIdiomaLinea("&Copiar", *this);
  Eliminar = new TIdiomaLinea("&Eliminar", *this);
  Si = new TIdiomaLinea("&Si", *this);
  No = new TIdiomaLinea("&No", *this);
  Siguiente = new TIdiomaLinea("&Siguiente", *this);
  Atras = new TIdiomaLinea("&Atras", *this);
  Terminar = new TIdiomaLinea("&Terminar", *this);
  Parar = new TIdiomaLinea("&Parar", *this);
  Explorar = new TIdiomaLinea("&Explorar", *this);
  Agregar = new TIdiomaLinea("&Agregar", *this);
  Quitar = new TIdiomaLinea("&Quitar", *this);
  SelectUnselect = new TIdiomaLinea("SelectUnselect", *this);
  minimo_lineas_ = kNumCaptions;
}

// ---- TFicheroIdioma ----

TFicheroIdioma::TFicheroIdioma() : buffer_(new char16_t[kMaxLinea]) {}

TFicheroIdioma::~TFicheroIdioma() = default;

bool TFicheroIdioma::Abre_Idioma(TStringNomFitx const& nombre, DString& error) {
  if (!Abre(nombre, FZKV_READ | FZKV_BINARY)) {
    error = "File idioma.def not found!";
    error << nombre;
    return false;
  }
  unsigned char marca[2] = {0, 0};
  // Reading the mark also leaves the position on the first character of the text.
  utf16 = LeeBytes(marca, 2) && marca[0] == 0xFF && marca[1] == 0xFE;
  if (!utf16) {
    Cierra();
    error = "File idioma.def should be in unicode format";
    return false;
  }
  return true;
}

int TFicheroIdioma::Lee_Caracter() {
  int c;
  for (;;) {
    unsigned char bajo = static_cast<unsigned char>(fgetc_dir());
    // The end is tested after each byte because the byte itself, cast to unsigned, cannot signal
    // it. The cast also keeps values from 0x80 up from turning negative when the unit is put
    // together.
    if (Fin_Lectura()) return -1;
    if (!utf16) {
      c = bajo;
      break;
    }
    unsigned char alto = static_cast<unsigned char>(fgetc_dir());
    // Half a unit at the end is no character.
    if (Fin_Lectura()) return -1;
    c = bajo | (alto << 8);
    if (c != 0xFEFF && c != 0xFFFE) break;
  }
  if (c == '\n') {
    // A line feed right after a carriage return is not counted again: CR LF CR LF adds two lines,
    // and so does LF LF.
    if (!cr_anterior_) ++lineas_fisicas_;
  } else if (c == '\r') {
    ++lineas_fisicas_;
  }
  cr_anterior_ = c == '\r';
  return c;
}

void TFicheroIdioma::Devuelve_Linea(DString const& linea) {
  devuelta_ = linea;
  hay_devuelta_ = true;
  linea_devuelta_ = linea_actual_;
}

bool TFicheroIdioma::Lee_Linea(DString& linea) {
  if (hay_devuelta_) {
    hay_devuelta_ = false;
    linea = devuelta_;
    linea_actual_ = linea_devuelta_;
    ++lineas_entregadas_;
    return true;
  }
  char16_t* buffer = buffer_.get();
  for (;;) {
    int c = Lee_Caracter();
    while (c == '\t' || c == '\n' || c == ' ' || c == '\r' || c == '@') c = Lee_Caracter();
    if (c < 0) {
      linea.Vacia();
      return false;
    }
    int inicio = lineas_fisicas_ + 1;
    int n = 0;
    int anterior = 0;
    bool anterior_guardado = false;
    while (c >= 0 && c != '\n' && c != '\r' && c != 0) {
      // For a\;b;c the buffer ends as a;b: the first semicolon overwrites the backslash and the
      // second starts a comment. The overwrite happens only if the backslash was stored; in a line
      // that has outgrown the buffer, buffer[n - 1] is some earlier character. Setting `anterior`
      // to ";" lets a semicolon right after the escaped one start a comment.
      if (c == ';' && anterior == '\\') {
        // "\;" is a semicolon of the text.
        if (anterior_guardado) buffer[n - 1] = u';';
        anterior = ';';
      } else if (c == ';') {
        while (c >= 0 && c != '\n' && c != '\r') c = Lee_Caracter();
        break;
      } else {
        // At most kMaxLinea - 1 units (1999) are stored. The rest of a longer line is still read
        // and dropped, so it does not turn up as a line of its own.
        anterior_guardado = n < kMaxLinea - 1;
        if (anterior_guardado) buffer[n++] = static_cast<char16_t>(c);
        anterior = c;
      }
      c = Lee_Caracter();
    }
    // Nothing was stored when the line held only a comment or began with a NUL; the loop goes on
    // to the next one.
    if (n == 0) continue;
    linea.Lee_Unicode(buffer, n);
    int bytes = linea.strlen();
    // If the conversion left another byte where the closing quote stood, the quote is put back;
    // otherwise Es_Texto_Entre_Comillas would refuse the line and the whole reading would stop.
    if (buffer[n - 1] == u'"' && bytes > 0 && linea[bytes - 1] != '"') linea[bytes - 1] = '"';
    while (bytes > 1 && Es_Blanco(linea[bytes - 1])) linea.Elimina(--bytes, 1);
    if (linea == "VOID") linea.Vacia();
    linea_actual_ = inicio;
    ++lineas_entregadas_;
    return true;
  }
}

bool TFicheroIdioma::Lee_Idioma(DString& texto, int idioma, DString& error) {
  DString elegido;
  DString primero;
  for (int k = 0; k < kMaxLineasEntrada; ++k) {
    DString linea;
    if (!Lee_Linea(linea)) break;
    if (linea == kFinIdioma) {
      // Language 0 stands in when the chosen text is empty, be it "VOID", written as "" or absent
      // because the entry has fewer languages than `idioma`.
      texto = !elegido.IsEmpty() ? elegido : primero;
      Quita_Comillas(texto);
      // A backslash in the file is a line break of the text: Uno\Dos is stored with a carriage
      // return between the two words.
      texto.Sustituye('\\', '\r');
      return true;
    }
    // An empty line here comes from "VOID", the one text allowed without quotes.
    if (!linea.IsEmpty()) {
      if (!Es_Texto_Entre_Comillas(linea)) {
        error = Literal("Error en IDIOMA.DEF: Línea ");
        error << Linea_Actual() << " '" << linea << "' "
              << Literal("debería tener comillas. ¿Falta el FINIDIOMA?") << "\r\n\r\n";
        // The following lines are consumed only to be shown, so the reader cannot go on with the
        // section afterwards. The line number was put into the message before them and still names
        // the faulty line.
        for (int j = 0; j < kLineasContexto; ++j) {
          DString siguiente;
          if (!Lee_Linea(siguiente)) break;
          if (j > 0) error << "\r\n";
          error << siguiente;
        }
        return false;
      }
      Quita_Comillas(linea);
    }
    if (k == 0) primero = linea;
    if (k == idioma) elegido = linea;
  }
  error = kNoHayFin;
  return false;
}

// ---- TIdiomaDef ----

TIdiomaDef::TIdiomaDef(char const* nombre_fichero) : secciones(10, 5, false), nombre_fichero_(nombre_fichero) {}

TIdiomaDef::~TIdiomaDef() = default;

bool TIdiomaDef::Init2(int idioma, DString& /*error*/, int primera, int segunda) {
  idioma_ = idioma;
  primera_opcion_ = primera;
  segunda_opcion_ = segunda;
  return true;
}

void TIdiomaDef::Replace_Word_Macros(Vector<TMacroIdiomaDef>& /*macros*/) {}

// The position given here matters twice: Lee_Fichero reads the sections in this order, and
// references find a section by position, not by its `letra`. The section must outlive the list or
// be dropped through Fin.
void TIdiomaDef::Registra_Seccion(TIdiomaSeccion* seccion) { secciones.Insert(seccion); }

void TIdiomaDef::Fin() { secciones.Clear(false); }

TIdiomaSeccion* TIdiomaDef::Seccion(int i) const {
  if (i < 0 || i >= secciones.Count()) return nullptr;
  return const_cast<TIdiomaSeccion*>(&secciones[i]);
}

bool TIdiomaDef::Lee(DString& error, bool primero) {
  if (!nombre_fichero_.Path_Absoluto()) {
    TStringNomFitx relativo = nombre_fichero_;
    // A relative name is resolved against the program's folder, not the current directory, and the
    // result is kept, so later readings skip this step.
    nombre_fichero_.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), relativo.c_str());
  }
  bool existe = nombre_fichero_.Verifica_Existencia_Archivo();
  // Without the language file the cache is the only source, and Lee_Fast is told so. If it gives
  // nothing, Lee_Fichero fails on opening and supplies the error text.
  if (Lee_Fast(!existe)) return true;
  return Lee_Fichero(error, primero);
}

bool TIdiomaDef::Lee_Fichero(DString& error, bool primero) {
  TFicheroIdioma fichero;
  if (!fichero.Abre_Idioma(nombre_fichero_, error)) return false;
  for (int32_t i = 0; i < secciones.Count(); ++i) {
    // A failure leaves at once: earlier sections already hold the new language, later ones still
    // the old. Select_Language reads the previous language again for this reason.
    if (!secciones[i].Lee(fichero, idioma_, primero, error)) return false;
  }
  // Macros go first so that a replacement may itself contain "<n/text>" groups. Both steps precede
  // Grava_Fast because the cache stores finished texts.
  Sustituye_Macros();
  Sustituye_SubIdioma();
  fichero.Cierra();
  // The tables are complete in memory: a cache that cannot be written (a read-only program folder)
  // only costs the next start a full reading.
  DString error_cache;
  if (!Grava_Fast(error_cache)) RegistraComun(error_cache.c_str(), true);
  return true;
}

void TIdiomaDef::Sustituye_Macros() {
  Vector<TMacroIdiomaDef> macros(20, 20);
  Replace_Word_Macros(macros);
  for (int32_t s = 0; s < secciones.Count(); ++s) {
    TIdiomaSeccion& seccion = secciones[s];
    for (int32_t i = 0; i < seccion.lineas.Count(); ++i) {
      for (int32_t m = 0; m < macros.Count(); ++m) {
        // An empty name has nothing to search for. The macros run in list order on the same text,
        // so a later one also acts on what an earlier one inserted.
        if (macros[m].nombre.IsEmpty()) continue;
        seccion.lineas[i].Sustituye(macros[m].nombre.c_str(), macros[m].reemplazo.c_str());
      }
    }
  }
}

void TIdiomaDef::Sustituye_SubIdioma() {
  for (int32_t s = 0; s < secciones.Count(); ++s) {
    TIdiomaSeccion& seccion = secciones[s];
    for (int32_t i = 0; i < seccion.lineas.Count(); ++i) {
      seccion.lineas[i].Sustituye_SubIdioma(primera_opcion_, segunda_opcion_);
    }
  }
}

void TIdiomaDef::Cambia_Idioma(int idioma) {
  idioma_ = idioma;
  DString error;
  Lee(error, false);
}

void TIdiomaDef::Cambia_Idioma(int idioma, char const* mascara) {
  Cambia_Idioma(idioma);
  idiomas.Activa_Idiomas(mascara);
}

bool TIdiomaDef::Select_Language(int idioma, char const* mascara, DString& error) {
  // The index is checked against the list already in memory, so a language list must have been
  // loaded before; with none, every index is refused.
  if (idioma < 0 || idioma >= Numero_Idiomas()) {
    error = "Language ";
    error.strcatnum(idioma);
    error << " is not in the language file";
    return false;
  }
  int const anterior = idioma_;
  idioma_ = idioma;
  if (!Lee(error, false)) {
    idioma_ = anterior;
    // A separate error text keeps the reason of the first failure in `error`.
    DString otro;
    Lee(otro, false);
    return false;
  }
  if (mascara != nullptr) idiomas.Activa_Idiomas(mascara);
  return true;
}

DString const& TIdiomaDef::Nombre_Idioma(int i) const { return idiomas[i]; }

char16_t const* TIdiomaDef::GetKeyboard() {
  char16_t const* teclado = idiomas.Teclado_UTF16();
  return teclado != nullptr ? teclado : GetStaticCountryKeyboard();
}

char16_t const* TIdiomaDef::GetStaticCountryKeyboard() {
  return u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?!()\\/%$#@_";
}

void TIdiomaDef::Set_hWnd(HWND ventana) { g_ventana.store(ventana); }
HWND TIdiomaDef::Get_hWnd() { return g_ventana.load(); }
void TIdiomaDef::Set_Funcion_Mensaje(TFuncionMensajeIdioma funcion) { g_mensaje.store(funcion); }
TFuncionMensajeIdioma TIdiomaDef::Get_Funcion_Mensaje() { return g_mensaje.load(); }
bool TIdiomaDef::Mensaje_Mostrado() { return g_mensaje_mostrado.load(); }

void TIdiomaDef::Pon_Macro(Vector<TMacroIdiomaDef>& macros, char const* nombre, char const* reemplazo) {
  for (int32_t i = 0; i < macros.Count(); ++i) {
    if (std::strcmp(macros[i].nombre.c_str(), nombre != nullptr ? nombre : "") == 0) {
      macros[i].reemplazo = reemplazo;
      return;
    }
  }
  TMacroIdiomaDef macro;
  macro.nombre = nombre;
  macro.reemplazo = reemplazo;
  macros.Add(&macro);
}

void TIdiomaDef::Sustituye_Id_Idioma(DString& texto) const {
  int32_t pila[kProfundidadMaxima];
  // One budget serves the whole call, nested texts included. A text of 40000 bytes referred to
  // twice is inserted once: 25536 bytes remain, and the second reference stays as written.
  int64_t presupuesto = kMaxExpansion;
  Expande(texto, 0, pila, presupuesto);
}

void TIdiomaDef::Expande(DString& texto, int profundidad, int32_t* pila, int64_t& presupuesto) const {
  int pos = 0;
  for (;;) {
    int abre = texto.strchr(pos, '{');
    if (abre < 0) return;
    int cierra = texto.strchr(abre + 1, '}');
    if (cierra < 0) return;
    DString referencia = texto.SubString(abre + 1, cierra);
    DString valor;
    bool resuelta = false;
    if (referencia == "#") {
      valor = idioma_;
      resuelta = true;
    } else if (!referencia.IsEmpty()) {
      int s = static_cast<unsigned char>(referencia[0]) - 'A';
      TIdiomaSeccion const* seccion = Seccion(s);
      int numero = CDString(referencia.c_str() + 1).atoi();
      DString const* destino = seccion != nullptr ? seccion->Texto(numero) : nullptr;
      // "C5" becomes 0x02000005. The shift is made on unsigned values because the section index
      // can still be negative here.
      int32_t clave = static_cast<int32_t>((static_cast<uint32_t>(s) << 24) | (static_cast<uint32_t>(numero) & 0xFFFFFFu));
      bool en_curso = false;
      for (int i = 0; i < profundidad; ++i) en_curso = en_curso || pila[i] == clave;
      // The depth test also guards `pila`, which has exactly kProfundidadMaxima places. A text
      // that refers to itself is found on the stack, so its inner reference stays visible instead
      // of recursing.
      if (destino != nullptr && !en_curso && profundidad < kProfundidadMaxima && destino->strlen() <= presupuesto) {
        valor = *destino;
        presupuesto -= valor.strlen();
        pila[profundidad] = clave;
        Expande(valor, profundidad + 1, pila, presupuesto);
        resuelta = true;
      }
    }
    if (!resuelta) {
      // The search resumes just behind the "{" and not behind the "}", so a reference enclosed in
      // a stray brace is still found: in "{ {C5}" the second brace gets its turn.
      pos = abre + 1;
      continue;
    }
    texto.Elimina(abre, cierra - abre + 1);
    texto.Inserta(valor.c_str(), abre);
    // The inserted text was already expanded one level down. Scanning it again here would retry
    // references left as written on purpose, without their keys on the stack.
    pos = abre + valor.strlen();
  }
}

bool TIdiomaDef::Conversiones_Coinciden(char const* formato, char const* conversiones) {
  if (formato == nullptr) formato = "";
  if (conversiones == nullptr) conversiones = "";
  // Collects the letters found, to compare them as one string: "%-5ld %s" gives "lds". A format
  // with more than 63 letters is refused rather than cut short.
  char hallada[64];
  int n = 0;
  auto anyade = [&](char const* letras) {
    for (; *letras != 0; ++letras) {
      if (n >= static_cast<int>(sizeof hallada) - 1) return false;
      hallada[n++] = *letras;
    }
    return true;
  };
  for (char const* p = formato; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    // The pointer rests on the second "%", which the loop then steps over; otherwise it would be
    // taken for the start of a new conversion.
    if (*p == '%') continue;
    while (*p != 0 && std::strchr("-+ #0'", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // This stands after both digit loops, so it catches "%*d" as well as "%.*f". Each "*" would
    // take one more argument than the letters show.
    if (*p == '*') return false;
    if (std::strncmp(p, "I64", 3) == 0) {
      if (!anyade("I64")) return false;
      p += 3;
    } else if (std::strncmp(p, "ll", 2) == 0 || std::strncmp(p, "hh", 2) == 0) {
      // Double letters are tried before single ones: in "%lld" a lone "l" would leave the second
      // one to be refused as a conversion letter.
      char doble[3] = {p[0], p[1], 0};
      if (!anyade(doble)) return false;
      p += 2;
    } else if (*p == 'l' || *p == 'h' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't') {
      char una[2] = {*p, 0};
      if (!anyade(una)) return false;
      ++p;
    }
    // The test for 0 is needed because strchr also finds the terminator, so a format ending in "%"
    // would pass. Letters outside the list, "n" among them, are refused.
    if (*p == 0 || std::strchr("diouxXcsfFeEgGaAp", *p) == nullptr) return false;
    // "%i" is recorded as "d", so callers write "d" for both; an "i" in `conversiones` never
    // matches.
    char letra[2] = {*p == 'i' ? 'd' : *p, 0};
    if (!anyade(letra)) return false;
  }
  hallada[n] = 0;
  return std::strcmp(hallada, conversiones) == 0;
}
