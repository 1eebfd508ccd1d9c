#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class QPlainTextEdit;
class QTreeWidget;
class TQVDBDataFiller;
class TQVPropertyManager;

// Picks one linked-contact property field of companies; the mass e-mail
// role of the group window asks through it.
class TfrmSelLP : public QDialog
{
  Q_OBJECT

public:
  // Columns of the tree.
  enum { tlcPIKey = 0, tlcPIName = 1 };

  TfrmSelLP(TQVPropertyManager *aPropMan, const QString &aPrompt, QWidget *aParent = nullptr);

  // True with the key of the focused row (-1 when none) when closed with
  // OK; false otherwise.
  static bool SelectLinkedPropertyField(TQVDBDataFiller *aDataFiller, const QString &aPrompt, int &aPropKey,
                                        QWidget *aParent = nullptr);
  static bool SelectLinkedPropertyField(TQVPropertyManager *aPropMan, const QString &aPrompt, int &aPropKey,
                                        QWidget *aParent = nullptr);
  // The fields offered, (key, name), company tab by company tab.
  static QList<QPair<int, QString>> LinkedPropertyFields(TQVPropertyManager *aPropMan);

  // The key of the focused row; -1 when none.
  int FocusedKey() const;

  QPlainTextEdit *memMessage = nullptr;
  QTreeWidget *tlProps = nullptr;
};

// Runs in place of the modal loop when set (tests): gets the picker, ready
// to be shown, and returns how it closed, as exec() would.
using TSelLPHook = std::function<int(TfrmSelLP *aDialog)>;
void SetSelLPHook(TSelLPHook aHook);
