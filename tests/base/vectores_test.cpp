/*
 * Checks the container templates: value and pointer vectors, their ordered forms and the queue
 * that can keep its elements in one block. Misuse is tested through the exact text of the
 * exception, which Texto_Error turns into a string. Ownership is tested with Contado, whose live
 * count the VectoresTest fixture clears before a test and expects to be back at 0 once the test's
 * locals are gone. The container error counter is shared by the whole process, so tests compare it
 * with its value at their start. Sorting and bisection are compared with the standard algorithms
 * on seeded random data and with small tables.
 */
#include "engine/base/vectores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/base/registra.h"
#include "tests/support/test_env.h"

namespace {

// The text a container misuse throws, or "" when the operation did not throw.
std::string Texto_Error(std::function<void()> const& operacion) {
  // Other exception types pass through and fail the test that called it. An operation meant to
  // fail must not carry an empty text, since that stands for no exception.
  try {
    operacion();
  } catch (TErrorTexto const& e) {
    return e.Texto();
  }
  return "";
}

// Counts live instances, so ownership faults show as a wrong count (and double deletes under ASan).
struct Contado {
  // A plain int, so Contado belongs in single-threaded tests. Each constructor adds one and the
  // destructor takes one away, while assignment leaves the count alone because it makes no new
  // object.
  static int vivos;
  int valor = 0;
  Contado() { ++vivos; }
  explicit Contado(int v) : valor(v) { ++vivos; }
  Contado(Contado const& otro) : valor(otro.valor) { ++vivos; }
  Contado& operator=(Contado const& otro) = default;
  ~Contado() { --vivos; }
  bool operator<(Contado const& otro) const { return valor < otro.valor; }
  bool operator==(Contado const& otro) const { return valor == otro.valor; }
};
int Contado::vivos = 0;

class VectoresTest : public ::testing::Test {
 protected:
  // The static count outlives a test, so one that fails must not upset the next. TearDown runs
  // after the test body has ended, when its vectors have already been destroyed.
  void SetUp() override { Contado::vivos = 0; }
  void TearDown() override { EXPECT_EQ(Contado::vivos, 0) << "an owned element leaked or was deleted twice"; }
};

// Ordered by `clave`; `etiqueta` tells equal keys apart.
struct Clave {
  int clave = 0;
  char etiqueta = 0;
  bool operator<(Clave const& otro) const { return clave < otro.clave; }
  bool operator==(Clave const& otro) const { return clave == otro.clave; }
};

// Walks the indexes from the vector's base and writes -999 for an empty slot, so a value of -999
// must not be used in the data.
std::vector<int> Valores(VectorP<int> const& v) {
  std::vector<int> valores;
  for (int32_t i = v.Base(); i < v.Base() + v.Count(); ++i) valores.push_back(v.Exists(i) ? v[i] : -999);
  return valores;
}

// A pointer vector with count `n` (values 0..n-1), capacity and step as given.
void Llena(VectorP<int>& v, int n) {
  for (int i = 0; i < n; ++i) v.Insert(new int(i));
}

}  // namespace

// Every member compiles for the element types the system stores, not only those the tests call.
template class VectorI<DString>;
template class VectorP<DString>;
template class Vector<DString>;
template class VectorO<DString>;
template class VectorPO<DString>;
template class VectorQ<DString>;

TEST(VectoresErrores, EachMisuseThrowsItsExactText) {
  // The text holds the error code, a tag, the count, the index, the capacity and the step.
  // "VDGerr:7--10,12,20,10" is code 7 with an empty tag: 10 elements, index 12, room for 20, step
  // 10. The index is reported as a slot, so index 0 with base 1 appears as -1. The queue uses the
  // tag q and gives -1 as its step.
  struct Caso {
    char const* nombre;
    std::function<void()> operacion;
    char const* texto;
  };
  int valor = 1;
  Caso const casos[] = {
      {"index past the end", [] { VectorP<int> v(20, 10, true); Llena(v, 10); v[12]; }, "VDGerr:7--10,12,20,10"},
      {"negative index", [] { VectorP<int> v(20, 10, true); Llena(v, 10); v[-1]; }, "VDGerr:7--10,-1,20,10"},
      {"empty slot", [] { VectorP<int> v(3, 10, true); Llena(v, 3); v.Insert(new int(7), 7); v[5]; },
       "VDGerr:8--8,5,20,10"},
      {"item past the end", [] { VectorP<int> v(20, 10, true); Llena(v, 10); v.Item(10); }, "VDGerr:9--10,10,20,10"},
      {"item in an empty slot", [] { VectorP<int> v(3, 10, true); Llena(v, 3); v.Insert(new int(7), 7); v.Item(4); },
       "VDGerr:10--8,4,20,10"},
      {"base 1, index 0", [] { VectorP<int> v(5, 5, true); v.Set_Base(1); Llena(v, 2); v[0]; }, "VDGerr:7--2,-1,5,5"},
      {"last of an empty vector", [] { VectorP<int> v(4, 4, true); v.Last(); }, "VDGerr:7--0,-1,4,4"},
      {"last slot empty", [] { VectorP<int> v(4, 4, true); v.Add_Slots(2); v.Last(); }, "VDGerr:8--2,1,4,4"},
      {"growth with step 0", [&] { VectorP<int> v(0, 0, false); v.Insert(&valor); }, "VDGerr:6--0,1,0,0"},
      {"growth past a full step-0 table", [] { Vector<int> v(2, 0); int x = 1; v.Add(&x); v.Add(&x); v.Add(&x); },
       "VDGerr:6--2,1,2,0"},
      {"Add of null", [] { Vector<int> v(4, 4); v.Add(nullptr, 3); }, "VDGerr:16--0,3,4,4"},
      {"Add below the base", [&] { Vector<int> v(4, 4); v.Set_Base(1); v.Add(&valor, 0); }, "VDGerr:12--1,-1,4,4"},
      {"Add past the end", [&] { Vector<int> v(4, 4); v.Add(&valor); v.Add(&valor, 2); }, "VDGerr:7--1,2,4,4"},
      {"Insert_New below the base", [] { Vector<int> v(4, 4); v.Set_Base(2); v.Insert_New(1); },
       "VDGerr:13--1,-1,4,4"},
      {"ordered Add of null", [] { VectorO<int> v(4, 4); v.Add(nullptr, 5); }, "VDGerr:16--0,0,4,4"},
      {"Insert of null", [] { VectorP<int> v(4, 4, true); v.Insert(nullptr, 2); }, "VDGerr:16--0,2,4,4"},
      {"Insert below the base", [] { VectorP<int> v(4, 4, true); v.Set_Base(1); int* p = new int(1);
         // The refused Insert has not taken the integer over, so it is freed here and the
         // exception goes on to Texto_Error.
         try { v.Insert(p, 0); } catch (...) { delete p; throw; } }, "VDGerr:14--0,-1,4,4"},
      {"ordered pointer Add of null", [] { VectorPO<int> v(4, 4, true); v.Add(nullptr); }, "VDGerr:16--0,-1,4,4"},
      {"sort range past the end", [] { VectorP<int> v(4, 4, true); Llena(v, 3);
         v.QuickSort(0, 3, [](int const*, int const*, void*) { return 0; }, nullptr); }, "VDGerr:7--3,3,4,4"},
      {"null allocation", [] { Verifica_Ptr(nullptr, 4, 100); }, "VDGerr:15--4,100,-1,-1"},
      {"q: index past the end", [] { VectorQ<int> q; q.SetSize(8, true); q.New_Item(); q[3]; }, "VDGerr:7-q-1,3,8,-1"},
      {"q: empty slot", [] { VectorQ<int> q; q.Insert(new int(1), 4); q[2]; }, "VDGerr:8-q-5,2,1007,-1"},
      {"q: item past the end", [] { VectorQ<int> q; q.Item(0); }, "VDGerr:9-q-0,0,0,-1"},
      {"q: item in an empty slot", [] { VectorQ<int> q; q.Insert(new int(1), 1); q.Item(0); },
       "VDGerr:10-q-2,0,1004,-1"},
      {"q: Insert of null", [] { VectorQ<int> q; q.Insert(nullptr, 6); }, "VDGerr:16-q-0,6,0,-1"},
  };
  for (Caso const& caso : casos) {
    EXPECT_EQ(Texto_Error(caso.operacion), caso.texto) << caso.nombre;
  }
}

TEST(VectoresErrores, TheVectorIsLeftAsAtTheCheck) {
  // Below the base the slot is already added; past the end nothing changes.
  Vector<int> v(4, 4);
  v.Set_Base(1);
  int x = 5;
  v.Add(&x);
  EXPECT_NE(Texto_Error([&] { v.Add(&x, 0); }), "");
  EXPECT_EQ(v.Count(), 2);
  EXPECT_FALSE(v.Exists(2));
  // Index 4 with base 1 is slot 3, one beyond slot 2 where an append would go, so the call is
  // refused before a slot is added.
  EXPECT_NE(Texto_Error([&] { v.Add(&x, 4); }), "");
  EXPECT_EQ(v.Count(), 2);
}

TEST(VectoresErrores, EveryErrorIsCountedAndStillThrownPastTheLoggedOnes) {
  // Errors of tests run earlier in this process are already in the counter, so only the difference
  // counts.
  int32_t antes = Num_Errores_Vectores();
  VectorP<int> v(1, 1, true);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(Texto_Error([&] { v[i]; }), "VDGerr:7--0," + std::to_string(i) + ",1,1");
  }
  EXPECT_EQ(Num_Errores_Vectores() - antes, 300);
}

// The first 255 container errors of a run reach the common log, each with the time; from the 256th on
// they are only thrown.
TEST(VectoresErrores, OnlyThe255FirstErrorsOfARunAreLogged) {
  // Once 254 errors have gone by there is no way back to the limit, so the test skips. That
  // happens when it shares a process with the 300 errors of the test above.
  int32_t antes = Num_Errores_Vectores();
  if (antes >= 254) GTEST_SKIP() << "this process has already logged its container errors";
  VectorP<int> v(1, 1, true);
  // Raises the counter to exactly 254 before a log is installed, so the next error is the 255th.
  // The indexes 255, 256 and 257 below match the ordinal of each error and identify it in the log.
  for (int32_t i = antes; i < 254; ++i) Texto_Error([&] { v[5]; });
  ASSERT_EQ(Num_Errores_Vectores(), 254);

  std::string log = quorv_test::TempDir() + "/vectores.log";
  {
    TRegistra registro(log.c_str(), true, true, true, true);
    TRegistra::Set_Comun(&registro);
    registro.Start();
    EXPECT_EQ(Texto_Error([&] { v[255]; }), "VDGerr:7--0,255,1,1");
    EXPECT_EQ(Texto_Error([&] { v[256]; }), "VDGerr:7--0,256,1,1") << "still thrown";
    EXPECT_EQ(Texto_Error([&] { v[257]; }), "VDGerr:7--0,257,1,1");
    // The common log is unset while registro still exists, as the pointer would otherwise outlive
    // it. The closing brace then ends the log before its file is read.
    TRegistra::Set_Comun(nullptr);
  }
  std::string texto = quorv_test::ReadFileBytes(log);
  size_t linea = texto.find("VDGerr:7--0,255,1,1");
  ASSERT_NE(linea, std::string::npos) << texto;
  // Finds the start of the line that holds the error. The error text has to begin further right,
  // which leaves something written in front of it.
  size_t inicio = texto.rfind('\n', linea);
  inicio = inicio == std::string::npos ? 0 : inicio + 1;
  EXPECT_GT(linea, inicio) << "the error is written after the time";
  EXPECT_EQ(texto.find("VDGerr:7--0,256"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("VDGerr:7--0,257"), std::string::npos) << texto;
}

TEST(VectoresErrores, LongTagsAreCutNotOverflowed) {
  // A 400-character tag must leave the message under 200 characters with its start intact. A null
  // tag is written as an empty one.
  std::string tag(400, 't');
  std::string texto = Texto_Error([&] { Error_Vectores_DG_x(3, tag.c_str(), 1, 2, 3, 4); });
  EXPECT_EQ(texto.rfind("VDGerr:3-ttt", 0), 0u);
  EXPECT_LT(texto.size(), 200u);
  EXPECT_EQ(Texto_Error([] { Error_Vectores_DG_x(1, nullptr, 5, 6, 5, 0); }), "VDGerr:1--5,6,5,0");
  EXPECT_EQ(Texto_Error([] { int x = 0; Verifica_Ptr(&x, 4, 1); }), "");
}

TEST(VectoresThreads, ConcurrentErrorsAreCountedExactly) {
  int32_t antes = Num_Errores_Vectores();
  std::vector<std::thread> hilos;
  // Each thread has its own empty queue, so the error bookkeeping is what they share. The
  // exception is caught inside the thread, because one that left it would end the process. 4
  // threads with 200 errors each give 800.
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([] {
      VectorQ<int> q;
      for (int i = 0; i < 200; ++i) {
        try {
          q[i];
        } catch (TErrorTexto const&) {
        }
      }
    });
  }
  for (std::thread& h : hilos) h.join();
  EXPECT_EQ(Num_Errores_Vectores() - antes, 800);
}

TEST_F(VectoresTest, GrowthAddsCountPlusStepPlusTwo) {
  VectorP<Contado> v(10, 10, true);
  for (int i = 0; i < 10; ++i) v.Insert(new Contado(i));
  EXPECT_EQ(v.Capacity(), 10);
  Contado* primero = &v[0];
  // The eleventh element does not fit, and the new capacity is 11 + 10 + 2 = 23. Only the table of
  // pointers is replaced, so the address of the first element holds.
  v.Insert(new Contado(10));
  EXPECT_EQ(v.Capacity(), 23);
  EXPECT_EQ(&v[0], primero) << "elements never move when the table grows";
  // 11 slots plus 12 are exactly the 23 available, so this adds empty slots without growing the
  // table.
  v.Add_Slots(12);
  EXPECT_EQ(v.Count(), 23);
  EXPECT_EQ(v.Capacity(), 23);
  EXPECT_FALSE(v.Exists(22));
}

TEST_F(VectoresTest, AClearedStepZeroVectorGrowsByItsOldCapacity) {
  Vector<Contado> v(5, 0);
  Contado c(1);
  for (int i = 0; i < 5; ++i) v.Add(&c);
  EXPECT_NE(Texto_Error([&] { v.Add(&c); }), "");
  // Clearing gives up the table but takes its old capacity, 5, as the step. The next Add can grow
  // again, to 1 + 5 + 2 = 8. The two live objects at the end are c and its copy.
  v.Clear(true);
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_EQ(v.Step(), 5);
  v.Add(&c);
  EXPECT_EQ(v.Capacity(), 8);
  EXPECT_EQ(Contado::vivos, 2);
}

TEST_F(VectoresTest, InsertPastTheEndLeavesEmptySlots) {
  VectorP<int> v(3, 10, true);
  Llena(v, 3);
  // Slots 3 to 6 come into being empty. The count goes from 3 to 8 because it covers empty slots
  // as well.
  EXPECT_EQ(v.Insert(new int(70), 7), 7);
  EXPECT_EQ(v.Count(), 8);
  EXPECT_EQ(Valores(v), (std::vector<int>{0, 1, 2, -999, -999, -999, -999, 70}));
  EXPECT_FALSE(v.Exists(5));
  EXPECT_FALSE(v.Exists(8));
  EXPECT_FALSE(v.Exists(-1));
  // An empty slot is filled in place; an occupied one makes room.
  EXPECT_EQ(v.Insert(new int(50), 5), 5);
  EXPECT_EQ(v.Count(), 8);
  // Slot 1 is occupied, so everything from there on moves up one place, empty slots included: the
  // 50 goes from slot 5 to 6 and the 70 from 7 to 8.
  EXPECT_EQ(v.Insert(new int(10), 1), 1);
  EXPECT_EQ(Valores(v), (std::vector<int>{0, 10, 1, 2, -999, -999, 50, -999, 70}));
  EXPECT_EQ(v.Last(), 70);
}

TEST_F(VectoresTest, BaseIndexNumbersFromOne) {
  VectorP<Contado> v(4, 4, true);
  v.Set_Base(1);
  Contado* a = new Contado(10);
  Contado* b = new Contado(20);
  Contado* c = new Contado(30);
  // Insert answers the slot counted from 0, while Find and the index operators count from the
  // base. The same element is therefore 0 here and 1 for Find.
  EXPECT_EQ(v.Insert(a), 0) << "Insert answers the slot";
  v.Insert(b);
  v.Insert(c);
  EXPECT_EQ(v.Find(a), 1);
  EXPECT_EQ(v.Find(c), 3);
  EXPECT_EQ(v.Find(nullptr), -1);
  EXPECT_EQ(v[1].valor, 10);
  EXPECT_EQ(v.Item(3).valor, 30);
  EXPECT_TRUE(v.Exists(3));
  EXPECT_FALSE(v.Exists(0));
  EXPECT_EQ(v.Last().valor, 30);
  v.Delete_At(0);  // outside: nothing
  v.Delete_At(4);
  EXPECT_EQ(v.Count(), 3);
  // Index 2 is the element 20. It is deleted and 30 moves down to take its index.
  v.Delete_At(2);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v[2].valor, 30);
  EXPECT_EQ(Contado::vivos, 2);

  Vector<int> w(2, 2);
  w.Set_Base(1);
  int x = 7;
  EXPECT_EQ(w.Add(&x), 0);
  x = 8;
  EXPECT_EQ(w.Add(&x, 1), 0) << "index 1 of a base-1 vector is slot 0";
  EXPECT_EQ(w[1], 8);
  EXPECT_EQ(w[2], 7);
}

TEST_F(VectoresTest, OwnershipDeletesExactlyOnce) {
  {
    VectorP<Contado> v(2, 2, true);
    Contado* a = new Contado(1);
    Contado* b = new Contado(2);
    v.Insert(a);
    v.Insert(b);
    v.Insert(new Contado(3));
    v.Insert(new Contado(4));
    EXPECT_TRUE(v.Remove_Item(b));
    // The address is no longer in the table, so the second call answers false and deletes nothing.
    EXPECT_FALSE(v.Remove_Item(b));
    EXPECT_EQ(Contado::vivos, 3);
    v.Remove_At(0);  // only leaves the table: the caller takes `a` back
    EXPECT_EQ(Contado::vivos, 3);
    delete a;
    v.Remove_At(7);
    v.Remove_At(-1);
    EXPECT_EQ(v.Count(), 2);
    v.Add_Slots(1);  // an empty slot is skipped when deleting
  }
  EXPECT_EQ(Contado::vivos, 0);

  // Declared outside the block, so the borrowed elements outlive the vector. Delete_At and
  // Clear(true) take the pointers out of it without deleting, and the three objects are still
  // counted afterwards.
  Contado prestados[3];
  {
    VectorP<Contado> ajeno(3, 3, false);
    for (Contado& c : prestados) ajeno.Insert(&c);
    ajeno.Delete_At(0);
    ajeno.Clear(true);
    ajeno.Insert(&prestados[0]);
  }
  EXPECT_EQ(Contado::vivos, 3) << "a vector that does not own never deletes";
}

TEST_F(VectoresTest, ClearDeletesOnlyWhenAskedAndOwned) {
  VectorP<Contado> v(4, 4, true);
  Contado* a = new Contado(1);
  v.Insert(a);
  // Clear(false) empties the table but leaves the object alive, so the caller holds it again and
  // may insert it a second time.
  v.Clear(false);
  EXPECT_EQ(Contado::vivos, 1);
  EXPECT_EQ(v.Capacity(), 0);
  v.Insert(a);
  v.Insert(new Contado(2));
  v.Clear(true);
  EXPECT_EQ(Contado::vivos, 0);
  EXPECT_EQ(v.Step(), 4);

  Contado* p = new Contado(3);
  Delete_And_Null(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Contado::vivos, 0);
}

TEST_F(VectoresTest, KeepFirstDeletesFromTheEnd) {
  // Declared before the vector, because the element that is kept still writes to it when the
  // vector is destroyed.
  std::vector<int> orden;
  struct Anota {
    std::vector<int>* orden;
    int n;
    ~Anota() { orden->push_back(n); }
  };
  VectorP<Anota> v(5, 5, true);
  v.Keep_First();
  for (int i = 0; i < 5; ++i) v.Insert(new Anota{&orden, i});
  // Deletes from slot 4 down to slot 1. On an empty vector and on one with a single element it
  // changes nothing.
  v.Keep_First();
  EXPECT_EQ(v.Count(), 1);
  EXPECT_EQ(orden, (std::vector<int>{4, 3, 2, 1}));
  v.Keep_First();
  EXPECT_EQ(v.Count(), 1);
  EXPECT_EQ(v[0].n, 0);
}

TEST_F(VectoresTest, ValueVectorCopiesOnAddAndInsertNew) {
  Vector<DString> v(2, 2);
  DString a("alfa");
  EXPECT_EQ(v.Add(&a), 0);
  a = "changed";
  EXPECT_STREQ(v[0].c_str(), "alfa") << "Add stores a copy";
  // The order builds up from "alfa": an empty element goes in front and becomes "cero", another at
  // the end becomes "fin", and "beta" at slot 1 pushes "alfa" to slot 2.
  DString& nueva = v.Insert_New(0);
  EXPECT_TRUE(nueva.IsEmpty());
  nueva = "cero";
  DString& fin = v.Insert_New();
  fin = "fin";
  DString b("beta");
  EXPECT_EQ(v.Add(&b, 1), 1);
  std::vector<std::string> textos;
  for (int i = 0; i < v.Count(); ++i) textos.push_back(v[i].c_str());
  EXPECT_EQ(textos, (std::vector<std::string>{"cero", "beta", "alfa", "fin"}));
}

TEST_F(VectoresTest, ValueAssignmentTakesBaseAndValuesWithoutLeaking) {
  Vector<Contado> origen(4, 4);
  origen.Set_Base(1);
  for (int i = 1; i <= 3; ++i) {
    Contado c(i * 10);
    origen.Add(&c);
  }
  origen.Add_Slots(1);  // an empty slot is copied as empty

  Vector<Contado> destino(1, 1);
  for (int i = 0; i < 6; ++i) {
    Contado c(-i);
    destino.Add(&c);
  }
  // The target had six elements and takes four slots, one of them empty. Three live objects on
  // each side give the count of 6.
  destino = origen;
  EXPECT_EQ(destino.Base(), 1);
  ASSERT_EQ(destino.Count(), 4);
  EXPECT_EQ(destino[1].valor, 10);
  EXPECT_EQ(destino[3].valor, 30);
  EXPECT_FALSE(destino.Exists(4));
  EXPECT_EQ(Contado::vivos, 6) << "surplus elements of the target are deleted";

  Vector<Contado> copia(destino);
  EXPECT_EQ(copia[2].valor, 20);
  copia[2].valor = 99;
  EXPECT_EQ(destino[2].valor, 20);

  Vector<Contado> pequeno(0, 3);
  pequeno = copia;
  EXPECT_EQ(pequeno[2].valor, 99);
  // Assigning a vector to itself must leave its slots in place rather than clear the source first.
  pequeno = pequeno;
  EXPECT_EQ(pequeno.Count(), 4);

  // A copy holds what its source could: a vector that may not grow keeps its room in the copy.
  Vector<Contado> fijo(3, 0);
  // With step 0 the table cannot grow, so a copy that took only the count, 0, would throw at the
  // first Add.
  Vector<Contado> copia_fija(fijo);
  Contado c(7);
  for (int i = 0; i < 3; ++i) copia_fija.Add(&c);
  EXPECT_EQ(copia_fija.Count(), 3);
  EXPECT_EQ(copia_fija.Capacity(), 3);
}

TEST_F(VectoresTest, PopTakesTheLastElementOutLastInFirstOut) {
  Vector<Contado> pila(5, 5);
  pila.Set_Base(1);
  for (int v : {10, 20, 30}) {
    Contado c(v);
    pila.Add(&c);
  }
  // Pop hands out a copy, so it stays usable after the vector has deleted its own element. The
  // temporary is gone by the end of the statement, which leaves 2 live objects.
  EXPECT_EQ(pila.Pop().valor, 30);
  EXPECT_EQ(pila.Count(), 2);
  EXPECT_EQ(Contado::vivos, 2) << "the popped element is deleted, its copy is the caller's";
  EXPECT_EQ(pila.Pop().valor, 20);
  EXPECT_EQ(pila.Pop().valor, 10);
  EXPECT_EQ(pila.Count(), 0);
  EXPECT_EQ(Texto_Error([&] { pila.Pop(); }), "VDGerr:7--0,-1,5,5") << "a pop without a push is a misuse";
}

TEST_F(VectoresTest, OrderedValueVectorInsertsBeforeEqualOnes) {
  VectorO<Clave> v(2, 2);
  Clave a{1, 'a'}, c{3, 'c'}, b1{2, '1'}, b2{2, '2'};
  // Built up as a c, then a 1 c, then a 2 1 c, because b2 goes in front of its equal b1. The call
  // through the base class ignores slot 3 and puts d first.
  v.Add(&a);
  v.Add(&c);
  EXPECT_EQ(v.Add(&b1), 1);
  EXPECT_EQ(v.Add(&b2, 0), 1) << "the index is not read; equal items go before the first of them";
  Vector<Clave>& como_vector = v;
  Clave d{0, 'd'};
  EXPECT_EQ(como_vector.Add(&d, 3), 0) << "the ordered Add is the virtual one";
  std::string orden;
  for (int i = 0; i < v.Count(); ++i) orden += v[i].etiqueta;
  EXPECT_EQ(orden, "da21c");
  Clave e{9, 'e'};
  EXPECT_EQ(v.Insert_Position(&e), 5);
}

// An item that is present gives its slot, one that is missing gives the slot of the first greater
// element, and one above them all gives the count. Among nine odd numbers, 12 belongs between 11
// in slot 5 and 13 in slot 6, so the answer is 6.
TEST_F(VectoresTest, BisectionFindsTheEqualOrFirstGreaterSlot) {
  struct Caso {
    std::vector<int> elementos;
    int item;
    int32_t posicion;
  };
  Caso const casos[] = {
      {{}, 4, 0},
      {{3}, 3, 0},
      {{3}, 1, 0},
      {{3}, 5, 1},
      {{1, 3, 5, 7}, 5, 2},
      {{1, 3, 5, 7}, 6, 3},
      {{1, 3, 5, 7}, 9, 4},
      {{1, 3, 5, 7}, 0, 0},
      {{1, 3, 5, 7}, 1, 0},
      {{1, 3, 5, 7}, 7, 3},
      {{1, 3, 5, 7}, 2, 1},
      {{1, 3}, 2, 1},
      {{1, 3, 5, 7, 9, 11, 13, 15, 17}, 12, 6},
      {{1, 3, 5, 7, 9, 11, 13, 15, 17}, 4, 2},
  };
  for (Caso const& caso : casos) {
    VectorPO<int> v(4, 4, true);
    // The slot is given explicitly, which appends without a search, so the table does not depend
    // on the bisection under test.
    for (int e : caso.elementos) v.Add(new int(e), v.Count());
    EXPECT_EQ(v.Insert_Position(&caso.item), caso.posicion) << "item " << caso.item;
  }
}

TEST_F(VectoresTest, OrderedPointerVectorStaysSortedAndFindsEqualElements) {
  std::mt19937 azar(1234);
  std::uniform_int_distribution<int> valor(0, 60);
  VectorPO<Contado> v(10, 10, true);
  std::vector<int> esperado;
  for (int i = 0; i < 300; ++i) {
    int x = valor(azar);
    esperado.push_back(x);
    Contado* c = new Contado(x);
    int32_t s = v.Add(c);
    EXPECT_EQ(&v[s], c);
  }
  std::sort(esperado.begin(), esperado.end());
  ASSERT_EQ(v.Count(), 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(v[i].valor, esperado[i]) << "slot " << i;
  for (int x = -1; x <= 61; ++x) {
    Contado buscado(x);
    int32_t s = v.Insert_Position(&buscado);
    auto primero_mayor = std::upper_bound(esperado.begin(), esperado.end(), x) - esperado.begin();
    // With 300 values from 0 to 60 there are many duplicates, and the bisection may stop at any
    // equal one, so only the value is checked. For a missing value the slot is unique and must
    // agree with upper_bound.
    if (std::binary_search(esperado.begin(), esperado.end(), x)) {
      EXPECT_EQ(v[s].valor, x);
    } else {
      EXPECT_EQ(s, primero_mayor) << "item " << x;
    }
  }
  // A given slot skips the search, so -5 lands at the end and the vector is no longer sorted.
  // Searches by bisection have to come before this point.
  Contado* al_final = new Contado(-5);
  EXPECT_EQ(v.Add(al_final, 300), 300) << "a given slot is used as is";
  EXPECT_EQ(v.Last().valor, -5);
  Contado* fuera = new Contado(1);
  EXPECT_EQ(Texto_Error([&] { v.Add(fuera, 302); }), "VDGerr:7--301,302,309,10");
  // The failed Add did not take the element over, so it remains the test's to delete.
  delete fuera;
}

// Texts order by their bytes (unsigned, the empty text first), never by where they happen to live.
// The strings are laid out in memory in the reverse of their text order, so an order by address
// would come out backwards; equal texts in separate buffers are equal.
TEST_F(VectoresTest, OrderedVectorsOfTextsOrderByTheText) {
  // The byte E9 is 233 when unsigned and sorts after z, which is 122. Compared as a signed char it
  // would be negative and come before the letters.
  DString textos[] = {DString("\xE9t\xE9"), DString("zeta"), DString("beta"), DString("alfa"), DString("")};
  char const* const esperado[] = {"", "alfa", "beta", "zeta", "\xE9t\xE9"};

  VectorO<DString> copias(0, 10);
  // Holds pointers to the strings of the array without owning them, while copias keeps copies of
  // its own.
  VectorPO<DString> punteros(0, 10, false);
  for (DString& t : textos) {
    copias.Add(&t);
    punteros.Add(&t);
  }
  ASSERT_EQ(copias.Count(), 5);
  ASSERT_EQ(punteros.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(copias[i].c_str(), esperado[i]) << "slot " << i;
    EXPECT_STREQ(punteros[i].c_str(), esperado[i]) << "slot " << i;
  }

  DString otra_beta("beta");
  EXPECT_EQ(punteros.Insert_Position(&otra_beta), 2) << "an equal text in another buffer is found";
  EXPECT_EQ(copias.Insert_Position(&otra_beta), 2);
  DString gamma("gamma");
  EXPECT_EQ(punteros.Insert_Position(&gamma), 3);
  DString sin_buffer;
  EXPECT_EQ(punteros.Insert_Position(&sin_buffer), 0) << "a string without buffer is the empty text";
}

TEST_F(VectoresTest, QuickSortOrdersTheRangeByTheCompareAndContext) {
  std::mt19937 azar(99);
  VectorP<int> v(10, 100, true);
  std::vector<int> datos;
  for (int i = 0; i < 500; ++i) {
    int x = static_cast<int>(azar() % 50);
    datos.push_back(x);
    v.Insert(new int(x));
  }
  // The context carries the sign of the order: -1 reverses the answers for a descending sort and 1
  // leaves them ascending.
  auto compara = [](int const* a, int const* b, void* contexto) {
    int signo = *static_cast<int*>(contexto);
    return *a < *b ? -signo : (*a > *b ? signo : 0);
  };
  int descendente = -1;
  // Both ends belong to the range, so slots 100 to 399 correspond to the iterators begin + 100 up
  // to begin + 400. The slots outside must keep their values.
  v.QuickSort(100, 399, compara, &descendente);
  std::vector<int> esperado = datos;
  std::sort(esperado.begin() + 100, esperado.begin() + 400, std::greater<int>());
  EXPECT_EQ(Valores(v), esperado);

  int ascendente = 1;
  v.QuickSort(0, v.Count() - 1, compara, &ascendente);
  std::sort(esperado.begin(), esperado.end());
  EXPECT_EQ(Valores(v), esperado);
  // A range of one element, or one whose end lies before its start, leaves the vector as it is.
  v.QuickSort(5, 5, compara, &ascendente);
  v.QuickSort(0, -1, compara, &ascendente);
  EXPECT_EQ(Valores(v), esperado);
}

// Comparisons that never answer 0, answer always the same or at random: the sort stays inside its
// range (AddressSanitizer watches the table), ends, keeps every element and hands no empty slot over.
TEST_F(VectoresTest, QuickSortStaysInsideItsRangeWhateverTheCompareAnswers) {
  struct Caso {
    char const* nombre;
    int (*compara)(int const*, int const*, void*);
    bool ordena;
  } const casos[] = {
      {"never 0", [](int const* a, int const* b, void*) { return *a < *b ? -1 : 1; }, true},
      {"always -1", [](int const*, int const*, void*) { return -1; }, false},
      {"always 1", [](int const*, int const*, void*) { return 1; }, false},
      {"random", [](int const*, int const*, void* c) { return static_cast<int>((*static_cast<std::mt19937*>(c))() % 3) - 1; },
       false},
  };
  for (Caso const& c : casos) {
    for (int n : {2, 3, 17, 1000}) {
      SCOPED_TRACE(testing::Message() << c.nombre << ", " << n << " elements");
      std::mt19937 azar(static_cast<unsigned>(n));
      VectorP<int> v(n, 10, true);
      std::vector<int> datos;
      for (int i = 0; i < n; ++i) {
        datos.push_back(static_cast<int>(azar() % 40));
        v.Insert(new int(datos.back()));
      }
      // The table is exactly as large as the range, so any slot read beyond it is outside the block.
      v.QuickSort(0, n - 1, c.compara, &azar);
      std::vector<int> obtenido = Valores(v);
      std::vector<int> esperado = datos;
      std::sort(esperado.begin(), esperado.end());
      // Only the first comparison describes an order, so its result can be checked slot by slot.
      // For the others both lists are sorted first, which still reveals a lost or repeated
      // element.
      if (c.ordena) {
        EXPECT_EQ(obtenido, esperado);
      } else {
        std::sort(obtenido.begin(), obtenido.end());
        EXPECT_EQ(obtenido, esperado) << "the same elements, in some order";
      }
    }
  }
}

TEST_F(VectoresTest, QuickSortMovesEmptySlotsToTheEndOfTheRange) {
  VectorP<int> v(4, 10, true);
  // The slots become 5, empty, empty, 3, 9, empty, 1. After the sort the values fill slots 0 to 3
  // and the three empty ones follow, with the count still at 7.
  v.Insert(new int(5));
  v.Insert(new int(3), 3);  // slots 1 and 2 stay empty
  v.Insert(new int(9));
  v.Insert(new int(1), 6);  // slot 5 stays empty
  ASSERT_EQ(v.Count(), 7);
  int vistos_nulos = 0;
  // A null argument is counted and answered with 0 instead of being read, so a fault shows as a
  // failed check and not as a crash.
  auto compara = [](int const* a, int const* b, void* c) {
    if (a == nullptr || b == nullptr) ++*static_cast<int*>(c);
    return a == nullptr || b == nullptr ? 0 : (*a < *b ? -1 : (*a > *b ? 1 : 0));
  };
  v.QuickSort(0, 6, compara, &vistos_nulos);
  EXPECT_EQ(vistos_nulos, 0) << "no empty slot reaches the comparison";
  ASSERT_EQ(v.Count(), 7);
  int const esperado[] = {1, 3, 5, 9};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], esperado[i]) << i;
  for (int i = 4; i < 7; ++i) EXPECT_FALSE(v.Exists(i)) << i;
}

TEST_F(VectoresTest, PackedQueueUsesOneBlockUntilFull) {
  VectorQ<Contado> q;
  q.SetSize(4, true);
  EXPECT_TRUE(q.Packed());
  EXPECT_EQ(q.Count(), 0);
  EXPECT_EQ(q.Capacity(), 4);
  EXPECT_EQ(Contado::vivos, 4) << "the block holds constructed elements";
  // New_Item hands out the next element of the block, which already exists, so the live count does
  // not rise until the block is full.
  for (int i = 0; i < 4; ++i) q.New_Item().valor = i;
  EXPECT_EQ(&q[3], &q[0] + 3) << "packed elements are contiguous";
  EXPECT_TRUE(q.Exists(3));
  EXPECT_FALSE(q.Exists(4));
  q.SetSize(4, true);  // the count already is 4: nothing happens
  EXPECT_TRUE(q.Packed());
  EXPECT_EQ(q[2].valor, 2);

  // The four values are copied into separate elements and the block is released. Together with the
  // new one that makes 5 live objects, not 9.
  q.New_Item().valor = 4;  // the block is full: unpacked for good
  EXPECT_FALSE(q.Packed());
  EXPECT_EQ(q.Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(q[i].valor, i);
  EXPECT_EQ(Contado::vivos, 5);
  q.SetSize(8, true);
  EXPECT_FALSE(q.Packed()) << "a table that holds elements is not packed";
  EXPECT_EQ(q.Count(), 5);
  q.Clear(true);
  EXPECT_EQ(Contado::vivos, 0);
  EXPECT_FALSE(q.Packed());
}

TEST_F(VectoresTest, PackedQueueUnpacksOnInsertAndRemove) {
  VectorQ<Contado> q;
  q.SetSize(3, true);
  for (int i = 0; i < 3; ++i) q.New_Item().valor = i + 1;
  // An Insert in the middle needs slots that can move, which a block does not offer. The values 1,
  // 2, 3 become 1, 9, 2, 3.
  q.Insert(new Contado(9), 1);
  EXPECT_FALSE(q.Packed());
  ASSERT_EQ(q.Count(), 4);
  EXPECT_EQ(q[1].valor, 9);
  EXPECT_EQ(q[3].valor, 3);
  EXPECT_EQ(Contado::vivos, 4) << "unpacking replaces the block by heap copies";

  VectorQ<Contado> r;
  r.SetSize(3, true);
  for (int i = 0; i < 3; ++i) r.New_Item().valor = i;
  // The second argument closes the gap and the third deletes the element.
  r.Remove_At(0, true, true);
  EXPECT_FALSE(r.Packed());
  EXPECT_EQ(r.Count(), 2);
  EXPECT_EQ(r[0].valor, 1);
}

TEST_F(VectoresTest, PackingIsRefusedPastItsByteLimit) {
  struct Grande {
    char bytes[1000];
  };
  VectorQ<Grande> q;
  q.SetSize(300001, true);  // 300001000 bytes
  EXPECT_FALSE(q.Packed());
  EXPECT_EQ(q.Count(), 0);
  // The capacity is the size asked for plus 3, just as a size of 10 gives 13 in the next test.
  EXPECT_EQ(q.Capacity(), 300004) << "the table takes the size instead";
}

TEST_F(VectoresTest, TableQueueSizesGrowsAndRemoves) {
  VectorQ<Contado> q;
  q.SetSize(10, false);
  EXPECT_EQ(q.Count(), 0) << "the count is kept";
  EXPECT_EQ(q.Capacity(), 13);
  q.Insert(new Contado(0));
  // A smaller size does not shrink the table.
  q.SetSize(5, false);
  EXPECT_EQ(q.Capacity(), 13);
  q.Grow_Table(2, 0);
  EXPECT_EQ(q.Count(), 3);
  // With -1 the queue uses its own step: 3 + 20 = 23 slots do not fit in 13, and the new capacity
  // is 23 + 1002 = 1025.
  q.Grow_Table(20, -1);
  EXPECT_EQ(q.Count(), 23);
  EXPECT_EQ(q.Capacity(), 1025);
  q.Insert(new Contado(5), 5);
  q.Insert(new Contado(6), 6);
  q.Remove_At(6, false, true);
  EXPECT_FALSE(q.Exists(6));
  EXPECT_EQ(q.Count(), 23) << "an inner slot empties without compacting";
  // Slot 22 is already empty, but removing the last slot without closing the gap drops all empty
  // slots at the end. The last filled one is 5, so the count becomes 6.
  q.Remove_At(22, false, true);
  EXPECT_EQ(q.Count(), 6) << "the count drops past every trailing empty slot";
  q.Remove_At(0, true, true);
  EXPECT_EQ(q.Count(), 5);
  EXPECT_EQ(q[4].valor, 5);
  Contado* suelto = &q[4];
  // The element leaves the table but is not deleted, which the live count of 1 shows. As the gap
  // is closed, only one slot goes: the count is 4 although slots 0 to 3 are empty.
  q.Remove_At(4, true, false);
  EXPECT_EQ(Contado::vivos, 1);
  delete suelto;
  q.Remove_At(-1, true, true);
  q.Remove_At(99, true, true);
  EXPECT_EQ(q.Count(), 4);
}

TEST_F(VectoresTest, QueueOwnershipAndSwap) {
  Contado prestados[2];
  {
    VectorQ<Contado> ajeno(false);
    EXPECT_FALSE(ajeno.Owns());
    ajeno.Insert(&prestados[0]);
    ajeno.Insert(&prestados[1]);
    // Deletion is asked for, but this queue does not own its elements, so the borrowed object only
    // leaves the table.
    ajeno.Remove_At(0, true, true);

    VectorQ<Contado> propio;
    propio.SetSize(2, true);
    propio.New_Item().valor = 7;
    // Contents, packing and ownership change sides together. The block of two is now released by
    // ajeno, and propio holds a borrowed pointer that it must not delete, which leaves the two
    // borrowed objects alive at the end.
    propio.Swap(ajeno);
    EXPECT_TRUE(propio.Exists(0));
    EXPECT_EQ(&propio[0], &prestados[1]);
    EXPECT_TRUE(ajeno.Packed());
    EXPECT_EQ(ajeno[0].valor, 7);
    EXPECT_FALSE(propio.Owns()) << "the flags travel with the storage";
  }
  EXPECT_EQ(Contado::vivos, 2);
}
