// A 3D model named by a map object, as the vector painter draws it (loaded, drawn and deleted each
// time), beside the same model loaded once and only drawn: a ".3di" of some 300 elements with a
// textured extrusion, in one 256 x 256 pbuffer frame on Mesa's llvmpipe. After the runs the ratio of
// the two is printed.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/base/dstring.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/scene3d.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"

namespace {

constexpr int kLado = 256;

// The model and its texture in a fresh folder.
struct Modelo {
  Modelo() {
    TDibIG dib;
    if (!dib.Crea(64, -64, 24)) std::abort();
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) dib.SetPixel(x, y, TColorIG(x * 4, y * 4, 128), 0);
    DString error;
    if (!dib.SaveFile_BMP((carpeta.Ruta() + "/piel.bmp").c_str(), error)) std::abort();
    ruta = carpeta.Ruta() + "/modelo.3di";
    std::ofstream f(ruta);
    f << "VERSION=1\n#define ALTO=3\nCOLOR=(200,150,60)\n";
    for (int i = 0; i < 100; ++i) {
      int const x = i % 10 - 5, y = i / 10 - 5;
      f << "PRISM=[" << x << "," << y << ",0.5]:[0.8,0.8,ALTO]:x\n";
      f << "PUSHTRANS=[" << x << "," << y << ",ALTO]\nCONE=[0,0,0]:[0,0,1]:0.4:0\nPOP\n";
    }
    f << "TEXTURET=piel.bmp\n"
         "XTRUSION=[0,0,0]|[-1,0,0]:[0,1,0]:[1,0,0]|[-6,-6,0]:1:[0,-6,1]:0.5:[6,-6,0]:1\n";
  }
  CarpetaBench carpeta;
  std::string ruta;
};

Modelo const& ElModelo() {
  static Modelo m;
  return m;
}

struct Marco {
  Marco() {
    setenv("EGL_PLATFORM", "surfaceless", 1);
    d = new IDCOpenGL;
    dc.driver = d;
    DString error;
    ok = d->SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "");
  }
  void Empieza() {
    d->SetOrtho2D(false);
    d->BeginFrame();
    d->Clear(TColorIG(40, 40, 80));
    d->Set3DState(true, 60.0, 0.5, 100.0);
    d->Begin3D(TMatriz4::Translation(vector3D(0, 0, -20)) * TMatriz4::RotationAxisAngle(vector3D(1, 0, 0), -1.0),
               TMatriz4(), false, true);
  }
  IDC dc;
  IDCOpenGL* d;
  bool ok = false;
};

void BM_Modelo_Nuestro(benchmark::State& state) {
  Marco m;
  if (!m.ok) {
    state.SkipWithError("no pbuffer");
    return;
  }
  TStringNomFitx const nombre(plat::InternalName(ElModelo().ruta.c_str()).c_str());
  for (auto _ : state) {
    m.Empieza();
    TScene3D escena;
    DString error;
    if (!escena.Lee(nombre, error)) state.SkipWithError(error.c_str());
    escena.Draw(vector3D(0, 0, 0), m.dc, 0.3f, 1.0f, 0.0f, 1.0f, 0.0f);
    m.d->Finish();
  }
}

void BM_Modelo_Cargado(benchmark::State& state) {
  Marco m;
  if (!m.ok) {
    state.SkipWithError("no pbuffer");
    return;
  }
  TScene3D escena;
  DString error;
  if (!escena.Lee(TStringNomFitx(plat::InternalName(ElModelo().ruta.c_str()).c_str()), error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    m.Empieza();
    escena.Draw(vector3D(0, 0, 0), m.dc, 0.3f, 1.0f, 0.0f, 1.0f, 0.0f);
    m.d->Finish();
  }
}

BENCHMARK(BM_Modelo_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Modelo_Cargado)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cargado", {"Modelo"}); }
