#pragma once

#include "QVRegRdr.h"
#include "QVSpellDictionaries.h"
#include "VZUtils.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <vector>

// One control of the options dialog: the page it sits on and the option of
// the settings catalogue it edits. Key, value name, kind and default come
// from the catalogue only.
struct TQVOptionControl
{
  enum TStyle
  {
    osPlain,    // check box, text box or number as the option's kind
    osPassword, // masked; stored encoded
    osInverted, // a check box that shows the opposite of the stored value
    osMonths,   // a number that never goes below 0
    osChoice,   // a drop-down of fixed or computed entries
    osChannel,  // the GroupWise / SMTP choice of the mass mailer
  };
  const char *Page;
  const char *SubPage; // empty for pages without sub-pages
  const char *Caption;
  const char *Property; // the catalogue's property name
  TStyle Style;
};

// The options the options dialog shows, loaded from and saved to the
// settings store as one set. Nothing is written before Save.
class TQVOptionsSettings
{
public:
  // Every scalar control of the dialog, in page order.
  static const std::vector<TQVOptionControl> &Controls();
  // The catalogue entry of a property; null when the catalogue has none.
  static const TQVRegOption *Option(const QString &aProperty);

  // The event-date choices of the contact-display page, in order.
  static const QStringList &EventTypes();

  // aGroupWiseDb: the open database works with GroupWise, the only case in
  // which the mass mailer may send through it.
  void Load(TQVRegRdr &aRdr, bool aGroupWiseDb);
  void Save(TQVRegRdr &aRdr) const;

  // Passwords are held decoded; the mass-mail channel as loaded.
  QVariant Value(const QString &aProperty) const { return fValues.value(aProperty); }
  void SetValue(const QString &aProperty, const QVariant &aValue) { fValues.insert(aProperty, aValue); }

  // Default group or filter of the main grid for the open database.
  TDefaultGFMode DefaultGFMode = dgfmNone;
  int DefaultGF = -1;
  // Default security groups for new contacts and for e-mail import.
  int SecrQAGroup = -1;
  bool SecrQAShowAgain = true;
  int SecrEIGroup = -1;
  bool SecrEIShowAgain = true;
  // Ordered lists with visible flags.
  TDblStrList CDPersInfoTabs;
  TDblStrList CDCompInfoTabs;
  TDblStrList CDMemberNameFields;
  TDblStrList EVContactInfo;
  TDblStrList EVOppInfo;
  // Checked property keys of the property frames.
  QStringList QAPersonProperties;
  QStringList QACompanyProperties;
  QStringList EVContactProperties;
  QStringList EVOppProperties;

private:
  QMap<QString, QVariant> fValues;
};
