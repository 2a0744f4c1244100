#include "platform/qt_prompts.hpp"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(QtPrompts, DialogFilterTextBecomesQtFilters) {
  EXPECT_EQ(QtFilters("Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*"),
            (QStringList{"Tolvane, (*.TOL *.tol)", "All Files, (*)"}));
}

TEST(QtPrompts, LineEndsBecomeLineBreaksForDisplayOnly) {
  EXPECT_EQ(DisplayText("a\rb\r\nc\r\r\nd"), "a\nb\nc\n\nd");
}

}  // namespace
}  // namespace tolvane
