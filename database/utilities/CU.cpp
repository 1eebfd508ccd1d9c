/*
 * Gives windows a shared set of static helpers that turn contact, history and event records into
 * display text, decide which events a list shows, and ask the user for names and confirmations.
 * The name prompts funnel into two loops, GetNewDesc and GetNewDescCheckDuplicate, which hand back
 * a name only once it passes their tests. Boxes go through QVMessageDlg and text input through the
 * object QVPrompter returns, so no widget is built here. Nothing is kept between calls: results
 * travel in return values and reference parameters, and the delete questions only ask, leaving the
 * deletion to the caller.
 */
#include "CU.h"

#include "QVContact.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVItem.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVTextColumns.h"
#include "VZ.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QModelIndex>

#include <cmath>

namespace {

// Looks the text up in the "TCU" translation context; without a matching translation Qt hands back
// the source text itself.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TCU", aText);
}

// Fixed CR LF on every platform, so formatted addresses do not vary with the system's own line
// ending.
const QString kCRLF = QStringLiteral("\r\n");

// OK is the only button, so the answer is dropped.
void showInformation(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtInformation, {mrOk});
}

// The message patterns hold one %s (or two) to fill in order.
QString fill(QString aPattern, const QString &aFirst, const QString &aSecond = QString())
{
  // With a single placeholder aSecond goes unused; with none, for instance in a translation that
  // lost its %s, the pattern comes back as it is.
  const int first = aPattern.indexOf(QLatin1String("%s"));
  if (first < 0)
    return aPattern;
  aPattern.replace(first, 2, aFirst);
  // The search resumes behind the inserted text, so a name that itself contains %s is not mistaken
  // for the second placeholder.
  const int second = aPattern.indexOf(QLatin1String("%s"), first + aFirst.size());
  if (second >= 0)
    aPattern.replace(second, 2, aSecond);
  return aPattern;
}

// Shared by all the deletion and removal questions. The box has Yes, No and Cancel, and both No
// and Cancel come back as false.
bool confirm(const QString &aText)
{
  return TCU::DisplayConfirmationDlg(aText, 0);
}

// Event kind number (index + 1) to stored event type.
constexpr int kEventTypes[] = {1, 15, 11, 4, 16, 12, 3};

// The descriptions of a list's records, leaving out those exactly equal to
// aExcept, so that a rename may keep its own name.
QStringList descriptionsExcept(const TQVList *aList, const QString &aExcept)
{
  // The exclusion is case-sensitive while the later duplicate test is not. Renaming "Open" to
  // "OPEN" works because the entry "Open" is left out, but a separate entry "OPEN" would stay in
  // the list and block it.
  QStringList result;
  for (int i = 0; i < aList->Count(); ++i) {
    const TQVItem *item = aList->GetiItem(i);
    if (item && item->Description() != aExcept)
      result << item->Description();
  }
  return result;
}

// Reads the key from column 0 of the node's row, whichever column has the focus.
bool keyFromNode(const QModelIndex &aNode, int &aKey)
{
  if (!aNode.isValid())
    return false;
  bool ok = false;
  // Parsed into a local first, so a text that is no decimal integer leaves the caller's aKey as it
  // was.
  const int key = aNode.siblingAtColumn(0).data().toString().toInt(&ok);
  if (!ok)
    return false;
  aKey = key;
  return true;
}

// Whether any node under aParent other than aSelf has the text in column 0.
bool otherNodeHasText(const QAbstractItemModel *aModel, const QModelIndex &aParent, const QModelIndex &aSelf,
                      const QString &aUpperText)
{
  // Depth-first walk over column 0 of every level. The caller must pass aUpperText already
  // upper-cased, since only the node's side is converted here.
  for (int row = 0; row < aModel->rowCount(aParent); ++row) {
    const QModelIndex node = aModel->index(row, 0, aParent);
    // aSelf has to be a column 0 index: the nodes built here are, and an index of another column
    // would never compare equal, so the node would match itself.
    if (node != aSelf && node.data().toString().toUpper() == aUpperText)
      return true;
    // The walk goes below aSelf too, so a child bearing its parent's text counts as a duplicate.
    if (otherNodeHasText(aModel, node, aSelf, aUpperText))
      return true;
  }
  return false;
}

// The column each kind of new name is stored in, so that a name too long
// for it is refused while the user can still shorten it.
struct TNameColumn
{
  const char *Table;
  const char *Column;
};

// Maps a prompt's mode to the table and column whose width limits the name. A new TDescMode value
// needs a case here as well as a refusal message in GetNewDescCheckDuplicate.
TNameColumn nameColumn(TDescMode aMode)
{
  switch (aMode) {
  case dmPhone:
    return {"QV_PHONE", "PH_DESCRIPTION"};
  case dmAddress:
    return {"QV_ADDRESS", "AD_DESCRIPTION"};
  // Groups and call lists are stored in the same column and so share one length limit.
  case dmGroup:
  case dmCallList:
    return {"QV_GROUPS", "GR_DESCRIPTION"};
  case dmFilter:
    return {"QV_FILTER", "FI_DESCRIPTION"};
  case dmPropTab:
    return {"QV_PTAB", "PT_NAME"};
  case dmFilterTemplate:
    return {"QV_FILTER_TEMPLATE", "FT_NAME"};
  case dmOppType:
    return {"QV_OPPORTUNITY_TYPE", "OY_NAME"};
  case dmInvoice:
    return {"QV_IV_INVOICE", "IIN_DESC"};
  case dmOppStatus:
    return {"QV_OPPORTUNITY_STATUS", "OS_DESCRIPTION"};
  }
  // Reached only for a value outside the listed modes; there is no default case, so compilers that
  // check enum switches can report a forgotten one.
  return {"", ""};
}

} // namespace

// -- Text and display ------------------------------------------------------

QString TCU::FormatPhoneNumber(const TQVPhone *aPhone)
{
  if (!aPhone)
    return QString();
  return FormatPhoneNumber(aPhone->CountryCode(), aPhone->AreaCode(), aPhone->PhoneNum(), aPhone->Ext());
}

QString TCU::FormatPhoneNumber(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone,
                               const QString &aExtn)
{
  // For example "1", "555", "5550100" and "12" give "1 555 5550100 12"; without the extension the
  // text ends after the number.
  QString result = FormatPhoneNumber(aCountryCode, aAreaCode, aPhone);
  if (!aExtn.isEmpty())
    result += QLatin1Char(' ') + aExtn;
  return result;
}

QString TCU::FormatPhoneNumber(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone)
{
  QString result;
  if (!aCountryCode.isEmpty())
    result += aCountryCode + QLatin1Char(' ');
  if (!aAreaCode.isEmpty())
    result += aAreaCode + QLatin1Char(' ');
  // The blanks belong to the parts in front, so the number is appended without a test; if it is
  // empty, the result ends in the blank of the part before it.
  return result + aPhone;
}

QString TCU::FormatPhoneNumberWithDesc(const TQVPhone *aPhone)
{
  if (!aPhone)
    return QString();
  // The blank is written even when the description is empty, so the text then starts with it.
  return aPhone->Description() + QLatin1Char(' ') + FormatPhoneNumber(aPhone);
}

void TCU::FillPhoneList(QStringList &aTargetList, const TQVPhoneList *aSourceList, bool aClearTargetList)
{
  // Cleared before the null test, so a missing source list still empties the target when clearing
  // was asked for.
  if (aClearTargetList)
    aTargetList.clear();
  if (!aSourceList)
    return;
  // Each phone adds exactly one entry, a null one an empty text, so after clearing, index i of the
  // target is index i of the source.
  for (int i = 0; i < aSourceList->Count(); ++i)
    aTargetList << FormatPhoneNumberWithDesc(aSourceList->GetPhone(i));
}

QString TCU::FormatAddress(const TQVAddress *aAddress)
{
  if (!aAddress)
    return QString();
  return FormatAddress(aAddress->Addr(), aAddress->City(), aAddress->State(), aAddress->Zip(),
                       aAddress->Country());
}

QString TCU::FormatAddress(const QString &aAddr, const QString &aCity, const QString &aState, const QString &aZip,
                           const QString &aCountry)
{
  // For example "1 Main St", "Springfield", "IL", "62701", "USA" gives three lines: "1 Main St",
  // "Springfield, IL 62701" and "USA".
  QString result = aAddr;
  // One filled part of the three is enough to start the second line; with all of them empty, the
  // country follows directly on the line below the address text.
  if (!aCity.isEmpty() || !aState.isEmpty() || !aZip.isEmpty())
    result += kCRLF;
  result += aCity;
  if (!aState.isEmpty())
    result += QStringLiteral(", ") + aState;
  if (!aZip.isEmpty())
    result += QLatin1Char(' ') + aZip;
  if (!aCountry.isEmpty())
    result += kCRLF + aCountry;
  return result;
}

void TCU::FillPrimLabels(int aConType, TQVPersonData *aPerson, TQVCompanyData *aCompany, QString &aPrimPhoneLabel,
                         QString &aPrimEmailLabel)
{
  // Stays null for any other type, and also when the object matching the type was not passed; both
  // labels then read "none".
  TQVContactWithAddresses *contact = nullptr;
  if (aConType == ctPerson)
    contact = aPerson;
  else if (aConType == ctCompany)
    contact = aCompany;
  const TQVPhone *phone = contact ? contact->Phones()->PrimPhone() : nullptr;
  const TQVAddress *email = contact ? contact->Addresses()->PrimEmail() : nullptr;
  aPrimPhoneLabel = phone ? FormatPhoneNumber(phone) : tr("none");
  aPrimEmailLabel = email ? email->Email() : tr("none");
}

void TCU::GetImageIndexAndDesc(const TQVHistory *aHistory, const QString &aCurrentDisplayName, int &aImageIndex,
                               QString &aDesc)
{
  // Set before the null test, so a missing history yields -1 and an empty text rather than
  // whatever the caller's variables held.
  aDesc.clear();
  aImageIndex = -1;
  if (aHistory)
    GetImageIndexAndDesc(aHistory->HistType(), aCurrentDisplayName, aHistory->Creator(), aImageIndex, aDesc);
}

void TCU::GetImageIndexAndDesc(int aHistoryType, const QString &aCurrentDisplayName, const QString &aCreator,
                               int &aImageIndex, QString &aDesc)
{
  // Reset again here because callers can use this overload directly; the default case relies on
  // these values.
  aDesc.clear();
  aImageIndex = -1;
  // Holds its own blanks on both sides, since the names are joined to it without any.
  const QString called = QStringLiteral(" Called ");
  switch (aHistoryType) {
  case 1:
    aImageIndex = 0;
    aDesc = tr("Email Sent");
    break;
  case 2:
    aImageIndex = 1;
    aDesc = tr("Email Received");
    break;
  case 3:
    aImageIndex = 5;
    aDesc = tr("History Note");
    break;
  // Types 8 and 9 share an image, as do 10 and 11; only the text tells scheduled from completed.
  case 8:
    aImageIndex = 8;
    aDesc = tr("Appointment Scheduled");
    break;
  case 9:
    aImageIndex = 8;
    aDesc = tr("Appointment Completed");
    break;
  case 10:
    aImageIndex = 9;
    aDesc = tr("Task Scheduled");
    break;
  case 11:
    aImageIndex = 9;
    aDesc = tr("Task Completed");
    break;
  case 15:
    aImageIndex = 3;
    // The caller's name comes first: with contact "Ann" and creator "Bob", type 15 reads "Ann
    // Called Bob" and type 16 reads "Bob Called Ann". Without a display name the sentence cannot
    // be formed, so a general text stands in.
    aDesc = aCurrentDisplayName.isEmpty() ? tr("Call Received") : aCurrentDisplayName + called + aCreator;
    break;
  case 16:
    aImageIndex = 4;
    aDesc = aCurrentDisplayName.isEmpty() ? tr("Call Placed") : aCreator + called + aCurrentDisplayName;
    break;
  case 17:
    aImageIndex = 2;
    aDesc = aCurrentDisplayName + called + aCreator;
    break;
  // An unlisted type keeps image -1 and the empty text, which callers must be ready for.
  default:
    break;
  }
}

void TCU::AutoFillDisplayName(TQVRegRdr &aRegRdr, const QString &aSal, const QString &aFName, const QString &aMName,
                              const QString &aLName, const QString &aGenQual, QString &aDisplayName)
{
  if (!aRegRdr.CAEAutoFillDisplayName())
    return;
  QString result;
  // Puts a blank only between parts already present, so switched-off or empty parts leave no gaps:
  // "Ann", an empty middle name, "Lee" and "Jr." become "Ann Lee Jr.".
  const auto add = [&result](bool aOn, const QString &aPart) {
    if (!aOn || aPart.isEmpty())
      return;
    if (!result.isEmpty())
      result += QLatin1Char(' ');
    result += aPart;
  };
  // The settings choose which parts appear, but their order is fixed by these calls.
  add(aRegRdr.CAEAutoFillSalutation(), aSal);
  add(aRegRdr.CAEAutoFillFName(), aFName);
  add(aRegRdr.CAEAutoFillMName(), aMName);
  add(aRegRdr.CAEAutoFillLName(), aLName);
  add(aRegRdr.CAEAutoFillGenQual(), aGenQual);
  // Replaces the old display name even when no part contributed, in which case it becomes empty.
  aDisplayName = result;
}

void TCU::MemberSetupTLCColumns(TQVRegRdr &aRegRdr, TTLColumnLayout *aContactKey, TTLColumnLayout *aFirstName,
                                TTLColumnLayout *aMiddleName, TTLColumnLayout *aLastName,
                                TTLColumnLayout *aSalutation, TTLColumnLayout *aGenQual, TTLColumnLayout *aGender,
                                TTLColumnLayout *aDisplayName, TTLColumnLayout *aCreationDate)
{
  Q_UNUSED(aContactKey);
  // The names are matched exactly, case included, against the stored field list, so they must stay
  // as they are and untranslated. A column whose name is not in that list keeps its layout.
  const std::pair<const char *, TTLColumnLayout *> columns[] = {
      {"First Name", aFirstName},   {"Middle Name", aMiddleName},
      {"Last Name", aLastName},     {"Salutation", aSalutation},
      {"Generational Qualifier", aGenQual}, {"Display Name", aDisplayName},
      {"Gender", aGender},
  };
  // L1 holds the field names and L2 their settings, paired by index.
  const TDblStrList &fields = aRegRdr.CDMemberNameFields();
  int highest = 0;
  for (int i = 0; i < fields.L1.size(); ++i) {
    // value() gives an empty text past the end of L2, so a field without a setting counts as
    // hidden.
    const QString value = fields.L2.value(i);
    const bool shown = value == QLatin1String("1") || value == QLatin1String("2");
    // Remembers the last index of a shown field, not how many are shown.
    if (shown)
      highest = std::max(highest, i);
    for (const auto &[name, column] : columns) {
      // A null column is skipped, so a caller may leave out the ones its list does not have.
      if (fields.L1.at(i) != QLatin1String(name) || !column)
        continue;
      column->Visible = shown;
      // Hidden columns get their position as well, so the number follows the stored order whether
      // or not the column shows.
      column->Position = i;
    }
  }
  // Placed after the last shown field: with fields 0, 2 and 3 shown, highest is 3 and the position
  // 4. With none shown highest stays 0 and the position is 1.
  if (aCreationDate)
    aCreationDate->Position = highest + 1;
}

int TCU::GetOldEventNumEventType(int aEventNum)
{
  // Guards the table access below; the bound 7 must match the length of kEventTypes, here and in
  // the reverse lookup.
  if (aEventNum < 1 || aEventNum > 7)
    return 0;
  // Kind numbers start at 1 and the table at 0, so kind 3 reads entry 2 and gives stored type 11.
  return kEventTypes[aEventNum - 1];
}

int TCU::GetNewEventNumEventType(int aEventType)
{
  // The table's values are all different, which makes this the exact inverse: stored type 16 sits
  // at index 4 and gives kind 5.
  for (int i = 0; i < 7; ++i)
    if (kEventTypes[i] == aEventType)
      return i + 1;
  return 0;
}

bool TCU::DisplayEventType(const TQVEvent *aEvent, int aEventFilter)
{
  // Filter 0 shows everything and is tested first, so it lets even a null event through; the other
  // filters refuse null.
  if (aEventFilter == 0)
    return true;
  if (!aEvent)
    return false;
  // A stored type missing from the table becomes kind 0, which none of the filters below accept.
  const int kind = GetNewEventNumEventType(aEvent->EventType());
  switch (aEventFilter) {
  case 1:
    // Kinds 2, 3, 5 and 6 are the stored types 15, 11, 16 and 12.
    return kind == 2 || kind == 3 || kind == 5 || kind == 6;
  case 2:
    return kind == 7;
  case 3:
    // Stored types 1 and 4, the same pair whose completed entries DisplayCompletedTasks can hide.
    return kind == 1 || kind == 4;
  default:
    return false;
  }
}

bool TCU::DisplayCompletedTasks(const TQVEvent *aEvent, bool aShowCompleted)
{
  // A null event counts as shown here, unlike in DisplayEventType with a nonzero filter.
  if (!aEvent || aShowCompleted)
    return true;
  const int kind = GetNewEventNumEventType(aEvent->EventType());
  // Only kinds 1 and 4 can be hidden; an event of another kind stays visible whatever its
  // completed flag says.
  return !((kind == 1 || kind == 4) && aEvent->TaskCompleted());
}

bool TCU::InDateRange(TDateTime aFromDate, TDateTime aToDate, TDateTime aDate)
{
  // Dropping the fraction makes the last day count in full: 100.75 becomes 100 and still lies
  // within an aToDate of 100. The bounds are not truncated, so they should be whole days; an
  // aFromDate of 100.5 would shut out day 100.
  const TDateTime day = std::trunc(aDate);
  return aFromDate <= day && day <= aToDate;
}

// This and the two functions below differ only in name; each needs a model whose column 0 holds
// the key as text or number.
bool TCU::GetGroupKeyFromSelectedNode(const QModelIndex &aFocusedNode, int &aKey)
{
  return keyFromNode(aFocusedNode, aKey);
}

bool TCU::GetFilterKeyFromSelectedNode(const QModelIndex &aFocusedNode, int &aKey)
{
  return keyFromNode(aFocusedNode, aKey);
}

bool TCU::GetCallListKeyFromSelectedNode(const QModelIndex &aFocusedNode, int &aKey)
{
  return keyFromNode(aFocusedNode, aKey);
}

// -- Boxes -------------------------------------------------------------------

bool TCU::DisplayConfirmationDlg(const QString &Msg, int HelpContext)
{
  return QVMessageDlg(Msg, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}, HelpContext) == mrYes;
}

bool TCU::DisplayCancelConfirmation(const QString &Msg, int HelpContext)
{
  // No Cancel button here, for questions that are themselves about cancelling or have just two
  // answers; anything but Yes is false.
  return QVMessageDlg(Msg, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}, HelpContext) == mrYes;
}

// -- Name prompts ------------------------------------------------------------

bool TCU::GetNewDesc(const QString &Caption, const QString &Msg, QString &Desc)
{
  // Without a prompter nobody can be asked, and the caller sees the same false as for a cancelled
  // prompt.
  TQVPrompter *prompter = QVPrompter();
  if (!prompter)
    return false;
  // The user edits a copy, so Desc changes only when a name is accepted.
  QString text = Desc;
  for (;;) {
    if (!prompter->InputQuery(Caption, Msg, text))
      return false;
    // An empty text reopens the prompt without a message; cancelling is the only way out without a
    // name.
    if (!text.isEmpty()) {
      Desc = text;
      return true;
    }
  }
}

bool TCU::GetNewDescCheckDuplicate(const QStringList *DescList, TDescMode DescMode, const QString &Caption,
                                   const QString &Msg, QString &Desc)
{
  TQVPrompter *prompter = QVPrompter();
  // A null list ends like a cancel, without a prompt; pass an empty list when there is nothing to
  // compare with.
  if (!DescList || !prompter)
    return false;
  QString text = Desc;
  for (;;) {
    if (!prompter->InputQuery(Caption, Msg, text))
      return false;
    // The duplicate test comes first, so an empty text collides with an
    // empty entry of the list.
    if (TVZ::FoundInListIgnoreCase(*DescList, text)) {
      // Only picks the message; the refusal itself is the continue after the switch and holds for
      // every mode.
      switch (DescMode) {
      case dmPhone:
        ShowDuplicatePhoneDescMessage(text);
        break;
      case dmAddress:
        ShowDuplicateAddressDescMessage(text);
        break;
      case dmGroup:
        ShowDuplicateGroupNameMessage(text);
        break;
      case dmFilter:
        ShowDuplicateFilterNameMessage(text);
        break;
      case dmPropTab:
        ShowDuplicatePropTabNameMessage(text);
        break;
      case dmFilterTemplate:
        ShowDuplicateFilterTemplateMessage(text);
        break;
      case dmOppType:
        ShowDuplicateOppTypeMessage(text);
        break;
      case dmCallList:
        ShowDuplicateCallListMessage(text);
        break;
      case dmOppStatus:
        ShowDuplicateOppStatusMessage(text);
        break;
      // No message for invoices: the prompt simply opens again.
      case dmInvoice:
        break;
      }
      // Restarts the prompt loop with text still holding the refused name, ready to be corrected.
      continue;
    }
    // Comes before the length test and refuses silently, as GetNewDesc does.
    if (text.isEmpty())
      continue;
    // Refused whole, never cut: the box opens again with the text, so the
    // user chooses what to leave out.
    const TNameColumn column = nameColumn(DescMode);
    // A limit of 0 or less switches the length test off, so the name is then accepted at any
    // length.
    const int limit = QVColumnLimit(QLatin1String(column.Table), QLatin1String(column.Column));
    // The same count is tested and shown to the user, so the message always agrees with the
    // decision.
    const int length = QVCharacterCount(text);
    if (limit > 0 && length > limit) {
      ShowNameTooLongMessage(Caption, limit, length);
      continue;
    }
    Desc = text;
    return true;
  }
}

void TCU::ShowNameTooLongMessage(const QString &aCaption, int aLimit, int aLength)
{
  // The caption is lower-cased to fit the sentence: "Group Name" with 40 and 52 reads "The group
  // name can be at most 40 characters long". The arg calls run one after another, so a caption
  // must not contain markers such as %2 itself.
  showInformation(tr("The %1 can be at most %2 characters long, but the name entered has %3 characters.  Please "
                     "enter a shorter name.")
                      .arg(aCaption.toLower())
                      .arg(aLimit)
                      .arg(aLength));
}

// The list is compared as given. For a rename that may keep its name, the caller has to leave the
// current description out, which the status, type and invoice prompts do themselves.
bool TCU::GetNewPhoneDescCheckDuplicate(const QStringList *PhoneList, QString &PhoneDesc)
{
  return GetNewDescCheckDuplicate(PhoneList, dmPhone, QStringLiteral("Phone Description"),
                                  QStringLiteral("Enter a Phone Description"), PhoneDesc);
}

bool TCU::GetNewAddressDescCheckDuplicate(const QStringList *AddressList, QString &AddressDesc)
{
  return GetNewDescCheckDuplicate(AddressList, dmAddress, QStringLiteral("Address Description"),
                                  QStringLiteral("Enter an Address Description"), AddressDesc);
}

// The variants without a list go through GetNewDesc, so they test neither for duplicates nor for
// the column's length.
bool TCU::GetNewAddressDesc(QString &AddressDesc)
{
  return GetNewDesc(QStringLiteral("Address Description"), QStringLiteral("Enter an Address Description"),
                    AddressDesc);
}

bool TCU::GetNewGroupNameCheckDuplicate(const QStringList *GroupsList, QString &GroupName)
{
  return GetNewDescCheckDuplicate(GroupsList, dmGroup, QStringLiteral("Group Name"),
                                  QStringLiteral("Enter a Group Name"), GroupName);
}

bool TCU::GetNewGroupName(QString &GroupName)
{
  return GetNewDesc(QStringLiteral("Group Name"), QStringLiteral("Enter a Group Name"), GroupName);
}

// Call lists share their storage column with groups, but the name is compared only with the
// entries of aCLList.
bool TCU::GetNewCallListNameCheckDuplicate(const QStringList *aCLList, QString &aCLName)
{
  return GetNewDescCheckDuplicate(aCLList, dmCallList, QStringLiteral("Call List Name"),
                                  QStringLiteral("Enter a Call List Name"), aCLName);
}

bool TCU::GetNewCallListName(QString &aCLName)
{
  return GetNewDesc(QStringLiteral("Call List Name"), QStringLiteral("Enter a Call List Name"), aCLName);
}

bool TCU::GetNewFilterNameCheckDuplicate(const QStringList *aFiltersList, QString &aFilterName)
{
  return GetNewDescCheckDuplicate(aFiltersList, dmFilter, QStringLiteral("Filter Name"),
                                  QStringLiteral("Enter a Filter Name"), aFilterName);
}

bool TCU::GetNewFilterName(QString &aFilterName)
{
  return GetNewDesc(QStringLiteral("Filter Name"), QStringLiteral("Enter a Filter Name"), aFilterName);
}

bool TCU::GetNewPropTabNameCheckDuplicate(const TQVTabList *aTabList, int aContactType, QString &aPropTabName)
{
  if (!aTabList)
    return false;
  QStringList names;
  for (int i = 0; i < aTabList->Count(); ++i) {
    // The cast is unchecked, so aTabList must hold nothing but TQVTab objects.
    const auto *tab = static_cast<const TQVTab *>(aTabList->GetiItem(i));
    // Tabs of another contact type are left out, so the same name may be used once per type.
    if (tab && tab->TabType() == aContactType)
      names << tab->Description();
  }
  // The names live in a local list, which is enough because the prompt loop finishes before this
  // call returns.
  return GetNewDescCheckDuplicate(&names, dmPropTab, QStringLiteral("Property Tab Name"),
                                  QStringLiteral("Enter a Property Tab Name"), aPropTabName);
}

bool TCU::GetNewPropTabName(QString &aPropTabName)
{
  return GetNewDesc(QStringLiteral("Property Tab Name"), QStringLiteral("Enter a Property Tab Name"),
                    aPropTabName);
}

bool TCU::GetNewFilterTemplateNameCheckDuplicate(const QStringList *aFTList, QString &aFTName)
{
  return GetNewDescCheckDuplicate(aFTList, dmFilterTemplate, QStringLiteral("Filter Template Name"),
                                  QStringLiteral("Enter a Template Name"), aFTName);
}

bool TCU::GetNewOppStatusNameCheckDuplicate(const TQVList *aOppStatusList, QString &aOppStatusName)
{
  if (!aOppStatusList)
    return false;
  // Built from the incoming name before the prompt can change it. A new, empty name excludes only
  // entries with an empty description.
  const QStringList names = descriptionsExcept(aOppStatusList, aOppStatusName);
  return GetNewDescCheckDuplicate(&names, dmOppStatus, QStringLiteral("Opportunity Status Name"),
                                  QStringLiteral("Enter a Opportunity Status Name"), aOppStatusName);
}

bool TCU::GetNewOppTypeNameCheckDuplicate(const TQVList *aOppTypeList, QString &aOppTypeName)
{
  if (!aOppTypeList)
    return false;
  const QStringList names = descriptionsExcept(aOppTypeList, aOppTypeName);
  return GetNewDescCheckDuplicate(&names, dmOppType, QStringLiteral("Opportunity Type Name"),
                                  QStringLiteral("Enter a Opportunity Type Name"), aOppTypeName);
}

bool TCU::GetNewInvoiceDescCheckDuplicate(const TQVList *aInvoiceList, QString &aInvoiceDesc)
{
  if (!aInvoiceList)
    return false;
  // Left out by exact text, not by record, so every invoice that already shares this description
  // is excluded, not just the one being renamed.
  const QStringList names = descriptionsExcept(aInvoiceList, aInvoiceDesc);
  return GetNewDescCheckDuplicate(&names, dmInvoice, QStringLiteral("Invoice Description"),
                                  QStringLiteral("Enter an Invoice Description"), aInvoiceDesc);
}

// Only an empty folder name is refused here; a caller that needs unique names must test for that
// itself, for instance with FoundDesc.
bool TCU::GetNewETFolder(QString &aETFolderName)
{
  return GetNewDesc(QStringLiteral("Email Template Folder"), tr("Please enter a new folder name."),
                    aETFolderName);
}

bool TCU::GetNewEmailTemplateName(QString &aEmailTemplateName)
{
  return GetNewDesc(QStringLiteral("Email Template"), tr("Please enter a new email template description."),
                    aEmailTemplateName);
}

// -- Duplicate tests ---------------------------------------------------------

bool TCU::FoundDesc(const QStringList &DescList, int CurrentDescIndex, const QString &aNewDesc)
{
  // Converted once, then compared with each upper-cased entry. Passing -1 as CurrentDescIndex
  // excludes nothing, which suits a name not yet in the list.
  const QString upper = aNewDesc.toUpper();
  for (int i = 0; i < DescList.size(); ++i)
    if (i != CurrentDescIndex && DescList.at(i).toUpper() == upper)
      return true;
  return false;
}

bool TCU::FoundDesc(const QModelIndex &CurrentNode)
{
  if (!CurrentNode.isValid())
    return false;
  // Moved to column 0 because otherNodeHasText compares indexes of that column to recognise the
  // node itself.
  const QModelIndex self = CurrentNode.siblingAtColumn(0);
  // Starting from an invalid parent means the top level, so the whole tree is searched and not
  // just the node's siblings.
  return otherNodeHasText(self.model(), QModelIndex(), self, self.data().toString().toUpper());
}

// -- Refusals and notices ----------------------------------------------------

void TCU::ShowDuplicatePhoneDescMessage(const QString &Desc)
{
  // The English text is also the translation key, so rewording it here loses the translation until
  // that is updated too. A translation has to keep the %s for the name to appear.
  showInformation(
      fill(tr("\"%s\" is already being used as a phone description.  Please enter another description."), Desc));
}

void TCU::ShowDuplicateAddressDescMessage(const QString &Desc)
{
  showInformation(fill(
      tr("\"%s\" is already being used as an address description.  Please enter another description."), Desc));
}

// No TDescMode leads here, so a window that checks e-mail descriptions has to call this itself.
void TCU::ShowDuplicateEmailDescMessage(const QString &Desc)
{
  showInformation(
      fill(tr("\"%s\" is already being used as a email description.  Please enter another description."), Desc));
}

void TCU::ShowDuplicateGroupNameMessage(const QString &Name)
{
  showInformation(fill(tr("A group named \"%s\" already exists.  Please enter another name."), Name));
}

void TCU::ShowDuplicateFilterNameMessage(const QString &aName)
{
  showInformation(fill(tr("A filter named \"%s\" already exists.  Please enter another name."), aName));
}

void TCU::ShowDuplicatePropTabNameMessage(const QString &aPropTabName)
{
  showInformation(
      fill(tr("A property tab named \"%s\" already exists.  Please enter another name."), aPropTabName));
}

void TCU::ShowDuplicateFilterTemplateMessage(const QString &aFTName)
{
  showInformation(fill(tr("A filter template named \"%s\" already exists.  Please enter another name."), aFTName));
}

void TCU::ShowDuplicateOppTypeMessage(const QString &aRTName)
{
  showInformation(fill(tr("An Opportunity Type named \"%s\" already exists.  Please enter another name."), aRTName));
}

void TCU::ShowDuplicateCallListMessage(const QString &aName)
{
  showInformation(fill(tr("A call list named \"%s\" already exists.  Please enter another name."), aName));
}

void TCU::ShowDuplicateOppStatusMessage(const QString &aOppStatus)
{
  showInformation(
      fill(tr("An Opportunity Status named \"%s\" already exists.  Please enter another name."), aOppStatus));
}

void TCU::ShowEmptyEmailDescMessage()
{
  showInformation(tr("Please enter email adress."));
}

// -- Deletion and removal questions ------------------------------------------

bool TCU::ConfirmGroupDeletion(const QString &GroupName)
{
  return confirm(fill(tr("Do you want to delete the \"%s\" group?"), GroupName));
}

bool TCU::ConfirmCallListDeletion(const QString &aCLName)
{
  return confirm(fill(tr("Do you want to delete the \"%s\" call list?"), aCLName));
}

bool TCU::ConfirmFilterDeletion(const QString &FilterName)
{
  return confirm(fill(tr("Do you want to delete the \"%s\" filter?"), FilterName));
}

bool TCU::ConfirmRemoveContactFromGroup(const QString &GroupName, const QString &DisplayName)
{
  // The arguments are swapped on purpose of the sentence: the contact fills the first placeholder
  // and the group the second, the reverse of the parameter order.
  return confirm(fill(tr("Are you sure you want to remove \"%s\" from the \"%s\" group?"), DisplayName, GroupName));
}

bool TCU::ConfirmRemoveContactFromCallList(const QString &aCLName, const QString &aDisplayName)
{
  // Same swap as for groups; the contact is named before the call list.
  return confirm(
      fill(tr("Are you sure you want to remove \"%s\" from the \"%s\" call list?"), aDisplayName, aCLName));
}

bool TCU::ConfirmPropertyTabDeletion(const QString &aPropTabName)
{
  // The text promises that fields and their values survive, so the caller may remove only the tab
  // itself.
  return confirm(fill(tr("Are you sure you want to delete the property tab called \"%s\"?  "
                         "Note: deleting a property tab only removes the property tab. "
                         "All of the property fields that are associated with that tab remain available "
                         "for linking with other tabs.  Additionally, all of the data that has "
                         "enetered for those property fields will still exist."),
                      aPropTabName));
}

bool TCU::ConfirmPropertyFieldDeletion(const QString &aPropFieldName)
{
  // Unlike the tab question, this one announces the loss of all contact values of the field, so
  // the caller's deletion must cover them as well.
  return confirm(fill(tr("Are you sure you want to delete the property field called \"%s\"?  "
                         "This will delete all the data for this property field.  Which means "
                         "that all contact values which have been entered for this property field "
                         "will be deleted."),
                      aPropFieldName));
}

bool TCU::ConfirmAppLauncherAppDeletion(const QString &aAppDesc)
{
  return confirm(fill(tr("Do you want to remove \"%s\" from the list of launchable applications?"), aAppDesc));
}

bool TCU::ConfirmCmdLineDeletion(const QString &aCmdLine)
{
  return confirm(fill(tr("Do you want to delete \"%s\" from the list of command line parameters?"), aCmdLine));
}

bool TCU::ConfirmSMTPHeaderDeletion(const QString &aHeader)
{
  return confirm(fill(tr("Do you want to delete the \"%s\" SMTP header?"), aHeader));
}

bool TCU::ConfirmFilterTemplateDeletion(const QString &aFTName)
{
  return confirm(fill(tr("Do you want to delete the filter template named \"%s\"?"), aFTName));
}

bool TCU::ConfirmOppTemplateDeletion(const QString &aOppTemplate)
{
  return confirm(fill(tr("Do you want to delete the Opportunity Template named \"%s\"?"), aOppTemplate));
}

bool TCU::ConfirmOppStatusDeletion(const QString &aOppStatusName)
{
  return confirm(fill(tr("Do you want to delete the Opportunity Status named \"%s\"?"), aOppStatusName));
}

bool TCU::ConfirmOppTypeDeletion(const QString &aRTName)
{
  return confirm(fill(tr("Do you want to delete the Opportunity Type named \"%s\"?"), aRTName));
}

bool TCU::ConfirmETFolderDeletion(const QString &aETFolderName)
{
  return confirm(fill(tr("Do you want to delete the \"%s\" folder?"), aETFolderName));
}

// No and Cancel both give false, so a caller asking about several templates in a row cannot tell
// skipping one from stopping altogether.
bool TCU::ConfirmEmailTemplateDeletion(const QString &aETName)
{
  return confirm(fill(tr("Do you want to delete the Email Template named \"%s\"?"), aETName));
}
