#pragma once

#include "QVDBAccess.h"
#include "QVDateTime.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

class TQVAddress;
class TQVPhone;
class TQVPropDef;
class TQVProperty;
class TQVRegRdr;

// What one row of the quick-add window holds, apart from its widgets: the
// row frames hand their texts here, and the record is filled and checked
// from these values, so the rules can be tested without a window.

// Country code, area code, number, extension.
struct TQAPhoneValues
{
  enum TPart { qpCountryCode = 0, qpAreaCode, qpPhone, qpExtn, qpCount };

  QString Desc;
  std::array<QString, qpCount> Parts;
  std::array<bool, qpCount> Shown{};

  // The parts the user's settings show.
  void ShowBySettings(TQVRegRdr &aRegRdr);
  bool IsBlank() const;
  // Hidden parts write nothing.
  void FillPhone(TQVPhone *aPhone) const;
};

// Address, city, state, zip, country, e-mail, URL.
struct TQAAddrValues
{
  enum TPart { qaAddr = 0, qaCity, qaState, qaZip, qaCountry, qaEmail, qaURL, qaCount };

  QString Desc;
  std::array<QString, qaCount> Parts;
  std::array<bool, qaCount> Shown{};

  void ShowBySettings(TQVRegRdr &aRegRdr);
  bool IsBlank() const;
  void FillAddress(TQVAddress *aAddress) const;
  // The city, state, zip and country line, and the e-mail and URL line.
  bool FirstLineShown() const;
  bool SecondLineShown() const;
};

// Which editor a property row shows.
enum TQAPropEditor { qpeNone, qpeMasked, qpeDropDown, qpeLookup };

struct TQAPropValues
{
  Q_DECLARE_TR_FUNCTIONS(TQAPropValues)

public:
  // The mask of a date row: two digits for day and month, four for the
  // year, in the user's locale's order and separators; and the hint
  // showing that order.
  static QString DateMask(const QLocale &aLocale = QLocale());
  static QString DateHint(const QLocale &aLocale = QLocale());

  static TQAPropEditor EditorOf(int aView);

  int PropDefKey = -1;
  QString Name;
  int View = 0;
  int PropType = 0;
  // The masked or drop-down text.
  QString Text;
  // The contact chosen in a lookup row; -1 when none can be read.
  int LinkKey = -1;
  // A lookup row whose list has contacts has a current row even when
  // nothing was chosen yet.
  bool LookupHasRows = false;

  void SetDefinition(const TQVPropDef &aDef);
  TQAPropEditor Editor() const { return EditorOf(View); }
  bool IsBlank() const;
  // The text of the masked editor without its literals and blanks is
  // empty.
  static bool MaskedTextEmpty(const QString &aText);
  // A date typed into the mask, read in the user's locale's order with a
  // four- or two-digit year; false when it is no date.
  static bool ParseDate(const QString &aText, TDateTime &aDate);

  // Fills the value from the row. False, with the reason in aError and
  // nothing set, when the typed text cannot be read as the definition's
  // type: a value the user typed is never stored as empty.
  bool FillProperty(TQVProperty *aProperty, QString &aError) const;

  // The statement behind a lookup row: the contacts of its kind the user
  // may read, by display name. Empty for a view that is no lookup.
  static QString LookupSQL(int aView, TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
                           const QStringList &acuGroupLDKeys);
};
