/*
 * Fills a database with invented companies, people, projects, groups, a filter and opportunities,
 * all inside one transaction. Fill opens the transaction and runs a builder, which saves the items
 * in the order their keys are needed: companies, their people, then whatever refers to either.
 * Fixed tables supply the texts, and one number sequence shared by the whole run chooses among
 * them, so an added or dropped draw changes what is drawn after it. The first step that fails ends
 * the build, and its text travels back to Fill, which rolls everything back.
 */
#include "QVDemoContent.h"

#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVEvent.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVOpportunitySetup.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "Records.h"

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The fixed sequence every demo database is made from: a plain linear
// congruential generator, so that no library's distribution can make two
// builds differ.
class TDemoSequence
{
public:
  // 0 .. aCount - 1
  int Next(int aCount)
  {
    // Unsigned arithmetic wraps at 64 bits, which serves as the generator's modulus.
    fState = fState * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat after short periods, so the upper 31 are used; they
    // also fit an int. aCount must be above zero, as it is the divisor.
    return int((fState >> 33) % std::uint64_t(aCount));
  }
  // The array's length is deduced, so a table can grow without a count to update, but a new length
  // changes which entries later runs pick.
  template <class T, std::size_t N>
  const T &Pick(const T (&aItems)[N])
  {
    return aItems[Next(int(N))];
  }

private:
  std::uint64_t fState = 20020801;
};

// One row feeds both addCompany and addPerson: the people take over its street, town, area code,
// mail domain and contact type.
struct CompanySeed
{
  const char *Name;
  const char *Slug; // the mail and web domain's first part
  const char *Street;
  const char *City;
  const char *State;
  const char *Zip;
  const char *AreaCode;
  const char *Business;
  const char *ContactType;
};

// Every domain lies under the reserved ".example", every number in the
// 555 exchange of films and books, from 555-0100 on.
const CompanySeed kCompanies[] = {
    {"Alder Creek Outfitters", "aldercreek", "1200 NW Everett St", "Portland", "OR", "97209", "503", "Retail",
     "Client"},
    {"Baywater Logistics", "baywater", "88 Harbor Way", "Seattle", "WA", "98104", "206", "Freight", "Client"},
    {"Cascade Print Works", "cascadeprint", "415 Olive St", "Eugene", "OR", "97401", "541", "Printing", "Supplier"},
    {"Driftwood Dental Group", "driftwood", "27 Main St", "Boise", "ID", "83702", "208", "Health care", "Client"},
    {"Evergreen Solar Supply", "evergreensolar", "5600 Folsom Blvd", "Sacramento", "CA", "95819", "916",
     "Energy", "Reseller"},
    {"Fernhill Architects", "fernhill", "901 W Riverside Ave", "Spokane", "WA", "99201", "509", "Architecture",
     "Client"},
    {"Granite Peak Insurance", "granitepeak", "333 State St", "Salem", "OR", "97301", "503", "Insurance",
     "Client"},
    {"Harborline Marine", "harborline", "1500 Dock St", "Tacoma", "WA", "98402", "253", "Marine services",
     "Reseller"},
    {"Ironwood Builders", "ironwood", "62 NW Greenwood Ave", "Bend", "OR", "97703", "541", "Construction",
     "Contractor"},
    {"Juniper Valley Farms", "junipervalley", "7780 S Virginia St", "Reno", "NV", "89511", "775", "Agriculture",
     "Client"},
    {"Keystone Legal Partners", "keystonelegal", "2030 Tulare St", "Fresno", "CA", "93721", "559", "Law",
     "Client"},
    {"Lakeshore Software", "lakeshore", "18 N Central Ave", "Medford", "OR", "97501", "541", "Software",
     "Supplier"},
};

// First and last names are drawn independently, so a display name may occur twice; contacts are
// told apart by their database keys.
const char *const kMaleNames[] = {"Aaron", "Ben",  "Carlos", "Daniel", "Ethan", "Felix", "George", "Hugo",
                                  "Ian",   "Jon",  "Kevin",  "Liam",   "Marco", "Nathan", "Oscar", "Peter"};
const char *const kFemaleNames[] = {"Alice", "Beth", "Clara", "Diana", "Elena", "Fiona", "Grace", "Hannah",
                                    "Irene", "Julia", "Karen", "Laura", "Maya", "Nora",  "Olivia", "Paula"};
const char *const kLastNames[] = {"Anderson", "Baker",  "Chen",    "Dawson", "Ellis",   "Fischer", "Garcia",
                                  "Hughes",   "Ito",    "Jensen",  "Kowalski", "Larsen", "Morgan", "Nguyen",
                                  "Olsen",    "Patel",  "Quinn",   "Reyes",  "Sato",    "Turner",  "Vargas",
                                  "Walsh",    "Young",  "Zimmer"};
const char *const kTitles[] = {"Sales Manager", "Office Manager", "Purchasing Agent", "Account Executive",
                               "Operations Director", "IT Coordinator", "Controller", "Marketing Lead"};
const char *const kDepartments[] = {"Sales", "Purchasing", "Operations", "Finance", "IT", "Marketing"};
const char *const kHomeStreets[] = {"14 Maple Ave", "230 Birch Ln", "7 Cedar Ct", "981 Oak St", "52 Pine Rd"};

struct HistorySeed
{
  TQVHistType Type;
  const char *Subject;
  const char *Note;
};

// The type matters beyond its label: addHistory makes an extra draw for the length of a call, so
// changing a row from note to call shifts the draws that follow.
const HistorySeed kHistories[] = {
    {htOutgoingCall, "Introductory call", "Walked through our product line; asked for a price list."},
    {htIncomingCall, "Question about delivery times", "Wanted to know lead times for the spring order."},
    {htNote, "Met at the trade show", "Stopped by our booth; interested in the service contract."},
    {htOutgoingCall, "Follow-up on the quote", "Quote received; decision expected within a month."},
    {htEmailSent, "Price list sent", "Sent the current price list and the product sheet."},
    {htNote, "Visit on site", "Toured the office; three workstations need replacing this year."},
    {htIncomingCall, "Support request", "Printer driver problem solved on the phone."},
    {htOutgoingCall, "Renewal reminder", "Reminded them that the service contract ends next quarter."},
};

struct EventSeed
{
  int Type;
  const char *Subject;
  const char *Location;
};

// Rows are picked at random but also by position: addPerson uses row 0 for the finished task and
// addProject row 3, so new rows belong at the end.
const EventSeed kEvents[] = {
    {etScheduledTask, "Send the revised quote", ""},
    {etScheduledAppointment, "Product demonstration", "Customer's office"},
    {etScheduledCallBack, "Call back about the order", ""},
    {etScheduledTask, "Prepare the renewal offer", ""},
    {etScheduledAppointment, "Quarterly review", "Our office"},
};

// A plan for one opportunity, turned into keys by addOpportunities: Company and Template are
// positions in its key lists, so both must stay in range.
struct OppSeed
{
  int Company;      // index in kCompanies
  int Template;     // 0 new licence, 1 service contract
  const char *Status; // the name of one of a new database's statuses
  double Discussed;
  double Closed;
  int EstimateDays; // from today
};

// The two completed rows carry a closed amount and a date in the past; the open ones have 0 closed
// and a date ahead.
const OppSeed kOpps[] = {
    {0, 0, "Not Updated", 12000, 0, 60},   {1, 1, "Pending", 8500, 0, 45},
    {2, 0, "Qualified", 23000, 0, 30},     {3, 1, "Completed", 6000, 6000, -20},
    {4, 0, "Not Qualified", 15000, 0, 90}, {5, 0, "Pending", 9800, 0, 75},
    {6, 1, "Qualified", 4200, 0, 20},      {7, 0, "Completed", 31000, 29500, -60},
    {9, 1, "Not Updated", 3600, 0, 120},   {11, 0, "Qualified", 18000, 0, 40},
};

const char *const kProjects[] = {"Website Relaunch", "Spring Trade Show", "CRM Rollout"};

QString L(const char *aText)
{
  return QString::fromUtf8(aText);
}

// The seeded definitions are named in the database creation's words.
QString seededName(const char *aName)
{
  return QCoreApplication::translate("TQVDBManager", aName);
}

// Runs once per database: the number sequence, the phone counter and the account counter start
// with the object and move on with each item. Methods that save report failure by false or -1 and
// leave the reason in fError.
class TDemoBuilder
{
public:
  // Members are initialised in the order they are declared, and fCreator comes after fFiller, so
  // the filler has to call QVCreatorName() itself instead of using fCreator.
  TDemoBuilder(TQVADOConnection &aCon, const QDate &aToday)
      : fFiller(QVCreatorName(), false), fToday(aToday), fCreator(QVCreatorName())
  {
    fFiller.SetDBConnection(&aCon);
  }

  // Returns an empty text on success, otherwise the reason. The set-up is loaded first because
  // each property value needs a definition key, and a company is saved before its people because
  // they are filled from its stored rows.
  QString Build()
  {
    if (!loadSetUp())
      return fError;
    std::vector<int> companyKeys;
    std::vector<std::vector<int>> personKeys;
    for (int c = 0; c < int(std::size(kCompanies)); ++c) {
      const int companyKey = addCompany(kCompanies[c]);
      if (companyKey < 0)
        return fError;
      companyKeys.push_back(companyKey);
      personKeys.emplace_back();
      // Runs 5, 4, 6 and repeats: c = 0 gives 1 % 3 = 1, c = 1 gives 6 % 3 = 0, c = 2 gives 11 % 3
      // = 2. Twelve companies thus get 60 people, and with at least four each, front() and back()
      // below are two different persons.
      const int persons = 4 + (c * 5 + 1) % 3;
      for (int p = 0; p < persons; ++p) {
        const int key = addPerson(kCompanies[c], companyKey, p);
        if (key < 0)
          return fError;
        personKeys.back().push_back(key);
      }
      // These two can only be set now, since the company was saved before its people had keys.
      if (!linkProperty(companyKey, "Main Contact", personKeys.back().front()) ||
          !linkProperty(companyKey, "President", personKeys.back().back()))
        return fError;
    }
    for (const char *project : kProjects)
      if (addProject(L(project)) < 0)
        return fError;
    // The || chain keeps the order and stops at the first part that fails.
    if (!addGroupsAndCallList(companyKeys, personKeys) || !addFilter() || !addOpportunities(companyKeys))
      return fError;
    return {};
  }

private:
  // Dates are relative to fToday, negative offsets lying in the past; addDays takes care of month
  // and year ends.
  TDateTime day(int aOffset, int aHour = 0, int aMinute = 0) const
  {
    const QDate d = fToday.addDays(aOffset);
    return QVDateTime::Encode(d.year(), d.month(), d.day(), aHour, aMinute);
  }

  // Returns false in every case, so a caller can record the reason and leave in one statement.
  // With an error text the result reads "what: error", without one just "what".
  bool fail(const QString &aWhat, const QString &aError)
  {
    fError = aError.isEmpty() ? aWhat : aWhat + QStringLiteral(": ") + aError;
    return false;
  }

  // The reason is fetched from the item only when saving failed. Callers read DBKey() after this
  // has succeeded, not before.
  bool save(TQVItem &aItem, const QString &aWhat)
  {
    return fFiller.SaveItem(&aItem) || fail(aWhat, aItem.ExecError());
  }

  bool loadSetUp()
  {
    TQVPropertyManager *properties = fFiller.PropertyManager();
    if (!properties)
      return fail(TQVDemoContent::tr("The property definitions could not be read"), QString());
    // Definitions are looked up by their translated name but filed under the English one, which is
    // what setValue and linkProperty pass. A missing definition ends the build before anything is
    // saved. A name newly used by those two methods must be added here, or its lookup in fDefKeys
    // yields 0.
    for (const char *name : {"Title", "Department", "Assistant", "Referred By", "President", "Main Contact",
                             "Contact Type", "Status", "Account", "Type of Business"}) {
      TQVPropDef *def = properties->PropDefByName(seededName(name));
      if (!def)
        return fail(TQVDemoContent::tr("The property \"%1\" is missing").arg(seededName(name)), QString());
      fDefKeys.insert(L(name), def->DBKey());
    }
    return true;
  }

  // Adds the value to the contact's own list and sets no owner key, as the contact has not been
  // saved at this point; linkProperty deals with saved contacts and names the owner itself.
  void setValue(TQVContactData &aContact, const char *aDef, const QString &aText)
  {
    TQVProperty *value = aContact.Properties()->New();
    value->SetPropDef(fFiller.PropertyManager()->PropDefByKey(fDefKeys.value(L(aDef))));
    value->SetStringValue(aText);
  }

  // A linked property names another contact by its key.
  bool linkProperty(int aOwnerKey, const char *aDef, int aLinkedKey)
  {
    TQVPropertyList list;
    TQVProperty *value = list.New();
    value->SetPropDef(fFiller.PropertyManager()->PropDefByKey(fDefKeys.value(L(aDef))));
    // The name key is the owner and the integer value the contact pointed to: for "Main Contact"
    // the company's key goes in the first and the person's in the second.
    value->SetNameKey(aOwnerKey);
    value->SetIntegerValue(aLinkedKey);
    return save(*value, TQVDemoContent::tr("The property value could not be saved"));
  }

  // The numbers are handed out in turn over the whole demo, so no two
  // contacts share one even where a list leaves the area code out.
  TQVPhone *addPhone(TQVContactWithAddresses &aContact, const QString &aDesc, const CompanySeed &aCompany)
  {
    const int number = fNextNumber++;
    TQVPhone *phone = aContact.Phones()->New();
    phone->SetDescription(aDesc);
    phone->SetCountryCode(QStringLiteral("1"));
    phone->SetAreaCode(L(aCompany.AreaCode));
    // Padded to four digits: the first number, 0, gives 555-0100, and the 128th and last, 127,
    // gives 555-0227.
    phone->SetPhoneNum(QStringLiteral("555-%1").arg(100 + number, 4, 10, QLatin1Char('0')));
    return phone;
  }

  // Town, state and zip come from the company whatever the street, so a person's home lies in the
  // company's town and counts for the same state in the saved filter. Mail and web addresses are
  // left to the caller.
  TQVAddress *addAddress(TQVContactWithAddresses &aContact, const QString &aDesc, const CompanySeed &aCompany,
                         const QString &aStreet)
  {
    TQVAddress *address = aContact.Addresses()->New();
    address->SetDescription(aDesc);
    address->SetAddr(aStreet);
    address->SetCity(L(aCompany.City));
    address->SetState(L(aCompany.State));
    address->SetZip(L(aCompany.Zip));
    address->SetCountry(QStringLiteral("USA"));
    return address;
  }

  // A year of contact: entries spread over the past twelve months, the
  // calls with their length.
  void addHistory(TQVContactData &aContact, int aCount)
  {
    // aCount may be 0, which adds nothing, and must not exceed 364: beyond that the stretch below
    // would be 0 and leave Next with no range to draw from.
    for (int i = 0; i < aCount; ++i) {
      const HistorySeed &seed = fSeq.Pick(kHistories);
      TQVHistory *entry = aContact.Histories()->New();
      entry->SetHistType(seed.Type);
      entry->SetSubject(L(seed.Subject));
      entry->HistNote()->SetNote(L(seed.Note));
      // 2 to 26 minutes; a day has 24 * 60 = 1440, so 12 minutes are stored as about 0.0083.
      if (seed.Type == htIncomingCall || seed.Type == htOutgoingCall)
        entry->HistNote()->SetPhoneCallLength((2 + fSeq.Next(25)) / (24.0 * 60.0)); // minutes, as days
      entry->SetCreator(fCreator);
      entry->SetUseHistDate(true);
      // Each entry takes its own stretch of the year, newest first.
      const int stretch = 364 / aCount;
      // With three entries a stretch is 121 days: the first falls 1 to 121 days back, the second
      // 122 to 242, the third 243 to 363. No entry is therefore dated today or later. Times run
      // from 9:00 to 16:55 in steps of five minutes.
      entry->SetDate(day(-(1 + i * stretch + fSeq.Next(stretch)), 9 + fSeq.Next(8), 5 * fSeq.Next(12)));
    }
  }

  void addEvent(TQVContactData &aContact, const EventSeed &aSeed, int aDays, bool aDone, const QString &aPhone)
  {
    TQVEvent *event = aContact.Events()->New();
    event->SetEventType(aSeed.Type);
    event->SetSubject(L(aSeed.Subject));
    event->SetLocation(L(aSeed.Location));
    event->SetBodyText(QString());
    // Only a call back carries the number; for the other types the caller's text is dropped.
    event->SetPhone(aSeed.Type == etScheduledCallBack ? aPhone : QString());
    // Drawn once and used for both ends, so each event lasts one hour, starts between 9 and 16 and
    // ends on the same day.
    const int hour = 9 + fSeq.Next(8);
    event->SetBeginDate(day(aDays, hour));
    event->SetEndDate(day(aDays, hour + 1));
    event->SetPriority(1);
    event->SetCreator(fCreator);
    event->SetTaskCompleted(aDone);
  }

  // Returns the new key, or -1 with fError set. Phones, addresses, values and history are all
  // attached before the one save at the end.
  int addCompany(const CompanySeed &aSeed)
  {
    TQVCompanyData company;
    company.SetDisplayName(L(aSeed.Name));
    company.SetCreator(fCreator);
    company.SetRevision(1);
    company.SetActive(true);
    TQVPhone *main = addPhone(company, TQVDemoContent::tr("Main Office"), aSeed);
    addPhone(company, TQVDemoContent::tr("Sales"), aSeed);
    TQVPhone *fax = addPhone(company, TQVDemoContent::tr("Fax"), aSeed);
    // The primaries are chosen among the rows just added. addPerson later relies on the primary
    // fax being set here.
    company.Phones()->SetPrimPhone(main);
    company.Phones()->SetPrimFax(fax);
    TQVAddress *office = addAddress(company, TQVDemoContent::tr("Main Office"), aSeed, L(aSeed.Street));
    office->SetEmail(QStringLiteral("info@%1.example").arg(L(aSeed.Slug)));
    office->SetUrl(QStringLiteral("www.%1.example").arg(L(aSeed.Slug)));
    company.Addresses()->SetPrimAddress(office);
    company.Addresses()->SetPrimEmail(office);
    // Made without addAddress because it has only a mail address, with no street or state of its
    // own.
    TQVAddress *billing = company.Addresses()->New();
    billing->SetDescription(TQVDemoContent::tr("Billing"));
    billing->SetEmail(QStringLiteral("billing@%1.example").arg(L(aSeed.Slug)));
    setValue(company, "Type of Business", L(aSeed.Business));
    // Contact type and status go through seededName, like the definitions in loadSetUp, so they
    // appear in the same language; the business is kept as written in the table.
    setValue(company, "Contact Type", seededName(aSeed.ContactType));
    setValue(company, "Status", seededName("Active"));
    // Counts up across the companies, from A-1001 to A-1012.
    setValue(company, "Account", QStringLiteral("A-%1").arg(1001 + fAccounts++));
    addHistory(company, 3);
    if (!save(company, TQVDemoContent::tr("The company \"%1\" could not be saved").arg(L(aSeed.Name))))
      return -1;
    return company.DBKey();
  }

  // aIndex, the place within the company, settles what a person gets, while names, titles and
  // dates are drawn. Index 4, for example, has a mobile phone (4 % 2 = 0) and a home address (4 %
  // 3 = 1), is inactive and has no event. Returns the key, or -1 with fError set.
  int addPerson(const CompanySeed &aCompany, int aCompanyKey, int aIndex)
  {
    const bool female = fSeq.Next(2) == 1;
    // Only the chosen branch draws, so either gender uses up exactly one number of the sequence.
    const QString first = L(female ? fSeq.Pick(kFemaleNames) : fSeq.Pick(kMaleNames));
    const QString last = L(fSeq.Pick(kLastNames));
    TQVPersonData person;
    person.SetSalutation(female ? QStringLiteral("Ms.") : QStringLiteral("Mr."));
    person.SetFirstName(first);
    person.SetLastName(last);
    person.SetDisplayName(first + QLatin1Char(' ') + last);
    person.SetGender(female ? QStringLiteral("Female") : QStringLiteral("Male"));
    person.SetCreator(fCreator);
    person.SetRevision(1);
    person.SetActive(true);

    // The person's copy of the company holds the rows its fax primary
    // names, as when a user picks the company's fax in quick add.
    std::unique_ptr<TQVCompanyData> company = fFiller.FillCompanyDataByKey(aCompanyKey, foPhone | foAddress, 0, 0);
    if (!company) {
      // The false from fail() is ignored, as this method signals failure by -1.
      fail(TQVDemoContent::tr("The company \"%1\" could not be read back").arg(L(aCompany.Name)), QString());
      return -1;
    }
    // The unique_ptr keeps the company alive until the method returns, which is after the person
    // has been saved.
    person.SetCompany(company.get());

    TQVPhone *direct = addPhone(person, TQVDemoContent::tr("Direct"), aCompany);
    if (aIndex % 2 == 0)
      addPhone(person, TQVDemoContent::tr("Mobile"), aCompany);
    person.Phones()->SetPrimPhone(direct);
    // Read through person.Company(), so the primary names a row of the company attached to this
    // person.
    if (TQVPhone *fax = person.Company()->Phones()->PrimFax())
      person.Phones()->SetPrimFax(fax);
    const QString mailName = first.toLower() + QLatin1Char('.') + last.toLower();
    TQVAddress *business = addAddress(person, TQVDemoContent::tr("Business"), aCompany, L(aCompany.Street));
    business->SetEmail(QStringLiteral("%1@%2.example").arg(mailName, L(aCompany.Slug)));
    person.Addresses()->SetPrimAddress(business);
    person.Addresses()->SetPrimEmail(business);
    if (aIndex % 3 == 1)
      addAddress(person, TQVDemoContent::tr("Home"), aCompany, L(fSeq.Pick(kHomeStreets)));
    if (aIndex % 3 == 2) {
      TQVAddress *personal = person.Addresses()->New();
      personal->SetDescription(TQVDemoContent::tr("Personal"));
      personal->SetEmail(QStringLiteral("%1@mail.example").arg(mailName));
    }

    setValue(person, "Title", L(fSeq.Pick(kTitles)));
    setValue(person, "Department", L(fSeq.Pick(kDepartments)));
    setValue(person, "Contact Type", seededName(aCompany.ContactType));
    // Only companies with five or six people have an index 4, which makes eight inactive persons
    // in the whole demo.
    setValue(person, "Status", seededName(aIndex == 4 ? "Inactive" : "Active"));
    // Three to six entries, so addHistory works with stretches of 121 down to 60 days.
    addHistory(person, 3 + fSeq.Next(4));
    // Most people have something ahead: a task, an appointment or a call
    // back within the next weeks; some have one done last month as well.
    const QString phoneText = direct->AreaCode() + QLatin1Char(' ') + direct->PhoneNum();
    // Indexes 0 to 2 exist in each company, which gives 36 open events, 1 to 30 days ahead.
    if (aIndex < 3)
      addEvent(person, fSeq.Pick(kEvents), 1 + fSeq.Next(30), false, phoneText);
    // The finished one lies 5 to 24 days back and comes on top of the open event this person
    // already has.
    if (aIndex == 1)
      addEvent(person, kEvents[0], -(5 + fSeq.Next(20)), true, phoneText);

    if (!save(person, TQVDemoContent::tr("The person \"%1\" could not be saved").arg(person.DisplayName())))
      return -1;
    return person.DBKey();
  }

  int addProject(const QString &aName)
  {
    TQVProjectData project;
    // Set by hand here, whereas addCompany and addPerson leave the type to their own classes.
    project.SetConType(ctProject);
    project.SetDisplayName(aName);
    project.SetCreator(fCreator);
    project.SetRevision(1);
    project.SetActive(true);
    project.SetComment(TQVDemoContent::tr("Internal project of the sales team."));
    addHistory(project, 2);
    // Row 3 is a task, so no phone number is needed; it falls 7 to 27 days ahead.
    addEvent(project, kEvents[3], 7 + fSeq.Next(21), false, QString());
    if (!save(project, TQVDemoContent::tr("The project \"%1\" could not be saved").arg(aName)))
      return -1;
    return project.DBKey();
  }

  // The caller supplies the object, so the same steps serve a plain group and a TQVCallList. The
  // key is -1 when saving failed.
  int addGroup(TQVGroup &aGroup, const QString &aName, TQVGroupType aType)
  {
    aGroup.SetDescription(aName);
    aGroup.SetCreator(fCreator);
    aGroup.SetGroupType(aType);
    return save(aGroup, TQVDemoContent::tr("The group \"%1\" could not be saved").arg(aName)) ? aGroup.DBKey() : -1;
  }

  // Likewise takes either kind of link, a group's or a call list's; both keys must belong to saved
  // items.
  bool addMember(TQVGroupNameLink &aLink, int aGroupKey, int aNAKey)
  {
    aLink.SetGroupKey(aGroupKey);
    aLink.SetNameKey(aNAKey);
    return save(aLink, TQVDemoContent::tr("A group member could not be saved"));
  }

  // Spreads the contacts by their positions, without any draw. aPersons[c] must hold the people of
  // aCompanies[c], which Build ensures by extending both lists in the same pass.
  bool addGroupsAndCallList(const std::vector<int> &aCompanies, const std::vector<std::vector<int>> &aPersons)
  {
    TQVGroup keyAccounts, newsletter, prospects;
    const int keyKey = addGroup(keyAccounts, TQVDemoContent::tr("Key Accounts"), qvgtGroupPublic);
    const int newsKey = addGroup(newsletter, TQVDemoContent::tr("Newsletter"), qvgtGroupPublic);
    const int mineKey = addGroup(prospects, TQVDemoContent::tr("My Prospects"), qvgtGroupPrivate);
    TQVCallList calls;
    const int callKey = addGroup(calls, TQVDemoContent::tr("Follow-up Calls"), qvgtContactCLPublic);
    // Stored before the check below, yet harmless when it is -1, since Fill reads it only after a
    // build without error.
    KeyAccountsKey = keyKey;
    if (keyKey < 0 || newsKey < 0 || mineKey < 0 || callKey < 0)
      return false;
    for (int c = 0; c < int(aCompanies.size()); ++c) {
      // Companies 0, 3, 6 and 9 become key accounts; this group holds the companies themselves,
      // not their people.
      if (c % 3 == 0) {
        TQVGroupNameLink link;
        if (!addMember(link, keyKey, aCompanies[c]))
          return false;
      }
      for (int p = 0; p < int(aPersons[c].size()); ++p) {
        const int person = aPersons[c][p];
        if (p % 2 == 0) {
          TQVGroupNameLink link;
          if (!addMember(link, newsKey, person))
            return false;
        }
        // Matches companies 1, 5 and 9 with their first two people, six members in all.
        if (c % 4 == 1 && p < 2) {
          TQVGroupNameLink link;
          if (!addMember(link, mineKey, person))
            return false;
        }
        // Index 0 is the person Build linked as main contact, so the call list holds the main
        // contacts of the six companies at even positions.
        if (p == 0 && c % 2 == 0) {
          TQVCallListName member;
          if (!addMember(member, callKey, person))
            return false;
        }
      }
    }
    return true;
  }

  bool addFilter()
  {
    TQVFilter filter;
    filter.SetDescription(TQVDemoContent::tr("Contacts in Oregon"));
    filter.SetPrivateFlag(QVFilterPublic);
    filter.SetFilterType(qvftSavedQuickFilter);
    filter.SetFilterOutput(qvfoContacts);
    filter.SetCreator(fCreator);
    filter.SetEnglish(TQVDemoContent::tr("Contacts with an address in the state OR"));
    // The stored text begins at FROM, without a list of columns. The state is spelled as in
    // kCompanies, where five companies have it, and their people match through the business
    // address. A change here must be repeated in the English description above.
    filter.SetSqlText(QStringLiteral(
        "FROM QV_CONTACT WHERE CO_KEY IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE AD_STATE = 'OR')"));
    filter.SetSqlData(QStringLiteral("empty"));
    return save(filter, TQVDemoContent::tr("The saved filter could not be saved"));
  }

  // Saves from the top down, as each level needs the key of the one before: the type, its two
  // templates, then the opportunities.
  bool addOpportunities(const std::vector<int> &aCompanies)
  {
    TQVOppType type;
    type.SetName(TQVDemoContent::tr("Software"));
    if (!save(type, TQVDemoContent::tr("The opportunity type could not be saved")))
      return false;
    // The positions are the ones OppSeed::Template uses, so both arrays must keep the same order.
    int templateKeys[2] = {-1, -1};
    const QString templateNames[2] = {TQVDemoContent::tr("New Licence"), TQVDemoContent::tr("Service Contract")};
    for (int t = 0; t < 2; ++t) {
      TQVOppTemplate templ;
      templ.SetName(templateNames[t]);
      templ.SetOppTypeKey(type.DBKey());
      // The span from a year back to three years ahead covers all estimates in kOpps, which lie
      // between -60 and 120 days.
      templ.SetBeginDate(day(-365));
      templ.SetEndDate(day(3 * 365));
      templ.SetCreator(fCreator);
      if (!save(templ, TQVDemoContent::tr("The opportunity template \"%1\" could not be saved").arg(templateNames[t])))
        return false;
      templateKeys[t] = templ.DBKey();
    }
    TQVOppStatusList statuses;
    if (!fFiller.FillOppStatusList(&statuses))
      return fail(TQVDemoContent::tr("The opportunity statuses could not be read"), QString());
    TQVOppList opps;
    for (const OppSeed &seed : kOpps) {
      TQVOpp *opp = opps.New();
      opp->SetOwnerDBKey(aCompanies[seed.Company]);
      opp->SetOppTemplateKey(templateKeys[seed.Template]);
      opp->SetStatus(seededStatus(seed.Status), &statuses);
      // The status is looked up by name in the list just read; a key below 0 is taken as no match
      // and ends the build instead of saving an opportunity without a status.
      if (opp->OppStatus()->DBKey() < 0)
        return fail(TQVDemoContent::tr("The opportunity status \"%1\" is missing").arg(L(seed.Status)), QString());
      opp->SetSubmittedBy(fCreator);
      opp->SetDollarsDiscussed(seed.Discussed);
      opp->SetDollarsClosed(seed.Closed);
      opp->SetEstimatedCompletionDate(day(seed.EstimateDays));
      if (!save(*opp, TQVDemoContent::tr("An opportunity could not be saved")))
        return false;
    }
    return true;
  }

  // Statuses are translated in a context of their own, so seededName, which uses another one,
  // would not serve here.
  static QString seededStatus(const char *aName)
  {
    return QCoreApplication::translate("TQVDBOppStatus", aName);
  }

  TQVDBDataFiller fFiller;
  QDate fToday;
  QString fCreator;
  TDemoSequence fSeq;
  // Definition keys by untranslated name, filled once by loadSetUp.
  QHash<QString, int> fDefKeys;
  int fNextNumber = 0;
  int fAccounts = 0;
  QString fError;

public:
  // Public so that Fill can pass it on as the default group; -1 until the groups have been saved.
  int KeyAccountsKey = -1;
};

} // namespace

// Returns an empty text on success. aDefaultGroup may be null and is written only once the commit
// has succeeded, so after a failure the caller's value is unchanged.
QString TQVDemoContent::Fill(TQVADOConnection &aCon, const QDate &aToday, int *aDefaultGroup)
{
  if (!aCon.BeginTrans())
    return tr("The demo content could not be written: the database did not accept a transaction.");
  TDemoBuilder builder(aCon, aToday);
  QString error = builder.Build();
  if (error.isEmpty()) {
    if (!aCon.CommitTrans())
      error = tr("the database did not commit the demo content.");
  } else {
    // Drops all that was saved before the failing step, so no half-filled demo remains.
    aCon.RollbackTrans();
  }
  if (error.isEmpty() && aDefaultGroup)
    *aDefaultGroup = builder.KeyAccountsKey;
  // The reason goes behind a common opening, which is why the commit error above starts in lower
  // case.
  return error.isEmpty() ? QString() : tr("The demo content could not be written: %1").arg(error);
}
