#pragma once

#include "VZFormRegRdr.h"

// The import wizard's window settings under "Options\Forms\frmImportMain";
// the wizard keeps only its left and top position.
class TImportMainRegRdr : public TVZFormRegRdr
{
public:
  TImportMainRegRdr() : TVZFormRegRdr(QStringLiteral("frmImportMain"), 280, 510) {}
  // The run that stopped: its source (file, table and database) and its
  // checkpoint; an empty source when the last run read every row.
  QV_FORM_STRING(ResumeSource, ImportResumeSource, QString())
  QV_FORM_INT(ResumeRow, ImportResumeRow, -1)
  QV_FORM_INT(ResumePendingRow, ImportResumePendingRow, -1)
  QV_FORM_INT(ResumePendingKey, ImportResumePendingKey, -1)
  QV_FORM_STRING(ResumePendingControl, ImportResumePendingControl, QString())
  // The whole checkpoint in one change of the settings file, so that a run
  // that dies meanwhile leaves the old checkpoint or the new one, and the
  // file is written once. False when it could not be stored.
  bool SetResume(const QString &aSource, int aRow, int aPendingRow, int aPendingKey, const QString &aPendingControl);
};
