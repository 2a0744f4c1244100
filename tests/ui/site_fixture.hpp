#pragma once
// What the site window's and the site plan's tests start from: a site file's distance axis
// with its first antenna, and opening a site file as the user does.
#include <gtest/gtest.h>

#include <QAction>
#include <QLocale>
#include <QProcess>
#include <string>

#include "pictures/report.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {

// 100 m in 1000 intervals; WAAA at 98 MHz, 2 kW in each polarisation, one isotropic element
// 10 m up.
inline constexpr const char* kSiteWithWaaa =
    "distance = 100\n"
    "points = 1000\n"
    "[[antenna]]\n"
    "name = \"WAAA\"\n"
    "frequency = 98\n"
    "horizontal_erp = 2000\n"
    "vertical_erp = 2000\n"
    "height = 10\n"
    "type = 1\n";

class SiteFixture : public FreshSettingsWindowTest {
 protected:
  QAction* Item(const char* name) const { return NamedChild<QAction>(*window, name); }
  // Writes the site file and opens it by File > Open Site.
  void OpenSiteFile(const std::string& name, const std::string& text) {
    WriteFile(name, text);
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf(name)));
    Item("mOpenSite")->trigger();
    Settle();
  }
  // The report's document (without its graph) as pdftotext reads it, white space simplified.
  std::string ReportText(ReportContents report) const {
    report.plot = nullptr;
    WriteFile("report.pdf", ReportPdf(report, ReportPageSize(QLocale::c())).toStdString());
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QString::fromStdString(PathOf("report.pdf")), QStringLiteral("-")});
    if (!pdftotext.waitForFinished()) {
      ADD_FAILURE() << "pdftotext did not finish";
      return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().toStdString();
  }
};

}  // namespace tolvane::testing
