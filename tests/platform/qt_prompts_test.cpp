#include "platform/qt_prompts.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

namespace tolvane {
namespace {

TEST(QtPrompts, DialogFilterTextBecomesQtFilters) {
  EXPECT_EQ(QtFilters("Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*"),
            (QStringList{"Tolvane, (*.TOL *.tol)", "All Files, (*)"}));
}

TEST(QtPrompts, LineEndsBecomeLineBreaksForDisplayOnly) {
  EXPECT_EQ(DisplayText("a\rb\r\nc\r\r\nd"), "a\nb\nc\n\nd");
}

TEST(QtPrompts, InputBoxWithALongPromptFitsASmallScreen) {
  const QString prompt = QString(
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.");
  QSize size;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    size = dialog->frameGeometry().size().expandedTo(dialog->sizeHint());
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("42"));
    dialog->accept();
  });
  QtPrompts prompts;
  EXPECT_EQ(prompts.InputBox(nullptr, QStringLiteral("X-axis Setup [Number of Points]"), prompt,
                             QStringLiteral("500")),
            "42");
  EXPECT_LE(size.width(), 800);
  EXPECT_LE(size.height(), 600);
  EXPECT_GT(size.height(), 0);
}

}  // namespace
}  // namespace tolvane
