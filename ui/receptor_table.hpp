#pragma once
// The site window's table of receptors: the places where people are, each a name, a place on
// the plan and a height above ground (empty: the height the graph is taken at). A cell that is
// not a number is named in a message and gets its last number back.

#include <QTableWidget>
#include <string>
#include <vector>

#include "calc/site.hpp"
#include "files/site_file.hpp"

namespace tolvane {

class Prompts;

// The table's columns.
enum ReceptorColumn { kReceptorName, kReceptorX, kReceptorY, kReceptorHeight, kReceptorColumns };

class ReceptorTable : public QTableWidget {
  Q_OBJECT
 public:
  ReceptorTable(Prompts& prompts, QWidget* parent);
  ~ReceptorTable() override;

  void SetReceptors(const std::vector<SiteReceptor>& receptors);
  std::vector<SiteReceptor> Receptors() const;

  // A new receptor at the origin, its name ready to be typed over.
  void CmdAdd();
  void CmdRemove();

 private:
  void FillRow(int row, const SiteReceptor& receptor);
  void CheckCell(QTableWidgetItem* item);

  Prompts& prompts_;
};

// Why the receptors cannot be judged with these antennas, a sentence naming the receptor;
// empty when they can.
std::string ReceptorProblem(const std::vector<SiteReceptor>& receptors,
                            const std::vector<SiteAntenna>& antennas);

}  // namespace tolvane
