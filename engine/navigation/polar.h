#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

// A function fitted through measured values.
class QUORV_API TFuncionMat {
 public:
  virtual ~TFuncionMat();
  virtual double Valor(double x) const = 0;
  // The solving operation of the function for the value y near x0.
  virtual double Resuelve(double y, double x0) const = 0;
};

// a·x² + b·x + c.
class QUORV_API TFormulaParabolica : public TFuncionMat {
 public:
  TFormulaParabolica(double a_, double b_, double c_) : a(a_), b(b_), c(c_) {}
  double Valor(double x) const override;
  // sqrt(x0² − (b·x0 − c − y) / a) − x0; 0 when the root's argument is negative (or a is 0).
  double Resuelve(double y, double x0) const override;

  double a;
  double b;
  double c;
};

// a·x³ + b / x; -100 where |x| < 0.0001.
class QUORV_API TFormulaCubica : public TFuncionMat {
 public:
  TFormulaCubica(double a_, double b_) : a(a_), b(b_) {}
  double Valor(double x) const override;
  // Always 0.
  double Resuelve(double y, double x0) const override;

  double a;
  double b;
};

// One measured point of a polar.
struct QUORV_API TPuntPolar {
  // m/s.
  double descenso = 0.0;
  double velocidad = 0.0;
  uint8_t activo = 1;
};

// A glide polar: how fast a glider sinks at each airspeed. Read from a small text file ("version=1",
// then "Point=speed,sink,enabled" lines), fitted by least squares, with the speeds of minimum sink and
// of best glide derived from the fit. The fit is over y = the negated sink, so the minimum sink and the
// glide ratio carry that sign.
class QUORV_API TPolar : public TElementoGPS {
 public:
  static constexpr int32_t kModeloParabola = 1;
  static constexpr int32_t kModeloCubica = 2;
  static constexpr double kSinValor = -1.0;
  // The normal system counts as singular when its determinant is below this share of the product of
  // its diagonal (the points hold fewer than three distinct speeds, or nearly so).
  static constexpr double kToleranciaDeterminante = 1e-12;

  TPolar();
  ~TPolar() override;

  // The file, else the same file name in the program's "polars" folder. The points are replaced only
  // when the whole file read; a "Point=" line whose three first words are not numbers fails the read
  // with the file and the line named. Reading stops at the first empty line.
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  // Written safely: a failed save leaves the old file as it was.
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                   char const* opciones) override;
  // "polar<n>.pol" in the program's "polars" folder, the first that names no file.
  void Set_Default_New_Name() override;
  // The formula and the derived values from the points, by the model selector.
  void Fit();
  // Points sorted by ascending speed.
  void Ordena_Puntos();

  VectorP<TPuntPolar> puntos;
  std::unique_ptr<TFuncionMat> formula;
  // Kept with the polar; its own operations do not read them.
  double valor_extra1 = 1024.0;
  double valor_extra2 = 15.0;
  double valor_extra3 = 1500.0;
  int32_t modelo = kModeloParabola;
  // Derived values; kSinValor until computed.
  double velocidad_descenso_minimo = kSinValor;
  double velocidad_mejor_planeo = kSinValor;
  double descenso_minimo = kSinValor;
  double reservado = kSinValor;
  double planeo_maximo = kSinValor;

 private:
  void Fit_Parabola();
  void Fit_Cubica();
};

// The program-wide default polar (the file of the setting Default_Polar); created only when asked to,
// and then kept while it reads. Null when there is none. User-interface thread.
QUORV_API TPolar* GetDefaultPolar(bool crear);
// The engine's shutdown deletes it.
QUORV_API void Delete_Default_Polar();
