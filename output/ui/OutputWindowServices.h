#pragma once

#include "QVOutputServices.h"

// The output entry points this program has windows for; the rest answer as
// not available.
class TQVOutputWindowServices : public TQVOutputServices
{
public:
  bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF) override;
  // The export wizard on the open database; false while none is open.
  bool ShowExportWizardForContacts(const QStringList &aNAKeys) override;
  bool ShowExportWizardForOpportunities(const QStringList &aOOKeys) override;
  bool ShowExportWizardForHistories(const QStringList &aNAKeys) override;
  // The mass mailer over SMTP for a key list, a group or a call list.
  bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode) override;
  bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode) override;
  bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller) override;
};
