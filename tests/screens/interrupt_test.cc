#include "editor/core/interrupt.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "editor/control/main_loop.h"
#include "editor/screens/memory_terminal.h"
#include "editor/screens/scripted_input.h"

namespace keldrin {
namespace {

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catchInterrupts();
    resetInterruptForTests();
  }
  void TearDown() override { resetInterruptForTests(); }
};

TEST_F(InterruptTest, ReadsEndOnceASignalArrived) {
  MemoryTerminal terminal("abc\nTOWN\n");
  ASSERT_EQ(terminal.readKey(), 'a');
  raise(SIGTERM);
  EXPECT_TRUE(interruptRequested());
  EXPECT_EQ(terminal.readKey(), kKeyEndOfInput);
  EXPECT_EQ(terminal.readKeyEcho(), kKeyEndOfInput);
  EXPECT_EQ(terminal.readWord(12), std::nullopt);
  resetInterruptForTests();
  EXPECT_EQ(terminal.readKey(), 'b');
}

TEST_F(InterruptTest, SignalEndsABlockedRead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FdByteSource input(fds[0]);
  const pthread_t reader = pthread_self();
  const int writeEnd = fds[1];
  std::thread signaller([reader, writeEnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(reader, SIGTERM);
    // Should the read go on after the signal, this byte ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(write(writeEnd, "k", 1), 1);
  });
  EXPECT_EQ(input.nextByte(), std::nullopt);
  signaller.join();
  EXPECT_TRUE(interruptRequested());
  EXPECT_EQ(input.readError(), 0);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace keldrin
