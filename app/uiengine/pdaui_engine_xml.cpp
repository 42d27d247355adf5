#include "app/uiengine/pdaui_engine_xml.h"

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Es_Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text between two indexes (the second excluded); empty when the range is empty.
DString Trozo(char const* texto, int desde, int hasta) {
  DString trozo;
  if (hasta > desde) trozo.memcpy(texto + desde, hasta - desde);
  return trozo;
}

// Numbers in skins are written with a point whatever the user's locale.
locale_t Locale_C() {
  static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Truncated toward zero and held inside the range of int: a huge size in a skin must not become an
// undefined conversion.
int Trunca(float valor) {
  if (std::isnan(valor)) return 0;
  if (valor >= 2147483647.0f) return INT_MAX;
  if (valor <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(valor);
}

}  // namespace

struct TPDAUIEngineXml::Lectura {
  char* texto;
  bool demasiado_profundo;
};

TPDAUIEngineXml::TPDAUIEngineXml() : attributes(10, 10), children(10, 10, true), parent(nullptr) {}

TPDAUIEngineXml::~TPDAUIEngineXml() = default;

bool TPDAUIEngineXml::Parse(char* texto) {
  if (texto == nullptr) return false;
  size_t largo = std::strlen(texto);
  if (largo == 0 || largo > static_cast<size_t>(INT_MAX)) return false;
  return ParseRange(texto, 0, static_cast<int>(largo) - 1);
}

bool TPDAUIEngineXml::ParseRange(char* texto, int primero, int ultimo) {
  if (texto == nullptr) return false;
  if (primero < 0) primero = 0;
  // A NUL inside the range ends it: nothing past the text's end is ever read.
  for (int i = primero; i <= ultimo; ++i) {
    if (texto[i] == 0) {
      ultimo = i - 1;
      break;
    }
  }
  if (ultimo < primero) return false;
  Lectura lectura{texto, false};
  TPDAUIEngineXml nuevo;
  if (!nuevo.Lee(lectura, primero, ultimo, 0) || lectura.demasiado_profundo) return false;
  Toma(nuevo);
  return true;
}

void TPDAUIEngineXml::Toma(TPDAUIEngineXml& otro) {
  name = otro.name;
  for (int32_t i = 0; i < otro.attributes.Count(); ++i) attributes.Insert(&otro.attributes.Item(i));
  otro.attributes.Clear(false);
  for (int32_t i = 0; i < otro.children.Count(); ++i) {
    TPDAUIEngineXml* hijo = &otro.children.Item(i);
    hijo->parent = this;
    children.Insert(hijo);
  }
  otro.children.Clear(false);
}

bool TPDAUIEngineXml::Lee(Lectura& lectura, int primero, int fin, int profundidad) {
  char* t = lectura.texto;
  auto en = [t, fin](int i) -> char { return i <= fin ? t[i] : '\0'; };

  // Markup declarations (comments, document types) are blanked in the buffer before anything else.
  // A child's range lies inside its parent's, which is blanked already: only the outermost call scans.
  for (int i = primero; profundidad == 0 && i <= fin; ++i) {
    if (t[i] == '<' && en(i + 1) == '!') {
      int j = i;
      while (j <= fin && t[j] != '>') ++j;
      int hasta = j <= fin ? j : fin;
      std::memset(t + i, ' ', static_cast<size_t>(hasta - i + 1));
      i = hasta;
    }
  }

  // The first "<" that opens no processing instruction.
  int p = primero;
  while (p <= fin && !(t[p] == '<' && en(p + 1) != '?')) ++p;
  if (p > fin || p >= fin - 1) return false;
  // Only an element counts toward the limit: stretches of character data are tried one level deeper.
  if (profundidad > kMaxDepth) {
    lectura.demasiado_profundo = true;
    return false;
  }

  // Only a space, "/" or ">" ends the name.
  ++p;
  int inicio = p;
  while (p <= fin && t[p] != ' ' && t[p] != '/' && t[p] != '>') ++p;
  name = Trozo(t, inicio, p);

  while (p <= fin && t[p] != '>' && t[p] != '/') {
    while (p <= fin && Es_Blanco(t[p])) ++p;
    if (p > fin || t[p] == '>' || t[p] == '/') break;
    int nombre_inicio = p;
    while (p <= fin && t[p] != '=' && t[p] != '>' && t[p] != '/') ++p;
    int nombre_fin = p;
    // Over the "=", the blanks and the opening quote.
    ++p;
    while (p <= fin && (t[p] == ' ' || t[p] == '\r' || t[p] == '\n')) ++p;
    ++p;
    int valor_inicio = p;
    while (p <= fin && t[p] != '"' && t[p] != '\'' && t[p] != '>' && t[p] != '/') ++p;
    int valor_fin = p <= fin ? p : fin + 1;

    // The name without spaces and tabs at its ends; one string is built and handed to the list.
    while (nombre_inicio < nombre_fin && (t[nombre_inicio] == ' ' || t[nombre_inicio] == '\t')) ++nombre_inicio;
    while (nombre_fin > nombre_inicio && (t[nombre_fin - 1] == ' ' || t[nombre_fin - 1] == '\t')) --nombre_fin;
    int largo_nombre = nombre_fin - nombre_inicio;
    int largo_valor = valor_fin > valor_inicio ? valor_fin - valor_inicio : 0;
    auto* atributo = new DString();
    char* destino = atributo->pchar(largo_nombre + 1 + largo_valor);
    std::memcpy(destino, t + nombre_inicio, static_cast<size_t>(largo_nombre));
    destino[largo_nombre] = '=';
    if (largo_valor > 0) std::memcpy(destino + largo_nombre + 1, t + valor_inicio, static_cast<size_t>(largo_valor));
    destino[largo_nombre + 1 + largo_valor] = 0;
    if (largo_valor > 0 && std::memchr(t + valor_inicio, '&', static_cast<size_t>(largo_valor)) != nullptr) {
      // Only the value is decoded: the name is put back in front afterwards.
      DString valor = Trozo(t, valor_inicio, valor_fin);
      valor.Sustituye("&lt;", "<");
      valor.Sustituye("&gt;", ">");
      *atributo = Trozo(t, nombre_inicio, nombre_fin);
      *atributo << '=' << valor;
    }
    attributes.Insert(atributo);

    if (p > fin || t[p] == '>') break;
    ++p;
    if (p <= fin && t[p] == '>') break;
  }

  while (p <= fin && t[p] != '>') ++p;
  // A start tag not closed within the range keeps what was read.
  if (p > fin) return true;
  if (t[p - 1] == '/') return true;

  // The closing tag is taken to start at the last "<" of the range; its name is not compared.
  int contenido = p + 1;
  int cierre = fin;
  while (cierre >= contenido && t[cierre] != '<') --cierre;
  if (cierre < contenido) return true;

  // Children by counting tag depth; character data between them is passed over.
  int limite = cierre - 1;
  int nivel = 0;
  int segmento = contenido;
  for (int q = contenido; q < limite; ++q) {
    if (nivel == 0) {
      while (q < limite && Es_Blanco(t[q])) ++q;
      if (q >= limite) break;
    }
    if (t[q] == '<' && en(q + 1) != '/') {
      ++nivel;
    } else if (t[q] == '/') {
      --nivel;
      while (q < cierre && t[q] != '>') ++q;
    }
    if (nivel == 0) {
      TPDAUIEngineXml* hijo = new TPDAUIEngineXml();
      int hasta = q + 1 <= fin ? q + 1 : fin;
      if (hijo->Lee(lectura, segmento, hasta, profundidad + 1)) {
        hijo->parent = this;
        children.Insert(hijo);
      } else {
        delete hijo;
        if (lectura.demasiado_profundo) return false;
      }
      segmento = q;
    }
  }
  return true;
}

DString& TPDAUIEngineXml::GetAttribute(DString& resultado, char const* nombre, char const* defecto,
                                       int variante) const {
  if (nombre == nullptr) nombre = "";
  size_t largo = std::strlen(nombre);
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    char const* a = attributes.Item(i).c_str();
    if (std::strncmp(a, nombre, largo) != 0 || a[largo] != '=') continue;
    char const* valor = a + largo + 1;
    if (*valor == 0 || variante == -1) {
      resultado = valor;
      return resultado;
    }
    if (variante < 0 || variante > 3) continue;
    // The non-empty pieces between commas, untrimmed.
    char const* pieza[4] = {nullptr, nullptr, nullptr, nullptr};
    int largo_pieza[4] = {0, 0, 0, 0};
    int n = 0;
    for (char const* c = valor; *c != 0 && n < 4;) {
      char const* coma = std::strchr(c, ',');
      int l = coma != nullptr ? static_cast<int>(coma - c) : static_cast<int>(std::strlen(c));
      if (l > 0) {
        pieza[n] = c;
        largo_pieza[n] = l;
        ++n;
      }
      if (coma == nullptr) break;
      c = coma + 1;
    }
    int elegida = 0;
    if (variante == 1 && n >= 2) elegida = 1;
    if (variante == 2 && n >= 3) elegida = 2;
    if (variante == 3) elegida = n >= 4 ? 3 : (n >= 2 ? 1 : 0);
    // A value of commas only holds no piece: it reads as the empty value it amounts to.
    // The result may hold a longer text from before: the piece is copied with its own terminator.
    resultado = n > 0 ? std::string(pieza[elegida], static_cast<size_t>(largo_pieza[elegida])).c_str() : "";
    return resultado;
  }
  resultado = defecto != nullptr ? defecto : "";
  return resultado;
}

int TPDAUIEngineXml::GetAttributeInt(char const* nombre, int defecto, float factor, int variante) const {
  DString texto;
  GetAttribute(texto, nombre, "", variante);
  if (texto.IsEmpty()) return Trunca(static_cast<float>(defecto) * factor);
  long valor = std::strtol(texto.c_str(), nullptr, 10);
  if (valor > INT_MAX) valor = INT_MAX;
  if (valor < INT_MIN) valor = INT_MIN;
  return Trunca(static_cast<float>(valor) * factor);
}

float TPDAUIEngineXml::GetAttributeFloat(char const* nombre, float defecto, int variante) const {
  DString texto;
  GetAttribute(texto, nombre, "", variante);
  if (texto.IsEmpty()) return defecto;
  return strtof_l(texto.c_str(), nullptr, Locale_C());
}

bool TPDAUIEngineXml::GetAttributeBool(char const* nombre, bool defecto, int variante) const {
  DString texto;
  GetAttribute(texto, nombre, "", variante);
  if (texto.IsEmpty()) return defecto;
  return texto == "True" || texto == "true";
}

void TPDAUIEngineXml::SetAttribute(char const* nombre, char const* valor) {
  if (nombre == nullptr) nombre = "";
  size_t largo = std::strlen(nombre);
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    char const* a = attributes.Item(i).c_str();
    if (std::strncmp(a, nombre, largo) == 0 && a[largo] == '=') {
      attributes.Delete_At(i);
      break;
    }
  }
  DString atributo(nombre);
  atributo << '=' << (valor != nullptr ? valor : "");
  attributes.Add(&atributo);
}

void TPDAUIEngineXml::GetAttributeNames(Vector<DString>& nombres) const {
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    DString const& a = attributes.Item(i);
    int igual = a.strchr('=');
    DString nombre = igual >= 0 ? a.SubString(0, igual) : DString();
    nombres.Add(&nombre);
  }
}

TPDAUIEngineXml* TPDAUIEngineXml::FindChild(char const* nombre) const {
  for (int32_t i = 0; i < children.Count(); ++i) {
    TPDAUIEngineXml& hijo = const_cast<TPDAUIEngineXml&>(children.Item(i));
    if (hijo.name == (nombre != nullptr ? nombre : "")) return &hijo;
  }
  return nullptr;
}

void TPDAUIEngineXml::FindDescendants(char const* nombre, VectorP<TPDAUIEngineXml>& encontrados) const {
  for (int32_t i = 0; i < children.Count(); ++i) {
    TPDAUIEngineXml& hijo = const_cast<TPDAUIEngineXml&>(children.Item(i));
    if (hijo.name == (nombre != nullptr ? nombre : "")) encontrados.Insert(&hijo);
    hijo.FindDescendants(nombre, encontrados);
  }
}

DString& TPDAUIEngineXml::GetChildAttribute(DString& resultado, char const* hijo, char const* nombre,
                                            char const* defecto, int variante) const {
  TPDAUIEngineXml const* nodo = FindChild(hijo);
  if (nodo == nullptr) {
    resultado = defecto != nullptr ? defecto : "";
    return resultado;
  }
  return nodo->GetAttribute(resultado, nombre, defecto, variante);
}

void TPDAUIEngineXml::CopyFrom(TPDAUIEngineXml const& otro) {
  if (&otro == this) return;
  Vector<DString> nombres(10, 10);
  otro.GetAttributeNames(nombres);
  DString valor;
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    otro.GetAttribute(valor, nombres.Item(i).c_str(), "", -1);
    SetAttribute(nombres.Item(i).c_str(), valor.c_str());
  }
  // The count is taken first: copying a node onto its own descendant must not chase its new children.
  int32_t n = otro.children.Count();
  for (int32_t i = 0; i < n; ++i) {
    TPDAUIEngineXml const& fuente = otro.children.Item(i);
    TPDAUIEngineXml* copia = new TPDAUIEngineXml();
    copia->name = fuente.name;
    copia->parent = this;
    children.Insert(copia);
    copia->CopyFrom(fuente);
  }
}
