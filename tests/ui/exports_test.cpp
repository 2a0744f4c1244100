// File > Export, the report and the clipboard's text, driven offscreen through the window.
#include "ui/exports.hpp"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <cerrno>
#include <functional>

#include "calc/compliance.hpp"
#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"
#include "common/number_format.hpp"
#include "files/safe_write.hpp"
#include "pictures/graph.hpp"
#include "pictures/report.hpp"
#include "platform/qt_prompts.hpp"
#include "tests/support/modal_user.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/field_map_window.hpp"

namespace tolvane::testing {
namespace {

// The output of a program, or a failure when it cannot run.
QByteArray RunTool(const QString& program, const QStringList& args,
                   const QString& dir = QString()) {
  // An empty folder leaves the program in the test's own working directory.
  QProcess p;
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.start(program, args);
  // The wait ends after 60 seconds and also returns false when the program could not be started.
  // The failure is not fatal: the caller still gets whatever was printed, and its own checks then
  // run on that.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().constData();
  }
  return p.readAllStandardOutput();
}

// The -layout option keeps table columns side by side on one line, and the final dash sends the
// text to standard output, where RunTool picks it up.
QString PdfText(const QString& pdf) {
  return QString::fromUtf8(
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

// Pixels in the graph line's dark blue, over every page of a PDF.
int CurvePixels(const QString& pdf) {
  // The pages are written beside the PDF under its full name, so g.pdf yields files that start
  // with g.pdf-page. The listing below finds them by that prefix and does not mix in the pages of
  // another PDF.
  const QString prefix = pdf + QStringLiteral("-page");
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf, prefix});
  int count = 0;
  const QFileInfo info(pdf);
  for (const QFileInfo& page :
       QDir(info.path()).entryInfoList({info.fileName() + QStringLiteral("-page*.png")})) {
    // An image that cannot be loaded has no width or height, so after the failed check the loops
    // add nothing to the count.
    const QImage image(page.filePath());
    EXPECT_FALSE(image.isNull()) << page.filePath().toStdString();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Strong blue with little red and green counts, such as 0, 0, 128. Grey, black and the
        // pale edge pixels of a smoothed line fall outside, so the total is a lower estimate of
        // the line's area and is compared with a loose bound.
        if (c.blue() > 110 && c.red() < 70 && c.green() < 70) ++count;
      }
    }
  }
  return count;
}

// Makes the rename that puts a written file in place fail with the given errno.
class RefusedRename : public SyncCalls {
 public:
  explicit RefusedRename(int error = EIO) : error_(error) {}
  // Behaves as a failing system call does, with errno set and -1 returned, and leaves the
  // directory entries untouched. The export has by then reached its last step, so the tests see
  // what becomes of the old file and of the temporary.
  int Rename(int, const char*, const char*, bool) override {
    errno = error_;
    return -1;
  }

 private:
  int error_;
};

class ExportTest : public WindowTest {
 protected:
  QAction* Item(const char* name) const { return NamedChild<QAction>(*window, name); }
  QString Path(const char* name) const { return QString::fromStdString(PathOf(name)); }
};

TEST_F(ExportTest, TheSubmenuSitsAfterCopyToClipboardAndFollowsTheGraphsState) {
  StartDrawn();
  auto* menu = NamedChild<QMenu>(*window, "mExport");
  EXPECT_EQ(menu->title(), "&Export");
  QStringList items;
  // Name and text are joined so that one comparison covers the order, the object names and the
  // captions. The separator has neither name nor text and appears as a lone equals sign.
  for (QAction* a : menu->actions()) items << a->objectName() + QLatin1Char('=') + a->text();
  EXPECT_EQ(items, QStringList({"mExportGraph=&Graph...", "mExportData=&Data as CSV...",
                                "mExportReport=&Report (PDF)...", "=",
                                "mExportDataComments=&Conditions in the Data CSV"}));

  const char* const names[] = {"mExportGraph", "mExportData", "mExportReport"};
  for (const char* name : names) EXPECT_TRUE(Item(name)->isEnabled()) << name;
  // A changed field: the curve is no longer the fields' model.
  Ui(*window).Text5->setText(QStringLiteral("20"));
  // Nothing is redrawn between the edit and this check, so the edit itself has to switch the items
  // off. DrawGraph then brings curve and fields together again and switches them on.
  for (const char* name : names) EXPECT_FALSE(Item(name)->isEnabled()) << name;
  window->DrawGraph();
  for (const char* name : names) EXPECT_TRUE(Item(name)->isEnabled()) << name;
}

TEST_F(ExportTest, DataIsTheBatchToolsCsvInTheShownUnitWithADecimalPointUnderEveryLanguage) {
  StartDrawn(Model{.distance = "37.5", .height = "10.25"});
  struct Case {
    std::vector<const char*> items;  // the window's choices
    QStringList toolOptions;         // the batch tool's for the same
    const char* header;
  };
  // The first case changes nothing and so covers the default unit without limits. The last needs a
  // standard chosen before a percentage of its limit can be shown, hence the order of its two
  // items.
  const Case cases[] = {
      {{}, {}, "distance_m,power_density_uW_per_cm2"},
      {{"mVoltsPerMetre"}, {"--units", "V/m"}, "distance_m,electric_field_V_per_m"},
      {{"mUS", "mPercentOfGeneralPublic"},
       {"--limits", "us", "--units", "percent"},
       "distance_m,percent_of_general_public_limit"},
  };
  for (const Case& c : cases) {
    for (const char* item : c.items) Item(item)->trigger();
    prompts.Clear();
    prompts.fileAnswers = {Path("curve.csv")};
    // German writes a decimal comma, which would also split a CSV field in two. The default locale
    // is changed just for the export and set back at once, so the checks that follow do not depend
    // on it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Item("mExportData")->trigger();
    QLocale::setDefault(QLocale::c());
    // Unit and limits go back to the defaults so that one case does not carry its choices into the
    // next, or into the exports after the loop.
    Item("mMicrowattsPerCm2")->trigger();
    Item("mNone")->trigger();
    ASSERT_EQ(prompts.calls.size(), 1u) << c.header;

    // The same bytes as the batch tool makes of the same model.
    const QByteArray tool =
        RunTool(QStringLiteral(TOLVANE_BINARY_DIR "/cli/tolvane-sweep"),
                QStringList{QStringLiteral("tolvane.ini"), QStringLiteral("--csv")} + c.toolOptions,
                QString::fromStdString(Dir()));
    // The tool ran in the test's folder because it is given tolvane.ini as a relative name. Its
    // output and the exported file are compared whole, line ends included.
    const std::string csv = ReadFile("curve.csv");
    EXPECT_EQ(csv, tool.toStdString()) << c.header;
    EXPECT_EQ(csv.substr(0, csv.find('\n')), c.header);
    // 0.375 is a hundredth of the 37.5 m distance. The search takes in the line break and the
    // comma after the number, so it has to be a whole first column written with a point.
    EXPECT_NE(csv.find("\n0.375,"), std::string::npos) << c.header;
    // Dividing the distance into n steps gives n + 1 points, as both ends are sampled, and the
    // header adds one line more: n + 2 line ends in all.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), window->numberOfSamplePoints() + 2);
  }

  // Ticked, the conditions come first as "#" lines, as the batch tool's --comments writes
  // them; the tick is kept for the next start.
  QAction* comments = Item("mExportDataComments");
  // The conditions start unticked, which is why the files compared in the loop above begin with
  // the header line.
  EXPECT_FALSE(comments->isChecked());
  comments->trigger();
  EXPECT_TRUE(UserSettings().value(QStringLiteral("export/csvConditions")).toBool());
  prompts.fileAnswers = {Path("commented.csv")};
  Item("mExportData")->trigger();
  const QByteArray tool = RunTool(
      QStringLiteral(TOLVANE_BINARY_DIR "/cli/tolvane-sweep"),
      {QStringLiteral("tolvane.ini"), QStringLiteral("--csv"), QStringLiteral("--comments")},
      QString::fromStdString(Dir()));
  const std::string commented = ReadFile("commented.csv");
  EXPECT_EQ(commented, tool.toStdString());
  // Searching backwards from position 0 can match at the very start and nowhere else, so this
  // tests for a prefix.
  EXPECT_EQ(commented.rfind("# evaluation: 2 m above ground\n", 0), 0u) << commented;
  // A second menu built on the same settings stands in for the next start: its item can be ticked
  // only if the constructor reads the stored value. The new QMenu has the window as its parent and
  // is deleted with it.
  EXPECT_TRUE(ExportMenu({window.get(),
                          prompts,
                          *Ui(*window).Graph,
                          new QMenu(window.get()),
                          nullptr,
                          Ui(*window).mDisplayMaximum,
                          window->curve(),
                          {},
                          {},
                          {},
                          {},
                          {}})
                  .menu()
                  ->findChild<QAction*>(QStringLiteral("mExportDataComments"))
                  ->isChecked());
  // The second trigger takes the tick off again, and that has to be stored as well.
  comments->trigger();
  EXPECT_FALSE(UserSettings().value(QStringLiteral("export/csvConditions")).toBool());

  // The prompts were last cleared in the loop's third round, so the first call is that round's
  // export. The two rounds before it had already chosen curve.csv, which is why that name is
  // offered here.
  const PromptCall& ask = prompts.calls[0];
  EXPECT_EQ(ask.kind, PromptCall::SaveFile);
  EXPECT_EQ(ask.title, "Export Data");
  EXPECT_EQ(ask.request.filter, "Comma-Separated Values, (*.csv)|*.csv|All Files, (*.*)|*.*");
  EXPECT_EQ(ask.request.defaultSuffix, "csv");
  ASSERT_TRUE(ask.saveOptions);
  EXPECT_TRUE(ask.saveOptions->confirmReplace);
  // The next export offers the name chosen last.
  EXPECT_EQ(ask.request.fileName, Path("curve.csv"));
}

TEST_F(ExportTest, DialogsOfferTheModelsNameOrTheProgramsWithTheFormatsExtension) {
  StartDrawn();
  struct Case {
    const char* item;
    const char* offered;
  };
  const Case cases[] = {{"mExportGraph", "tolvane.png"},
                        {"mExportData", "tolvane.csv"},
                        {"mExportReport", "tolvane.pdf"}};
  for (const Case& c : cases) {
    prompts.Clear();
    // No answer stands for a cancelled dialog. The offered name is recorded, but no file is
    // written, so one case does not change what the next is offered.
    prompts.fileAnswers = {std::nullopt};
    Item(c.item)->trigger();
    ASSERT_EQ(prompts.calls.size(), 1u);
    // In the working folder, whatever folder the program was started from.
    EXPECT_EQ(prompts.calls[0].request.fileName, Path(c.offered));
  }
  // A fresh window that saved its model offers the model's name.
  window.reset();
  StartDrawn();
  prompts.fileAnswers = {Path("hill site.TOL")};
  // Saving gives the model its file name, on which the names offered below are built.
  window->CmdSaveAs();
  for (const Case& c : cases) {
    prompts.Clear();
    prompts.fileAnswers = {std::nullopt};
    Item(c.item)->trigger();
    ASSERT_EQ(prompts.calls.size(), 1u);
    // The part after the first dot is the format's extension: tolvane.png yields png, and the name
    // expected is then "hill site.png".
    EXPECT_EQ(prompts.calls[0].request.fileName,
              Path("hill site.") + QString::fromLatin1(c.offered).section('.', 1));
  }
}

TEST_F(ExportTest, GraphIsWrittenInTheFormatOfItsNameOrOfTheChosenFilter) {
  StartDrawn();
  struct Case {
    const char* name;
    int filter;  // the entry the dialog reports
    const char* magic;
  };
  // The first three names agree with their filter. The two typed names have no extension, so the
  // filter decides, and the file is looked for under exactly the name given. The last has the PNG
  // entry chosen but a .pdf name, and the name wins.
  for (const Case& c : {Case{"g.png", 0, "\x89PNG"}, Case{"g.svg", 1, "<?xml"},
                        Case{"g.pdf", 2, "%PDF"}, Case{"typed-svg", 1, "<?xml"},
                        Case{"typed-pdf", 2, "%PDF"}, Case{"pdf-under-png.pdf", 0, "%PDF"}}) {
    prompts.Clear();
    prompts.fileAnswers = {Path(c.name)};
    prompts.filterAnswers = {c.filter};
    // The reading under the pointer stays in the window.
    auto* readout = NamedChild<QCPItemText>(*Ui(*window).Graph->plot(), "readout");
    // The readout is shown on purpose, so that the export finds something to hide. It is still
    // hidden once the export is done.
    readout->setVisible(true);
    Item("mExportGraph")->trigger();
    EXPECT_FALSE(readout->visible()) << c.name;
    ASSERT_EQ(prompts.calls.size(), 1u) << c.name;
    EXPECT_EQ(prompts.calls[0].request.filter, QString::fromLatin1(kGraphFileFilter));
    ASSERT_TRUE(prompts.calls[0].saveOptions);
    EXPECT_EQ(prompts.calls[0].saveOptions->filterSuffixes, QStringList({"png", "svg", "pdf"}));
    // The first bytes show the real format, which a file's extension alone would not.
    EXPECT_EQ(ReadFile(c.name).rfind(c.magic, 0), 0u) << c.name;
  }

  // The vector forms keep text as text and draw no picture of pixels.
  const std::string svg = ReadFile("g.svg");
  EXPECT_NE(svg.find("Distance (m)"), std::string::npos);
  // A picture out of its context still says what it shows, and which program made it.
  const std::string creator = ProgramNameAndVersion();
  EXPECT_NE(svg.find("<desc>" + creator + ": Computed for 2 m above ground"), std::string::npos);
  EXPECT_TRUE(PdfText(Path("g.pdf"))
                  .simplified()
                  .contains(QStringLiteral(
                      "Computed for 2 m above ground; limits: no exposure limits; units:")));
  const QString info =
      QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {Path("g.pdf")})).simplified();
  EXPECT_TRUE(info.contains(QStringLiteral("Creator: ") + QString::fromStdString(creator)))
      << info.toStdString();
  // An SVG that embeds a bitmap does so with an image element, so its absence shows that the curve
  // is drawn as lines.
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_TRUE(PdfText(Path("g.pdf")).contains("Distance (m)"));
  const QString images = QString::fromUtf8(
      RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path("g.pdf")}));
  // The tool prints two heading lines before its list, so two lines in all mean that the PDF holds
  // no bitmap.
  EXPECT_EQ(images.trimmed().split(QLatin1Char('\n')).size(), 2) << images.toStdString();
  // This guards the other side: a PDF with text and no bitmap could still lack the curve.
  EXPECT_GT(CurvePixels(Path("g.pdf")), 50);

  const QImage png(Path("g.png"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.text(QStringLiteral("Software")), QString::fromStdString(creator));
  EXPECT_TRUE(png.text(QStringLiteral("Description")).startsWith(QStringLiteral("Computed for")));
  // Twice the graph's pixels, so the axis numbers stay sharp.
  EXPECT_EQ(png.size(), GraphFileSize(*Ui(*window).Graph->plot()) * 2);
}

TEST_F(ExportTest, AFailedWriteNamesTheFileAndLeavesTheOldOneWhole) {
  StartDrawn();
  struct Case {
    const char* item;
    const char* file;
    const char* what;
  };
  for (const Case& c :
       {Case{"mExportGraph", "old.png", "The graph"}, Case{"mExportData", "old.csv", "The data"},
        Case{"mExportReport", "old.pdf", "The report"}}) {
    // A file with known contents is put in place first, so that there is something to lose when
    // the export fails.
    WriteFile(c.file, "earlier bytes");
    prompts.Clear();
    prompts.fileAnswers = {Path(c.file)};
    {
      // The inner block limits the refusal to this one export. The refusing object is declared
      // before the scope that installs it and is therefore destroyed after it, so the installed
      // calls do not outlive their target.
      RefusedRename refused;
      ScopedSyncCalls calls(refused);
      Item(c.item)->trigger();
    }
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.item;
    EXPECT_EQ(messages[0].title, "Tolvane for Windows");
    EXPECT_EQ(messages[0].text, QString::fromLatin1(c.what) + " could not be written to " +
                                    Path(c.file) +
                                    ": Input/output error.  A file of that name is left as it "
                                    "was.\r\n\r\nError Code: 57   Device input/output error")
        << c.item;
    EXPECT_EQ(ReadFile(c.file), "earlier bytes") << c.item;
    // The filter keeps each entry whose name contains the target's name. A temporary named after
    // the target would be a second match, so exactly one entry means that just the old file is
    // there.
    EXPECT_EQ(QDir(QString::fromStdString(Dir())).entryList(QDir::Files).filter(c.file).size(), 1)
        << "a temporary was left beside " << c.file;

    // Cancelling writes nothing and says nothing.
    prompts.Clear();
    // The old contents are still in place at this point, so the same comparison also shows that
    // cancelling leaves them alone.
    prompts.fileAnswers = {std::nullopt};
    Item(c.item)->trigger();
    EXPECT_TRUE(prompts.Messages().empty()) << c.item;
    EXPECT_EQ(ReadFile(c.file), "earlier bytes") << c.item;
  }
}

TEST_F(ExportTest, AFailureGivesTheSystemsReasonAndTheNextDialogStartsWhereAnExportWorked) {
  StartDrawn();
  QDir(QString::fromStdString(Dir())).mkdir(QStringLiteral("out"));
  // Runs one export and returns the name the dialog offered, not the one chosen. With at(), a run
  // that opened no dialog throws instead of reading past the end.
  auto exportData = [this](const std::optional<QString>& path) {
    prompts.Clear();
    prompts.fileAnswers = {path};
    Item("mExportData")->trigger();
    return prompts.calls.at(0).request.fileName;
  };
  auto exportGraph = [this](const std::optional<QString>& path) {
    prompts.Clear();
    prompts.fileAnswers = {path};
    Item("mExportGraph")->trigger();
    return prompts.calls.at(0).request.fileName;
  };
  // This export succeeds and so sets the folder and name that the later dialogs are expected to
  // start from.
  exportData(Path("out/first.csv"));
  ASSERT_TRUE(prompts.Messages().empty());

  struct Case {
    int error;
    const char* reason;
    const char* code;
  };
  // A read-only file system and a refused permission share code 70, and a full disk has 61. The
  // reason in words is what tells the first and the last case apart.
  for (const Case& c : {Case{EROFS, "Read-only file system", "70   Permission denied"},
                        Case{ENOSPC, "No space left on device", "61   Disk full"},
                        Case{EACCES, "Permission denied", "70   Permission denied"}}) {
    RefusedRename refused(c.error);
    ScopedSyncCalls calls(refused);
    // The dialog offers the folder that worked last, not the one that just failed.
    EXPECT_EQ(exportData(Path("failed.csv")), Path("out/first.csv")) << c.reason;
    // The offered name stayed out/first.csv through each round, because a failed export to
    // failed.csv does not replace the last one that worked.
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.reason;
    EXPECT_EQ(messages[0].text, "The data could not be written to " + Path("failed.csv") + ": " +
                                    c.reason +
                                    ".  A file of that name is left as it was.\r\n\r\nError "
                                    "Code: " +
                                    c.code);
  }

  // Where no file can be made at all, in the system's words.
  exportGraph(QStringLiteral("/proc/graph.png"));
  // Files cannot be created in /proc, so this fails before any rename. Just the start of the
  // message is compared, since the reason after it comes from the system.
  ASSERT_EQ(prompts.Messages().size(), 1u);
  const QString proc = prompts.Messages()[0].text;
  EXPECT_TRUE(proc.startsWith("The graph could not be written to /proc/graph.png: "))
      << proc.toStdString();

  // Another export starts in the folder that worked too, with its own name.
  EXPECT_EQ(exportGraph(std::nullopt), Path("out/tolvane.png"));
  // Each call returns what was offered before its own answer took effect. This one is still
  // offered first.csv while it writes second.csv, and the next one is offered second.csv.
  EXPECT_EQ(exportData(Path("out/second.csv")), Path("out/first.csv"));
  EXPECT_EQ(exportData(std::nullopt), Path("out/second.csv"));
  // A folder gone since: the working folder again.
  QDir(Path("out")).removeRecursively();
  // With its folder deleted the remembered name is kept and just the folder falls back.
  EXPECT_EQ(exportData(std::nullopt), Path("second.csv"));
}

TEST_F(ExportTest, TheProgramsOwnDataFilesAreNeverReplaced) {
  StartDrawn();
  struct Case {
    const char* item;
    const char* file;
    const char* what;
  };
  for (const Case& c : {Case{"mExportData", "tolvane.ANT", "The data"},
                        Case{"mExportReport", "tolvane.ini", "The report"},
                        Case{"mExportGraph", "tolvane.OUT", "The graph"}}) {
    const std::string before = ReadFile(c.file);
    // The file must exist with contents beforehand, or the comparison at the end would show
    // nothing about its being kept.
    ASSERT_FALSE(before.empty()) << c.file;
    prompts.Clear();
    prompts.fileAnswers = {Path(c.file)};
    Item(c.item)->trigger();
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.file;
    // No system reason stands between the file name and the full stop here, because the refusal
    // comes from the program's own check, with code 412.
    EXPECT_EQ(messages[0].text, QString::fromLatin1(c.what) + " could not be written to " +
                                    Path(c.file) +
                                    ".  A file of that name is left as it was.\r\n\r\nError "
                                    "Code: 412   File is one of the files being read");
    EXPECT_EQ(ReadFile(c.file), before) << c.file;
  }
}

TEST_F(ExportTest, CopyToClipboardHoldsThePictureAndTheCurveAsTwoColumns) {
  // Five steps over 2.5 m put the points 0.5 m apart, so the curve has six points from 0 to 2.5.
  StartDrawn(Model{.distance = "2.5", .xSetup = "0, 5"});
  Ui(*window).mCopyToClipboard->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasImage());
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());

  // The expected text is built from the window's own curve, one row for each point with a tab
  // between the columns, so a point missing or out of order shows up at once.
  std::string expected = "Distance (m)\tPower Density (\u00b5W/cm\u00b2)\n";
  for (const CurvePoint& p : window->curve()) {
    expected += FormatGeneral(p.x) + '\t' + FormatGeneral(p.p) + '\n';
  }
  EXPECT_EQ(data->text().toStdString(), expected);

  const QStringList lines = data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One heading and six points make seven lines. Skipping empty parts drops the empty piece after
  // the last line break.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 0, 0), "0");
  EXPECT_EQ(lines[2].section(QLatin1Char('\t'), 0, 0), "0.5");
  EXPECT_EQ(lines[6].section(QLatin1Char('\t'), 0, 0), "2.5");
  for (const QString& line : lines) EXPECT_EQ(line.count(QLatin1Char('\t')), 1);

  // In the unit the graph shows (the earlier contents are gone now).
  Item("mWattsPerM2")->trigger();
  // The clipboard holds the text made at this moment, so the unit can be put back before the text
  // is read.
  Ui(*window).mCopyToClipboard->trigger();
  Item("mMicrowattsPerCm2")->trigger();
  const QStringList inWatts =
      QGuiApplication::clipboard()->mimeData()->text().split(QLatin1Char('\n'));
  // Empty parts are kept in this split, so the same seven lines count as eight.
  ASSERT_EQ(inWatts.size(), 8);
  EXPECT_EQ(inWatts[0], "Distance (m)\tPower Density (W/m\u00b2)");
  EXPECT_EQ(inWatts[3], QString::fromStdString(FormatGeneral(window->curve()[2].x) + '\t' +
                                               FormatGeneral(ToWattsPerM2(window->curve()[2].p))));
}

TEST_F(ExportTest, ReportHoldsInputsPatternGraphResultsAndAssumptions) {
  StartDrawn(Model{.horizontalErp = "250", .type = 2, .elements = "1", .xSetup = "0, 50"});
  prompts.fileAnswers = {Path("report.pdf")};
  Item("mExportReport")->trigger();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, "Export Report");
  EXPECT_EQ(prompts.calls[0].request.defaultSuffix, "pdf");
  EXPECT_TRUE(prompts.Messages().empty());

  const QString text = PdfText(Path("report.pdf"));
  // The line comes from the report's own function and serves below as expected text. It is
  // therefore first checked against the window's numbers, so that it is not merely compared with
  // itself.
  const QString maximum = ReportMaximumLine(window->maximum(), nullptr);
  EXPECT_TRUE(maximum.contains(
      QString::fromStdString(FormatGeneral(window->maximum().maxPowerDensity) +
                             " \u00b5W/cm\u00b2 at a ground distance of " +
                             FormatGeneral(*window->maximum().maxDistance) + " m")));
  for (const QString& expected :
       {QStringLiteral("Power Density Report"),
        QStringLiteral("Tolvane for Windows, version 2.10 Beta"), QStringLiteral("Made: "),
        QStringLiteral("Model: unsaved model"), QStringLiteral("Horizontal ERP (W)"),
        QStringLiteral("250"), QStringLiteral("2: Half"), QStringLiteral("Relative field of Half"),
        QStringLiteral("Number of sample points"), QStringLiteral("Fixed number"),
        QStringLiteral("Power Density vs Distance"), maximum,
        QStringLiteral("Method and assumptions"), QStringLiteral("far field")}) {
    // The PDF's text has padded columns and wrapped lines. Collapsing the white space on both
    // sides lets a phrase match wherever the page happened to break it.
    EXPECT_TRUE(text.simplified().contains(expected.simplified())) << expected.toStdString();
  }
  // Every angle of the pattern table with the type's field.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b90\\s+0\\.5\\s+0\\.5\\b"))))
      << text.toStdString();
  EXPECT_GT(CurvePixels(Path("report.pdf")), 50);

  // The same report without the graph has no line on it.
  ReportContents contents = window->ReportNow();
  // Without a plot the report leaves its graph out and is otherwise the same.
  contents.plot = nullptr;
  QFile bare(Path("bare.pdf"));
  ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
  bare.write(ReportPdf(contents, ReportPageSize(QLocale::c())));
  bare.close();
  // Zero here shows that text, tables and rules do not count as curve pixels, which gives the
  // count above 50 in the full report its meaning.
  EXPECT_EQ(CurvePixels(Path("bare.pdf")), 0);

  // Without limits the maximum follows Options > Units too, and the conditions name the unit.
  Item("mVoltsPerMetre")->trigger();
  contents = window->ReportNow();
  contents.plot = nullptr;
  // Opening for writing empties the file, so the second report replaces the first and does not
  // follow it.
  ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
  bare.write(ReportPdf(contents, ReportPageSize(QLocale::c())));
  bare.close();
  const QString inField = PdfText(Path("bare.pdf")).simplified();
  // The field strength is worked out from the same maximum, so the density and the bracketed value
  // after it must describe one and the same point.
  const QString field = QString::fromStdString(
      FormatSignificant(ToVoltsPerMetre(window->maximum().maxPowerDensity)) + " V/m");
  EXPECT_TRUE(inField.contains(QStringLiteral("\u00b5W/cm\u00b2 (") + field + ") at a ground"))
      << inField.toStdString();
  EXPECT_TRUE(inField.contains(QStringLiteral("units: V/m"))) << inField.toStdString();
  Item("mMicrowattsPerCm2")->trigger();
}

TEST_F(ExportTest, ReportWithAStandardChosenCarriesTheLimitsOnTheGraphAndInTheResults) {
  StartDrawn(Model{.horizontalErp = "2000", .verticalErp = "2000"});
  Item("mUS")->trigger();
  prompts.Clear();
  prompts.fileAnswers = {Path("limits.pdf")};
  Item("mExportReport")->trigger();
  // The report is already written, so taking the standard off again does not affect the text
  // checked below.
  Item("mNone")->trigger();
  EXPECT_TRUE(prompts.Messages().empty());

  const QString text = PdfText(Path("limits.pdf")).simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("Exposure limits: US 47 CFR 1.1310 at 98 MHz")));
  // The percentage and the far end of the range are left open, as they depend on the model's
  // curve. Limit, verdict and a start at 0 m are fixed.
  EXPECT_TRUE(text.contains(QRegularExpression(
      QStringLiteral("General public 200 \u00b5W/cm\u00b2 [0-9.]+ % Exceeded from 0 m to "))))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(
      QStringLiteral("Occupational 1000 \u00b5W/cm\u00b2 [0-9.]+ % Exceeded from 0 m to "))));
  // The one answer and the conditions before the inputs; the program as the Creator.
  const int answer = text.indexOf(QStringLiteral("Exceeds the limits. General public: worst "));
  // A phrase that is not found has index -1, which would pass the "less than" check after this
  // one. The phrase therefore has to be found first.
  EXPECT_GT(answer, 0) << text.toStdString();
  EXPECT_LT(answer, text.indexOf(QStringLiteral("Inputs")));
  EXPECT_TRUE(text.contains(QStringLiteral("Computed for 2 m above ground; limits: US 47 CFR")));
  const QString info =
      QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {Path("limits.pdf")})).simplified();
  EXPECT_TRUE(
      info.contains(QStringLiteral("Creator: ") + QString::fromStdString(ProgramNameAndVersion())))
      << info.toStdString();
  // Once beside each limit line of the graph, once in the results.
  EXPECT_EQ(text.count(QStringLiteral("General public 200 \u00b5W/cm\u00b2")), 2);
  EXPECT_EQ(text.count(QStringLiteral("Occupational 1000 \u00b5W/cm\u00b2")), 2);
}

TEST_F(ExportTest, ReportNamesTheModelFileAndWhetherTheModelChangedSince) {
  StartDrawn();
  EXPECT_EQ(window->ModelName(), "");
  EXPECT_EQ(ReportModelLine(window->ModelName()), "Model: unsaved model");

  prompts.fileAnswers = {Path("site.TOL")};
  window->CmdSaveAs();
  EXPECT_EQ(window->ModelName(), "site.TOL");
  // The edit alone marks the name; the file and the name themselves stay as they were saved.
  Ui(*window).Text3->setText(QStringLiteral("123"));
  EXPECT_EQ(window->ModelName(), "site.TOL (changed since)");

  prompts.fileAnswers = {Path("site.TOL")};
  window->CmdOpen();
  // Reading the file again makes fields and file agree, so the mark goes.
  EXPECT_EQ(window->ModelName(), "site.TOL");
  // A file read only in part is not the model's file.
  WriteFile("short.TOL", "Distance (meters)  = 50\r\n");
  // The short file holds a single field. Fields it does not set cannot be vouched for by its name,
  // so the model counts as unnamed again, with neither the new name nor site.TOL.
  prompts.fileAnswers = {Path("short.TOL")};
  window->CmdOpen();
  EXPECT_EQ(window->ModelName(), "");
}

// The window as the program makes it: the real dialogs and question, behind the guard that
// answers for them after a termination signal.
class RealPromptsExportTest : public ExportTest {
 protected:
  void Start() {
    // Settings and pattern file are written before the window is made, because Load reads them.
    // Both powers are set to 2000 W.
    WriteSettings(Model{.horizontalErp = "2000", .verticalErp = "2000"});
    WriteFile("tolvane.ANT", kPatternFile);
    window = std::make_unique<MainWindow>(ProgramPaths{Dir(), "tolvane", "/usr/lib/"}, guarded_);
    ASSERT_TRUE(window->Load());
    ShowAndActivate();
    ASSERT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
  }
  // A file that cannot be opened gives an empty array, which differs from each expected start and
  // so fails the check without a separate one for existence.
  QByteArray Head(const char* name, qsizetype n) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
  }

  // The guard is built on the dialogs, and members are constructed in the order they are declared,
  // so this order has to stay.
  QtPrompts shown_;
  PromptsAfterSignal guarded_{shown_};
};

TEST_F(RealPromptsExportTest, EveryExportTakesTheChosenFormatAndAsksBeforeReplacing) {
  Start();
  // The field map has its own export button, so its window must be open before the cases below can
  // click it.
  Item("mFieldMap")->trigger();
  Settle();
  ASSERT_NE(window->fieldMap(), nullptr);
  auto* mapExport = NamedChild<QPushButton>(*window->fieldMap(), "FieldMapExport");
  ASSERT_TRUE(mapExport->isEnabled());

  struct Case {
    std::function<void()> run;
    int entry;  // picked in the dialog
    const char* typed;
    const char* file;
    const char* magic;
  };
  // Each typed name lacks an extension, so the file checked shows that the entry picked in the
  // dialog supplied it: "picture" with entry 1 becomes picture.svg, with entry 2 picture.pdf.
  const Case cases[] = {
      {[this] { Item("mExportGraph")->trigger(); }, 1, "picture", "picture.svg", "<?xml"},
      {[this] { Item("mExportGraph")->trigger(); }, 2, "picture", "picture.pdf", "%PDF"},
      {[this] { Item("mExportData")->trigger(); }, 0, "curve", "curve.csv", "distance_m,"},
      {[this] { Item("mExportReport")->trigger(); }, 0, "report", "report.pdf", "%PDF"},
      {[mapExport] { mapExport->click(); }, 1, "map", "map.svg", "<?xml"},
  };
  const QString workingFolder = QDir(QString::fromStdString(Dir())).absolutePath();
  for (const Case& c : cases) {
    const QByteArray magic(c.magic);
    ModalUser::Seen seen;
    {
      ModalUser user({ModalUser::SaveAs(Path(c.typed), c.entry, &seen)});
      c.run();
    }
    EXPECT_EQ(Head(c.file, magic.size()), magic) << c.file;
    EXPECT_EQ(seen.folder, workingFolder) << c.file;

    // Enter on the question keeps the file; the dialog comes back and is cancelled.
    WriteFile(c.file, "earlier bytes");
    QString question;
    {
      // Three steps are needed: choose the same name, press Enter on the question, whose default
      // keeps the file, then cancel the dialog that returns. Without the last step the export
      // would go on waiting.
      ModalUser user({ModalUser::SaveAs(Path(c.typed), c.entry),
                      ModalUser::Press(Qt::Key_Return, &question), ModalUser::Cancel()});
      c.run();
    }
    EXPECT_EQ(ReadFile(c.file), "earlier bytes") << c.file;
    EXPECT_TRUE(question.startsWith(QString::fromLatin1(c.file) + " already exists in "))
        << question.toStdString();

    // Yes replaces it.
    {
      // The full file name is given this time, so the extension does not depend on an entry picked
      // in the dialog.
      ModalUser user({ModalUser::SaveAs(Path(c.file)), ModalUser::Click(QMessageBox::Yes)});
      c.run();
    }
    EXPECT_EQ(Head(c.file, magic.size()), magic) << c.file;
  }
  // The window was given the guard declared in this class, and members of a derived class are
  // destroyed before those of its base. Closing the window here ends its use of the guard and the
  // dialogs while both still exist.
  window.reset();
}

TEST(Report, PageSizeFollowsTheLocalesMeasurement) {
  struct Case {
    QLocale locale;
    QPageSize::PageSizeId size;
  };
  // The two English locales differ in paper size, so the country decides and not the language. The
  // neutral C locale gives A4.
  for (const Case& c : {Case{QLocale(QLocale::English, QLocale::UnitedStates), QPageSize::Letter},
                        Case{QLocale(QLocale::English, QLocale::UnitedKingdom), QPageSize::A4},
                        Case{QLocale(QLocale::German, QLocale::Germany), QPageSize::A4},
                        Case{QLocale::c(), QPageSize::A4}}) {
    EXPECT_EQ(ReportPageSize(c.locale).id(), c.size) << c.locale.name().toStdString();
  }
}

// A curve over two limits, judged without any window, on Letter paper.
TEST(Report, ComplianceResultsShowEachTiersLimitPercentVerdictAndRanges) {
  QTemporaryDir dir;
  // The curve crosses 200 between samples, and the ranges are interpolated. From 100 to 300 the
  // crossing is at 5 m; from 300 down to 150 it is two thirds of the way, at 16.67 m; from 50 to
  // 250 it is three quarters of the way, at 37.5 m. The last sample is still over, so the report
  // says that nothing beyond 40 m was computed.
  const std::vector<CurvePoint> curve = {{0, 100}, {10, 300}, {20, 150}, {30, 50}, {40, 250}};
  ReportContents c;
  // A fixed time makes the "Made:" line predictable.
  c.made = QDateTime(QDate(2026, 3, 4), QTime(5, 6));
  c.model.distance = "40";
  c.model.antennaHeight = "10";
  // Types count from zero in the model and from one in the report, so type 0 is printed as "1:
  // Ring".
  c.model.antennaType = 0;
  c.model.antennaName = "Ring \xB5";  // Windows-1252
  // The highest sample, 300 at 10 m, is 150 % of the limit of 200 and 30 % of the limit of 1000,
  // which are the two percentages expected below.
  c.maximum = {300, 10};
  ComplianceChoice choice{LimitStandard::Custom, kDefaultFrequencyMHz,
                          DensityUnit::MicrowattsPerCm2};
  c.compliance = ReportCompliance{choice, SummariseCompliance(curve, {200, 1000}, 10)};
  const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
  QFile out(pdf);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(ReportPdf(c, ReportPageSize(QLocale(QLocale::English, QLocale::UnitedStates))));
  out.close();

  const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
  EXPECT_TRUE(info.contains(QStringLiteral("(letter)"))) << info.toStdString();
  const QString text = PdfText(pdf).simplified();
  for (const QString& expected :
       {QStringLiteral("Made: 2026-03-04 05:06"), QStringLiteral("1: Ring \u00b5"),
        QStringLiteral("Exposure limits: Custom"),
        QStringLiteral("General public 200 \u00b5W/cm\u00b2 150 % Exceeded"),
        QStringLiteral("from 5 m to 16.67 m, from 37.5 m; beyond 40 m: not computed"),
        QStringLiteral("Occupational 1000 \u00b5W/cm\u00b2 30 % Within the limit nowhere"),
        QStringLiteral("Warning: the samples are 10 m apart")}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  }
  // These contents carry no plot, so no heading for one may be left behind.
  EXPECT_FALSE(text.contains(QStringLiteral("Graph")));

  // Beside field strengths: each limit as one with its density limit, and the percent named as
  // of that density limit; the stretch where the model does not hold in one sentence.
  c.compliance->choice.unit = DensityUnit::VoltsPerMetre;
  c.nearFieldNote = "From 0 m to 12 m the values are estimates.";
  ReportAntenna antenna;
  antenna.name = "WAAA";
  // The density equals the general public limit, which makes the antenna's share 100 % and its
  // field strength the same 27.46 V/m as the limit's.
  antenna.density = 200;
  antenna.limits = {200, 1000};
  antenna.percentOfGeneralPublic = 100;
  c.site = ReportSite{40, 4, {antenna}};
  out.open(QIODevice::WriteOnly);
  out.write(ReportPdf(c, ReportPageSize(QLocale::c())));
  out.close();
  const QString field = PdfText(pdf).simplified();
  // A density of 200 µW/cm² is 2 W/m². Multiplied by 377 ohms, the impedance of free space, that
  // is 754, and its square root is 27.46 V/m.
  for (const QString& expected : {QStringLiteral("of the power density limit (exposure ratio)"),
                                  QStringLiteral("General public 27.46 V/m (200"),
                                  QStringLiteral("% of its"), QStringLiteral("WAAA 27.46 V/m"),
                                  QStringLiteral("From 0 m to 12 m the values are estimates.")}) {
    EXPECT_TRUE(field.contains(expected)) << expected.toStdString() << "\n" << field.toStdString();
  }
}

TEST(Exports, GraphFormatIsTheNamesExtensionElseTheChosenEntry) {
  struct Case {
    const char* path;
    int filter;
    GraphFormat format;
  };
  // The extension is read without regard to case and beats the entry. A missing or unknown one, as
  // in g.txt, leaves the choice to the entry. A dot in a folder's name is not an extension, and
  // entry 7, which is outside the list, falls back to PNG.
  for (const Case& c : {Case{"/a/g.PNG", 2, GraphFormat::Png}, Case{"g.svg", 0, GraphFormat::Svg},
                        Case{"g.Pdf", 1, GraphFormat::Pdf}, Case{"g", 0, GraphFormat::Png},
                        Case{"g", 1, GraphFormat::Svg}, Case{"g.txt", 2, GraphFormat::Pdf},
                        Case{"dir.svg/g", 7, GraphFormat::Png}}) {
    EXPECT_EQ(GraphFormatFor(QString::fromLatin1(c.path), c.filter), c.format) << c.path;
  }
}

}  // namespace
}  // namespace tolvane::testing
