#pragma once
// The evaluation height and the spatial average: Options > Evaluation Height and Spatial
// Average. Both live in the user's configuration, never in the model or settings file; at
// 2 m without the average the window computes exactly as it always has.

#include <QObject>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace tolvane {

class Prompts;

struct EvaluationPreferences {
  double height = 2.0;   // m above the ground
  bool average = false;  // the mean over 0.2 m to 2 m replaces the single height
  bool operator==(const EvaluationPreferences&) const = default;

  // The heights a sweep evaluates at: the one height, or the average's ten.
  std::vector<double> Heights() const;
  // One height of 2 m: the window's own computation and messages.
  bool IsStandard() const { return !average && height == 2.0; }
};

// A missing or unusable stored value is its default.
EvaluationPreferences LoadEvaluationPreferences();
bool SaveEvaluationPreferences(const EvaluationPreferences& preferences);

class EvaluationMenu : public QObject {
  Q_OBJECT
 public:
  EvaluationMenu(QWidget* window, Prompts& prompts, QMenu* options);

  const EvaluationPreferences& preferences() const { return preferences_; }

  void CmdEvaluationHeight();
  void CmdSpatialAverage();

 signals:
  // The heights changed: the curve on show no longer answers the model.
  void Changed();

 private:
  void Store();

  QWidget* window_;
  Prompts& prompts_;
  EvaluationPreferences preferences_;
  bool saveFailureShown_ = false;

  QAction* mEvaluationHeight = nullptr;
  QAction* mSpatialAverage = nullptr;
};

}  // namespace tolvane
