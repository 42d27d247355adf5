#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/event.h"
#include "platform/tick_count.h"

namespace {

struct Trabajo {
  plat::Event go;                 // the thread waits for it before it ends
  plat::Event done;               // set by the thread as its last act, so a waiter may free it
  std::atomic<uint32_t> id_visto{0};
  std::atomic<bool> terminado{false};
};

uint32_t EsperaYTermina(void* param) {
  auto* t = static_cast<Trabajo*>(param);
  t->id_visto = plat::CurrentThreadId();
  t->go.Wait(INFINITE);
  t->terminado = true;
  t->done.Set();
  return 42;
}

uint32_t DevuelveParam(void* param) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param)); }

}  // namespace

TEST(PlatThreadThreads, RunsItsProcedureAndKeepsTheExitCode) {
  Trabajo t;
  plat::Thread hilo;
  ASSERT_TRUE(hilo.Create(EsperaYTermina, &t, 5000));
  ASSERT_TRUE(hilo.Valid());
  uint32_t code = 7;
  EXPECT_FALSE(hilo.ExitCode(&code)) << "no exit code while the thread runs";
  t.go.Set();
  EXPECT_EQ(hilo.Wait(INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(hilo.ExitCode(&code));
  EXPECT_EQ(code, 42u);
  // Still readable later, and the wait on an ended thread answers at once.
  EXPECT_EQ(hilo.Wait(0), WAIT_OBJECT_0);
  ASSERT_TRUE(hilo.ExitCode(&code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(t.id_visto.load(), hilo.Id());
}

TEST(PlatThreadThreads, IdsAreNonZeroAndDistinct) {
  plat::Thread a, b;
  ASSERT_TRUE(a.Create(DevuelveParam, nullptr));
  ASSERT_TRUE(b.Create(DevuelveParam, nullptr));
  EXPECT_NE(a.Id(), 0u);
  EXPECT_NE(a.Id(), b.Id());
  EXPECT_NE(plat::CurrentThreadId(), 0u);
  EXPECT_NE(plat::CurrentThreadId(), a.Id());
  EXPECT_EQ(plat::CurrentThreadId(), plat::CurrentThreadId());
  EXPECT_EQ(a.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(b.Wait(INFINITE), WAIT_OBJECT_0);
}

TEST(PlatThreadThreads, WaitRunsOutOnAThreadThatGoesOn) {
  Trabajo t;
  plat::Thread hilo;
  ASSERT_TRUE(hilo.Create(EsperaYTermina, &t));
  uint64_t antes = plat::TickCount64();
  EXPECT_EQ(hilo.Wait(30), WAIT_TIMEOUT);
  EXPECT_GE(plat::TickCount64() - antes, 30u);
  EXPECT_EQ(hilo.Wait(0), WAIT_TIMEOUT);
  EXPECT_FALSE(t.terminado.load());
  t.go.Set();
  EXPECT_EQ(hilo.Wait(INFINITE), WAIT_OBJECT_0);
}

TEST(PlatThreadThreads, AnEmptyHandleFailsItsWait) {
  plat::Thread hilo;
  EXPECT_FALSE(hilo.Valid());
  EXPECT_EQ(hilo.Id(), 0u);
  EXPECT_EQ(hilo.Wait(0), WAIT_FAILED);
  EXPECT_EQ(hilo.Wait(INFINITE), WAIT_FAILED);
  uint32_t code = 5;
  EXPECT_FALSE(hilo.ExitCode(&code));
  EXPECT_EQ(code, 5u);
}

TEST(PlatThreadThreads, DestroyingTheHandleLetsTheThreadRunToItsEnd) {
  Trabajo t;
  {
    plat::Thread hilo;
    ASSERT_TRUE(hilo.Create(EsperaYTermina, &t));
  }
  // The handle is gone; the thread still waits and then ends on its own.
  EXPECT_FALSE(t.terminado.load());
  t.go.Set();
  EXPECT_EQ(t.done.Wait(10000), WAIT_OBJECT_0);
  EXPECT_TRUE(t.terminado.load());
}

TEST(PlatThreadThreads, CreatingAgainReplacesTheHandle) {
  Trabajo primero, segundo;
  plat::Thread hilo;
  ASSERT_TRUE(hilo.Create(EsperaYTermina, &primero));
  uint32_t id1 = hilo.Id();
  // The first thread still runs: it is let go and ends on its own.
  ASSERT_TRUE(hilo.Create(EsperaYTermina, &segundo));
  EXPECT_NE(hilo.Id(), id1);
  primero.go.Set();
  EXPECT_EQ(primero.done.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(hilo.Wait(20), WAIT_TIMEOUT) << "the handle now follows the second thread";
  segundo.go.Set();
  EXPECT_EQ(hilo.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(segundo.id_visto.load(), hilo.Id());
}
