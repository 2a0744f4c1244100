#include "platform/termination_signals.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tolvane {
namespace {

TEST(TerminationSignals, EachSignalReachesTheEventLoopAndOldHandlersComeBack) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    std::signal(number, SIG_IGN);
    {
      TerminationSignals handlers;
      ASSERT_TRUE(handlers.installed());
      std::vector<int> received;
      QObject::connect(&handlers, &TerminationSignals::terminationRequested,
                       [&](int n) { received.push_back(n); });
      std::raise(number);  // would end the test run if the handler were missing
      QElapsedTimer clock;
      clock.start();
      while (received.empty() && clock.elapsed() < 3000) QCoreApplication::processEvents();
      EXPECT_EQ(received, std::vector<int>{number});
    }
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << number;
    std::signal(number, SIG_DFL);
  }
}

// Runs the event loop until the handlers' signal came, or 3 s passed.
std::vector<int> Received(TerminationSignals& handlers, const std::function<void()>& after) {
  std::vector<int> received;
  QObject::connect(&handlers, &TerminationSignals::terminationRequested,
                   [&](int n) { received.push_back(n); });
  after();
  QElapsedTimer clock;
  clock.start();
  while (received.empty() && clock.elapsed() < 3000) QCoreApplication::processEvents();
  return received;
}

TEST(TerminationSignals, ASecondSignalBeforeTheFirstIsCarriedOutEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(
        {
          TerminationSignals handlers;
          std::raise(number);  // the first waits in the pipe for the event loop
          std::raise(number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(number), "")
        << number;
  }
  // Each installation starts afresh: one signal to each is carried out normally.
  for (int round = 0; round < 2; ++round) {
    TerminationSignals handlers;
    EXPECT_EQ(Received(handlers, [] { std::raise(SIGTERM); }), std::vector<int>{SIGTERM});
  }
}

TEST(TerminationSignals, HeldFromTheStartUntilTheHandlersAreInstalled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PrepareProcessSignals();
        std::raise(SIGTERM);  // would end the program here without the hold
        std::raise(SIGXFSZ);  // ignored: a write past the limit fails with EFBIG instead
        TerminationSignals handlers;
        std::vector<int> received = Received(handlers, [] {});
        sigset_t held;
        pthread_sigmask(SIG_BLOCK, nullptr, &held);
        std::_Exit(received == std::vector<int>{SIGTERM} && !sigismember(&held, SIGTERM) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvane
