#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

#include "engine/geo/proyeccion_virtual.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/peer.h"

namespace quorv_test {

// One row of a projection table: our projection on the datum against PROJ's pipeline at the points
// (longitude, latitude), forward within tol_m metres and the inverse of PROJ's output back to the
// point within tol_grados degrees (1e-8 degree is about 1 mm).
inline void Compara_Con_Proj(TProyeccionVirtual& impl, int datum, char const* proj, std::vector<vector2D> const& puntos,
                             double tol_m, double tol_grados) {
  std::vector<vector2D> esperado;
  ASSERT_TRUE(Cct(proj, puntos, esperado));
  for (size_t i = 0; i < puntos.size(); ++i) {
    vector2D const& p = puntos[i];
    vector3D v;
    ASSERT_TRUE(impl.Forward(TPuntoGrados(p.x, p.y), v, datum)) << p.x << "," << p.y;
    EXPECT_NEAR(v.x, esperado[i].x, tol_m) << p.x << "," << p.y;
    EXPECT_NEAR(v.y, esperado[i].y, tol_m) << p.x << "," << p.y;
    TPuntoGrados g;
    ASSERT_TRUE(impl.Inverse(vector3D(esperado[i].x, esperado[i].y, 0), g, datum)) << p.x << "," << p.y;
    EXPECT_NEAR(g.lon, p.x, tol_grados) << p.x << "," << p.y;
    EXPECT_NEAR(g.lat, p.y, tol_grados) << p.x << "," << p.y;
  }
}

// The words of a parameter line, as the header readers split them.
inline void Palabras(std::initializer_list<char const*> textos, Vector<DString>& palabras) {
  palabras.Clear(true);
  for (char const* t : textos) palabras.Insert_New() = t;
}

}  // namespace quorv_test
