/*
 * Lets the user choose the exposure limits and the density unit, and builds the message that
 * compares the curve with those limits. The menu handlers write their choice into preferences_ and
 * then call Changed(), which sets the ticks, stores the choices, hands them to the overlay and
 * redraws the graph. The compliance message reads the same preferences_, so the menus, the graph
 * and the text agree. Two optional callbacks, studyMessage_ and heights_, can supply the main text
 * and the heights for that message.
 */
#include "ui/compliance_menu.hpp"

#include <QAction>
#include <QMenu>
#include <cmath>

#include "calc/compliance_text.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"

namespace tolvane {
namespace {

// The object name is the key for finding an action from outside, as in findChild<QAction*>("mUS"),
// so renaming one breaks such a lookup.
QAction* Item(QMenu* menu, const QString& caption, const char* name) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

struct UnitItem {
  DensityUnit unit;
  const char* caption;
  const char* name;
};
// The order here is the menu order. CreateMenus() takes the item, its tick entry and its handler
// from each row, so a further unit needs no new code there. The captions contain characters
// outside ASCII and are read as UTF-8; read as Latin-1, each of those would show as two
// characters.
constexpr UnitItem kUnitItems[] = {
    {DensityUnit::MicrowattsPerCm2, "&\u00B5W/cm\u00B2", "mMicrowattsPerCm2"},
    {DensityUnit::WattsPerM2, "&W/m\u00B2", "mWattsPerM2"},
    {DensityUnit::MilliwattsPerCm2, "&mW/cm\u00B2", "mMilliwattsPerCm2"},
    {DensityUnit::VoltsPerMetre, "&V/m", "mVoltsPerMetre"},
    {DensityUnit::PercentOfGeneralPublic, "&% of general public limit", "mPercentOfGeneralPublic"},
};

QString Number(double v) { return QString::fromStdString(FormatGeneral(v)); }

}  // namespace

ComplianceMenu::ComplianceMenu(const Parts& parts)
    : QObject(parts.window),
      window_(parts.window),
      prompts_(parts.prompts),
      graph_(parts.graph),
      displayMaximum_(parts.displayMaximum),
      curve_(parts.curve),
      preferences_(LoadExposurePreferences()),
      overlay_(new GraphOverlay(parts.graph)) {
  // The menus come first because ApplyTicks() uses the actions made here. Changed() is not called
  // at the start, so loading the preferences does not write them back.
  CreateMenus(parts.options, parts.specialFunctions);
  overlay_->SetChoice(preferences_.Limits(), preferences_.EffectiveUnit());
  ApplyTicks();
}

ComplianceMenu::~ComplianceMenu() = default;

void ComplianceMenu::CreateMenus(QMenu* options, QMenu* specialFunctions) {
  mExposureLimits = options->addMenu(QStringLiteral("&Exposure Limits"));
  mExposureLimits->setAccessibleName(QStringLiteral("Exposure Limits"));
  mExposureLimits->setAccessibleDescription(
      QStringLiteral("The standard the curve is compared with, and the frequency"));
  mExposureLimits->setObjectName(QStringLiteral("mExposureLimits"));
  // The menu and the action that opens it share one name; a search by type, QMenu or QAction,
  // tells them apart.
  mExposureLimits->menuAction()->setObjectName(QStringLiteral("mExposureLimits"));
  mNone = Item(mExposureLimits, QStringLiteral("&None"), "mNone");
  mUS = Item(mExposureLimits, QStringLiteral("&US 47 CFR 1.1310"), "mUS");
  mICNIRP2020 = Item(mExposureLimits, QStringLiteral("&ICNIRP 2020"), "mICNIRP2020");
  mCustom = Item(mExposureLimits, QStringLiteral("&Custom..."), "mCustom");
  mblankExposure = mExposureLimits->addSeparator();
  mblankExposure->setObjectName(QStringLiteral("mblankExposure"));
  mFrequency = Item(mExposureLimits, QStringLiteral("&Frequency..."), "mFrequency");
  // Qt flips a checkable action before it sends triggered, and no action group makes these four
  // exclusive. ApplyTicks() does that instead, and also restores the tick when the user picks the
  // standard already in force.
  for (QAction* a : {mNone, mUS, mICNIRP2020, mCustom}) a->setCheckable(true);

  mUnits = options->addMenu(QStringLiteral("&Units"));
  mUnits->setAccessibleName(QStringLiteral("Units"));
  mUnits->setAccessibleDescription(QStringLiteral("The unit the graph and the messages use"));
  mUnits->setObjectName(QStringLiteral("mUnits"));
  mUnits->menuAction()->setObjectName(QStringLiteral("mUnits"));
  for (const UnitItem& u : kUnitItems) {
    QAction* a = Item(mUnits, QString::fromUtf8(u.caption), u.name);
    a->setCheckable(true);
    unitItems_.emplace_back(u.unit, a);
    connect(a, &QAction::triggered, this, [this, unit = u.unit] { ChooseUnit(unit); });
  }

  mDisplayCompliance =
      Item(specialFunctions, QStringLiteral("Display &Compliance..."), "mDisplayCompliance");
  mDisplayCompliance->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  // The changed signal reports later changes only, so the present state has to be copied once
  // here.
  mDisplayCompliance->setEnabled(displayMaximum_->isEnabled());
  connect(displayMaximum_, &QAction::changed, this,
          [this] { mDisplayCompliance->setEnabled(displayMaximum_->isEnabled()); });

  connect(mNone, &QAction::triggered, this, [this] { ChooseStandard(LimitStandard::None); });
  connect(mUS, &QAction::triggered, this, [this] { ChooseStandard(LimitStandard::Us); });
  connect(mICNIRP2020, &QAction::triggered, this,
          [this] { ChooseStandard(LimitStandard::Icnirp2020); });
  connect(mCustom, &QAction::triggered, this, &ComplianceMenu::CmdCustom);
  connect(mFrequency, &QAction::triggered, this, &ComplianceMenu::CmdFrequency);
  connect(mDisplayCompliance, &QAction::triggered, this, &ComplianceMenu::CmdDisplayCompliance);
}

// Sets the ticks from preferences_ alone, so it serves after a choice and after a cancel alike.
// setChecked() does not send triggered, so no handler runs again from here.
void ComplianceMenu::ApplyTicks() {
  mNone->setChecked(preferences_.standard == LimitStandard::None);
  mUS->setChecked(preferences_.standard == LimitStandard::Us);
  mICNIRP2020->setChecked(preferences_.standard == LimitStandard::Icnirp2020);
  mCustom->setChecked(preferences_.standard == LimitStandard::Custom);
  const DensityUnit shown = preferences_.EffectiveUnit();
  for (auto [unit, action] : unitItems_) {
    action->setChecked(unit == shown);
    // A percentage needs a general public limit to be measured against, so the item is greyed
    // while the chosen limits have none.
    if (unit == DensityUnit::PercentOfGeneralPublic) {
      action->setEnabled(preferences_.Limits().generalPublic.has_value());
    }
  }
}

void ComplianceMenu::Changed() {
  // A percent without a general public limit is no unit: the curve's own takes its place.
  preferences_.unit = preferences_.EffectiveUnit();
  ApplyTicks();
  // The save stands first in the condition, so it is tried after each choice even when a failure
  // has already been reported; only the message is held back.
  if (!SaveExposurePreferences(preferences_) && !saveFailureShown_) {
    // Said once: the choices still hold until the program ends.
    saveFailureShown_ = true;
    prompts_.Message(window_, QString::fromUtf8(kProgramTitle),
                     QStringLiteral("The exposure limit and unit choices could not be stored in ") +
                         ExposurePreferencesFile() +
                         QStringLiteral(".  They hold until the program ends."),
                     MessageIcon::None);
  }
  // The overlay gets the new choice before the redraw, so that Draw() does not run with the old
  // one. A graph that was last cleared stays empty.
  overlay_->SetChoice(preferences_.Limits(), preferences_.unit);
  if (graph_.lastAction() != GraphAction::Clear) graph_.Draw();
}

void ComplianceMenu::ChooseStandard(LimitStandard standard) {
  preferences_.standard = standard;
  Changed();
}

// Asks until the answer is an acceptable limit or is empty. A refused answer is not kept: the box
// opens again with the same proposed value, or blank when there is none.
std::optional<double> ComplianceMenu::AskLimit(const QString& field, const QString& prompt,
                                               std::optional<double> proposed) {
  for (;;) {
    const QString answer = prompts_.InputBox(window_, QStringLiteral("Custom Exposure Limits"),
                                             prompt, proposed ? Number(*proposed) : QString());
    // A cancel and an emptied box both count as giving up, and the caller gets no value.
    if (answer.isEmpty()) return std::nullopt;
    const std::optional<double> v = NumberAnswer(prompts_, window_, field, answer);
    if (!v) continue;
    if (CustomLimitAcceptable(*v)) return v;
    prompts_.Message(window_, QStringLiteral("Limit Out of Range."),
                     QStringLiteral("Please enter a limit above 0 \u00B5W/cm\u00B2."),
                     MessageIcon::None);
  }
}

// Both limits are collected before either is stored. With none stored, the boxes propose 200 and
// 1000; if the user enters 150 and then cancels the second box, the 150 is dropped and the earlier
// standard and limits remain.
void ComplianceMenu::CmdCustom() {
  const std::optional<double> general =
      AskLimit(QStringLiteral("general public limit"),
               QStringLiteral("Enter the general public (uncontrolled) limit in \u00B5W/cm\u00B2."),
               preferences_.custom.generalPublic.value_or(200));
  std::optional<double> occupational;
  if (general) {
    occupational =
        AskLimit(QStringLiteral("occupational limit"),
                 QStringLiteral("Enter the occupational (controlled) limit in \u00B5W/cm\u00B2."),
                 preferences_.custom.occupational.value_or(1000));
  }
  if (!general || !occupational) {
    ApplyTicks();  // Qt ticked the item; a cancel keeps the standard as it was
    return;
  }
  // The limits must be in place before ChooseStandard(), which at once saves them and passes them
  // to the overlay.
  preferences_.custom = {general, occupational};
  ChooseStandard(LimitStandard::Custom);
}

// Changes the frequency only and leaves the standard as it is. This item has no tick, so a cancel
// has nothing to restore.
void ComplianceMenu::CmdFrequency() {
  for (;;) {
    const QString answer = prompts_.InputBox(
        window_, QStringLiteral("Exposure Limits"),
        QStringLiteral("Enter the frequency in MHz that the limits apply to (0.3 to 300000)."),
        Number(preferences_.frequencyMHz));
    if (answer.isEmpty()) return;
    const std::optional<double> f =
        NumberAnswer(prompts_, window_, QStringLiteral("frequency"), answer);
    if (!f) continue;
    if (FrequencyAcceptable(*f)) {
      preferences_.frequencyMHz = *f;
      Changed();
      return;
    }
    prompts_.Message(
        window_, QStringLiteral("Frequency Out of Range."),
        QStringLiteral("Please enter a frequency from 0.3 MHz to 300 GHz (300000 MHz)."),
        MessageIcon::None);
  }
}

void ComplianceMenu::ChooseUnit(DensityUnit unit) {
  preferences_.unit = unit;
  Changed();
}

// Gathers what the message says about how the result was obtained. Without a heights_ callback the
// heights keep their default; site marks that each station has its own frequency, rather than the
// one in preferences_.
EvaluationConditions ComplianceMenu::Conditions(bool site) const {
  EvaluationConditions c;
  if (heights_) c.heights = heights_();
  c.standard = preferences_.standard;
  c.frequencyMHz = preferences_.frequencyMHz;
  c.eachOwnFrequency = site;
  c.unit = preferences_.EffectiveUnit();
  return c;
}

void ComplianceMenu::CmdDisplayCompliance() {
  std::optional<std::string> text = studyMessage_ ? studyMessage_() : std::nullopt;
  // Noted before text is filled in below; afterwards it holds a value in both cases and could no
  // longer tell a site from a single curve.
  const bool site = text.has_value();
  if (!text) {
    const ComplianceSummary summary =
        SummariseCompliance(curve_.points, preferences_.Limits(), curve_.antennaHeight);
    const ComplianceChoice choice{preferences_.standard, preferences_.frequencyMHz,
                                  preferences_.EffectiveUnit()};
    // The one answer first, on a line of its own.
    const std::string answer = ComplianceAnswerLine(summary, preferences_.standard);
    text = (answer.empty() ? std::string() : answer + "\r\n\r\n") + ComplianceText(summary, choice);
  }
  // The near-field note and the conditions follow either kind of text, each after a blank line.
  if (const std::string note = overlay_->NearFieldNote(); !note.empty()) {
    *text += "\r\n\r\n" + note;
  }
  *text += "\r\n\r\n" + ConditionsText(Conditions(site));
  prompts_.Message(window_, QString::fromUtf8(kComplianceTitle), QString::fromStdString(*text),
                   MessageIcon::None);
}

}  // namespace tolvane
