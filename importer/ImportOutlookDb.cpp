/*
 * Turns the contacts of the default Outlook folder into import rows with numbered columns. The
 * constructor loads all contacts at once and collects their "FileAs" names; after that StartFirst
 * must run before the first read, and MoveNext steps on through the loaded list. Both set the
 * current contact, which GetByIndex and Histories share. GetByIndex turns a column number into the
 * name of a stored property and reads its text, while Histories goes through three other folders
 * and copies the items that belong to the current contact into notes.
 */
#include "ImportOutlookDb.h"

#include "OLApi.h"
#include "QVContact.h"
#include "QVDateTime.h"
#include "QVHistory.h"

namespace
{

const QString kCRLF = QStringLiteral("\r\n");

// Outlook's text for "no date" holds the year 4501.
QString dateProperty(const QString &aText)
{
  // The year is looked for anywhere in the text, so "1/1/4501" becomes empty whatever order the
  // day and month stand in.
  return aText.contains(QLatin1String("4501")) ? QString() : aText;
}

QString timeText(const QDateTime &aValue)
{
  return QVImportCells::DateTimeText(aValue);
}

} // namespace

// The order is a contract: a column's number is its place here counted from 1, and GetByIndex
// picks its special cases by that number ("Birthday" is 6, "Body" 65). A name inserted or moved
// shifts those cases, so they must change with it.
const QStringList &TImportOutLook::ColumnNames()
{
  static const QStringList names{"FullName",
                                 "FirstName",
                                 "Middle Name",
                                 "LastName",
                                 "Suffix",
                                 "Birthday",
                                 "Gender",
                                 "NickName",
                                 "Children",
                                 "Spouse",
                                 "Anniversary",
                                 "Hobby",
                                 "Initials",
                                 "Personal Home Page",
                                 "Profession",
                                 "Company Name",
                                 "Billing Information",
                                 "Mileage",
                                 "Referred By",
                                 "Business Address Street",
                                 "Business Address City",
                                 "Business Address State",
                                 "Business Address Country",
                                 "Business Address Postal Code",
                                 "Home Address Street",
                                 "Home Address City",
                                 "Home Address State",
                                 "Home Address Country",
                                 "Home Address Postal Code",
                                 "Email1 Address",
                                 "Email2 Address",
                                 "Email3 Address",
                                 "Primary Telephone Number",
                                 "Business Telephone Number",
                                 "Business 2 Telephone Number",
                                 "Business Fax Number",
                                 "Assistant Name",
                                 "Assistant Telephone Number",
                                 "Callback Telephone Number",
                                 "Car Telephone Number",
                                 "Company Main Telephone Number",
                                 "Other Fax Number",
                                 "Other Telephone Number",
                                 "Home Fax Number",
                                 "Home Telephone Number",
                                 "Home2 Telephone Number",
                                 "Mobile Telephone Number",
                                 "Pager Number",
                                 "ISDN Number",
                                 "TTY/TDD Telephone Number",
                                 "Radio Telephone Number",
                                 "Telex Number",
                                 "WebPage",
                                 "Mailing Address",
                                 "Mailing Address City",
                                 "Mailing Address Country",
                                 "Mailing Address Postal Code",
                                 "Mailing Address PO Box",
                                 "Mailing Address State",
                                 "Mailing Address Street",
                                 "User Field 1",
                                 "User Field 2",
                                 "User Field 3",
                                 "User Field 4",
                                 "Body"};
  return names;
}

TImportOutLook::TImportOutLook(TOLApiApplication &aApplication, TQVImportProgress *aProgress)
    : fOutLookApp(aApplication)
{
  try {
    if (!fOutLookApp.Connected())
      fOutLookApp.Connect();
    fNameSpace = fOutLookApp.GetNamespace(QStringLiteral("MAPI"));
    if (!fNameSpace)
      throw TQVMailError(QStringLiteral("There is no MAPI namespace."));
    fContacts = fNameSpace->GetDefaultFolder(oldfContacts)->Items();
    FillAllContactsList(aProgress);
    fIterator = 1;
  } catch (const std::exception &e) {
    // Contacts may be loaded already when a later step raises; clearing them makes
    // GetContactNumber give 0, so a failed reader offers no rows.
    fContacts.clear();
    fLastError = tr("Can not import OutLook, make sure Outlook 2000 or newer is installed, and the Database is "
                    "converted.") +
                 QLatin1Char('\n') + QString::fromStdString(e.what());
  }
}

TImportOutLook::~TImportOutLook() = default;

// Only the case of the name is changed here: "Email1Address" is looked up as "OL-EMAIL1ADDRESS".
// Blanks and slashes stay, so a column title must lose them before it is passed in.
QString TImportOutLook::property(const TOLApiItem &aItem, const QString &aName) const
{
  // The post office keeps an item's named properties among its fields,
  // as "OL-" and the upper-cased name.
  return aItem.Item().Fields.value(QStringLiteral("OL-") + aName.toUpper());
}

void TImportOutLook::FillAllContactsList(TQVImportProgress *aProgress)
{
  const int count = int(fContacts.size());
  if (aProgress)
    aProgress->Start(count);
  for (int i = 0; i < count; ++i) {
    // Stopping here shortens only the name list; the contacts stay loaded and can still be
    // imported. Histories then ignores links to contacts whose names were not reached.
    if (aProgress && aProgress->Cancelled())
      break;
    if (aProgress)
      aProgress->Step(i, tr("Filling Contact List: Record %1 of %2").arg(i).arg(count));
    fAllContactsList << property(*fContacts.at(i), QStringLiteral("FileAs"));
  }
  if (aProgress)
    aProgress->Finish();
}

void TImportOutLook::GetColumns(QStringList &ColNames)
{
  ColNames = ColumnNames();
}

int TImportOutLook::GetContactNumber()
{
  return int(fContacts.size());
}

void TImportOutLook::StartFirst()
{
  fIterator = 1;
  // On an empty list value(0) gives a null pointer where at(0) would be out of range; GetByIndex
  // and Histories test for that null.
  fItems = fContacts.value(0);
}

// The iterator counts from 1 and the list from 0, hence the subtraction. With three contacts, the
// third call after StartFirst makes the iterator 4, asks for entry 3 and leaves no current
// contact.
void TImportOutLook::MoveNext()
{
  ++fIterator;
  fItems = fContacts.value(fIterator - 1);
}

bool TImportOutLook::GetByIndex(int aIndex, QString &aResult)
{
  aResult.clear();
  if (!fItems)
    return false;
  // This test has to come before the range check, which would reject 201 as being beyond the 65
  // columns.
  if (aIndex == kCreationTimeIndex) {
    aResult = timeText(fItems->Item().CreationDate);
    return true;
  }
  if (aIndex < 1 || aIndex > ColumnNames().size())
    return false;
  switch (aIndex) {
  case 6:
  case 11:
    aResult = dateProperty(property(*fItems, ColumnNames().at(aIndex - 1)));
    break;
  // The property holds a number as text: "1" and "2" are translated, and any other value gives an
  // empty text.
  case 7: {
    const QString gender = property(*fItems, QStringLiteral("Gender")).trimmed();
    aResult = gender == QLatin1String("1") ? QStringLiteral("Female")
                                           : gender == QLatin1String("2") ? QStringLiteral("Male") : QString();
    break;
  }
  // Stripping the title would give "MailingAddressPOBox", but the property is stored with the
  // words written out.
  case 58:
    aResult = property(*fItems, QStringLiteral("MailingAddressPostOfficeBox"));
    break;
  case 61:
  case 62:
  case 63:
  case 64:
    // Column 62 reads "User2"; the general rule below would look for "UserField2".
    aResult = property(*fItems, QStringLiteral("User%1").arg(aIndex - 60));
    break;
  case 65:
    aResult = fItems->Body();
    break;
  default: {
    // The property name is the title without blanks and slashes, so "TTY/TDD Telephone Number"
    // becomes "TTYTDDTelephoneNumber".
    QString name = ColumnNames().at(aIndex - 1);
    name.remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    aResult = property(*fItems, name);
    break;
  }
  }
  return true;
}

// An item belongs to the contact through one of its links or, for appointments only, through a
// recipient's address. The three folders are fetched anew for each contact. Only errors in
// following links are caught here; one from fetching a folder goes on to the caller.
void TImportOutLook::Histories(TQVPersonData *PersonTCD)
{
  if (!PersonTCD || !fItems || !fNameSpace)
    return;
  const TOLApiItem &contact = *fItems;
  const QString fullName = property(contact, QStringLiteral("FullName"));
  const QString fileAs = property(contact, QStringLiteral("FileAs"));
  QStringList emails;
  for (const char *name : {"Email1Address", "Email2Address", "Email3Address"})
    emails << property(contact, QString::fromLatin1(name));

  for (const int folder : {int(oldfCalendar), int(oldfJournal), int(oldfTasks)}) {
    const QList<std::shared_ptr<TOLApiItem>> items = fNameSpace->GetDefaultFolder(folder)->Items();
    for (const std::shared_ptr<TOLApiItem> &item : items) {
      bool matched = false;
      for (const QString &id : property(*item, QStringLiteral("Links")).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        try {
          const std::shared_ptr<TOLApiItem> linked = fNameSpace->GetItemFromID(id.trimmed(), QString());
          const QString linkName = property(*linked, QStringLiteral("FileAs"));
          if (!fAllContactsList.contains(linkName))
            continue;
          // The linked contact is compared by its texts and not by its entry id: an equal "FileAs"
          // is enough, otherwise full name and first address must both agree. Two contacts filed
          // under the same name therefore both receive the item.
          if ((property(*linked, QStringLiteral("FullName")) == fullName &&
               property(*linked, QStringLiteral("Email1Address")) == emails.at(0)) ||
              linkName == fileAs) {
            matched = true;
            break;
          }
        } catch (const std::exception &) {
          // A link that cannot be followed is passed over.
        }
      }
      if (!matched && folder == oldfCalendar)
        for (const TQVMailRecipient &r : item->Item().Recipients)
          if (r.Resolved && !r.Address.isEmpty() && emails.contains(r.Address)) {
            matched = true;
            break;
          }
      if (!matched)
        continue;
      TQVHistory *history = PersonTCD->Histories()->New();
      if (!history)
        continue;
      history->SetHistType(htNote);
      history->SetCreator(fCreatorName);
      history->SetSubject(item->Subject());
      const QDateTime start = folder == oldfTasks ? item->Item().StartDate : item->Start();
      const QDateTime end = folder == oldfTasks ? item->DueDate() : item->End();
      const QString dated = QStringLiteral("Start: ") + timeText(start) + QStringLiteral(" End: ") + timeText(end) +
                            kCRLF + item->Body();
      // A task without a valid start keeps just its body, so its due date is not written into the
      // note either.
      history->HistNote()->SetNote(folder == oldfTasks && !start.isValid() ? item->Body() : dated);
      // Only appointments give the history their own date; for journal entries and tasks the dates
      // appear just in the note's text.
      if (folder == oldfCalendar) {
        history->SetDate(QVDateTime::FromQDateTime(start));
        history->SetUseHistDate(true);
      }
    }
  }
}
