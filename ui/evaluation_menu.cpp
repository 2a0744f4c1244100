/*
 * Lets the user set the height a sweep evaluates at, or a spatial average in its place, and keeps
 * both in the stored settings. The constructor reads them back; afterwards each menu command
 * changes preferences_ first and then calls Store, which saves them and emits Changed. A listener
 * that reads preferences() in response therefore sees the new values.
 */
#include "ui/evaluation_menu.hpp"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "calc/heights.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/user_settings.hpp"

namespace tolvane {
namespace {

const QString kHeight = QStringLiteral("evaluation/height");
const QString kAverage = QStringLiteral("evaluation/spatialAverage");

}  // namespace

std::vector<double> EvaluationPreferences::Heights() const {
  if (average) return DefaultAverageHeights();
  return {height};
}

EvaluationPreferences LoadEvaluationPreferences() {
  const QSettings s = UserSettings();
  EvaluationPreferences p;
  bool ok = false;
  const double h = s.value(kHeight).toString().toDouble(&ok);
  if (ok && EvaluationHeightAcceptable(h)) p.height = h;
  // Only the exact text "true" turns the average on; a missing key or other text leaves it off.
  p.average = s.value(kAverage).toString() == QLatin1String("true");
  return p;
}

bool SaveEvaluationPreferences(const EvaluationPreferences& p) {
  QSettings s = UserSettings();
  s.setValue(kHeight, QString::number(p.height, 'g', 17));  // every digit: it reads back exactly
  s.setValue(kAverage, p.average ? QStringLiteral("true") : QStringLiteral("false"));
  // QSettings may put off writing, so without sync() the status would not yet tell whether the
  // file could be written.
  s.sync();
  return s.status() == QSettings::NoError;
}

EvaluationMenu::EvaluationMenu(QWidget* window, Prompts& prompts, QMenu* options)
    : QObject(window),
      window_(window),
      prompts_(prompts),
      preferences_(LoadEvaluationPreferences()) {
  mEvaluationHeight = options->addAction(QStringLiteral("Evaluation &Height..."));
  mEvaluationHeight->setObjectName(QStringLiteral("mEvaluationHeight"));
  mSpatialAverage = options->addAction(QStringLiteral("Spatial &Average"));
  mSpatialAverage->setObjectName(QStringLiteral("mSpatialAverage"));
  mSpatialAverage->setCheckable(true);
  mSpatialAverage->setChecked(preferences_.average);
  connect(mEvaluationHeight, &QAction::triggered, this, &EvaluationMenu::CmdEvaluationHeight);
  connect(mSpatialAverage, &QAction::triggered, this, &EvaluationMenu::CmdSpatialAverage);
}

void EvaluationMenu::CmdEvaluationHeight() {
  QString proposed = QString::fromStdString(FormatGeneral(preferences_.height));
  for (;;) {
    const QString answer = prompts_.InputBox(
        window_, QStringLiteral("Evaluation Height"),
        QStringLiteral("Enter the height above ground in meters at which the power density is "
                       "evaluated (2 for a standing person's head)."),
        proposed);
    if (answer.isEmpty()) return;
    proposed = answer;  // a refused answer is offered again to be mended
    const std::optional<double> read =
        NumberAnswer(prompts_, window_, QStringLiteral("evaluation height"), answer);
    if (!read) continue;
    const double h = *read;
    if (EvaluationHeightAcceptable(h)) {
      // An unchanged height returns before Store, so nothing is rewritten and no Changed is
      // emitted.
      if (h == preferences_.height) return;
      preferences_.height = h;
      Store();
      return;
    }
    prompts_.Message(window_, QStringLiteral("Height Out of Range."),
                     QStringLiteral("Please enter a height of 0 m (the ground) or above."),
                     MessageIcon::None);
  }
}

void EvaluationMenu::CmdSpatialAverage() {
  // The flag is what flips, not the action's tick; setChecked then brings the tick in line when
  // the command is called directly. It does not emit triggered, so this slot is not entered again.
  preferences_.average = !preferences_.average;
  mSpatialAverage->setChecked(preferences_.average);
  Store();
}

void EvaluationMenu::Store() {
  if (!SaveEvaluationPreferences(preferences_) && !saveFailureShown_) {
    // Said once: the choice still holds until the program ends.
    saveFailureShown_ = true;
    prompts_.Message(window_, QString::fromUtf8(kProgramTitle),
                     QStringLiteral("The evaluation height could not be stored in ") +
                         UserSettings().fileName() +
                         QStringLiteral(".  It holds until the program ends."),
                     MessageIcon::None);
  }
  // Sent even when saving failed, since preferences_ already holds the new choice.
  emit Changed();
}

}  // namespace tolvane
