#include "engine/base/xml_document.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "engine/base/code_pages.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"

namespace {

// Lines of the engine's language section "DivizADI" (letter E) that the reader and the writer show.
constexpr int kLineaNoAbreLectura = 50;
constexpr int kLineaNoAbreEscritura = 51;
constexpr int kLineaCancelado = 81;

// The text of a line of the engine's language section E, or the built-in English before the
// definition is loaded; a file-name line whose conversions are not the one "%s" the callers fill keeps
// the built-in text.
DString Texto_Idioma_E(int linea) {
  char const* defecto;
  char const* conversiones;
  switch (linea) {
    case kLineaNoAbreLectura:
      defecto = "Error opening the file %s";
      conversiones = "s";
      break;
    case kLineaNoAbreEscritura:
      defecto = "Error creating the file %s";
      conversiones = "s";
      break;
    case kLineaCancelado:
      defecto = "Process cancelled by the user";
      conversiones = "";
      break;
    default:
      return DString("_???_");
  }
  return DString(TIdiomaDefGPS::Formato('E', linea, conversiones, defecto));
}

// The line with the file name in place of its "%s"; the text is never used as a format.
DString Texto_Con_Nombre(int linea, char const* nombre) {
  DString texto = Texto_Idioma_E(linea);
  texto.Sustituye("%s", nombre);
  return texto;
}

// Texts shorter than this have each run of white space turned into one blank; beyond it the bytes are
// taken as they stand, which keeps long texts (coordinate lists) cheap to read.
constexpr int kLargoPalabra = 256;
// Bytes the writer gathers before it hands them to the file.
constexpr int kBloqueEscritura = 65536;
// The growth step of the memory file Write_Text writes into: large, so a big document is not copied
// over and over as it grows.
constexpr int kPasoTexto = 1 << 20;

constexpr char kDeclaracion[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";

bool Es_Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes gathered one at a time; never shrinks while the reading lasts.
class Bytes {
 public:
  void Vacia() { n_ = 0; }
  void Pon(char c) {
    if (n_ == cap_) Crece();
    datos_[n_++] = c;
  }
  int N() const { return n_; }
  char const* Datos() const { return datos_.get(); }
  char Ultimo(int k) const { return n_ > k ? datos_[n_ - 1 - k] : 0; }
  void Quita(int k) { n_ = k < n_ ? n_ - k : 0; }

 private:
  void Crece() {
    // A run that no DString could hold (its capacity is 32-bit) is refused before the doubling wraps.
    if (cap_ > INT32_MAX / 2) Lanza_Error_Texto("XML text too long");
    int nueva = cap_ == 0 ? 256 : cap_ * 2;
    std::unique_ptr<char[]> otro(new char[static_cast<size_t>(nueva)]);
    if (n_ > 0) std::memcpy(otro.get(), datos_.get(), static_cast<size_t>(n_));
    datos_ = std::move(otro);
    cap_ = nueva;
  }

  std::unique_ptr<char[]> datos_;
  int n_ = 0;
  int cap_ = 0;
};

// One reading: characters with a small push-back of its own (so line and byte of an error are
// known), tokens, tags and elements.
class Lector {
 public:
  Lector(TXMLDocument& doc, TFicheroZKV& fichero, DString& error)
      : doc_(doc),
        fichero_(fichero),
        error_(error),
        inicio_(fichero.PosActual64()),
        marca_utf8_(fichero.GetCodepageFichero() == TCodePages::kUtf8) {}

  bool Documento(TItemXML& raiz) {
    for (;;) {
      raiz.Clear();
      raiz.valor.Vacia();
      if (!Elemento(raiz, nullptr, 0)) return false;
      if (!raiz.declaracion) return true;
    }
  }

  bool Elemento(TItemXML& item, void* handle_padre, int profundidad) {
    if (profundidad >= TXMLDocument::kMaxProfundidad) {
      char texto[64];
      std::snprintf(texto, sizeof(texto), "XML nested deeper than %d levels", TXMLDocument::kMaxProfundidad);
      return Error(texto);
    }
    int etiqueta = Read_Start_Tag(item, handle_padre);
    if (etiqueta == kFallo) return false;
    if (etiqueta == kCompleto) return true;
    char c;
    for (;;) {
      if (!Vigila()) return false;
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      if (c != '<') {
        Unget(c);
        if (!Texto()) return false;
        Decodifica_Valor_XML(item.valor, texto_.Datos(), texto_.N(), doc_.codepage, true);
        continue;
      }
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      if (c == '/') return Etiqueta_Final(item);
      if (c == '!') {
        bool cdata = false;
        int leido = Marca_Exclamacion(cdata);
        if (leido == kFallo) return false;
        if (leido == kTexto) {
          // A CDATA section is literal text; another "<![" section is text like any other.
          Decodifica_Valor_XML(item.valor, texto_.Datos(), texto_.N(), doc_.codepage, !cdata);
        }
        continue;
      }
      if (c == '?') {
        if (!Read_Until("?>")) return false;
        continue;
      }
      Unget(c);
      Unget('<');
      // Owned until handed over, so a reading ended by an exception (a callback's, a text too long)
      // frees the child it was in.
      std::unique_ptr<TItemXML> hijo(new TItemXML());
      bool ok = Elemento(*hijo, item.handle, profundidad + 1);
      Entrega(item, hijo.release(), ok);
      if (!ok) return false;
    }
  }

  // Pushed-back characters go back to the file, so a caller reading on finds them.
  void Devuelve() {
    for (int i = 0; i < npendientes_; ++i) fichero_.Unget(pendientes_[i]);
    npendientes_ = 0;
  }

 private:
  static constexpr int kFallo = 0;
  static constexpr int kContenido = 1;
  static constexpr int kCompleto = 2;
  static constexpr int kSaltado = 3;
  static constexpr int kTexto = 4;

  bool Get(char& c) {
    if (npendientes_ > 0) {
      c = pendientes_[--npendientes_];
    } else {
      if (fin_) return false;
      c = fichero_.fgetc();
      // A NUL byte ends the text as the end of the file does (a UTF-16 file ends at its first one).
      if (c == 0 || fichero_.Fin_Lectura()) {
        fin_ = true;
        c = 0;
        return false;
      }
    }
    ++pos_;
    if (c == '\n') ++linea_;
    return true;
  }

  void Unget(char c) {
    // Never more than two characters wait: the reader looks at most that far ahead.
    if (npendientes_ == static_cast<int>(sizeof(pendientes_))) return;
    pendientes_[npendientes_++] = c;
    --pos_;
    if (c == '\n') --linea_;
  }

  void Salta_Blancos() {
    char c;
    while (Get(c)) {
      if (!Es_Blanco(c)) {
        Unget(c);
        return;
      }
    }
  }

  struct Marca {
    int64_t pos;
    int linea;
  };
  Marca Aqui() const { return Marca{pos_, linea_}; }

  // The error with the line and the byte offset of what it is about: by default the next character
  // (the offending one is pushed back first, or it is the end of the text).
  bool Error(char const* codigo) { return Error(codigo, Aqui()); }
  bool Error(char const* codigo, Marca donde) {
    char texto[160];
    std::snprintf(texto, sizeof(texto), "%s at line %d, byte %" PRId64, codigo, donde.linea, inicio_ + donde.pos);
    error_ = texto;
    return false;
  }
  bool Error_En(char c, char const* codigo) {
    Unget(c);
    return Error(codigo);
  }

  // With a monitor: the steps follow the file position, and a stop ends the reading.
  bool Vigila() {
    TMonitorProc* monitor = doc_.monitor;
    if (monitor == nullptr) return true;
    int64_t posicion = fichero_.PosActual64();
    monitor->SetNpasos(posicion > INT32_MAX ? INT32_MAX : static_cast<int32_t>(posicion));
    if (!monitor->HayStop()) return true;
    error_ = Texto_Idioma_E(kLineaCancelado);
    return false;
  }

  // A name: up to white space or a character of the markup. False only at the end of the text.
  bool Nombre(DString& nombre) {
    texto_.Vacia();
    char c;
    for (;;) {
      if (!Get(c)) return Error("EOF");
      if (Es_Blanco(c) || c == '/' || c == '>' || c == '<' || c == '"' || c == '\'' || c == '=' || c == '?') {
        Unget(c);
        break;
      }
      texto_.Pon(c);
    }
    nombre.Vacia();
    bool ascii = true;
    for (int i = 0; i < texto_.N() && ascii; ++i) ascii = static_cast<unsigned char>(texto_.Datos()[i]) < 0x80;
    if (!ascii) {
      // Into the process code page like the values, so that the writer's conversion back to UTF-8
      // gives the name that was read.
      Decodifica_Valor_XML(nombre, texto_.Datos(), texto_.N(), doc_.codepage, false);
    } else if (texto_.N() > 0) {
      char* p = nombre.pchar(texto_.N());
      std::memcpy(p, texto_.Datos(), static_cast<size_t>(texto_.N()));
      p[texto_.N()] = 0;
    }
    return true;
  }

  // Text of an element up to the next "<" (pushed back), or a quoted value up to its closing quote
  // (`cierre`, consumed). Runs of white space become one blank within the first kLargoPalabra bytes.
  bool Texto(char cierre = '<') {
    texto_.Vacia();
    bool blanco = false;
    char c;
    for (;;) {
      if (!Get(c)) return Error(texto_.N() >= kLargoPalabra ? "EOF-2" : "EOF");
      if (c == cierre) {
        if (cierre == '<') {
          Unget(c);
          // White space at the end of an element's text is layout, as at its start: the writer puts a
          // line end after the text of an element with children. A long text ends in it too.
          while (texto_.N() > 0 && Es_Blanco(texto_.Datos()[texto_.N() - 1])) texto_.Quita(1);
        }
        return true;
      }
      if (texto_.N() < kLargoPalabra && Es_Blanco(c)) {
        if (!blanco) texto_.Pon(' ');
        blanco = true;
        continue;
      }
      blanco = false;
      texto_.Pon(c);
    }
  }

  // Reads up to and including the terminator.
  bool Read_Until(char const* terminador) {
    int largo = static_cast<int>(std::strlen(terminador));
    texto_.Vacia();
    char c;
    for (;;) {
      if (!Get(c)) return Error("EOF");
      texto_.Pon(c);
      if (texto_.N() >= largo && std::memcmp(texto_.Datos() + texto_.N() - largo, terminador, largo) == 0) {
        return true;
      }
      // Only the tail matters: the buffer need not hold a long comment.
      if (texto_.N() > 4096) {
        char cola[8];
        std::memcpy(cola, texto_.Datos() + texto_.N() - largo, static_cast<size_t>(largo));
        texto_.Vacia();
        for (int k = 0; k < largo; ++k) texto_.Pon(cola[k]);
      }
    }
  }

  // A "<!" declaration up to its ">", with the "<" and ">" of nested declarations counted and quoted
  // text and comments passed over.
  bool Salta_Declaracion() {
    int profundidad = 1;
    char c;
    while (profundidad > 0) {
      if (!Get(c)) return Error("EOF");
      if (c == '"' || c == '\'') {
        char q;
        do {
          if (!Get(q)) return Error("EOF");
        } while (q != c);
      } else if (c == '>') {
        --profundidad;
      } else if (c == '<') {
        char d;
        if (!Get(d)) return Error("EOF");
        if (d == '!') {
          char e;
          if (!Get(e)) return Error("EOF");
          if (e == '-') {
            char f;
            if (!Get(f)) return Error("EOF");
            if (f == '-') {
              if (!Read_Until("-->")) return false;
              continue;
            }
            Unget(f);
          } else {
            Unget(e);
          }
        } else {
          Unget(d);
        }
        ++profundidad;
      }
    }
    return true;
  }

  // After "<!": a comment or declaration (skipped) or a "<![" section (its text in texto_, `cdata`
  // telling whether it was a CDATA section).
  int Marca_Exclamacion(bool& cdata) {
    Salta_Blancos();
    char c;
    if (!Get(c)) return Error("EOF");
    if (c == '[') {
      texto_.Vacia();
      texto_.Pon('[');
      for (;;) {
        if (!Get(c)) return Error("EOF");
        texto_.Pon(c);
        if (c == '>' && texto_.Ultimo(1) == ']' && texto_.Ultimo(2) == ']' && texto_.N() >= 4) break;
      }
      static char const kInicio[] = "[CDATA[";
      constexpr int kLargoInicio = sizeof(kInicio) - 1;
      cdata = texto_.N() >= kLargoInicio + 3 && std::memcmp(texto_.Datos(), kInicio, kLargoInicio) == 0;
      if (cdata) {
        // The content lies between "[CDATA[" and "]]>".
        Bytes contenido;
        for (int i = kLargoInicio; i < texto_.N() - 3; ++i) contenido.Pon(texto_.Datos()[i]);
        texto_.Vacia();
        for (int i = 0; i < contenido.N(); ++i) texto_.Pon(contenido.Datos()[i]);
      }
      return kTexto;
    }
    if (c == '-') {
      char d;
      if (!Get(d)) return Error("EOF");
      if (d == '-') return Read_Until("-->") ? kSaltado : kFallo;
      Unget(d);
    }
    Unget(c);
    return Salta_Declaracion() ? kSaltado : kFallo;
  }

  // The start tag of an element or a "<?" declaration, with its attributes; comments and declarations
  // before it are skipped.
  int Read_Start_Tag(TItemXML& item, void* handle_padre) {
    char c;
    for (;;) {
      if (!Vigila()) return kFallo;
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      Marca inicio{pos_ - 1, linea_ - (c == '\n' ? 1 : 0)};
      if (c != '<') {
        // Text where an element should start.
        while (c != '<') {
          if (!Get(c)) return Error("EOF");
        }
        return Error("Err6", inicio);
      }
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      if (c != '!') break;
      bool cdata = false;
      int leido = Marca_Exclamacion(cdata);
      if (leido == kFallo) return kFallo;
      // A "<![" section stands where an element should start.
      if (leido == kTexto) return Error("Err6", inicio);
    }
    bool declaracion = c == '?';
    if (declaracion) {
      Salta_Blancos();
    } else {
      Unget(c);
    }
    if (!Nombre(item.nombre)) return kFallo;
    if (item.nombre.IsEmpty()) return Error("Err1");
    item.declaracion = declaracion;
    // Elements read from a file are elements, so a tree read and written again keeps them as such.
    item.atributo = false;
    bool codificacion = declaracion && primero_ && item.nombre.Strcmp("xml") == 0;
    primero_ = false;
    item.handle = doc_.callback_open != nullptr ? doc_.callback_open(doc_.usuario, handle_padre, item.nombre.c_str())
                                                : nullptr;
    DString nombre;
    for (;;) {
      if (!Vigila()) return kFallo;
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      if (c == '/') {
        Salta_Blancos();
        if (!Get(c)) return Error("EOF");
        if (c != '>') return Error_En(c, "Err2");
        return kCompleto;
      }
      if (c == '>') return declaracion ? kCompleto : kContenido;
      if (c == '?') {
        Salta_Blancos();
        if (!Get(c)) return Error("EOF");
        if (c != '>') return Error_En(c, "Err7");
        return declaracion ? kCompleto : kContenido;
      }
      Unget(c);
      if (!Nombre(nombre)) return kFallo;
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      if (nombre.IsEmpty() || c != '=') return Error_En(c, "Err7");
      Salta_Blancos();
      if (!Get(c)) return Error("EOF");
      if (c != '"' && c != '\'') return Error_En(c, "Err8");
      if (!Texto(c)) return kFallo;
      Atributo(item, nombre, codificacion);
    }
  }

  void Atributo(TItemXML& item, DString const& nombre, bool codificacion) {
    TItemXML* atributo = new TItemXML(nombre.c_str());
    Decodifica_Valor_XML(atributo->valor, texto_.Datos(), texto_.N(), doc_.codepage, true);
    // A UTF-8 byte-order mark wins over the declaration: an editor that re-saved the file as UTF-8
    // added the mark and kept the old declaration.
    if (codificacion && !marca_utf8_ && nombre.Strcmp("encoding") == 0) {
      // Encoding names compare without case ("utf-8" is UTF-8).
      DString nombre_cp(atributo->valor);
      nombre_cp.Trim();
      for (int i = 0; i < nombre_cp.strlen(); ++i) {
        char ch = nombre_cp[i];
        if (ch >= 'a' && ch <= 'z') nombre_cp[i] = static_cast<char>(ch - 'a' + 'A');
      }
      doc_.codepage = TCodePages::CodePage_From_Name(nombre_cp.c_str());
    }
    if (doc_.callback_open != nullptr && item.handle != nullptr) {
      std::unique_ptr<TItemXML> temporal(atributo);
      if (doc_.callback_child != nullptr) doc_.callback_child(doc_.usuario, item.handle, *temporal);
      return;
    }
    item.Add_Item(atributo);
  }

  // "</" read: the name must be the element's and ">" must follow.
  bool Etiqueta_Final(TItemXML& item) {
    Salta_Blancos();
    Marca inicio = Aqui();
    DString nombre;
    if (!Nombre(nombre)) return false;
    if (nombre.Strcmp(item.nombre.c_str()) != 0 || nombre.IsEmpty()) return Error("Err4", inicio);
    Salta_Blancos();
    char c;
    if (!Get(c)) return Error("EOF");
    if (c != '>') return Error_En(c, "Err5");
    return true;
  }

  // A child read (wholly or partly) goes to the callbacks when streaming asks for it, otherwise into
  // the tree; an element is handed over exactly once.
  void Entrega(TItemXML& item, TItemXML* hijo, bool completo) {
    bool streaming = doc_.callback_open != nullptr;
    if (streaming && item.handle != nullptr) {
      std::unique_ptr<TItemXML> fuera(hijo);
      if (completo && doc_.callback_child != nullptr) doc_.callback_child(doc_.usuario, item.handle, *hijo);
      return;
    }
    if (streaming && hijo->handle != nullptr) {
      std::unique_ptr<TItemXML> fuera(hijo);
      if (completo && doc_.callback_end != nullptr) doc_.callback_end(doc_.usuario, hijo->handle);
      return;
    }
    item.Add_Item(hijo);
  }

  TXMLDocument& doc_;
  TFicheroZKV& fichero_;
  DString& error_;
  int64_t inicio_;
  // The text began with a UTF-8 byte-order mark.
  bool marca_utf8_;
  int64_t pos_ = 0;
  int linea_ = 1;
  bool fin_ = false;
  bool primero_ = true;
  char pendientes_[4] = {};
  int npendientes_ = 0;
  Bytes texto_;
};

// The writer's output, gathered in blocks; remembers whether any write failed.
class Salida {
 public:
  explicit Salida(TFicheroZKV& fichero) : fichero_(fichero), datos_(new char[kBloqueEscritura]) {}
  ~Salida() { Vuelca(); }
  void Pon(char const* texto, int n) {
    if (n_ + n > kBloqueEscritura) Vuelca();
    if (n > kBloqueEscritura) {
      ok_ = fichero_.PonTokenBin(texto, n, nullptr, -1) && ok_;
      return;
    }
    std::memcpy(datos_.get() + n_, texto, static_cast<size_t>(n));
    n_ += n;
  }
  void Pon(char const* texto) { Pon(texto, static_cast<int>(std::strlen(texto))); }
  void Pon(DString const& texto) { Pon(texto.c_str(), texto.strlen()); }
  void Blancos(int n) {
    static char const kBlancos[] = "                                ";
    constexpr int kN = sizeof(kBlancos) - 1;
    for (; n > 0; n -= kN) Pon(kBlancos, n < kN ? n : kN);
  }
  bool Vuelca() {
    if (n_ > 0) ok_ = fichero_.PonTokenBin(datos_.get(), n_, nullptr, -1) && ok_;
    n_ = 0;
    return ok_;
  }

 private:
  TFicheroZKV& fichero_;
  std::unique_ptr<char[]> datos_;
  int n_ = 0;
  bool ok_ = true;
};

// XML 1.0 (fifth edition) name characters, the rule xmllint and every current reader apply.
bool Es_Inicio_Nombre(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool Es_Caracter_Nombre(char32_t c) {
  return Es_Inicio_Nombre(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The name as the writer puts it: UTF-8, and only when every character is one XML allows in a name
// (U+00D7, U+00A0 and the like are not). Empty otherwise.
DString Nombre_Escrito(DString const& nombre) {
  if (nombre.IsEmpty()) return DString();
  DString utf8(nombre);
  utf8.ChangeCodepage(TCodePages::kUtf8);
  unsigned char const* p = reinterpret_cast<unsigned char const*>(utf8.c_str());
  int n = utf8.strlen();
  for (int i = 0; i < n;) {
    int tomados = 1;
    bool valido = true;
    char32_t c = p[i] < 0x80 ? p[i] : TCodePages::Decodifica_Utf8(p + i, n - i, tomados, valido);
    if (!valido || !(i == 0 ? Es_Inicio_Nombre(c) : Es_Caracter_Nombre(c))) return DString();
    i += tomados;
  }
  return utf8;
}

void Escribe_Item(Salida& salida, TItemXML const& item, int profundidad, DString const& nombre) {
  salida.Blancos(2 * profundidad);
  salida.Pon("<");
  salida.Pon(nombre);
  int n = item.Num_Children();
  // Which children went out as attributes, so the elements are the rest.
  std::unique_ptr<bool[]> es_atributo(new bool[static_cast<size_t>(n > 0 ? n : 1)]());
  std::unique_ptr<DString[]> nombres(new DString[static_cast<size_t>(n > 0 ? n : 1)]);
  int atributos = 0;
  int elementos = 0;
  for (int i = 0; i < n; ++i) {
    TItemXML const& hijo = item.Child(i);
    nombres[i] = Nombre_Escrito(hijo.nombre);
    bool como_atributo = hijo.atributo && hijo.Num_Children() == 0;
    if (nombres[i].IsEmpty()) continue;
    if (!como_atributo) {
      ++elementos;
      continue;
    }
    bool repetido = false;
    for (int k = 0; k < i && !repetido; ++k) repetido = es_atributo[k] && nombres[k] == nombres[i];
    es_atributo[i] = true;
    if (repetido) {
      // An element cannot carry an attribute twice: the first one stands.
      nombres[i].Vacia();
      es_atributo[i] = false;
      continue;
    }
    salida.Pon(" ");
    salida.Pon(nombres[i]);
    salida.Pon("=\"");
    salida.Pon(hijo.Value_Escaped());
    salida.Pon("\"");
    ++atributos;
  }
  DString valor = item.Value_Escaped();
  if (elementos == 0 && valor.IsEmpty() && atributos > 0) {
    salida.Pon("/>\r\n");
    return;
  }
  salida.Pon(">");
  salida.Pon(valor);
  if (elementos > 0) {
    salida.Pon("\r\n");
    for (int i = 0; i < n; ++i) {
      if (es_atributo[i] || nombres[i].IsEmpty()) continue;
      Escribe_Item(salida, item.Child(i), profundidad + 1, nombres[i]);
    }
    salida.Blancos(2 * profundidad);
  }
  salida.Pon("</");
  salida.Pon(nombre);
  salida.Pon(">\r\n");
}

constexpr char kErrorRaiz[] = "The XML root item has no valid name";

}  // namespace

TXMLDocument::TXMLDocument() = default;

namespace {

// Runs one reading so that nothing thrown leaves it: a text exception (a run too long for a string,
// a container error) and an allocation failure end it with false and their text.
template <class F>
bool Sin_Excepciones(DString& error, F lectura) {
  try {
    return lectura();
  } catch (TErrorTexto const& e) {
    error = e.Texto();
  } catch (std::bad_alloc const&) {
    error = "Out of memory reading the XML text";
  } catch (std::exception const& e) {
    error = e.what();
  }
  return false;
}

}  // namespace

bool TXMLDocument::Read_Document(TFicheroZKV& fichero, TItemXML& raiz, DString& error, TMonitorProc* monitor) {
  // The monitor serves this reading only: a later reading must not reach one that is gone.
  TMonitorProc* anterior = this->monitor;
  this->monitor = monitor;
  // Each reading starts at UTF-8, whatever a document read before declared.
  codepage = TCodePages::kUtf8;
  bool ok = Sin_Excepciones(error, [&] {
    if (monitor != nullptr) monitor->Start(static_cast<int32_t>(fichero.FileSize()));
    Lector lector(*this, fichero, error);
    bool leido = lector.Documento(raiz);
    lector.Devuelve();
    return leido;
  });
  this->monitor = anterior;
  return ok;
}

bool TXMLDocument::Read_Element(TFicheroZKV& fichero, TItemXML& item, DString& error) {
  return Sin_Excepciones(error, [&] {
    Lector lector(*this, fichero, error);
    bool leido = lector.Elemento(item, nullptr, 0);
    lector.Devuelve();
    return leido;
  });
}

bool TXMLDocument::Read_File(TStringNomFitx const& nombre, TItemXML& raiz, DString& error, TMonitorProc* monitor) {
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT | FZKV_HANDLE_CACHE, nullptr)) {
    error = Texto_Con_Nombre(kLineaNoAbreLectura, nombre.c_str());
    return false;
  }
  return Read_Document(fichero, raiz, error, monitor);
}

bool TXMLDocument::Read_Text(CDString texto, TItemXML& raiz, DString& error, TMonitorProc* monitor) {
  TFicheroZKVdatos fichero(FZKV_READ | FZKV_BINARY, texto.c_str(), texto.strlen());
  // A UTF-8 mark at the start belongs to no markup: the bytes of a file read whole may carry one. It
  // says what the bytes are, as the mark of a file does.
  if (std::strncmp(texto.c_str(), "\xEF\xBB\xBF", 3) == 0) {
    fichero.Posicionate(3);
    fichero.SetCodepageFichero(TCodePages::kUtf8);
  }
  return Read_Document(fichero, raiz, error, monitor);
}

bool TXMLDocument::Write_Item(TFicheroZKV& fichero, TItemXML const& item, int profundidad) {
  DString nombre = Nombre_Escrito(item.nombre);
  if (nombre.IsEmpty()) return true;
  Salida salida(fichero);
  Escribe_Item(salida, item, profundidad < 0 ? 0 : profundidad, nombre);
  return salida.Vuelca();
}

bool TXMLDocument::Write(TFicheroZKV& fichero, TItemXML const& raiz) {
  // A document needs its root element: without one nothing is written.
  DString nombre = Nombre_Escrito(raiz.nombre);
  if (nombre.IsEmpty()) return false;
  Salida salida(fichero);
  if (declaracion) salida.Pon(kDeclaracion);
  Escribe_Item(salida, raiz, 0, nombre);
  return salida.Vuelca();
}

bool TXMLDocument::Write_File(TStringNomFitx const& nombre, TItemXML const& raiz, DString& error) {
  if (Nombre_Escrito(raiz.nombre).IsEmpty()) {
    error = kErrorRaiz;
    return false;
  }
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE, nullptr)) {
    error = Texto_Con_Nombre(kLineaNoAbreEscritura, nombre.c_str());
    return false;
  }
  bool escrito = Write(fichero, raiz);
  DString cierre;
  // The first close ends the writing, the second puts the new file in place (or drops it after a
  // failed write, leaving the old one).
  bool cerrado = fichero.Cierra(&cierre);
  cerrado = fichero.Cierra(&cierre) && cerrado;
  if (escrito && cerrado) return true;
  error = Texto_Con_Nombre(kLineaNoAbreEscritura, nombre.c_str());
  if (!cierre.IsEmpty()) error << " (" << cierre << ")";
  return false;
}

bool TXMLDocument::Write_Text(DString& texto, TItemXML const& raiz, DString& error) {
  texto.Vacia();
  if (Nombre_Escrito(raiz.nombre).IsEmpty()) {
    error = kErrorRaiz;
    return false;
  }
  TFicheroZKVdatos fichero(FZKV_WRITE | FZKV_TEXT, kPasoTexto);
  if (!Write(fichero, raiz)) {
    error = kErrorRaiz;
    return false;
  }
  int n = 0;
  std::unique_ptr<char[]> bytes(fichero.Cierra_Retornando_Ptr(n));
  char* p = texto.pchar(n);
  if (n > 0) std::memcpy(p, bytes.get(), static_cast<size_t>(n));
  p[n] = 0;
  texto.SetCodepage(TCodePages::kUtf8);
  return true;
}
