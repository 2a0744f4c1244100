#include "platform/termination_signals.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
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

}  // namespace
}  // namespace tolvane
