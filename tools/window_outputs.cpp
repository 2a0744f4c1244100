// Drives the window offscreen through a model, and a site when one is named, and leaves what
// it shows and writes, so that tools/record_outputs can compare two builds:
//   QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) window_outputs DIR/ MODEL.TOL
//   [SITE.toml]
// DIR is the window's working folder (it holds tolvane.ANT) and gets the curve file and the
// settings file as the program writes them, and the exports: the curve as CSV (in µW/cm² and in
// V/m), the report and the graph (SVG and PNG) of the model with the US limits, then of the
// site. Every message the window shows goes to standard output, its title on a line of its
// own before it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <cstdio>
#include <deque>

#include "platform/prompts.hpp"
#include "ui/main_window.hpp"
#include "ui/site_window.hpp"

namespace {

class ScriptedPrompts : public tolvane::Prompts {
 public:
  void Message(QWidget*, const QString& title, const QString& text, tolvane::MessageIcon) override {
    std::printf("message: %s\n%s\n", qPrintable(title), qPrintable(text));
  }
  tolvane::SaveAnswer AskSave(QWidget*, const QString& title, const QString& text) override {
    std::printf("question: %s\n%s\n", qPrintable(title), qPrintable(text));
    return tolvane::SaveAnswer::Discard;
  }
  QString InputBox(QWidget*, const QString& title, const QString& prompt, const QString&) override {
    std::printf("input: %s\n%s\n", qPrintable(title), qPrintable(prompt));
    return {};
  }
  std::optional<QString> OpenFileName(QWidget*, const tolvane::FileDialogRequest& r) override {
    return Next(r);
  }
  std::optional<QString> SaveFileName(QWidget*, const tolvane::FileDialogRequest& r) override {
    return Next(r);
  }
  int RunDialog(QDialog& dialog) override {
    std::printf("dialog: %s\n", qPrintable(dialog.windowTitle()));
    return QDialog::Rejected;
  }
  void PrinterSetup(QWidget*) override {}
  QPrinter* CurrentPrinter() override { return nullptr; }

  std::deque<QString> files;

 private:
  std::optional<QString> Next(const tolvane::FileDialogRequest& r) {
    if (files.empty()) {
      std::printf("file dialog not answered: %s\n", qPrintable(r.title));
      return {};
    }
    QString f = files.front();
    files.pop_front();
    return f;
  }
};

void Settle() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: window_outputs DIR/ MODEL.TOL [SITE.toml]\n");
    return 2;
  }
  QApplication app(argc, argv);
  ScriptedPrompts prompts;
  const QString dir = QString::fromLocal8Bit(argv[1]);
  tolvane::MainWindow window({argv[1], "tolvane", argv[1]}, prompts);
  if (!window.Load()) return 1;
  window.LoadModelFile(argv[2]);
  window.resize(900, 620);
  window.show();
  Settle();

  bool complete = true;
  auto trigger = [&](const char* name) {
    auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
    if (!a || !a->isEnabled()) {
      std::printf("no enabled action %s\n", name);
      complete = false;
      return;
    }
    std::printf("-- %s\n", name);
    a->trigger();
    Settle();
  };
  auto exportTo = [&](const char* action, const char* file) {
    prompts.files.push_back(dir + QString::fromLatin1(file));
    trigger(action);
  };
  auto exportAll = [&](const char* stem) {
    const QString s = QString::fromLatin1(stem);
    trigger("mDisplayCompliance");
    exportTo("mExportData", qPrintable(s + ".csv"));
    exportTo("mExportReport", qPrintable(s + ".pdf"));
    exportTo("mExportGraph", qPrintable(s + ".svg"));
    exportTo("mExportGraph", qPrintable(s + ".png"));
    trigger("mVoltsPerMetre");
    exportTo("mExportData", qPrintable(s + "_V_per_m.csv"));
    trigger("mMicrowattsPerCm2");
  };

  trigger("mDisplayMaximum");
  trigger("mUS");
  exportAll("window");

  if (argc == 4) {
    prompts.files.push_back(QString::fromLocal8Bit(argv[3]));
    trigger("mOpenSite");
    tolvane::SiteWindow* site = window.siteWindow();
    auto* update = site ? site->findChild<QPushButton*>(QStringLiteral("SiteUpdate")) : nullptr;
    if (!update) {
      std::printf("no site window\n");
      return 1;
    }
    update->click();
    Settle();
    trigger("mDisplayMaximum");
    exportAll("site");
  }

  window.close();
  Settle();
  return complete ? 0 : 1;
}
