#include "engine/base/palabras_str.h"

#include <cstring>

#include "engine/base/vectores.h"

namespace {

// A separator set is a C text (the byte 0 ends it, so it is never a separator), held as a table of
// 256 flags so that the hot loop asks one byte per character.
struct Conjunto {
  bool es[256] = {};
  explicit Conjunto(char const* separadores) {
    if (separadores == nullptr) return;
    for (char const* s = separadores; *s != 0; ++s) es[static_cast<unsigned char>(*s)] = true;
  }
  bool operator()(char c) const { return es[static_cast<unsigned char>(c)]; }
};

DString* Nueva_Palabra(char const* p, int n, int codepage) {
  DString* w = new DString();
  if (n > 0) {
    char* b = w->pcharF(n + 1);
    std::memcpy(b, p, static_cast<size_t>(n));
    b[n] = 0;
  }
  if (codepage >= 0) w->SetCodepage(codepage);
  return w;
}

// The copying splitters share one walk; `mantiene` keeps the ending separator in each word.
void Separa(char const* texto, char const* separadores, Vector<DString>& palabras, int maximo, bool vacias,
            int codepage, bool mantiene) {
  palabras.Clear(true);
  // A maximum of 0 words yields none: there is no last word that could take the rest.
  if (maximo == 0) return;
  if (maximo < 0) maximo = -1;
  int len = texto == nullptr ? 0 : static_cast<int>(std::strlen(texto));
  Conjunto es_separador(separadores);
  int inicio = 0;
  for (int i = 0; i < len; ++i) {
    if (!es_separador(texto[i])) continue;
    if (i == 0 && !vacias) continue;
    if (maximo >= 0 && palabras.Count() >= maximo) continue;
    int n = i - inicio;
    if (n > 0 || vacias) {
      palabras.Insert(Nueva_Palabra(texto + inicio, mantiene ? n + 1 : n, codepage));
    }
    inicio = i + 1;
  }
  if (inicio >= len) return;
  if (maximo < 0 || palabras.Count() < maximo) {
    palabras.Insert(Nueva_Palabra(texto + inicio, len - inicio, codepage));
  } else {
    // The last of the maximum words keeps the unsplit rest, with the separator that was cut before it.
    DString& ultima = palabras.Last();
    if (!mantiene) ultima += texto[inicio - 1];
    ultima += texto + inicio;
  }
}

}  // namespace

// ---- Copying splitters ----

bool CDString::Separa_En_Palabras(char const* separadores, Vector<DString>& palabras, int maximo, bool vacias,
                                  int codepage) const {
  Separa(m_str, separadores, palabras, maximo, vacias, codepage, false);
  return true;
}

bool CDString::Separa_En_Palabras_Y_Mantiene(char const* separadores, Vector<DString>& palabras, int maximo,
                                             bool vacias, int codepage) const {
  Separa(m_str, separadores, palabras, maximo, vacias, codepage, true);
  return true;
}

bool CDString::Separa_En_Palabras_SinEspacios(char const* separadores, Vector<DString>& palabras, int maximo,
                                              int vacias_si_no_cero) const {
  Separa(m_str, separadores, palabras, maximo, vacias_si_no_cero != 0, 0, false);
  for (int32_t i = 0; i < palabras.Count(); ++i) palabras[i].Saca_Espacios_AntesDespues();
  return true;
}

bool CDString::Separa_en_Dos_Por(DString& antes, DString& despues, char c) const {
  int pos = strchr(c);
  if (pos <= 0 || c == 0) return false;
  // Both parts are taken before either output is written: an output may be this very text.
  DString a = SubString(0, pos);
  DString d = SubString(pos + 1, strlen());
  antes = a;
  despues = d;
  return true;
}

// ---- TPalabrasStr ----

TPalabrasStr::TPalabrasStr(DString& texto, char const* separadores, int32_t maximo, bool vacias) {
  Lee(texto, separadores, maximo, vacias);
}

TPalabrasStr::TPalabrasStr(TPalabrasStr const& otro) { *this = otro; }

TPalabrasStr& TPalabrasStr::operator=(TPalabrasStr const& otro) {
  if (this == &otro) return *this;
  if (otro.tabla_ != nullptr) {
    if (capacidad_tabla_ < otro.n) {
      delete[] tabla_;
      tabla_ = new char*[static_cast<size_t>(otro.n)];
      capacidad_tabla_ = otro.n;
    }
    std::memcpy(tabla_, otro.tabla_, static_cast<size_t>(otro.n) * sizeof(char*));
  } else {
    delete[] tabla_;
    tabla_ = nullptr;
    capacidad_tabla_ = 0;
    std::memcpy(internas_, otro.internas_, sizeof(internas_));
  }
  n = otro.n;
  return *this;
}

TPalabrasStr::~TPalabrasStr() { delete[] tabla_; }

void TPalabrasStr::Vacia() {
  n = 0;
  delete[] tabla_;
  tabla_ = nullptr;
  capacidad_tabla_ = 0;
}

CDString TPalabrasStr::operator[](int32_t i) const {
  if (!Existe(i)) return CDString();
  return CDString(Palabras()[i]);
}

int32_t TPalabrasStr::Lee(DString& texto, char const* separadores, int32_t maximo, bool vacias) {
  n = 0;
  char* p = texto.pchar(0);
  int32_t len = texto.strlen();

  // Pass 1: separators become terminators and the words are counted from above (with `vacias` false a
  // trailing separator counts a word that pass 2 will not find), which sizes the table.
  Conjunto es_separador(separadores);
  int32_t cuenta = 1;
  for (int32_t i = 0; i < len; ++i) {
    if (!es_separador(p[i])) continue;
    if (maximo > 0 && cuenta >= maximo) break;
    p[i] = 0;
    if (i == 0) {
      if (vacias) ++cuenta;
    } else if (vacias || p[i - 1] != 0) {
      ++cuenta;
    }
  }

  char** palabras = internas_;
  if (cuenta > kPalabrasInternas) {
    if (capacidad_tabla_ < cuenta) {
      delete[] tabla_;
      tabla_ = new char*[static_cast<size_t>(cuenta)];
      capacidad_tabla_ = cuenta;
    }
    palabras = tabla_;
  } else {
    delete[] tabla_;
    tabla_ = nullptr;
    capacidad_tabla_ = 0;
  }

  int32_t inicio = 0;
  if (!vacias) {
    while (inicio < len && p[inicio] == 0) ++inicio;
  }
  palabras[0] = p + inicio;
  n = 1;
  if (inicio >= len) return n;
  // Pass 2: a word starts after every terminator; the text's own terminator starts none.
  for (int32_t i = inicio + 1; i < len && n < cuenta; ++i) {
    if (p[i - 1] == 0 && (vacias || p[i] != 0)) palabras[n++] = p + i;
  }
  return n;
}

// ---- TKeyValueList ----

void TKeyValueList::Read(DString const& texto, char const* separadores) {
  Clear(true);
  if (separadores == nullptr || separadores[0] == 0) separadores = "\r\n";
  Vector<DString> lineas(0, 32);
  texto.Separa_En_Palabras(separadores, lineas, -1, false);
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    TKeyValue* par = new TKeyValue();
    if (lineas[i].Separa_Por_Asignacion(par->key, par->value)) {
      par->key.Saca_EspaciosTabs_AntesDespues();
      if (!par->key.IsEmpty()) {
        Insert(par);
        continue;
      }
    }
    delete par;
  }
}

bool TKeyValueList::Find(char const* key, DString& value) const {
  char const* buscada = key == nullptr ? "" : key;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!Exists(i)) continue;
    TKeyValue const& par = (*this)[i];
    if (std::strcmp(par.key.c_str(), buscada) == 0) {
      value = par.value;
      return true;
    }
  }
  return false;
}

DString TKeyValueList::Get(char const* key) const {
  DString value;
  Find(key, value);
  return value;
}
