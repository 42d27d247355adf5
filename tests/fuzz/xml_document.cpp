// The XML reader on any bytes, from a text and from a file, with and without streaming; whatever it
// reads, the writer must write a document that reads again and writes the same.
// Seeds: tests/fixtures/xml

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Streaming: every element named with a "t" gets a handle of its own, the rest stays in the tree.
void* Abre(void*, void*, char const* nombre) { return nombre[0] == 't' ? reinterpret_cast<void*>(1) : nullptr; }
void Hijo(void* usuario, void*, TItemXML& item) { *static_cast<int*>(usuario) += item.Num_Children(); }
void Fin(void* usuario, void*) { ++*static_cast<int*>(usuario); }

void Falla(char const* que, std::string const& texto) {
  std::fprintf(stderr, "xml_document: %s\n--- text ---\n%s\n", que, texto.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // The process code page is UTF-8 or the ANSI page, as the input's length chooses: either way the
  // round below must hold.
  DUString::default_codepage = n % 2 == 0 ? 65001 : 1252;
  std::string texto(reinterpret_cast<char const*>(datos), n);

  TItemXML raiz;
  DString error;
  {
    TXMLDocument doc;
    if (!doc.Read_Text(texto.c_str(), raiz, error)) return 0;
  }

  // The round: what was read is written, and the written document reads again and writes the same.
  // In the ANSI page a byte that page leaves undefined is written as U+FFFD, which reads back as "?":
  // there the text must be the same from the second writing on.
  DString escrito;
  {
    TXMLDocument doc;
    // A root whose name XML cannot hold is refused with its error; there is no document to read again.
    if (!doc.Write_Text(escrito, raiz, error)) return 0;
  }
  for (int ronda = DUString::default_codepage == 65001 ? 1 : 0; ronda < 2; ++ronda) {
    TItemXML otra;
    {
      TXMLDocument doc;
      if (!doc.Read_Text(escrito.c_str(), otra, error)) {
        Falla((std::string("the written document does not read again: ") + error.c_str()).c_str(), escrito.c_str());
      }
    }
    DString reescrito;
    {
      TXMLDocument doc;
      if (!doc.Write_Text(reescrito, otra, error)) Falla("the tree read again cannot be written", escrito.c_str());
    }
    if (ronda == 1 && reescrito != escrito) {
      Falla("the document read again writes otherwise", std::string(escrito.c_str()) + "\n--- then ---\n" + reescrito.c_str());
    }
    escrito = reescrito;
  }

  // The same bytes from a file (a byte-order mark there is honoured) and streamed.
  TStringNomFitx nombre = quorv_fuzz::Fichero("entrada.xml", datos, n);
  int contador = 0;
  TXMLDocument doc;
  doc.usuario = &contador;
  doc.callback_open = Abre;
  doc.callback_child = Hijo;
  doc.callback_end = Fin;
  TItemXML streamed;
  doc.Read_File(nombre, streamed, error);
  return 0;
}
