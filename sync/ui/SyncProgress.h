#pragma once

#include "QVDB.h"
#include "QVSync.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>

// A wizard's progress bar as the engine steps it.
class TQVSyncProgressBar : public TQVDBProgressBar
{
public:
  explicit TQVSyncProgressBar(QProgressBar *aBar) : fBar(aBar) {}
  int Max() const override { return fBar->maximum(); }
  void SetMax(int aValue) override { fBar->setMaximum(aValue); }
  int Position() const override { return fBar->value(); }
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
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }

private:
  void set(const QStringList &aLines)
  {
    fEdit->setPlainText(aLines.join(QLatin1Char('\n')));
    fEdit->moveCursor(QTextCursor::End);
  }
  QPlainTextEdit *fEdit;
};

// The three opening lines of a wizard's memo.
inline QStringList QVSyncMemoStartLines()
{
  return {QCoreApplication::translate("QVSyncWizard", "Status: Collecting Information."),
          QCoreApplication::translate("QVSyncWizard", "State: Waiting for user to click Finish."),
          QCoreApplication::translate("QVSyncWizard", "Details:  Waiting for user input...")};
}
