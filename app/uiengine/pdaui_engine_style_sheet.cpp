/*
 * Parses style text into rules and writes their declarations into an XML tree as attributes. Parse
 * reduces the text to one line per rule, builds a rule from each and sorts the list from weakest
 * to strongest. Apply walks that list in order for every node, so a stronger rule simply
 * overwrites what a weaker one set. Parse therefore has to finish before Apply, and the landscape
 * setting has to be right by the time Apply runs.
 */
#include "app/uiengine/pdaui_engine_style_sheet.h"

#include <cstring>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"

namespace {

// Element names in skins are ASCII; the rule's tag is folded the same way whatever the code page.
void Minusculas(DString& texto) {
  for (int i = 0; i < texto.strlen(); ++i) {
    char c = texto[i];
    if (c >= 'A' && c <= 'Z') texto[i] = static_cast<char>(c - 'A' + 'a');
  }
}

// Spaces at both ends only (tabs stay).
void Sin_Espacios(DString& texto) { texto.Saca_Espacios_AntesDespues(); }

// The pieces between separators, empty ones dropped.
void Trocea(DString const& texto, char separador, Vector<DString>& piezas) {
  // Callers reuse the same list, so the pieces of the previous text go first. "a,,b" cut at ','
  // gives "a" and "b".
  piezas.Clear(true);
  char const* c = texto.c_str();
  while (true) {
    char const* s = std::strchr(c, separador);
    int largo = s != nullptr ? static_cast<int>(s - c) : static_cast<int>(std::strlen(c));
    if (largo > 0) {
      DString pieza;
      pieza.memcpy(c, largo);
      piezas.Add(&pieza);
    }
    if (s == nullptr) break;
    c = s + 1;
  }
}

// A further selector of a comma group, kept until every line has had its turn.
struct Pendiente {
  DString selector;
  DString declaraciones;
};

// Builds one rule from a selector and its declarations and inserts it at its sorted place; an empty
// selector makes none.
void Crea_Regla(VectorPO<TPDAUIEngineStyleSheet::Rule>& reglas, DString selector, DString declaraciones,
                int orden) {
  selector.Trim();
  declaraciones.Trim();
  if (selector.IsEmpty()) return;
  auto* regla = new TPDAUIEngineStyleSheet::Rule();
  regla->declarations = declaraciones;
  regla->order = orden;
  Vector<DString> piezas(8, 8);
  Trocea(selector, ' ', piezas);
  for (int32_t i = 0; i < piezas.Count(); ++i) {
    DString pieza = piezas.Item(i);
    TPDAUIEngineStyleSheet::SelectorItem item;
    // The suffix is taken off first because the id is everything after '#'. For
    // 'button.big#ok:Landscape' the weights are 1 for the suffix, 100 for the id and 11 for tag
    // and class, 112 in all.
    if (pieza.strstr(":Landscape") >= 0) {
      item.landscapeOnly = true;
      pieza.Sustituye(":Landscape", "");
      regla->specificity += 1;
    }
    int almohadilla = pieza.strchr('#');
    if (almohadilla >= 0) {
      item.id = pieza.Mid2(almohadilla + 1, -1);
      pieza = pieza.SubString(0, almohadilla);
      regla->specificity += 100;
    }
    if (!pieza.IsEmpty()) {
      int punto = pieza.strchr('.');
      if (punto >= 0) {
        item.tag = pieza.SubString(0, punto);
        item.className = pieza.Mid2(punto + 1, -1);
        regla->specificity += 11;
      } else {
        item.tag = pieza;
        regla->specificity += 1;
      }
      // Only the tag is folded; id and class are compared with the case they were written in.
      Minusculas(item.tag);
    }
    regla->Add(&item);
  }
  reglas.Add(regla);
}

// Parse gives every rule a different order, so two rules never tie and the sort need not be
// stable.
int Compara_Reglas(TPDAUIEngineStyleSheet::Rule const* a, TPDAUIEngineStyleSheet::Rule const* b, void*) {
  if (*a < *b) return -1;
  if (*b < *a) return 1;
  return 0;
}

bool Coincide(TPDAUIEngineStyleSheet::SelectorItem const& item, TPDAUIEngineXml const& nodo) {
  // The name first: it needs no search through the attributes.
  if (!item.tag.IsEmpty() && item.tag != nodo.name) return false;
  // A node without the attribute yields the empty default, which cannot equal a selector's
  // non-empty id or class.
  DString valor;
  if (!item.id.IsEmpty() && item.id != nodo.GetAttribute(valor, "id", "")) return false;
  if (!item.className.IsEmpty() && item.className != nodo.GetAttribute(valor, "class", "")) return false;
  if (item.landscapeOnly) {
    if (g_PDAUIEngineSkinSettings == nullptr || !g_PDAUIEngineSkinSettings->landscape) return false;
  }
  return true;
}

}  // namespace

// Works from the last item up through the parents. For 'page panel button' the node must be the
// button, then the nearest panel above it is taken, then a page above that panel. Taking the
// nearest leaves the most ancestors for the remaining items, so no other choice needs trying after
// a failure.
bool TPDAUIEngineStyleSheet::Rule::Matches(TPDAUIEngineXml const& nodo) const {
  int32_t n = Count();
  if (n == 0) return false;
  if (!Coincide(Item(n - 1), nodo)) return false;
  TPDAUIEngineXml const* actual = &nodo;
  for (int32_t i = n - 2; i >= 0; --i) {
    TPDAUIEngineXml const* ancestro = actual->parent;
    while (ancestro != nullptr && !Coincide(Item(i), *ancestro)) ancestro = ancestro->parent;
    if (ancestro == nullptr) return false;
    actual = ancestro;
  }
  return true;
}

void TPDAUIEngineStyleSheet::Parse(VectorPO<Rule>& reglas, char const* texto) {
  reglas.Clear(true);
  DString trabajo(texto != nullptr ? texto : "");
  // Line breaks become spaces first because '\n' is about to mean the end of a rule. 'button {
  // color: red }' turns into the line 'button = color: red', which is split at its first '='.
  trabajo.Sustituye('\n', ' ');
  trabajo.Sustituye('\r', ' ');
  trabajo.Sustituye('\t', ' ');
  trabajo.Sustituye('{', '=');
  trabajo.Sustituye('}', '\n');

  // Comments; the end is looked for from the opening itself, so that '/*/' closes itself.
  while (true) {
    int abre = trabajo.strstr("/*");
    if (abre < 0) break;
    char const* c = std::strstr(trabajo.c_str() + abre, "*/");
    if (c == nullptr) {
      trabajo = trabajo.SubString(0, abre);
      break;
    }
    int cierra = static_cast<int>(c - trabajo.c_str());
    trabajo.Elimina(abre, cierra + 2 - abre);
  }

  Vector<DString> lineas(100, 100);
  Trocea(trabajo, '\n', lineas);
  // Further selectors of comma groups become rules ordered after every line of the text.
  Vector<Pendiente> grupos(10, 10);
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    DString linea = lineas.Item(i);
    linea.Trim();
    int igual = linea.strchr('=');
    if (igual < 0) continue;
    DString selector = linea.SubString(0, igual);
    DString declaraciones = linea.Mid2(igual + 1, -1);
    if (selector.strchr(',') >= 0) {
      Vector<DString> piezas(4, 4);
      Trocea(selector, ',', piezas);
      if (piezas.Count() == 0) continue;
      // With the lines 'a, b {..}' and 'c {..}', a gets order 0, c gets 1 and b gets 2. At equal
      // specificity b therefore overrides c, although it was written earlier.
      for (int32_t k = 1; k < piezas.Count(); ++k) {
        Pendiente p;
        p.selector = piezas.Item(k);
        p.declaraciones = declaraciones;
        grupos.Add(&p);
      }
      selector = piezas.Item(0);
    }
    Crea_Regla(reglas, selector, declaraciones, i);
  }
  for (int32_t k = 0; k < grupos.Count(); ++k) {
    Crea_Regla(reglas, grupos.Item(k).selector, grupos.Item(k).declaraciones, lineas.Count() + k);
  }
  if (reglas.Count() > 1) reglas.QuickSort(0, reglas.Count() - 1, Compara_Reglas, nullptr);
}

void TPDAUIEngineStyleSheet::Apply(VectorPO<Rule> const& reglas, TPDAUIEngineXml& nodo) {
  // The names written in the XML are protected from unimportant declarations.
  Vector<DString> protegidos(10, 10);
  // Taken once before the rules run, so attributes added by a rule are not protected and stronger
  // rules can replace them.
  nodo.GetAttributeNames(protegidos);
  Vector<DString> piezas(10, 10);
  for (int32_t r = 0; r < reglas.Count(); ++r) {
    Rule const& regla = reglas.Item(r);
    if (!regla.Matches(nodo)) continue;
    Trocea(regla.declarations, ';', piezas);
    for (int32_t i = 0; i < piezas.Count(); ++i) {
      DString pieza = piezas.Item(i);
      Sin_Espacios(pieza);
      int dos_puntos = pieza.strchr(':');
      if (dos_puntos < 0) continue;
      DString propiedad = pieza.SubString(0, dos_puntos);
      DString valor = pieza.Mid2(dos_puntos + 1, -1);
      bool importante = valor.strstr("!important") >= 0;
      if (importante) {
        // The form with the blank goes first, so that 'red !important' leaves 'red' without a
        // trailing space.
        valor.Sustituye(" !important", "");
        valor.Sustituye("!important", "");
      }
      int32_t protegido = -1;
      for (int32_t k = 0; k < protegidos.Count(); ++k) {
        if (protegidos.Item(k) == propiedad) {
          protegido = k;
          break;
        }
      }
      if (protegido >= 0) {
        if (!importante) continue;
        // The name loses its protection with the first important declaration; after that, later
        // rules may overwrite it with or without the mark.
        protegidos.Delete_At(protegido);
      }
      nodo.SetAttribute(propiedad.c_str(), valor.c_str());
    }
  }
  // Children come after their parent, so selectors that test an ancestor's id or class see the
  // values the rules have already written there.
  for (int32_t i = 0; i < nodo.children.Count(); ++i) Apply(reglas, nodo.children.Item(i));
}
