/*
 * Keeps a legend short however many parts a graph has. The sum and the leading parts go in as
 * ordinary graph entries, and a text item stands for the rest. Its type, private to this code, is
 * what identifies that line when its text is read back.
 */
#include "pictures/part_legend.hpp"

#include <qcustomplot.h>

namespace tolvane {
namespace {

// A legend line of text alone, in the legend's font and colour.
class TextLegendItem : public QCPAbstractLegendItem {
 public:
  TextLegendItem(QCPLegend* legend, QString text)
      : QCPAbstractLegendItem(legend), text_(std::move(text)) {
    // Selection is off, so draw needs no selected font or colour.
    setSelectable(false);
  }
  const QString& text() const { return text_; }

 protected:
  void draw(QCPPainter* painter) override {
    painter->setFont(mFont);
    painter->setPen(QPen(mTextColor));
    painter->drawText(mRect, Qt::AlignLeft | Qt::AlignVCenter, text_);
  }
  // The rectangle draw uses lies inside the margins, so they are added to the text's size here.
  QSize minimumOuterSizeHint() const override {
    const QSize text = QFontMetrics(mFont).size(0, text_);
    return text + QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
  }

 private:
  QString text_;
};

}  // namespace

QString MorePartsText(std::size_t more) {
  return QStringLiteral("and %1 more").arg(static_cast<qulonglong>(more));
}

void FillPartLegend(QCPLegend& legend, QCPGraph& sum, std::span<QCPGraph* const> parts) {
  legend.clearItems();
  sum.addToLegend(&legend);
  const std::size_t named = std::min(parts.size(), kLegendParts);
  for (std::size_t p = 0; p < named; ++p) parts[p]->addToLegend(&legend);
  // Eight parts add no line; nine add "and 1 more". The legend owns the new item.
  if (parts.size() > named) {
    legend.addItem(new TextLegendItem(&legend, MorePartsText(parts.size() - named)));
  }
}

QString MorePartsShown(const QCPLegend& legend) {
  for (int i = 0; i < legend.itemCount(); ++i) {
    if (const auto* text = dynamic_cast<const TextLegendItem*>(legend.item(i))) return text->text();
  }
  return {};
}

}  // namespace tolvane
