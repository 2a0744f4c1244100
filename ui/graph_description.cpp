/*
 * Builds a short text from a compliance summary, one sentence at a time. It returns early when
 * there is no curve to describe, or after the maximum when no comparison with the limits was asked
 * for; otherwise each tier adds its own sentence.
 */
#include "ui/graph_description.hpp"

#include "calc/exposure_limits.hpp"

namespace tolvane {

namespace {

// Six significant digits: 12.3456789 becomes 12.3457, and 1234567 becomes 1.23457e+06.
QString Number(double value) { return QString::number(value, 'g', 6); }

}  // namespace

QString GraphDescription(const ComplianceSummary& summary, bool compared) {
  QString text = QStringLiteral("Power density against distance from the antenna.");
  if (summary.points == 0) return text + QStringLiteral(" No curve drawn.");
  // Points without a maximum distance mean a curve that never rises above zero, so there is no
  // place to name.
  if (!summary.maxDistance) {
    text += QStringLiteral(" No point above zero, over %1 points to %2 m.")
                .arg(summary.points)
                .arg(Number(summary.lastDistance));
  } else {
    text += QStringLiteral(" Maximum %1 µW/cm² at %2 m, over %3 points to %4 m.")
                .arg(Number(summary.maxPowerDensity), Number(*summary.maxDistance))
                .arg(summary.points)
                .arg(Number(summary.lastDistance));
  }
  if (!compared) return text;
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const TierVerdict& v = summary[tier];
    const QString tierName = QString::fromUtf8(TierName(tier).data(), TierName(tier).size());
    // A tier without a limit has nothing to dereference below.
    if (!v.limit) {
      text += QStringLiteral(" %1: no limit.").arg(tierName);
      continue;
    }
    text += QStringLiteral(" %1 limit %2 µW/cm²").arg(tierName, Number(*v.limit));
    if (v.percent) text += QStringLiteral(", maximum %1 % of it").arg(Number(*v.percent));
    text += v.exceeded ? QStringLiteral(", exceeded.") : QStringLiteral(", within.");
  }
  return text;
}

}  // namespace tolvane
