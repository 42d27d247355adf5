/*
 * These tests run threads against one element at a time and check which locks TThreadBlockElem
 * grants, which it keeps waiting, and what a long wait writes to the log. A lock lasts as long as
 * its object, so nested blocks and thread bodies set when it is released. Atomic flags carry each
 * thread's progress to the main thread, and the element's writer and reader counts are compared
 * with the expected state. Checks that a thread is still waiting rest on fixed sleeps; checks that
 * it got in follow a join or a bounded poll.
 */
#include "engine/elements/thread_block_elem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/registra.h"
#include "engine/elements/elemento_gps.h"
#include "tests/support/test_env.h"

namespace {

// Writers come first and readers second; both are int32_t, so swapped arguments would still
// compile.
void Cuentas(TElementoGPS const& e, int32_t& w, int32_t& r) { TThreadBlockElem::Cuentas(e, w, r); }

// Waits until the condition holds, for at most two seconds.
template <class F>
bool Espera(F condicion) {
  for (int i = 0; i < 400; ++i) {
    if (condicion()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The last look catches a condition that became true during the final sleep.
  return condicion();
}

// The common log goes to a file of the test while the wait limit is shortened to a few polls.
class LogDeEsperas {
 public:
  // The previous common log is saved before it is replaced, so that the destructor can put it
  // back.
  LogDeEsperas(char const* nombre, int32_t polls)
      : ruta_(quorv_test::TempDir() + "/" + nombre), registro_(ruta_.c_str(), true, true, true, true),
        anterior_(TRegistra::Comun()) {
    TRegistra::Set_Comun(&registro_);
    registro_.Start();
    TThreadBlockElem::Set_Limite_Esperas(polls);
  }
  // This body runs before the members are destroyed, so the common log no longer points at
  // registro_ when that object dies.
  ~LogDeEsperas() {
    TThreadBlockElem::Set_Limite_Esperas(0);
    TRegistra::Set_Comun(anterior_);
  }
  std::string Texto() const { return quorv_test::ReadFileBytes(ruta_); }

 private:
  // The order of declaration matters: registro_ is built from ruta_.c_str(), so ruta_ must be
  // initialised first.
  std::string ruta_;
  TRegistra registro_;
  TRegistra* anterior_;
};

TEST(BlockElemThreads, ReadersShareAndAWriterEntersWhenTheLastLeaves) {
  TElementoGPS e(TipoObj_Track, nullptr);
  // Held by pointer so that this read lock can be dropped in the middle of the test, while the
  // element lives on.
  auto lector1 = std::make_unique<TThreadBlockElem>(&e, BlockElem_Lectura);
  std::atomic<bool> segundo_dentro{false};
  std::atomic<bool> soltar_segundo{false};
  std::thread otro([&] {
    TThreadBlockElem lectura(&e, BlockElem_Lectura);
    segundo_dentro = true;
    while (!soltar_segundo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // The second reader gets in while lector1 still holds its lock, which is what proves that
  // readers share.
  ASSERT_TRUE(Espera([&] { return segundo_dentro.load(); }));
  int32_t w = 0;
  int32_t r = 0;
  Cuentas(e, w, r);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(w, 0);

  std::atomic<bool> escritor_dentro{false};
  std::atomic<int64_t> entrada_ms{0};
  std::thread escritor([&] {
    TThreadBlockElem escritura(&e, BlockElem_Escritura);
    entrada_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    escritor_dentro = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(escritor_dentro.load());
  lector1.reset();
  soltar_segundo = true;
  otro.join();
  // Taken after the join, when the second reader's destructor has surely run. The writer may enter
  // just before this moment, so the difference below can be slightly negative, which also passes.
  int64_t const salida_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  escritor.join();
  EXPECT_TRUE(escritor_dentro.load());
  // One poll of 10 ms, with room for a loaded machine.
  EXPECT_LT(entrada_ms.load() - salida_ms, 200);
  Cuentas(e, w, r);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(r, 0);
}

TEST(BlockElemThreads, HolderMayLockAgainAndUpgradeWaitsOnlyForOthers) {
  TElementoGPS e(TipoObj_Ruta, nullptr);
  std::atomic<bool> dentro{false};
  // Declared outside the block because the join must come after the locks are gone. Joining inside
  // would deadlock: the thread waits for the writer, and the writer's scope waits for the thread.
  std::thread otro;
  {
    TThreadBlockElem lectura(&e, BlockElem_Lectura);
    TThreadBlockElem escritura(&e, BlockElem_Escritura);  // alone: the upgrade is granted at once
    TThreadBlockElem otra_lectura(&e, BlockElem_Lectura);
    TThreadBlockElem otra_escritura(&e, BlockElem_Escritura);
    int32_t w = 0;
    int32_t r = 0;
    Cuentas(e, w, r);
    // Nested locks of one thread add up: two writers and two readers, with no lock replacing
    // another.
    EXPECT_EQ(w, 2);
    EXPECT_EQ(r, 2);

    otro = std::thread([&] {
      TThreadBlockElem l(&e, BlockElem_Lectura);
      dentro = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_FALSE(dentro.load());  // another thread's reader waits for this thread's writer
  }
  otro.join();
  EXPECT_TRUE(dentro.load());
  int32_t w = 0;
  int32_t r = 0;
  Cuentas(e, w, r);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(r, 0);
}

TEST(BlockElemThreads, LongWaitIsLoggedAndNeverBreaksIn) {
  LogDeEsperas log("block.log", 3);

  TElementoGPS e(TipoObj_Mapa, nullptr);
  std::atomic<bool> escritor_dentro{false};
  std::thread escritor;
  {
    TThreadBlockElem mia(&e, BlockElem_Escritura);
    escritor = std::thread([&] {
      TThreadBlockElem suya(&e, BlockElem_Escritura);
      escritor_dentro = true;
    });
    // Several limits pass: the line is written again and again, and the holder keeps the element.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(escritor_dentro.load());
    int32_t w = 0;
    int32_t r = 0;
    Cuentas(e, w, r);
    // Only the holder is counted; the writer still waiting adds nothing.
    EXPECT_EQ(w, 1);
  }
  escritor.join();
  EXPECT_TRUE(escritor_dentro.load());

  std::string texto = log.Texto();
  // The counts are those of the holder at the time of the wait, one writer and no reader.
  std::string const linea = "Block error W in TThreadBlockElem nblw=1 nblr=0 typ=8";
  size_t const primera = texto.find(linea);
  ASSERT_NE(primera, std::string::npos) << texto;
  // Searching from one past the first match finds a second copy, so the line is repeated while the
  // wait goes on.
  EXPECT_NE(texto.find(linea, primera + 1), std::string::npos) << texto;
}

TEST(BlockElemThreads, WaitingReaderLogsItsOwnLine) {
  LogDeEsperas log("block_r.log", 2);
  TElementoGPS e(TipoObj_Generico, nullptr);
  std::thread lector;
  {
    TThreadBlockElem mia(&e, BlockElem_Escritura);
    lector = std::thread([&] { TThreadBlockElem l(&e, BlockElem_Lectura); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  lector.join();
  std::string texto = log.Texto();
  // The reader's message has its own wording and a line break before the type, so the search text
  // must keep the \r\n.
  EXPECT_NE(texto.find("Block R error in TThreadBlockElem nblw=1 nblr=0\r\n typ=-1"), std::string::npos) << texto;
}

// A null element must pass through both constructor and destructor. The second part clears the
// reader count under a live lock: its release finds 0 and must leave 0 instead of subtracting.
TEST(BlockElem, NullElementAndCountsThatNeverGoBelowZero) {
  { TThreadBlockElem nada(nullptr, BlockElem_Escritura); }
  TElementoGPS e(TipoObj_Track, nullptr);
  {
    TThreadBlockElem l(&e, BlockElem_Lectura);
    EXPECT_TRUE(e.Blockeado());
    e.nblr = 0;  // someone else cleared the counts
  }
  EXPECT_EQ(e.nblr, 0);
  EXPECT_FALSE(e.Blockeado());
}

TEST(BlockElemThreads, CountsStopBeforeWrapping) {
  TElementoGPS e(TipoObj_Track, nullptr);
  // Starting at 254 leaves room for one reader. The first takes the count to 255, the second waits
  // until it falls back to 254, and after both have gone the count is 254 again.
  e.nblr = 254;
  std::atomic<bool> dentro{false};
  std::thread otro;
  {
    TThreadBlockElem l(&e, BlockElem_Lectura);
    int32_t w = 0;
    int32_t r = 0;
    Cuentas(e, w, r);
    EXPECT_EQ(r, 255);
    otro = std::thread([&] {
      TThreadBlockElem m(&e, BlockElem_Lectura);
      dentro = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_FALSE(dentro.load());
  }
  otro.join();
  EXPECT_TRUE(dentro.load());
  int32_t w = 0;
  int32_t r = 0;
  Cuentas(e, w, r);
  EXPECT_EQ(r, 254);
}

}  // namespace
