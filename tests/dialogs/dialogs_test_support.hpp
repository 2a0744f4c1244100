#pragma once
// Helpers of the secondary window tests: a stand-in main window that can be printed, and
// activation that waits for the offscreen platform's events.

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

#include "dialogs/print_target.hpp"

namespace tolvane::testing {

inline void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  Settle();
}

inline void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// A dark-blue client area with an "Update Graph" button, which the printing look turns white
// and hides, as the main window does.
class FakeTarget : public PrintTarget {
 public:
  FakeTarget()
      : area(&window),
        button(QStringLiteral("Update Graph"), &area),
        label(QStringLiteral("Antenna Height"), &area) {
    window.setObjectName(QStringLiteral("Form1"));
    window.resize(400, 300);
    area.setGeometry(0, 0, 400, 300);
    button.setGeometry(250, 230, 120, 40);
    label.setGeometry(20, 20, 150, 30);
    SetBackground(&area, QColor(0x00, 0x00, 0x80));
  }

  QWidget* PrintWindow() override { return &window; }
  QWidget* ClientArea() override { return &area; }
  void SetPrintColours(bool printing) override {
    colourCalls.push_back(printing);
    cursorWasWait =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    if (onSetColours) onSetColours(printing);
    SetBackground(&area, printing ? QColor(Qt::white) : QColor(0x00, 0x00, 0x80));
    button.setVisible(!printing);
  }
  void PrintGraph(QPrinter& printer) override {
    ++graphPrints;
    if (graphFailure) graphFailure();
    QPainter painter(&printer);
    painter.drawText(100, 100, QStringLiteral("GRAPH PAGE"));
  }

  QWidget window;
  QWidget area;
  QPushButton button;
  QLabel label;
  std::vector<bool> colourCalls;
  std::function<void(bool)> onSetColours;
  std::function<void()> graphFailure;
  bool cursorWasWait = false;
  int graphPrints = 0;
};

}  // namespace tolvane::testing
