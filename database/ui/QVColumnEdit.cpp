#include "QVColumnEdit.h"

#include "CustomMsg.h"
#include "QVTextColumns.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <memory>

namespace {

// A line edit's own maximum length cuts a paste to fit without a word and
// counts UTF-16 units; a validator sees the whole text a change would make,
// and the edit undoes a change it calls invalid.
class TQVColumnValidator : public QValidator
{
public:
  TQVColumnValidator(int aLimit, QObject *aParent)
      : QValidator(aParent), fLimit(aLimit)
  {
  }
  State validate(QString &aInput, int &) const override
  {
    return QVCharacterCount(aInput) > fLimit ? Invalid : Acceptable;
  }

private:
  int fLimit;
};

} // namespace

QString QVColumnLimitRefusal(const QString &aCaption, int aLimit)
{
  QString caption = aCaption;
  caption.remove(QLatin1Char('&'));
  if (caption.endsWith(QLatin1Char(':')))
    caption.chop(1);
  return QCoreApplication::translate("QVColumnEdit", "The field \"%1\" takes at most %2 characters.  The text typed "
                                                     "or pasted would make it longer and was not taken; shorten it "
                                                     "and enter it again.")
      .arg(caption.trimmed())
      .arg(aLimit);
}

int QVLimitToColumn(QLineEdit *aEdit, const QString &aTable, const QString &aColumn, const QString &aCaption)
{
  if (!aEdit)
    return 0;
  const int limit = QVColumnLimit(aTable, aColumn);
  if (limit <= 0)
    return 0;
  // A limit of the edit's own would cut before the validator sees the text.
  aEdit->setMaxLength(32767);
  aEdit->setValidator(new TQVColumnValidator(limit, aEdit));
  // Told after the edit has undone the change, and once however many keys
  // were refused before the message could show.
  auto pending = std::make_shared<bool>(false);
  QPointer<QLineEdit> edit(aEdit);
  QObject::connect(aEdit, &QLineEdit::inputRejected, aEdit, [edit, pending, aCaption, limit] {
    if (*pending)
      return;
    *pending = true;
    QMetaObject::invokeMethod(
        edit.data(),
        [edit, pending, aCaption, limit] {
          *pending = false;
          // The edit names a text the program set too (a value stored
          // longer, say) as rejected, and keeps it: only a change it undid
          // was the user's.
          if (!edit || QVCharacterCount(edit->text()) > limit)
            return;
          CustomMessageDlg(QVColumnLimitRefusal(aCaption, limit), mtInformation, mbOK);
          if (edit)
            edit->setFocus();
        },
        Qt::QueuedConnection);
  });
  return limit;
}
