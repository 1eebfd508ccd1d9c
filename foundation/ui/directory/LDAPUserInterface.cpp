/*
 * Shows the directory client's messages and certificate questions in the shared message dialog,
 * with the question's text built by TLDAPS.
 */
#include "LDAPUserInterface.h"

#include "CustomMsg.h"

#include <QCoreApplication>

namespace {
// Only marked here; CertificateCaption translates it on each call, in the same context.
const char *const kCertCaption =
    QT_TRANSLATE_NOOP("TLDAPWidgetUserInterface", "Server Certificate Verification Failure");
}

QString TLDAPWidgetUserInterface::CertificateCaption()
{
  return QCoreApplication::translate("TLDAPWidgetUserInterface", kCertCaption);
}

void TLDAPWidgetUserInterface::ShowMessage(const QString &aText)
{
  CustomMessageDlg(aText, mtInformation, mbOK);
}

bool TLDAPWidgetUserInterface::AcceptServerCertificate(const TLDAPCertificate &aCert)
{
  // Only Yes accepts: No and Cancel both refuse the certificate.
  return CustomMessageDlgCaption(CertificateCaption(), TLDAPS::CertificatePromptText(aCert),
                                 mbYes | mbNo | mbCancel) == mrYes;
}
