/*
 * Checks which buffers a DStringPool lends and accepts, first on local pools with explicit
 * Give_Back and Take, then through DStringPooled objects that borrow from the pool of the process
 * and return their buffer when they go out of scope. The tests that use Global share its state,
 * and Clear closes that pool for the rest of the process. The last test therefore does its work in
 * a child process with a fresh pool.
 */
#include "engine/base/dstring_pool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/base/dustring.h"

TEST(DStringPool, LendsTheNewestBufferAndKeepsAtMostItsSlots) {
  DStringPool pool;
  DString a("first");
  DString b("second");
  // The raw pointers serve as identities of the two buffers: they are compared later to tell which
  // one was lent, not read through.
  char const* buffer_a = a.c_ptr();
  char const* buffer_b = b.c_ptr();
  pool.Give_Back(a);
  pool.Give_Back(b);
  EXPECT_EQ(a.c_ptr(), nullptr);
  EXPECT_EQ(pool.Count(), 2);

  DString s;
  pool.Take(s);
  EXPECT_EQ(s.c_ptr(), buffer_b) << "last in, first out";
  EXPECT_TRUE(s.IsEmpty());
  DString t;
  pool.Take(t);
  EXPECT_EQ(t.c_ptr(), buffer_a);
  DString u;
  pool.Take(u);
  EXPECT_EQ(u.c_ptr(), nullptr) << "an empty pool lends nothing";

  DString con_buffer("x");
  char const* propio = con_buffer.c_ptr();
  // Gives the pool something to lend again, so that con_buffer keeping its own buffer cannot be
  // explained by an empty pool.
  pool.Give_Back(s);
  pool.Take(con_buffer);
  EXPECT_EQ(con_buffer.c_ptr(), propio) << "a string that has a buffer keeps it";

  // Five more strings than slots, so the pool is full before the last one is offered.
  std::vector<DString> muchos(DStringPool::kMaxBuffers + 5);
  for (auto& m : muchos) m = "small";
  for (auto& m : muchos) pool.Give_Back(m);
  EXPECT_EQ(pool.Count(), DStringPool::kMaxBuffers);
  EXPECT_NE(muchos.back().c_ptr(), nullptr) << "a give-back to a full pool keeps (then frees) the buffer";
}

TEST(DStringPool, LargeBuffersAreNeverPooled) {
  DStringPool pool;
  DString grande;
  grande.rellena('a', 300);
  ASSERT_GT(grande.clentot(), 256);
  pool.Give_Back(grande);
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_NE(grande.c_ptr(), nullptr);
}

TEST(DStringPool, BorrowedBufferStartsLikeANewOne) {
  DStringPool pool;
  DString usado("old");
  // Both values differ from what a new string reports, so a setting left over in the reused buffer
  // would show.
  usado.SetCodepage(65001);
  usado.SetPrecision_Floats(6);
  pool.Give_Back(usado);
  DString nuevo;
  pool.Take(nuevo);
  EXPECT_EQ(nuevo.GetPrecision_Floats(), 1);
  EXPECT_EQ(nuevo.GetCodepage(), DUString::default_codepage);
}

TEST(DStringPool, PooledStringsReuseAndWorkNormallyAfterClear) {
  DStringPool& pool = DStringPool::Global();
  char const* buffer;
  {
    DStringPooled p;
    p = "pooled";
    buffer = p.c_ptr();
  }
  {
    DStringPooled q;
    EXPECT_EQ(q.c_ptr(), buffer);
    EXPECT_TRUE(q.IsEmpty());
    // 41 characters here and 10 times 27 below make 311, so q leaves its scope with a buffer too
    // large to be pooled.
    q << "grown beyond the limit of small buffers, ";
    for (int i = 0; i < 10; ++i) q << "more text to make it large ";
  }
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
  {
    DStringPooled after;
    after = "allocates normally";
    EXPECT_STREQ(after.c_str(), "allocates normally");
  }
  EXPECT_EQ(pool.Count(), 0);
}

TEST(DStringPoolThreads, EightThreadsTakeAndGiveBack) {
  DStringPool& pool = DStringPool::Global();
  std::vector<std::thread> hilos;
  for (int h = 0; h < 8; ++h) {
    hilos.emplace_back([h] {
      for (int i = 0; i < 2000; ++i) {
        DStringPooled s;
        s << "thread " << static_cast<char>('0' + h);
        if (i % 7 == 0) {
          for (int k = 0; k < 30; ++k) s << "grow ";
        }
        // "thread " fills indexes 0 to 6, so index 7 holds this thread's digit; another digit
        // would mean that two threads wrote to one buffer. A failed ASSERT returns from the lambda
        // and ends just this thread's loop.
        ASSERT_EQ(s.c_str()[7], '0' + h);
      }
    });
  }
  for (auto& t : hilos) t.join();
  EXPECT_LE(pool.Count(), DStringPool::kMaxBuffers);
}

// Eight threads take and give back pooled strings while the pool of the process is cleared. Run in a
// child process of its own, so that no earlier Clear has already closed the pool. A hang (threads
// waiting on a lock that Clear destroyed) ends the child by the alarm.
[[noreturn]] static void Clear_Mientras_Se_Usa() {
  alarm(20);
  DStringPool& pool = DStringPool::Global();
  {
    // The twenty strings live at the same time, so they cannot share one buffer, and they hand
    // their buffers back together at the closing brace.
    std::vector<DStringPooled> llenos(20);
    for (auto& s : llenos) s = "warm the pool up";
  }
  // With an empty pool the race below would prove little, so this case gets an exit code of its
  // own, distinct from the 4 of a failed check.
  if (pool.Count() == 0) {
    std::fprintf(stderr, "the pool was closed before the test\n");
    std::_Exit(3);
  }
  std::atomic<bool> listo{false};
  std::atomic<int> malos{0};
  std::vector<std::thread> hilos;
  for (int h = 0; h < 8; ++h) {
    hilos.emplace_back([h, &listo, &malos] {
      while (!listo.load()) std::this_thread::yield();
      for (int i = 0; i < 3000; ++i) {
        DStringPooled s;
        s << "thread " << static_cast<char>('0' + h);
        if (s.c_str()[7] != '0' + h) ++malos;
      }
    });
  }
  listo = true;
  // Gives the released threads time to get into their loops, so that Clear falls among their takes
  // and returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  pool.Clear();
  for (auto& t : hilos) t.join();
  {
    DStringPooled despues;
    despues = "after Clear";
    if (despues.strlen() != 11) ++malos;
  }
  // Closed for good: nothing was pooled during or after Clear.
  std::_Exit(malos.load() == 0 && pool.Count() == 0 ? 0 : 4);
}

TEST(DStringPoolThreads, ClearWhileEightThreadsTakeAndGiveBack) {
  // In this style the child runs the test binary afresh up to the death statement, so it starts
  // without threads or pool state from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Clear_Mientras_Se_Usa(), ::testing::ExitedWithCode(0), "");
}
