#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/maps/catalogue/indice_mapas.h"
#include "platform/file_system.h"
#include "tests/maps/catalogue/catalogo_fixture.h"

namespace {

using namespace catalogo_test;

class IndexSave : public Catalogo {};

// The index is written through the safe save: a write or the replace that fails leaves the previous
// index as it was, and the catalogue does not count its index as written.
TEST_F(IndexSave, AFailedWriteKeepsThePreviousIndex) {
  Imp_Con_Bmp("a", 400000, 4600000, 10);
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  std::string const antes = quorv_test::ReadFileBytes(Programa("indexmap.dat"));
  ASSERT_FALSE(antes.empty());
  Imp_Con_Bmp("b", 401000, 4600000, 10);
  c.Add_File(N(Mapa("b.imp")));
  std::string despues = quorv_test::ReadFileBytes(Programa("indexmap.dat"));
  ASSERT_NE(despues, antes);
  for (plat::FileFault fallo : {plat::FileFault::kWrite, plat::FileFault::kRename}) {
    // Something to write that the index on disk does not hold.
    TPaisIndice pais;
    pais.Name = "P";
    c.Countries.Add(&pais);
    plat::ArmFileFault(fallo, 1);
    c.Save_Index();
    plat::ArmFileFault(fallo, 0);
    EXPECT_EQ(quorv_test::ReadFileBytes(Programa("indexmap.dat")), despues);
    EXPECT_EQ(c.Index_In_Step.load(), 0);
    c.Save_Index();
    EXPECT_EQ(c.Index_In_Step.load(), 1);
    std::string const nuevo = quorv_test::ReadFileBytes(Programa("indexmap.dat"));
    EXPECT_NE(nuevo, despues);
    despues = nuevo;
  }
}

}  // namespace
