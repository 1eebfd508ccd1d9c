#pragma once

#include "VZLDAPS.h"

// The windows the directory client talks to the user through: messages in
// the shared message dialog, untrusted certificates asked with Yes, No and
// Cancel. The program installs one with SetLDAPUserInterface at start-up.
class TLDAPWidgetUserInterface : public TLDAPUserInterface
{
public:
  void ShowMessage(const QString &aText) override;
  bool AcceptServerCertificate(const TLDAPCertificate &aCert) override;
  static QString CertificateCaption();
};
