// The application's answers to the pages the engine asked for without waiting: each goes to the
// viewer, which completes what waited for it and clears its pending request.

#include "engine/facade/quorv_gps_engine_interface.h"

// The viewer's method gives no result, so the true returned to Protegida says only that the call
// was made.
void TQuorvGPSEngineInterface::EndMessageBox(int32_t boton) {
  Protegida("EndMessageBox", false, [&] {
    visor->EndMessageBox(boton);
    return true;
  });
}

void TQuorvGPSEngineInterface::EndProperties(TElementoGPS* elemento, int32_t resultado) {
  Protegida("EndProperties", false, [&] {
    visor->EndProperties(elemento, resultado);
    return true;
  });
}

void TQuorvGPSEngineInterface::EndLists(TElementoGPS* lista, int32_t resultado, TElementoGPS* elegido) {
  Protegida("EndLists", false, [&] {
    visor->EndLists(lista, resultado, elegido);
    return true;
  });
}

// The text pointer is passed on untested, so a page that closes without a text hands the viewer
// exactly the pointer it gave.
void TQuorvGPSEngineInterface::EndInputText(int32_t resultado, char const* texto) {
  Protegida("EndInputText", false, [&] {
    visor->EndInputText(resultado, texto);
    return true;
  });
}

void TQuorvGPSEngineInterface::EndAskRadio(int32_t resultado, int32_t elegido) {
  Protegida("EndAskRadio", false, [&] {
    visor->EndAskRadio(resultado, elegido);
    return true;
  });
}

// The place is the caller's own object, not a copy, so whatever the viewer changes in it is seen
// by the caller.
void TQuorvGPSEngineInterface::EndAskGeoCode(int32_t resultado, TGeoCode& lugar) {
  Protegida("EndAskGeoCode", false, [&] {
    visor->EndAskGeoCode(resultado, lugar);
    return true;
  });
}

void TQuorvGPSEngineInterface::EndFileOpen(int32_t resultado, char const* fichero, int32_t indice_filtro) {
  Protegida("EndFileOpen", false, [&] {
    // The viewer wants a yes or no here: 0 becomes false and any other code, 1 or -1 alike,
    // becomes true. The other answers pass their code on unchanged.
    visor->EndFileOpen(resultado != 0, fichero, indice_filtro);
    return true;
  });
}
