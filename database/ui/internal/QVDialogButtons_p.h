#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

// The "&OK" (default) and "&Cancel" buttons at the bottom right of a modal
// dialog, named btnOK and btnCancel; Cancel rejects the dialog. The
// captions are translated in the dialog's own context.
inline QHBoxLayout *QVOkCancelButtons(QDialog *aDialog, QPushButton *&aOK, QPushButton *&aCancel)
{
  const char *context = aDialog->metaObject()->className();
  auto *row = new QHBoxLayout;
  row->addStretch();
  aOK = new QPushButton(QCoreApplication::translate(context, "&OK"), aDialog);
  aOK->setObjectName(QStringLiteral("btnOK"));
  aOK->setDefault(true);
  aCancel = new QPushButton(QCoreApplication::translate(context, "&Cancel"), aDialog);
  aCancel->setObjectName(QStringLiteral("btnCancel"));
  row->addWidget(aOK);
  row->addWidget(aCancel);
  QObject::connect(aCancel, &QPushButton::clicked, aDialog, &QDialog::reject);
  return row;
}
