/*
 * Builds the list of states and provinces when the object is constructed: the rows stored under
 * one option code come first, and a built-in table fills in when they yield nothing. Names and
 * abbreviations sit in two parallel lists inside fStateList, so one index addresses both. The
 * display lines and the abbreviation lookup read that list at the moment of the call, so an edit
 * made through the non-const StateList() shows in the next result.
 */
#include "StateList.h"

#include "QVOption.h"
#include "QVOptionManager.h"

namespace {

const int cStateOptionCode = 9001;

struct TDefaultState
{
  const char *Name;
  const char *Abbreviation;
};

// Sorted by name, with the provinces mixed in among the states. FillDefaultList adds the rows in
// this order and reads the text as Latin-1.
const TDefaultState cDefaultStates[] = {
  {"Alabama", "AL"},
  {"Alaska", "AK"},
  {"Alberta", "AB"},
  {"Arizona", "AZ"},
  {"Arkansas", "AR"},
  {"British Columbia", "BC"},
  {"California", "CA"},
  {"Colorado", "CO"},
  {"Connecticut", "CT"},
  {"Delaware", "DE"},
  {"District Of Columbia", "DC"},
  {"Florida", "FL"},
  {"Georgia", "GA"},
  {"Hawaii", "HI"},
  {"Idaho", "ID"},
  {"Illinois", "IL"},
  {"Indiana", "IN"},
  {"Iowa", "IA"},
  {"Kansas", "KS"},
  {"Kentucky", "KY"},
  {"Louisiana", "LA"},
  {"Maine", "ME"},
  {"Manitoba", "MB"},
  {"Maryland", "MD"},
  {"Massachusetts", "MA"},
  {"Michigan", "MI"},
  {"Minnesota", "MN"},
  {"Mississippi", "MS"},
  {"Missouri", "MO"},
  {"Montana", "MT"},
  {"Nebraska", "NE"},
  {"Nevada", "NV"},
  {"New Brunswick", "NB"},
  {"New Hampshire", "NH"},
  {"New Jersey", "NJ"},
  {"New Mexico", "NM"},
  {"New York", "NY"},
  {"Newfoundland and Labrador", "NL"},
  {"North Carolina", "NC"},
  {"North Dakota", "ND"},
  {"Northwest Territories", "NT"},
  {"Nova Scotia", "NS"},
  {"Nunavut", "NU"},
  {"Ohio", "OH"},
  {"Oklahoma", "OK"},
  {"Ontario", "ON"},
  {"Oregon", "OR"},
  {"Pennsylvania", "PA"},
  {"Prince Edward Island", "PE"},
  {"Quebec", "QC"},
  {"Rhode Island", "RI"},
  {"Saskatchewan", "SK"},
  {"South Carolina", "SC"},
  {"South Dakota", "SD"},
  {"Tennessee", "TN"},
  {"Texas", "TX"},
  {"Utah", "UT"},
  {"Vermont", "VT"},
  {"Virginia", "VA"},
  {"Washington", "WA"},
  {"West Virginia", "WV"},
  {"Wisconsin", "WI"},
  {"Wyoming", "WY"},
  {"Yukon", "YT"},
};

} // namespace

TStateList::TStateList(TQVOptionManager *aOptionManager) : fOptionManager(aOptionManager)
{
  LoadStates();
}

void TStateList::LoadStates()
{
  fStateList.Clear();
  if (fOptionManager) {
    if (TQVOptionList *options = fOptionManager->OptionsByCode(cStateOptionCode)) {
      for (int i = 0; i < options->Count(); ++i) {
        const TQVOption *option = options->GetOption(i);
        if (!option)
          continue;
        QString name;
        QString abbreviation;
        SplitStateValue(option->OptionValue(), name, abbreviation);
        fStateList.Add(name, abbreviation);
      }
    }
  }
  // Also catches an option list that exists but is empty or holds only null entries.
  if (fStateList.Count() == 0)
    FillDefaultList();
}

void TStateList::FillDefaultList()
{
  fStateList.Clear();
  for (const TDefaultState &state : cDefaultStates)
    fStateList.Add(QString::fromLatin1(state.Name), QString::fromLatin1(state.Abbreviation));
}

// The lines are rebuilt on each call into a member, so a reference kept from an earlier call
// changes with the next one. A row gives, for example, "Ohio (OH)".
const QStringList &TStateList::StateStringList()
{
  fStateStringList.clear();
  for (int i = 0; i < fStateList.Count(); ++i)
    fStateStringList.append(fStateList.GetItem(1, i) + QStringLiteral(" (") + fStateList.GetItem(2, i) +
                            QLatin1Char(')'));
  return fStateStringList;
}

QString TStateList::StateAbbreviation(const QString &aText) const
{
  for (int i = 0; i < fStateList.L1.size(); ++i) {
    // Only whole names match: "ohio" gives "OH", while a typed "OH" matches no name and comes back
    // unchanged.
    if (fStateList.L1.at(i).compare(aText, Qt::CaseInsensitive) != 0)
      continue;
    const QString abbreviation = fStateList.GetItem(2, i);
    // The first match decides. Without an abbreviation the typed text is kept, so the field is not
    // blanked.
    return abbreviation.isEmpty() ? aText : abbreviation;
  }
  return aText;
}

void TStateList::SplitStateValue(const QString &aValue, QString &aName, QString &aAbbreviation)
{
  const QString value = aValue.trimmed();
  const int open = value.indexOf(QLatin1Char('('));
  // Without a parenthesis the whole value is the name: "Guam" gives "Guam" and an empty
  // abbreviation.
  if (open < 0) {
    aName = value;
    aAbbreviation.clear();
    return;
  }
  aName = value.left(open).trimmed();
  const QString rest = value.mid(open + 1);
  // The search starts behind the first "(", so an earlier ")" does not count. A missing ")" is
  // tolerated: "Ohio (OH" still gives "OH".
  const int close = rest.indexOf(QLatin1Char(')'));
  aAbbreviation = (close < 0 ? rest : rest.left(close)).trimmed();
}
