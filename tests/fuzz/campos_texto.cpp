// Field lists and run-time field declarations from outside text (settings files, track files): every
// list that is read writes a text that reads back as the same fields.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/campos.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  texto = texto.c_str();  // the settings and the lines of files hold no NUL

  TCampos campos;
  campos << texto.c_str();
  DString escrito;
  campos >> escrito;
  TCampos releido;
  releido << escrito.c_str();
  if (releido.Numero() != campos.Numero()) {
    std::fprintf(stderr, "campos_texto: %d fields write \"%s\", which reads back as %d\n", campos.Numero(),
                 escrito.c_str(), releido.Numero());
    std::abort();
  }
  for (int32_t i = 0; i < campos.Numero(); ++i) {
    if (releido[i].campo != campos[i].campo) {
      std::fprintf(stderr, "campos_texto: field %d of \"%s\" reads back as %d\n", campos[i].campo, escrito.c_str(),
                   releido[i].campo);
      std::abort();
    }
  }
  campos.Cancela_Forma_Arbol();
  if (campos.Numero() > 1) campos.ReordenaAlpha(0, campos.Numero() - 1);

  DString linea(texto.c_str());
  TEnumCampo campo = Read_Field_Declaration(linea);
  DString nombre;
  Nombre_Campo(campo, nombre, 2);
  Abreviacion_Campo(campo, nombre);
  (void)Magnitud_Campo(campo);
  DString declaracion;
  Write_Field_Declaration(campo, declaracion);
  (void)Sensor_Code_To_Field(linea);
  return 0;
}
