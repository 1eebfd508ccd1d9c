#pragma once

#include <QList>
#include <QString>

#include <functional>

class TQVDBDataFiller;
class TQVContactData;

// What the merge wizard hands to the run: the surviving contact, the ones
// folded into it and the memberships chosen on its pages.
struct TQVContactMergeInput
{
  int BaseKey = -1;
  // The base record with everything copied into it on the pages; saved
  // first when given.
  TQVContactData *BaseRecord = nullptr;
  QList<int> MergeKeys;
  QList<int> GroupKeys;
  QList<int> MemberKeys;
  // The user's rights; without them the run asks nobody and refuses.
  std::function<bool(int aKey)> MayModify;
  std::function<bool(int aKey)> MayDelete;
  // Display names for the refusal text; the key when not given.
  std::function<QString(int aKey)> DisplayName;
  // Task text, task percent, overall percent.
  std::function<void(const QString &, int, int)> Progress;
};

class TQVContactMerge
{
public:
  // Folds the merge contacts into the base in one transaction: the base is
  // saved, the memberships written, histories, events, opportunities,
  // licence headers and invoices moved and the merge contacts deleted. On
  // any failure everything is rolled back and aError says which step
  // failed; a refusal for lack of rights writes nothing.
  static bool RunMerge(TQVDBDataFiller *aDataFiller, const TQVContactMergeInput &aInput, QString &aError);
};
