#include "engine/base/item_xml.h"

#include <cstring>

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "platform/file_names.h"

namespace {

constexpr int kCapacidadHijos = 20;
constexpr int kPasoHijos = 1000;
// The longest reference read as one: "&#x10FFFF;" with a few leading zeros. An "&" whose ";" lies
// farther away is text, so a lone "&" never swallows what follows it.
constexpr int kMaxEntidad = 16;

// The code page a number stands for: 0 is the process default, and 0 as the default or 1 is the
// system's ANSI code page.
int Codepage_Efectivo(int codepage) {
  if (codepage == 0) codepage = DUString::default_codepage;
  return codepage == 0 || codepage == 1 ? plat::kSystemAnsiCodepage : codepage;
}

// The header value a conversion into the process code page records.
int Codepage_Proceso_Registrado() { return DUString::default_codepage == 1 ? 0 : DUString::default_codepage; }

bool Es_Ascii(char const* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

// The characters of XML 1.0.
bool Es_Caracter_Xml(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// A numeric character reference "#N" or "#xH" (without "&" and ";"); false when it is none or names
// no XML character.
bool Lee_Referencia(char const* p, int n, uint32_t& codigo) {
  if (n < 2 || p[0] != '#') return false;
  int i = 1;
  int base = 10;
  if (p[1] == 'x') {
    base = 16;
    i = 2;
  }
  if (i >= n) return false;
  uint32_t valor = 0;
  for (; i < n; ++i) {
    char c = p[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    valor = valor * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    if (valor > 0x10FFFF) return false;
  }
  if (!Es_Caracter_Xml(valor)) return false;
  codigo = valor;
  return true;
}

// The bytes of one character in the process code page; 0 when it has none.
int Bytes_Proceso(uint32_t codigo, char* salida, int capacidad) {
  char16_t unidades[3] = {};
  if (codigo >= 0x10000) {
    uint32_t v = codigo - 0x10000;
    unidades[0] = static_cast<char16_t>(0xD800 + (v >> 10));
    unidades[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  } else {
    unidades[0] = static_cast<char16_t>(codigo);
  }
  DString texto(unidades);
  int n = texto.strlen();
  if (n == 0 || n > capacidad) return 0;
  std::memcpy(salida, texto.c_str(), static_cast<size_t>(n));
  return n;
}

// Decodes the entities of the text in place; every reference is at least as long as what it stands
// for, so the text never grows. The new length.
int Decodifica_Entidades(char* p, int n) {
  int escrito = 0;
  for (int i = 0; i < n;) {
    if (p[i] != '&') {
      p[escrito++] = p[i++];
      continue;
    }
    int fin = -1;
    for (int k = i + 1; k < n && k <= i + kMaxEntidad; ++k) {
      if (p[k] == ';') {
        fin = k;
        break;
      }
      if (p[k] == '&') break;
    }
    int consumido = 0;
    char bytes[8];
    int nbytes = 0;
    if (fin > 0) {
      char const* nombre = p + i + 1;
      int longitud = fin - i - 1;
      consumido = fin - i + 1;
      auto es = [&](char const* e) {
        return longitud == static_cast<int>(std::strlen(e)) && std::memcmp(nombre, e, static_cast<size_t>(longitud)) == 0;
      };
      uint32_t codigo = 0;
      if (es("lt")) {
        bytes[nbytes++] = '<';
      } else if (es("gt")) {
        bytes[nbytes++] = '>';
      } else if (es("amp")) {
        bytes[nbytes++] = '&';
      } else if (es("apos")) {
        bytes[nbytes++] = '\'';
      } else if (es("quot")) {
        bytes[nbytes++] = '"';
      } else if (Lee_Referencia(nombre, longitud, codigo)) {
        nbytes = Bytes_Proceso(codigo, bytes, consumido < static_cast<int>(sizeof(bytes)) ? consumido : 8);
      }
    }
    if (nbytes == 0) {
      p[escrito++] = p[i++];
      continue;
    }
    std::memcpy(p + escrito, bytes, static_cast<size_t>(nbytes));
    escrito += nbytes;
    i += consumido;
  }
  return escrito;
}

// Length of the well-formed UTF-8 sequence of an XML character at p (n bytes left); 0 when none.
int Caracter_Utf8_Valido(unsigned char const* p, int n) {
  int tomados;
  bool valido;
  char32_t c = TCodePages::Decodifica_Utf8(p, n, tomados, valido);
  return valido && Es_Caracter_Xml(c) ? tomados : 0;
}

}  // namespace

void Decodifica_Valor_XML(DString& valor, char const* crudo, int n, int codepage, bool entidades) {
  if (crudo == nullptr || n <= 0) {
    valor.Vacia();
    valor.SetCodepage(Codepage_Proceso_Registrado());
    return;
  }
  char* p = valor.pchar(n);
  std::memmove(p, crudo, static_cast<size_t>(n));
  p[n] = 0;
  // ASCII reads the same in every code page the reader meets, so only other text is converted.
  if (codepage >= 0 && Codepage_Efectivo(codepage) != Codepage_Efectivo(0) && !Es_Ascii(p, n)) {
    valor.SetCodepage(codepage);
    valor.ChangeCodepage(-1);
  } else {
    valor.SetCodepage(Codepage_Proceso_Registrado());
  }
  if (!entidades) return;
  int longitud = valor.strlen();
  if (valor.strchr('&') < 0) return;
  char* q = valor.pchar(longitud);
  int nueva = Decodifica_Entidades(q, longitud);
  q[nueva] = 0;
}

// ---- TItemXML ----

TItemsGPX::TItemsGPX() : VectorP<TItemXML>(kCapacidadHijos, kPasoHijos, true) {}

TItemXML::TItemXML(char const* nombre) : nombre(nombre) {}

TItemXML::~TItemXML() { delete hijos; }

void TItemXML::Clear() {
  delete hijos;
  hijos = nullptr;
  nombre.Vacia();
  atributo = true;
  declaracion = false;
}

void TItemXML::Swap(TItemXML& otro) {
  DString t;
  t = nombre;
  nombre = otro.nombre;
  otro.nombre = t;
  t = valor;
  valor = otro.valor;
  otro.valor = t;
  bool b = atributo;
  atributo = otro.atributo;
  otro.atributo = b;
  b = declaracion;
  declaracion = otro.declaracion;
  otro.declaracion = b;
  TItemsGPX* h = hijos;
  hijos = otro.hijos;
  otro.hijos = h;
  void* m = handle;
  handle = otro.handle;
  otro.handle = m;
}

void TItemXML::Add_Item(TItemXML* item) {
  if (hijos == nullptr) hijos = new TItemsGPX();
  hijos->Insert(item, -1);
}

TItemXML* TItemXML::New_Child(char const* nombre) {
  TItemXML* item = new TItemXML(nombre);
  Add_Item(item);
  return item;
}

void TItemXML::Add_Child(char const* nombre, char const* valor, bool atributo) {
  TItemXML* item = New_Child(nombre);
  item->valor = valor;
  item->atributo = atributo;
}

void TItemXML::Add_Child_Int(char const* nombre, int valor, bool atributo) {
  DString texto;
  texto << valor;
  Add_Child(nombre, texto.c_str(), atributo);
}

int TItemXML::Num_Children() const { return hijos != nullptr ? hijos->Count() : 0; }

bool TItemXML::Has_Child(int indice) const { return hijos != nullptr && hijos->Exists(indice); }

TItemXML& TItemXML::Child(int indice) {
  // Without a list the index is checked against an empty one, so a bad index is the container error.
  static TItemsGPX const vacia;
  if (hijos == nullptr) return const_cast<TItemXML&>(vacia[indice]);
  return (*hijos)[indice];
}

TItemXML const& TItemXML::Child(int indice) const { return const_cast<TItemXML*>(this)->Child(indice); }

TItemXML const* TItemXML::Find(char const* nombre) const {
  if (this->nombre.Strcmp(nombre) == 0) return this;
  for (int i = 0; i < Num_Children(); ++i) {
    TItemXML const* encontrado = (*hijos)[i].Find(nombre);
    if (encontrado != nullptr) return encontrado;
  }
  return nullptr;
}

TItemXML* TItemXML::Find(char const* nombre) {
  return const_cast<TItemXML*>(static_cast<TItemXML const*>(this)->Find(nombre));
}

CDString TItemXML::Child_Value(char const* nombre) const {
  for (int i = 0; i < Num_Children(); ++i) {
    TItemXML const& hijo = (*hijos)[i];
    if (hijo.nombre.Strcmp(nombre) == 0) return CDString(hijo.valor.c_ptr());
  }
  return CDString();
}

DString TItemXML::Value_Escaped() const {
  DString utf8(valor);
  utf8.ChangeCodepage(TCodePages::kUtf8);
  unsigned char const* p = reinterpret_cast<unsigned char const*>(utf8.c_str());
  int n = utf8.strlen();
  DString salida;
  // The escaped text is at most six times longer ("&quot;" for one byte).
  char* q = salida.pchar(n * 6 + 1);
  int escrito = 0;
  for (int i = 0; i < n;) {
    char const* entidad = nullptr;
    switch (p[i]) {
      case '"': entidad = "&quot;"; break;
      case '&': entidad = "&amp;"; break;
      case '\'': entidad = "&apos;"; break;
      case '<': entidad = "&lt;"; break;
      case '>': entidad = "&gt;"; break;
      // The reader drops white space at both ends and turns runs of it into one blank; as references
      // a value's tabs, line ends and repeated or outer blanks read back as they were.
      case '\t': entidad = "&#9;"; break;
      case '\n': entidad = "&#10;"; break;
      case '\r': entidad = "&#13;"; break;
      case ' ':
        if (escrito == 0 || q[escrito - 1] == ' ') entidad = "&#32;";
        break;
      default: break;
    }
    if (entidad != nullptr) {
      int l = static_cast<int>(std::strlen(entidad));
      std::memcpy(q + escrito, entidad, static_cast<size_t>(l));
      escrito += l;
      ++i;
      continue;
    }
    int l = Caracter_Utf8_Valido(p + i, n - i);
    if (l == 0) {
      ++i;
      continue;
    }
    std::memcpy(q + escrito, p + i, static_cast<size_t>(l));
    escrito += l;
    i += l;
  }
  // A blank written last would be dropped too; its byte had room for the reference.
  if (escrito > 0 && q[escrito - 1] == ' ') {
    std::memcpy(q + escrito - 1, "&#32;", 5);
    escrito += 4;
  }
  q[escrito] = 0;
  salida.SetCodepage(TCodePages::kUtf8);
  return salida;
}

void TItemXML::Set_Value_Decoded(char const* crudo, int codepage) {
  Decodifica_Valor_XML(valor, crudo, crudo != nullptr ? static_cast<int>(std::strlen(crudo)) : 0, codepage, true);
}
