/*
 * Holds the fixed catalogue behind the advanced filter: which database columns can be filtered,
 * which operators suit each kind of column, and the texts of the choice lists. An item found
 * through Items or ByKey carries a kind, and OperatorsOf turns that kind into its operator list.
 * Several lists are tied to codes or keys by position alone, so their order is part of the
 * contract. The lists are built on first use and are not changed afterwards.
 */
#include "QVAdvFilterItems.h"

namespace {

using K = TQVAdvItemKind;

// Each row joins a key to a table, a column, the kind that selects its operators, and a caption.
// The last value is set only on the first row of a block and holds the block's heading, so a row
// put in front of that one has to take the heading over. Keys are matched exactly, and some begin
// with "cffi__", others with "cffi_". The key text does not always tell the column: "cffi__Event"
// is the event's end date and "cffi_Phone" the event's phone.
constexpr TQVAdvFilterItem kItems[] = {
    {"cffi__Salutation", "QV_CONTACT", "CO_SALUTATION", K::TextBlank, "Salutation", 2101, "--- General ---"},
    {"cffi__FName", "QV_CONTACT", "CO_FNAME", K::TextBlank, "First Name", 2102, nullptr},
    {"cffi__MName", "QV_CONTACT", "CO_MNAME", K::TextBlank, "Middle Name", 2103, nullptr},
    {"cffi__LName", "QV_CONTACT", "CO_LNAME", K::TextBlank, "Last Name", 2104, nullptr},
    {"cffi__GenQual", "QV_CONTACT", "CO_GENERATION", K::TextBlank, "Generational Qualifier", 2105, nullptr},
    {"cffi__Gender", "QV_CONTACT", "CO_GENDER", K::TextBlank, "Gender", 2107, nullptr},
    {"cffi__DisplayName", "QV_CONTACT", "CO_DISPLAYNAME", K::TextBlank, "Display Name", 2106, nullptr},
    {"cffi__CompanyName", "QV_CONTACT", "CO_OR_DISPLAYNAME", K::TextBlank, "Organization", 2002, nullptr},
    {"cffi__CreationDate", "QV_CONTACT", "CO_CREATION_DATE", K::DateBlank, "Creation Date", 0, nullptr},
    {"cffi__Comments", "QV_CONTACT", "CO_COMMENTS", K::TextBlank, "Comments", 0, nullptr},
    {"cffi__HistType", "QV_HISTORY", "HI_TYPE", K::HistoryKind, "History Type", 0, "--- History ---"},
    {"cffi__HistDate", "QV_HISTORY", "HI_DATE", K::Date, "History Date", 0, nullptr},
    {"cffi__HistSubject", "QV_HISTORY", "HI_SUBJECT", K::Text, "History Subject", 0, nullptr},
    {"cffi__HistCreator", "QV_HISTORY", "HI_CREATOR", K::Text, "History Creator", 0, nullptr},
    {"cffi__HistNote", "QV_NOTE", "NO_NOTE", K::Text, "History Note", 0, nullptr},
    {"cffi__EventType", "QV_EVENT", "EV_TYPE", K::EventKind, "Event Type", 0, "--- Events ---"},
    {"cffi__EventBeginDate", "QV_EVENT", "EV_BEGIN_DATE", K::Date, "Event Begin Date", 0, nullptr},
    {"cffi__Event", "QV_EVENT", "EV_END_DATE", K::Date, "Event End Date", 0, nullptr},
    {"cffi_EventSubject", "QV_EVENT", "EV_SUBJECT", K::Text, "Event Subject", 0, nullptr},
    {"cffi_EventMemo", "QV_EVENT", "EV_MEMO", K::Text, "Event Memo", 0, nullptr},
    {"cffi_Phone", "QV_EVENT", "EV_PHONE", K::Text, "Event Phone", 0, nullptr},
    {"cffi_EventLocation", "QV_EVENT", "EV_LOCATION", K::Text, "Event Location", 0, nullptr},
    {"cffi_PhoneDesc", "QV_PHONE", "PH_DESCRIPTION", K::TextBlank, "Phone Description", 0, "--- Phone ---"},
    {"cffi_PhoneCountryCode", "QV_PHONE", "PH_COUNTRYCODE", K::TextBlank, "Country Code", 2201, nullptr},
    {"cffi_PhoneAreaCode", "QV_PHONE", "PH_AREACODE", K::TextBlank, "Area Code", 2202, nullptr},
    {"cffi_PhoneNum", "QV_PHONE", "PH_PHONE", K::TextBlank, "Phone", 2203, nullptr},
    {"cffi_PhoneExtn", "QV_PHONE", "PH_EXTENSION", K::TextBlank, "Ext", 2204, nullptr},
    {"cffi_AddrDesc", "QV_ADDRESS", "AD_DESCRIPTION", K::TextBlank, "Address Description", 0, "--- Address ---"},
    {"cffi_AddrAddr", "QV_ADDRESS", "AD_ADDR", K::TextBlank, "Address", 2301, nullptr},
    {"cffi_AddrCity", "QV_ADDRESS", "AD_CITY", K::TextBlank, "City", 2302, nullptr},
    {"cffi_AddrState", "QV_ADDRESS", "AD_STATE", K::TextBlank, "State", 2303, nullptr},
    {"cffi_AddrZip", "QV_ADDRESS", "AD_ZIP", K::TextBlank, "Postal Code", 2304, nullptr},
    {"cffi_AddrCountry", "QV_ADDRESS", "AD_COUNTRY", K::TextBlank, "Country", 2305, nullptr},
    {"cffi_AddrEmail", "QV_ADDRESS", "AD_EMAIL", K::TextBlank, "Email", 2306, nullptr},
    {"cffi_AddrURL", "QV_ADDRESS", "AD_URL", K::TextBlank, "Web Site", 2307, nullptr},
    {"cffi_GroupMembership", "QV_GROUPS", "GR_DESCRIPTION", K::Group, "Group Membership", 0, "--- Groups ---"},
    {"cffi_OppTemplate", "QV_OPPORTUNITY_TEMPLATE", "OT_OPP_CODE", K::OppTemplate, "Opportunity Template", 0,
     "--- Opportunities ---"},
    {"cffi_OppType", "QV_OPPORTUNITY_TYPE", "OY_NAME", K::OppType, "Opportunity Type", 0, nullptr},
    {"cffi_OppStatus", "QV_OPPORTUNITY_STATUS", "OS_DESCRIPTION", K::OppStatus, "Opportunity Status", 0, nullptr},
    {"cffi_OppStatusChanged", "QV_OPPORTUNITIES", "OO_STATUS_CHANGED", K::Date, "Opportunity Status Changed Date", 0,
     nullptr},
    {"cffi_OppSubmittedBy", "QV_OPPORTUNITIES", "OO_SUBMITTED_BY", K::Text, "Opportunity Submitted By", 0, nullptr},
    {"cffi_OppCreatedDate", "QV_OPPORTUNITIES", "OO_CREATED_DATE", K::Date, "Opportunity Created Date", 0, nullptr},
    {"cffi_OppModifiedDate", "QV_OPPORTUNITIES", "OO_MODIFIED_DATE", K::Date, "Opportunity Modified Date", 0, nullptr},
    {"cffi_OppAmountDiscussed", "QV_OPPORTUNITIES", "OO_DOLLAR_DISCUSSED", K::Number, "Opportunity Amount Discussed", 0,
     nullptr},
    {"cffi_OppAmountClosed", "QV_OPPORTUNITIES", "OO_DOLLAR_CLOSED", K::Number, "Opportunity Amount Closed", 0, nullptr},
    {"cffi_OppEstCompDate", "QV_OPPORTUNITIES", "OO_EST_DATE", K::Date, "Opportunity Est. Completion Date", 0, nullptr},
    {"cffi_OppHistType", "QV_OPPORTUNITY_HISTORY", "OH_TYPE", K::HistoryKind, "Opportunity History Type", 0, nullptr},
    {"cffi_OppHistCreatedDate", "QV_OPPORTUNITY_HISTORY", "OH_DATE", K::Date, "Opportunity History Date", 0, nullptr},
    {"cffi_OppHistSubject", "QV_OPPORTUNITY_HISTORY", "OH_SUBJECT", K::Text, "Opportunity History Subject", 0, nullptr},
    {"cffi_OppHistNote", "QV_OPPORTUNITY_HISTORY", "NO_NOTE", K::Text, "Opportunity History Note", 0, nullptr},
    {"cffi_OppHistCreator", "QV_OPPORTUNITY_HISTORY", "OH_CREATOR", K::Text, "Opportunity History Creator", 0, nullptr},
    {"cffi_OppEventType", "QV_OPPORTUNITY_EVENT", "OE_TYPE", K::EventKind, "Opportunity Event Type", 0, nullptr},
    {"cffi_OppEventBeginDate", "QV_OPPORTUNITY_EVENT", "OE_BEGIN_DATE", K::Date, "Opportunity Event Begin Date", 0,
     nullptr},
    {"cffi_OppEventEndDate", "QV_OPPORTUNITY_EVENT", "OE_END_DATE", K::Date, "Opportunity Event End Date", 0, nullptr},
    {"cffi_OppEventSubject", "QV_OPPORTUNITY_EVENT", "OE_SUBJECT", K::Text, "Opportunity Event Subject", 0, nullptr},
    {"cffi_OppEventMemo", "QV_OPPORTUNITY_EVENT", "OE_MEMO", K::Text, "Opportunity Event Memo", 0, nullptr},
    {"cffi_OppEventPhone", "QV_OPPORTUNITY_EVENT", "OE_PHONE", K::Text, "Opportunity Event Phone", 0, nullptr},
    {"cffi_OppEventLocation", "QV_OPPORTUNITY_EVENT", "OE_LOCATION", K::Text, "Opportunity Event Location", 0,
     nullptr},
};

// Runs parallel to HistoryKinds(): position 2, "While You Were Out", has type 17, and position 5,
// "History Note", has type 3. Reorder or extend both together.
constexpr int kHistoryTypes[] = {1, 2, 17, 15, 16, 3};
// Runs parallel to EventKinds() in the same way: position 1, "Scheduled Call Backs", has type 15,
// and position 6, "Notes & Reminders", has type 3.
constexpr int kEventTypes[] = {1, 15, 11, 4, 16, 12, 3};

// The texts are taken as UTF-8 and are not passed through translation.
QStringList list(std::initializer_list<const char *> aTexts)
{
  QStringList out;
  for (const char *t : aTexts)
    out << QString::fromUtf8(t);
  return out;
}

} // namespace

// The pointer refers to the constant table itself, so it stays valid for the whole run and must
// not be freed; aCount receives the number of rows.
const TQVAdvFilterItem *QVAdvFilterItems::Items(int &aCount)
{
  aCount = int(std::size(kItems));
  return kItems;
}

// Searches from the top and returns the first match, so a second row with the same key would never
// be found. The comparison respects case; an unknown key gives nullptr.
const TQVAdvFilterItem *QVAdvFilterItems::ByKey(const QString &aKey)
{
  for (const TQVAdvFilterItem &item : kItems)
    if (aKey == QLatin1String(item.Key))
      return &item;
  return nullptr;
}

// Kept in one place so that the lists with a blank choice all end in exactly the same text.
QString QVAdvFilterItems::BlankOperator()
{
  return QStringLiteral("is blank ()");
}

const QStringList &QVAdvFilterItems::TextOperators()
{
  // A local static is built once, on the first call, and lives until the program ends, so callers
  // may hold on to the reference. The other lists here work the same way.
  static const QStringList l = list({"is equal to =", "is not equal to <>", "is less than <",
                                     "is less than or equal to <=", "is greater than >",
                                     "is greater than or equal to >=", "contains []", "does not contain [x]",
                                     "begins with |--"});
  return l;
}

const QStringList &QVAdvFilterItems::TextOperatorsWithBlank()
{
  // The blank operator goes at the end, at position 9, so positions 0 to 8 mean the same with and
  // without it.
  static const QStringList l = TextOperators() + QStringList{BlankOperator()};
  return l;
}

const QStringList &QVAdvFilterItems::DateOperators()
{
  // The signs repeat within the list: "is before <" at position 1 and "is before date <" at
  // position 7 both end in "<". Only the whole text or the position tells two such operators
  // apart.
  static const QStringList l =
      list({"is equal to date =", "is before <", "is before or on <=", "is after >", "is on or after >=",
            "is within <-->", "is on date =", "is before date <", "is before or on date <=", "is after date >",
            "is on or after date >=", "is between date (...)"});
  return l;
}

const QStringList &QVAdvFilterItems::DateOperatorsWithBlank()
{
  // Here the blank operator lands at position 12, not 9 as in the text list, so it has to be
  // recognised by its text and not by a fixed position.
  static const QStringList l = DateOperators() + QStringList{BlankOperator()};
  return l;
}

const QStringList &QVAdvFilterItems::EqualityOperators()
{
  // These are the first two text operators, with the same wording and at the same positions.
  static const QStringList l = list({"is equal to =", "is not equal to <>"});
  return l;
}

const QStringList &QVAdvFilterItems::EqualityOperatorsWithBlank()
{
  static const QStringList l = EqualityOperators() + QStringList{BlankOperator()};
  return l;
}

const QStringList &QVAdvFilterItems::MembershipOperators()
{
  // Group membership has wording of its own, so these texts match none of the equality operators.
  static const QStringList l = list({"Member of (member)", "Not Member of (not member)"});
  return l;
}

const QStringList &QVAdvFilterItems::AndOr()
{
  // The same two texts open LineOptions(), at the same positions 0 and 1.
  static const QStringList l = list({"And (must be both)", "Or (may be either)"});
  return l;
}

const QStringList &QVAdvFilterItems::Periods()
{
  // Only the captions are held here; no dates are worked out from them.
  static const QStringList l = list({"Today", "Yesterday", "Tomorrow", "This Week", "This Month", "This Year"});
  return l;
}

const QStringList &QVAdvFilterItems::HistoryKinds()
{
  // The position of a text is what HistoryType() takes to find its number.
  static const QStringList l = list(
      {"Email Sent", "Email Received", "While You Were Out", "Received Call", "Placed Call", "History Note"});
  return l;
}

const QStringList &QVAdvFilterItems::EventKinds()
{
  // The position of a text is what EventType() takes to find its number.
  static const QStringList l =
      list({"Scheduled Tasks", "Scheduled Call Backs", "Scheduled Appointments", "Assigned Tasks",
            "Assigned Call Backs", "Assigned Appointments", "Notes & Reminders"});
  return l;
}

const QStringList &QVAdvFilterItems::LineOptions()
{
  // LineOptionKey() refers to these entries by number, so an entry added anywhere but at the end
  // shifts the keys of those after it.
  static const QStringList l = list({"And (must be both)", "Or (may be either)", "Insert Line", "Delete Line",
                                     "NewGroup", "End"});
  return l;
}

// Gives a key only to the options that join or end lines. "Insert Line" (2) and "Delete Line" (3)
// have none and return an empty text, as does a position outside the list.
QString QVAdvFilterItems::LineOptionKey(int aIndex)
{
  switch (aIndex) {
  case 0:
    return QStringLiteral("clot_And");
  case 1:
    return QStringLiteral("clot_Or");
  case 4:
    return QStringLiteral("clot_NewGroup");
  case 5:
    return QStringLiteral("clot_End");
  default:
    return {};
  }
}

int QVAdvFilterItems::LineOptionIndexOfKey(const QString &aKey)
{
  // Tries just the positions that have a key, so "clot_NewGroup" leads back to 4. This set must
  // stay in step with the cases of LineOptionKey(). An empty or unknown key gives -1.
  for (int i : {0, 1, 4, 5})
    if (!aKey.isEmpty() && aKey == LineOptionKey(i))
      return i;
  return -1;
}

const QStringList &QVAdvFilterItems::ContactKindKeys()
{
  // These keys share the prefix of the item keys but are not rows of the table, so ByKey() returns
  // nullptr for them.
  static const QStringList l = list({"cffi__AllContacts", "cffi__Person", "cffi__Company", "cffi__Project"});
  return l;
}

int QVAdvFilterItems::HistoryType(int aIndex)
{
  // A position outside the table, such as -1 for no selection, gives 0, a value the table itself
  // does not contain.
  return aIndex >= 0 && aIndex < int(std::size(kHistoryTypes)) ? kHistoryTypes[aIndex] : 0;
}

int QVAdvFilterItems::EventType(int aIndex)
{
  // The same rule as for history types: position 3 gives 4, while 7 is past the end and gives 0.
  return aIndex >= 0 && aIndex < int(std::size(kEventTypes)) ? kEventTypes[aIndex] : 0;
}

// The kinds with a blank choice get the longer lists; the others get the same operators without
// it.
const QStringList &QVAdvFilterItems::OperatorsOf(TQVAdvItemKind aKind)
{
  switch (aKind) {
  case K::TextBlank:
    return TextOperatorsWithBlank();
  case K::Text:
  // Numbers share the plain text operators, including "contains" and "begins with".
  case K::Number:
    return TextOperators();
  case K::Date:
    return DateOperators();
  case K::DateBlank:
    return DateOperatorsWithBlank();
  // Values picked from a fixed set can only be equal or not equal, so ordering operators are left
  // out.
  case K::HistoryKind:
  case K::EventKind:
  case K::OppTemplate:
  case K::OppType:
  case K::OppStatus:
    return EqualityOperators();
  case K::Group:
    return MembershipOperators();
  }
  // The switch has no default, which lets a compiler that checks enum switches point out a kind
  // without a case; such a kind gets the plain text operators.
  return TextOperators();
}
