#pragma once
// The exposure-limit items of the main window: Options > Exposure Limits (the standards, the
// custom values, the frequency), Options > Units, Special Functions > Display Compliance, and
// what the graph shows for them. The choices persist in the user's configuration.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/curve_point.hpp"
#include "study/conditions.hpp"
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
  // The compliance message of a study that judges more than the curve (a site, each antenna
  // at its own frequency) in place of the curve's; nothing for the curve's own. UTF-8, CR LF.
  void SetStudyMessage(std::function<std::optional<std::string>()> message) {
    studyMessage_ = std::move(message);
  }
  // The heights the curve is evaluated at (several: their mean); unset, the one height of 2 m.
  void SetHeights(std::function<std::vector<double>()> heights) { heights_ = std::move(heights); }
  // What the curve is computed for with the choices made; `site` judges each antenna at its
  // own frequency.
  EvaluationConditions Conditions(bool site) const;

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
  std::function<std::optional<std::string>()> studyMessage_;
  std::function<std::vector<double>()> heights_;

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
