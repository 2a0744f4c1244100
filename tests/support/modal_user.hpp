#pragma once
// Stands in for the user of the real modal prompts (QFileDialog, QMessageBox, QInputDialog):
// each step runs on the next modal widget that comes up, in order. A modal widget nobody
// planned for is recorded as a failure and closed, so a test fails instead of hanging.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>

namespace tolvane::testing {

class ModalUser {
 public:
  using Step = std::function<void(QWidget& modal)>;

  explicit ModalUser(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ~ModalUser() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " planned prompts never came"; }
  ModalUser(const ModalUser&) = delete;
  ModalUser& operator=(const ModalUser&) = delete;

  // What a file dialog showed when it came up.
  struct Seen {
    QString folder;
    QString nameFilter;
  };

  // Picks the filter entry (when entry >= 0) as the user does, types name and presses Save.
  static Step SaveAs(QString name, int entry = -1, Seen* seen = nullptr) {
    return [name = std::move(name), entry, seen](QWidget& modal) {
      auto* dialog = qobject_cast<QFileDialog*>(&modal);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected, not " << Describe(modal);
      if (seen != nullptr)
        *seen = {dialog->directory().absolutePath(), dialog->selectedNameFilter()};
      if (entry >= 0) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(entry);
        emit types->activated(entry);
        emit types->textActivated(types->currentText());
      }
      // Typed into the name field, which has the focus then: a file the dialog had selected
      // in its list gives way to the typed name.
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      QApplication::setActiveWindow(dialog);
      edit->setFocus(Qt::OtherFocusReason);
      edit->setText(name);
      static_cast<QDialog*>(dialog)->accept();
    };
  }

  static Step Cancel(Seen* seen = nullptr) {
    return [seen](QWidget& modal) {
      auto* dialog = qobject_cast<QDialog*>(&modal);
      ASSERT_NE(dialog, nullptr) << Describe(modal);
      if (auto* files = qobject_cast<QFileDialog*>(dialog); files && seen) {
        *seen = {files->directory().absolutePath(), files->selectedNameFilter()};
      }
      dialog->reject();
    };
  }

  // Answers a message box by pressing the key (Return takes its default button), after
  // keeping its text.
  static Step Press(Qt::Key key, QString* text = nullptr) {
    return [key, text](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      ASSERT_NE(box, nullptr) << "a message box was expected, not " << Describe(modal);
      if (text != nullptr) *text = box->text();
      QTest::keyClick(box, key);
    };
  }

  // Answers a message box with one of its buttons.
  static Step Click(QMessageBox::StandardButton button, QString* text = nullptr) {
    return [button, text](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      ASSERT_NE(box, nullptr) << "a message box was expected, not " << Describe(modal);
      if (text != nullptr) *text = box->text();
      ASSERT_NE(box->button(button), nullptr);
      box->button(button)->click();
    };
  }

 private:
  static std::string Describe(QWidget& modal) {
    std::string text = modal.metaObject()->className();
    text += " \"" + modal.windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) text += ": " + box->text().toStdString();
    return text;
  }

  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == handled_ || !modal->isVisible()) return;
    handled_ = modal;
    if (steps_.empty()) {
      ADD_FAILURE() << "unexpected " << Describe(*modal);
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(*modal);
    // A step that failed leaves nothing open behind it.
    if (handled_ != nullptr && handled_->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(handled_.data())) dialog->reject();
    }
  }

  std::deque<Step> steps_;
  QTimer timer_;
  QPointer<QWidget> handled_;
};

}  // namespace tolvane::testing
