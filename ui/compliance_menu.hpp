#pragma once
// The exposure-limit items of the main window: Options > Exposure Limits (the standards, the
// custom values, the frequency), Options > Units, Special Functions > Display Compliance, and
// what the graph shows for them. The choices persist in the user's configuration.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/curve_point.hpp"
#include "ui/exposure_preferences.hpp"

class QAction;
class QMenu;
class QWidget;

namespace tolvane {

class Graph;
class GraphOverlay;
class Prompts;

// The points of the last sweep (as far as it came) and the antenna height it used.
struct SweptCurve {
  std::vector<CurvePoint> points;
  double antennaHeight = 0;
};

class ComplianceMenu : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    QWidget* window;
    Prompts& prompts;
    Graph& graph;
    QMenu* options;
    QMenu* specialFunctions;
    QAction* displayMaximum;  // Display Compliance is enabled exactly when this is
    const SweptCurve& curve;
  };
  explicit ComplianceMenu(const Parts& parts);
  ~ComplianceMenu() override;

  const ExposurePreferences& preferences() const { return preferences_; }
  GraphOverlay& overlay() const { return *overlay_; }

  void ChooseStandard(LimitStandard standard);
  void CmdCustom();
  void CmdFrequency();
  void ChooseUnit(DensityUnit unit);
  void CmdDisplayCompliance();
  // Further lines for the compliance message (a site's shares); UTF-8, CR LF.
  void SetAppendix(std::function<std::string()> appendix) { appendix_ = std::move(appendix); }

 private:
  void CreateMenus(QMenu* options, QMenu* specialFunctions);
  void ApplyTicks();
  // Ticks, the graph and the stored choices after a change.
  void Changed();
  // Asks for a positive number until one comes; nothing on cancel. field names the value in
  // the message for an answer that is no number.
  std::optional<double> AskLimit(const QString& field, const QString& prompt,
                                 std::optional<double> proposed);

  QWidget* window_;
  Prompts& prompts_;
  Graph& graph_;
  QAction* displayMaximum_;
  const SweptCurve& curve_;
  ExposurePreferences preferences_;
  GraphOverlay* overlay_;
  bool saveFailureShown_ = false;
  std::function<std::string()> appendix_;

  QMenu* mExposureLimits = nullptr;
  QAction* mNone = nullptr;
  QAction* mUS = nullptr;
  QAction* mICNIRP2020 = nullptr;
  QAction* mCustom = nullptr;
  QAction* mblankExposure = nullptr;
  QAction* mFrequency = nullptr;
  QMenu* mUnits = nullptr;
  std::vector<std::pair<DensityUnit, QAction*>> unitItems_;
  QAction* mDisplayCompliance = nullptr;
};

}  // namespace tolvane
