#include "engine/base/thread_zkv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/error_texto.h"
#include "platform/tick_count.h"

namespace {

// A worker as the engine's workers are built: its own stop, finished and work counters, woken by an
// auto-reset event, stopped by its owner who waits for the finished flag in bounded polls.
class TTrabajador : public TThreadZKV {
 public:
  TTrabajador() : TThreadZKV("TTrabajador") {}
  ~TTrabajador() override { Para(); }

  int Run() override {
    // The handle is complete before the body begins.
    id_en_run_ = Thread_Id();
    id_actual_ = plat::CurrentThreadId();
    while (!stop_.load()) {
      if (wake_.Wait(INFINITE) != WAIT_OBJECT_0) break;
      if (stop_.load()) break;
      ++vueltas_;
      hecho_.Set();
    }
    finished_ = true;
    return 0;
  }

  void Trabaja() { wake_.Set(); }
  void Para() {
    stop_ = true;
    for (int i = 0; i < 100 && !finished_.load(); ++i) {
      wake_.Set();
      plat::SleepMs(100);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> vueltas_{0};
  std::atomic<uint32_t> id_en_run_{0};
  std::atomic<uint32_t> id_actual_{0};
  TThreadEvent wake_;
  TThreadEvent hecho_;
};

// Says it is finished and then lingers without touching itself, as a real worker's last steps do;
// its owner may free it in that time.
class TCorto : public TThreadZKV {
 public:
  explicit TCorto(uint32_t demora_ms = 0) : TThreadZKV("TCorto"), demora_ms_(demora_ms) {}
  int Run() override {
    uint32_t demora = demora_ms_;
    finished_ = true;
    if (demora) plat::SleepMs(demora);
    return 0;
  }
  uint32_t const demora_ms_;
  std::atomic<bool> finished_{false};
};

enum class Lanza { kErrorTexto, kEntero, kEstandar };

class TLanzador : public TThreadZKV {
 public:
  explicit TLanzador(Lanza que) : TThreadZKV("TLanzador"), que_(que) {}
  int Run() override {
    entrado_ = true;
    switch (que_) {
      case Lanza::kErrorTexto:
        Lanza_Error_Texto("VDGerr: test");
      case Lanza::kEntero:
        throw 17;
      case Lanza::kEstandar:
        throw std::runtime_error("test");
    }
    return 0;
  }
  Lanza que_;
  std::atomic<bool> entrado_{false};
};

void EsperaFin(TThreadZKV& t) {
  ASSERT_EQ(t.Handle().Wait(10000), WAIT_OBJECT_0);
}

}  // namespace

TEST(ThreadZKVThreads, AnObjectNeverStartedReadsRunningAndHasNoHandle) {
  TCorto t;
  EXPECT_TRUE(t.Running());
  EXPECT_FALSE(t.Handle().Valid());
  EXPECT_EQ(t.Thread_Id(), 0u);
  EXPECT_STREQ(t.Name().c_str(), "TCorto");
}

TEST(ThreadZKVThreads, AWorkerWakesOnItsEventAndStopsOnItsFlag) {
  TTrabajador w;
  ASSERT_TRUE(w.Start());
  EXPECT_TRUE(w.Handle().Valid());
  EXPECT_NE(w.Thread_Id(), 0u);
  EXPECT_EQ(w.Thread_Id(), w.Handle().Id());

  w.Trabaja();
  ASSERT_EQ(w.hecho_.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(w.vueltas_.load(), 1);
  EXPECT_TRUE(w.Running());
  EXPECT_EQ(w.id_en_run_.load(), w.Thread_Id());
  EXPECT_EQ(w.id_actual_.load(), w.Thread_Id());

  w.Para();
  EXPECT_TRUE(w.finished_.load());
  EsperaFin(w);
  EXPECT_FALSE(w.Running());
  uint32_t code = 0;
  ASSERT_TRUE(w.Handle().ExitCode(&code));
  EXPECT_EQ(code, 1u);
}

TEST(ThreadZKVThreads, ASecondStartRunsTheBodyAgain) {
  TCorto t;
  ASSERT_TRUE(t.Start());
  EsperaFin(t);
  EXPECT_FALSE(t.Running());
  uint32_t primero = t.Thread_Id();
  t.finished_ = false;
  ASSERT_TRUE(t.Start());
  EsperaFin(t);
  EXPECT_TRUE(t.finished_.load());
  EXPECT_NE(t.Thread_Id(), primero);
}

TEST(ThreadZKVThreads, AnExceptionLeavingRunEndsOnlyTheBody) {
  for (Lanza que : {Lanza::kErrorTexto, Lanza::kEntero, Lanza::kEstandar}) {
    SCOPED_TRACE(static_cast<int>(que));
    TLanzador t(que);
    ASSERT_TRUE(t.Start());
    EsperaFin(t);
    EXPECT_TRUE(t.entrado_.load());
    EXPECT_FALSE(t.Running());
    uint32_t code = 0;
    ASSERT_TRUE(t.Handle().ExitCode(&code));
    EXPECT_EQ(code, 1u) << "the thread ends normally";
  }
}

TEST(ThreadZKVThreads, TheOwnerMayFreeTheWorkerOnceItSaysItIsFinished) {
  // Execute clears the running flag after Run has returned; were the flag inside the object, this
  // write would land in freed memory (AddressSanitizer reports it).
  for (int i = 0; i < 5; ++i) {
    auto* t = new TCorto(20);
    ASSERT_TRUE(t->Start());
    while (!t->finished_.load()) std::this_thread::yield();
    delete t;
  }
  plat::SleepMs(60);  // the last thread ends while the test still runs
}

namespace {

// A fire-and-forget worker that frees itself as its last act; nobody else owns it.
class TAutoBorrado : public TThreadZKV {
 public:
  explicit TAutoBorrado(TThreadEvent* fin) : TThreadZKV("TAutoBorrado"), fin_(fin) {}
  int Run() override {
    TThreadEvent* fin = fin_;
    delete this;
    fin->Set();
    return 0;
  }
  TThreadEvent* fin_;
};

}  // namespace

TEST(ThreadZKVThreads, AWorkerMayFreeItselfAtTheEndOfRun) {
  TThreadEvent fin;
  ASSERT_TRUE((new TAutoBorrado(&fin))->Start());
  EXPECT_EQ(fin.Wait(10000), WAIT_OBJECT_0);
  plat::SleepMs(20);  // lets the thread leave Execute before the test ends
}

TEST(ThreadZKVThreads, ExecuteOnTheCallersThreadClearsTheFlag) {
  TLanzador t(Lanza::kErrorTexto);
  t.Execute();
  EXPECT_TRUE(t.entrado_.load());
  EXPECT_FALSE(t.Running());
}

TEST(ThreadEventThreads, TwoSetsBeforeAWaitWakeTheWaiterOnce) {
  TThreadEvent ev;
  EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT) << "created not signalled";
  ev.Set();
  ev.Set();
  EXPECT_EQ(ev.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(ev.Wait(20), WAIT_TIMEOUT);

  std::atomic<uint32_t> result{WAIT_FAILED};
  std::thread waiter([&] { result = ev.Wait(static_cast<uint32_t>(-1)); });
  plat::SleepMs(20);
  EXPECT_EQ(result.load(), WAIT_FAILED) << "blocks until a new Set";
  ev.Set();
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

namespace {

bool TomaDesdeOtroHilo(TCriticalSection& cs) {
  bool got = false;
  std::thread other([&] {
    TCriticalSectionLock lock(&cs, false);
    got = lock.TryEnter();
  });
  other.join();
  return got;
}

}  // namespace

TEST(CriticalSectionLockThreads, AnEmptyHolderDoesNothingAndTrySucceeds) {
  TCriticalSectionLock lock(nullptr, true);
  lock.Enter();
  EXPECT_TRUE(lock.TryEnter());
  lock.Leave();
  lock.Leave();
}

TEST(CriticalSectionLockThreads, LeaveThenEnterHoldsAgainAndTheDestructorReleasesOnce) {
  TCriticalSection cs;
  cs.Enter();  // an outer hold of this thread: a double release by the holder would free the section
  {
    TCriticalSectionLock lock(&cs, true);
    lock.Leave();
    lock.Leave();
    lock.Enter();
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());
  }
  EXPECT_FALSE(TomaDesdeOtroHilo(cs)) << "the outer hold must survive the holder";
  cs.Leave();
  EXPECT_TRUE(TomaDesdeOtroHilo(cs));
}

TEST(CriticalSectionLockThreads, LeaveLetsOtherThreadsInAndEnterShutsThemOut) {
  TCriticalSection cs;
  TCriticalSectionLock lock(&cs, true);
  EXPECT_FALSE(TomaDesdeOtroHilo(cs));
  lock.Leave();
  EXPECT_TRUE(TomaDesdeOtroHilo(cs));
  lock.Enter();
  EXPECT_FALSE(TomaDesdeOtroHilo(cs));
}

TEST(CriticalSectionLockThreads, TryEnterFailsWhileAnotherThreadHolds) {
  TCriticalSection cs;
  TThreadEvent tomado, suelta;
  std::thread holder([&] {
    TCriticalSectionLock lock(&cs, true);
    tomado.Set();
    suelta.Wait(INFINITE);
  });
  ASSERT_EQ(tomado.Wait(10000), WAIT_OBJECT_0);
  {
    TCriticalSectionLock lock(&cs, false);
    EXPECT_FALSE(lock.TryEnter());
  }  // its destructor must not leave what it never took
  suelta.Set();
  holder.join();
  TCriticalSectionLock lock(&cs, false);
  EXPECT_TRUE(lock.TryEnter());
}
