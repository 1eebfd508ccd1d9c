/*
 * Connects the sync engine's abstract progress bar and memo to Qt widgets, and builds the progress
 * group and button row that wizards share. The adapters keep no copy of the state: each read asks
 * the widget and each change writes to it, so engine and window see the same values. They do not
 * own their widgets, which must outlive them. The two builder functions hand the new widgets back
 * through reference parameters, ready to be wrapped in the adapters.
 */
#pragma once

#include "QVDB.h"
#include "QVSync.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QTextCursor>

// A wizard's progress bar as the engine steps it.
class TQVSyncProgressBar : public TQVDBProgressBar
{
public:
  explicit TQVSyncProgressBar(QProgressBar *aBar) : fBar(aBar) {}
  int Max() const override { return fBar->maximum(); }
  // Qt resets the bar when its current value lies above the new maximum, so set the maximum before
  // the position.
  void SetMax(int aValue) override { fBar->setMaximum(aValue); }
  int Position() const override { return fBar->value(); }
  // QProgressBar ignores a value outside its range, so the value is clamped first: with a range of
  // 0 to 100, position 120 shows as 100 instead of leaving the bar where it was.
  void SetPosition(int aValue) override { fBar->setValue(qBound(fBar->minimum(), aValue, fBar->maximum())); }

private:
  QProgressBar *fBar;
};

// A wizard's progress memo, one line per text line. The memo stays short,
// so each change writes the whole text again.
class TQVSyncMemoEdit : public TQVSyncMemo
{
public:
  explicit TQVSyncMemoEdit(QPlainTextEdit *aEdit) : fEdit(aEdit) {}
  int Count() const override { return int(Lines().size()); }
  QString Line(int aIndex) const override { return Lines().value(aIndex); }
  void SetLine(int aIndex, const QString &aText) override
  {
    QStringList lines = Lines();
    while (lines.size() <= aIndex)
      lines << QString();
    lines[aIndex] = aText;
    set(lines);
  }
  void Insert(int aIndex, const QString &aText) override
  {
    QStringList lines = Lines();
    // An index past the end appends, and a negative one inserts at the top.
    lines.insert(qBound(0, aIndex, int(lines.size())), aText);
    set(lines);
  }
  void Delete(int aIndex) override
  {
    QStringList lines = Lines();
    if (aIndex < 0 || aIndex >= lines.size())
      return;
    lines.removeAt(aIndex);
    set(lines);
  }
  QStringList Lines() const
  {
    const QString text = fEdit->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo is handled apart to make
    // Count return 0.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }

private:
  void set(const QStringList &aLines)
  {
    fEdit->setPlainText(aLines.join(QLatin1Char('\n')));
    // setPlainText puts the cursor back at the start; moving it to the end keeps the latest lines
    // in view.
    fEdit->moveCursor(QTextCursor::End);
  }
  QPlainTextEdit *fEdit;
};

// The three opening lines of a wizard's memo.
inline QStringList QVSyncMemoStartLines()
{
  // The order fixes the line numbers for later SetLine calls: status is 0, state 1 and details 2.
  return {QCoreApplication::translate("QVSyncWizard", "Status: Collecting Information."),
          QCoreApplication::translate("QVSyncWizard", "State: Waiting for user to click Finish."),
          QCoreApplication::translate("QVSyncWizard", "Details:  Waiting for user input...")};
}

// The progress group of a wizard: the memo with its opening lines and the
// two bars under their labels.
inline QGroupBox *QVSyncProgressBox(const QString &aCaption, QWidget *aParent, QPlainTextEdit *&aMemo,
                                    QProgressBar *&aOverall, QProgressBar *&aTask)
{
  // The box owns everything created here through Qt parentage, so callers must not delete the
  // returned pointers. The caller still has to place the box in a layout.
  auto *box = new QGroupBox(aCaption, aParent);
  auto *bl = new QVBoxLayout(box);
  aMemo = new QPlainTextEdit(box);
  aMemo->setReadOnly(true);
  aMemo->setPlainText(QVSyncMemoStartLines().join(QLatin1Char('\n')));
  bl->addWidget(aMemo, 1);
  bl->addWidget(new QLabel(QCoreApplication::translate("QVSyncWizard", "Overall Progress:"), box));
  aOverall = new QProgressBar(box);
  bl->addWidget(aOverall);
  bl->addWidget(new QLabel(QCoreApplication::translate("QVSyncWizard", "Task Progress:"), box));
  aTask = new QProgressBar(box);
  bl->addWidget(aTask);
  return box;
}

// "<- &Back", "&Next ->" and "&Cancel" at the foot of a wizard.
inline void QVSyncWizardButtons(QWidget *aParent, QBoxLayout *aRoot, QPushButton *&aBack, QPushButton *&aNext,
                                QPushButton *&aCancel)
{
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  aBack = new QPushButton(QCoreApplication::translate("QVSyncWizard", "<- &Back"), aParent);
  aNext = new QPushButton(QCoreApplication::translate("QVSyncWizard", "&Next ->"), aParent);
  aCancel = new QPushButton(QCoreApplication::translate("QVSyncWizard", "&Cancel"), aParent);
  buttons->addWidget(aBack);
  buttons->addWidget(aNext);
  buttons->addWidget(aCancel);
  aRoot->addLayout(buttons);
  // Back starts disabled because a wizard opens on its first page; the wizard enables it as pages
  // change.
  aBack->setEnabled(false);
  aNext->setDefault(true);
}
