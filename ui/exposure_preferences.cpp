/*
 * Turns the stored exposure choices into an ExposurePreferences and back. Loading starts from the
 * struct's defaults and overwrites a field once its stored text has parsed and passed its check,
 * so a damaged entry leaves the default in place. Saving writes the same keys as text and reports
 * whether that succeeded.
 */
#include "ui/exposure_preferences.hpp"

#include <QSettings>
#include <string>

#include "ui/user_settings.hpp"

namespace tolvane {
namespace {

const QString kStandard = QStringLiteral("exposure/standard");
const QString kCustomGeneral = QStringLiteral("exposure/customGeneralPublic");
const QString kCustomOccupational = QStringLiteral("exposure/customOccupational");
const QString kFrequency = QStringLiteral("exposure/frequencyMHz");
const QString kUnit = QStringLiteral("display/unit");

// Reads through the text form, as numbers are saved as strings. A missing key gives an empty
// string, which does not parse and so ends as nullopt.
std::optional<double> Number(const QSettings& s, const QString& key) {
  bool ok = false;
  const double v = s.value(key).toString().toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString Text(std::string_view key) {
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

// The chosen unit itself stays as it is, so a percent takes effect again as soon as a general
// public limit exists.
DensityUnit ExposurePreferences::EffectiveUnit() const {
  if (unit == DensityUnit::PercentOfGeneralPublic && !Limits().generalPublic) {
    return DensityUnit::MicrowattsPerCm2;
  }
  return unit;
}

ExposurePreferences LoadExposurePreferences() {
  const QSettings s = UserSettings();
  ExposurePreferences p;
  if (const auto standard = StandardFromKey(s.value(kStandard).toString().toStdString())) {
    p.standard = *standard;
  }
  for (auto [key, target] : {std::pair{&kCustomGeneral, &p.custom.generalPublic},
                             std::pair{&kCustomOccupational, &p.custom.occupational}}) {
    const std::optional<double> v = Number(s, *key);
    if (v && CustomLimitAcceptable(*v)) *target = v;
  }
  // Custom without both of its values compares with nothing: back to None.
  if (p.standard == LimitStandard::Custom && !(p.custom.generalPublic && p.custom.occupational)) {
    p.standard = LimitStandard::None;
  }
  if (const std::optional<double> f = Number(s, kFrequency); f && FrequencyAcceptable(*f)) {
    p.frequencyMHz = *f;
  }
  if (const auto unit = UnitFromKey(s.value(kUnit).toString().toStdString())) p.unit = *unit;
  return p;
}

QString ExposurePreferencesFile() { return UserSettings().fileName(); }

bool SaveExposurePreferences(const ExposurePreferences& p) {
  QSettings s = UserSettings();
  s.setValue(kStandard, Text(StandardKey(p.standard)));
  // Written with every digit, so a value reads back exactly.
  auto number = [](double v) { return QString::number(v, 'g', 17); };
  // An unset limit is skipped, not removed, so a value saved earlier stays in the configuration.
  if (p.custom.generalPublic) s.setValue(kCustomGeneral, number(*p.custom.generalPublic));
  if (p.custom.occupational) s.setValue(kCustomOccupational, number(*p.custom.occupational));
  s.setValue(kFrequency, number(p.frequencyMHz));
  s.setValue(kUnit, Text(UnitKey(p.unit)));
  // setValue may only cache; sync forces the write, so that status can report a failed one.
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace tolvane
