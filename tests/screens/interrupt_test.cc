#include "editor/core/interrupt.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "editor/control/main_loop.h"
#include "editor/screens/descriptor_reader.h"
#include "editor/screens/input_wait.h"
#include "tests/support/in_child_process.h"
#include "tests/support/memory_terminal.h"

namespace keldrin {
namespace {

using scenery::testing::inChildProcess;

// The reads give way to the interrupt the program watches, and only while
// it is noted: no byte is lost to it.
TEST(InterruptWatch, ReadsGiveWayWhileAnInterruptIsNoted) {
  static bool noted = false;
  watchInterrupts({{}, [] { return noted; }});
  MemoryTerminal terminal("abc\nTOWN\n");
  ASSERT_EQ(terminal.readKey(), 'a');
  noted = true;
  EXPECT_EQ(terminal.readKey(), kKeyEndOfInput);
  EXPECT_EQ(terminal.readKeyEcho(), kKeyEndOfInput);
  EXPECT_EQ(terminal.readWord(12), std::nullopt);
  noted = false;
  EXPECT_EQ(terminal.readKey(), 'b');
  watchInterrupts({});
}

// The real handlers note a signal for good: each test raises it in a child
// process of its own.
TEST(Interrupt, ReadsEndOnceASignalArrived) {
  EXPECT_TRUE(inChildProcess([] {
    catchInterrupts();
    MemoryTerminal terminal("abc\nTOWN\n");
    ASSERT_EQ(terminal.readKey(), 'a');
    raise(SIGTERM);
    EXPECT_TRUE(interruptRequested());
    EXPECT_EQ(interruptSignal(), SIGTERM);
    EXPECT_EQ(terminal.readKey(), kKeyEndOfInput);
    EXPECT_EQ(terminal.readWord(12), std::nullopt);
  }));
}

// A signal ignored when the program started (nohup) stays ignored: it
// neither interrupts the run nor ends it.
TEST(Interrupt, AnInheritedIgnoredSignalStaysIgnored) {
  EXPECT_TRUE(inChildProcess([] {
    signal(SIGHUP, SIG_IGN);
    catchInterrupts();
    struct sigaction hangUp {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &hangUp), 0);
    EXPECT_EQ(hangUp.sa_handler, SIG_IGN);
    raise(SIGHUP);
    EXPECT_FALSE(interruptRequested());
  }));
}

TEST(Interrupt, SignalEndsABlockedRead) {
  EXPECT_TRUE(inChildProcess([] {
    catchInterrupts();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    DescriptorReader input(fds[0]);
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
  }));
}

}  // namespace
}  // namespace keldrin
