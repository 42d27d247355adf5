// Attachments of points from outside files: the lines of the waypoint and track text formats and the
// binary record of the element container; what a list writes as lines reads back as the same files.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/elements/contenedor.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Feeds the input to attachment containers in two ways, as a binary record and as text lines, and
// checks that the text form survives a round trip. The binary pass only has to finish; its
// containers are dropped. The container filled from text goes to Comprueba_Lineas, which writes it
// as lines, reads them into a second container and compares file counts and descriptions.
void Comprueba_Lineas(TContenedor& c) {
  DString lineas;
  c.Append_Lines(lineas, false);
  TContenedor leido(nullptr);
  Vector<DString> partes(0, 8);
  lineas.Separa_En_Palabras("\n", partes, -1, false);
  for (int32_t i = 0; i < partes.Count(); ++i) leido.Read_Line(partes[i]);
  if (leido.ficheros.Count() != c.ficheros.Count()) {
    std::fprintf(stderr, "contenedor: %d files write lines that read back as %d:\n%s\n", c.ficheros.Count(),
                 leido.ficheros.Count(), lineas.c_str());
    std::abort();
  }
  // Files are compared by position, so a changed order aborts too unless the descriptions are
  // equal.
  for (int32_t i = 0; i < c.ficheros.Count(); ++i) {
    if (leido.ficheros[i].descripcion != c.ficheros[i].descripcion) {
      std::fprintf(stderr, "contenedor: description \"%s\" reads back as \"%s\"\n", c.ficheros[i].descripcion.c_str(),
                   leido.ficheros[i].descripcion.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx nombre = quorv_fuzz::Fichero("record.bin", datos, n);

  // Each version opens the file anew, so the read for 5 starts at the first byte and not where 4
  // stopped.
  for (int32_t version : {4, 5}) {
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return 0;
    TFicheroStreamElementoGPS stream(&f);
    stream.tipo = TFicheroStreamElementoGPS::kBinario;
    stream.version = version;
    TContenedor c(nullptr);
    c.LeeStream(stream);
    (void)c.Memory_Size();
  }

  std::string texto(reinterpret_cast<char const*>(datos), n);
  TContenedor c(nullptr);
  Vector<DString> lineas(0, 16);
  // Passing c_str() ends the text at the first NUL; later bytes reach only the binary pass.
  CDString(texto.c_str()).Separa_En_Palabras("\r\n", lineas, -1, false, -1);
  // Both readers get every line and fill the same container, so the round trip covers their
  // combined result.
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    c.Read_Line(lineas[i]);
    c.Read_Attachment_Line(lineas[i]);
  }
  Comprueba_Lineas(c);
  (void)c.Get_Text();
  (void)c.Large_Image();
  return 0;
}
