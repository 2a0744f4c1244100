#pragma once
// What the print dialog needs of the main window, declared here so that the main window
// depends on the dialogs and never the other way round.

class QPrinter;
class QWidget;

namespace tolvane {

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  // The main window: owner of the print dialog.
  virtual QWidget* PrintWindow() = 0;
  // The window's client area, whose image (with its visible controls) is the window printout.
  virtual QWidget* ClientArea() = 0;
  // true: the printing look (Update Graph hidden; the window, the input frame and the seven
  // labels white; the graph's display setting 1). false: the window's own colours, the graph's
  // display setting 0 and the button shown again with the enabled state it had.
  virtual void SetPrintColours(bool printing) = 0;
  // Sets GraphAction to Print: the graph prints itself on the printer at printer resolution.
  // Throws Failure(PrintFailed) when the printer refuses.
  virtual void PrintGraph(QPrinter& printer) = 0;
};

}  // namespace tolvane
