#pragma once
// The borderless credits panel: the organisation, its office, division and branch, and the
// program's makers beside the organisation's emblem.

#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace tolvane {

// The emblem picture: a click on it closes the panel.
class EmblemImage : public QLabel {
  Q_OBJECT

 public:
  explicit EmblemImage(QWidget* parent);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class CreditsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CreditsPanel(QWidget* mainWindow);

  QFrame* Frame;
  QLabel* Panel3D1;  // organisation
  QLabel* Panel3D2;  // office
  QLabel* Panel3D3;  // division
  QLabel* Panel3D4;  // branch
  QLabel* Panel3D5;  // program and its makers
  QFrame* Panel3D6;  // emblem panel
  EmblemImage* Image1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tolvane
