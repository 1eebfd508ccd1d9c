/*
 * Collects changes for many opportunities and writes them together. Load reads the chosen records,
 * SetBasic and RecordProperty only note what is to change, and Apply sorts out the contacts the
 * user may not modify and passes each remaining record to applyTo within one transaction. The
 * recorded changes are kept apart from the loaded records, so after a failure the records can be
 * read again without losing what the user entered. Load has to come before Apply, which works only
 * on records already in memory.
 */
#include "OppMassUpdateCore.h"

#include "ContactHistoryRules.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"

// The empty list lets Opps, OppKeys and Apply be called before Load. The filler is held by
// reference and must outlive this object.
TOppMassUpdateData::TOppMassUpdateData(TQVDBDataFiller &aFiller)
    : fFiller(aFiller), fOpps(std::make_unique<TQVOppList>())
{
}

// Defined here because the header only declares TQVOppList, and the owning pointer needs the full
// type to delete it.
TOppMassUpdateData::~TOppMassUpdateData() = default;

// The old pairs and records are dropped first, so after a false the list may be partly filled.
// Recorded changes are not touched, which Apply needs when it reloads after a failure.
bool TOppMassUpdateData::Load(const TOppPairs &aPairs)
{
  fPairs = aPairs;
  fOpps = std::make_unique<TQVOppList>();
  QStringList keys;
  for (const auto &pair : aPairs)
    keys << QString::number(pair.first);
  if (keys.isEmpty())
    return true;
  if (!fFiller.FillOppList(keys, fOpps.get()))
    return false;
  for (int i = 0; i < fOpps->Count(); ++i) {
    TQVOpp *opp = fOpps->GetOpp(i);
    if (!fFiller.FillOppPropertyList(opp->DBKey(), opp->Properties()))
      return false;
  }
  return true;
}

QStringList TOppMassUpdateData::OppKeys() const
{
  QStringList keys;
  for (const auto &pair : fPairs)
    if (fOpps->OppByKey(pair.first))
      keys << QString::number(pair.first);
  return keys;
}

void TOppMassUpdateData::SetBasic(TBasicProperty aProp, const QVariant &aValue)
{
  // The mark decides whether a field is written, not the value: an empty value recorded for an
  // amount writes 0.
  fBasicProps[aProp].Modified = true;
  fBasicProps[aProp].Value = aValue;
  fUpdateBasicProps = true;
}

void TOppMassUpdateData::ClearBasic(TBasicProperty aProp)
{
  fBasicProps[aProp].Modified = false;
  fBasicProps[aProp].Value.clear();
}

void TOppMassUpdateData::RecordProperty(const PropertyRec &aRec)
{
  // Both keys must agree: recording definition 12 twice for template 5 keeps the later value,
  // while definition 12 for template 6 is a separate change.
  for (PropertyRec &rec : fProps)
    if (rec.TemplateKey == aRec.TemplateKey && rec.PropDefKey == aRec.PropDefKey) {
      rec = aRec;
      return;
    }
  fProps << aRec;
}

PropertyRec TOppMassUpdateData::RecordFromValue(int aTemplateKey, TQVProperty &aValue)
{
  PropertyRec rec;
  rec.TemplateKey = aTemplateKey;
  rec.PropDefKey = aValue.PropDefKey();
  const TQVPropDef *def = aValue.PropDef();
  // Without a definition an integer counts as a plain number, not as a link to a contact.
  const int view = def ? def->View() : 1;
  switch (aValue.PropType()) {
  case ptInteger:
    rec.PropType = (view == 3 || view == 31 || view == 32) ? pfNAKey : pfIntegerValue;
    rec.IntValue = aValue.IntegerValue();
    break;
  case ptFloat:
    rec.PropType = pfFloatValue;
    rec.FloatValue = aValue.FloatValue();
    break;
  case ptDate:
    rec.PropType = pfDateValue;
    rec.DateValue = aValue.DateValue();
    break;
  default:
    rec.PropType = pfStringValue;
    rec.StrValue = aValue.StringValue();
    break;
  }
  return rec;
}

QString TOppMassUpdateData::displayName(int aNAKey)
{
  auto action = fFiller.DBConnection()->ExecuteSQL(
      QStringLiteral("SELECT CO_DISPLAYNAME FROM QV_CONTACT WHERE CO_KEY = ") + QString::number(aNAKey));
  if (action->ExecSuccess && action->DataSet() && action->DataSet()->First())
    return action->DataSet()->Field(0).AsString();
  // A contact whose name cannot be read is still listed, by its key.
  return QString::number(aNAKey);
}

// Saves the main fields, then the note, then the property values, and stops at the first failure.
// Earlier saves are not undone here; that is left to the transaction Apply holds around the call.
bool TOppMassUpdateData::applyTo(TQVOpp &aOpp, const THistoryNoteValues *aStatusNote, QString &aError)
{
  if (fUpdateBasicProps) {
    const auto basic = [this](TBasicProperty p) -> const BasicPropertyRec & { return fBasicProps[p]; };
    if (basic(bpAmountDiscussed).Modified)
      aOpp.SetDollarsDiscussed(basic(bpAmountDiscussed).Value.toDouble());
    if (basic(bpAmountClosed).Modified)
      aOpp.SetDollarsClosed(basic(bpAmountClosed).Value.toDouble());
    if (basic(bpStatus).Modified)
      aOpp.SetStatus(basic(bpStatus).Value.toString());
    if (basic(bpEstCompletionDate).Modified)
      aOpp.SetEstimatedCompletionDate(basic(bpEstCompletionDate).Value.toDouble());
    if (!fFiller.SaveItem(&aOpp)) {
      aError = aOpp.ExecError();
      return false;
    }
  }
  if (aStatusNote) {
    TQVOppHistory note;
    note.SetOwnerDBKey(aOpp.DBKey());
    note.SetSubject(aStatusNote->Subject);
    note.HistNote()->SetNote(aStatusNote->Note);
    note.SetHistType(htNote);
    note.SetCreator(TContactHistoryRules::CreatorIdentity(fFiller));
    // Without a visible date the note gets the moment of writing, and the flag set next tells that
    // its date was not chosen.
    note.SetDate(aStatusNote->DateVisible ? aStatusNote->Date : QVDateTime::Now());
    note.SetUseHistDate(aStatusNote->DateVisible);
    if (!fFiller.SaveItem(&note)) {
      aError = note.ExecError();
      return false;
    }
  }
  TQVPropertyManager *props = fFiller.PropertyManager();
  for (const PropertyRec &rec : fProps) {
    // A property change belongs to the template of the page it was edited on: an opportunity of
    // template 4 passes over a change recorded for template 5.
    if (aOpp.OppTemplateKey() != rec.TemplateKey)
      continue;
    TQVPropDef *def = props ? props->PropDefByKey(rec.PropDefKey) : nullptr;
    if (!def)
      continue;
    TQVOppPropertyList *values = aOpp.Properties();
    TQVProperty *value = values->OppPropertyByPropDefKey(rec.PropDefKey);
    // An existing value is changed in place, so the opportunity does not get a second one for the
    // same definition.
    if (!value) {
      value = values->New();
      value->SetPropDefKey(rec.PropDefKey);
      value->SetPropDef(def);
    }
    value->SetNameKey(aOpp.DBKey());
    switch (rec.PropType) {
    case pfIntegerValue:
    case pfNAKey:
      value->SetIntegerValue(rec.IntValue);
      break;
    case pfStringValue:
      value->SetStringValue(rec.StrValue);
      break;
    case pfFloatValue:
      value->SetFloatValue(rec.FloatValue);
      break;
    case pfDateValue:
      value->SetDateValue(rec.DateValue);
      break;
    }
    value->SetModified(true);
    if (!fFiller.SaveItem(value)) {
      aError = value->ExecError();
      return false;
    }
  }
  return true;
}

TOppMassUpdateData::TResult TOppMassUpdateData::Apply(const THistoryNoteValues *aStatusNote)
{
  TResult result;
  QList<TQVOpp *> allowed;
  QList<int> refusedContacts;
  // A refused contact is named once, however many of its opportunities were chosen. Pairs without
  // a loaded record are passed over.
  for (const auto &pair : fPairs) {
    TQVOpp *opp = fOpps->OppByKey(pair.first);
    if (!opp)
      continue;
    const int contact = opp->OwnerDBKey();
    if (TContactHistoryRules::HasModify(fFiller, contact))
      allowed << opp;
    else if (!refusedContacts.contains(contact))
      refusedContacts << contact;
  }
  for (int contact : refusedContacts)
    result.Refused << displayName(contact);
  // Having nothing to write counts as success: Ok is true, Updated stays 0 and Refused may still
  // hold names.
  if (allowed.isEmpty() || (!fUpdateBasicProps && !aStatusNote && fProps.isEmpty())) {
    result.Ok = true;
    return result;
  }
  TQVADOConnection *con = fFiller.DBConnection();
  if (!con->BeginTrans()) {
    result.Error = tr("The changes could not be started: the database refused a transaction.");
    return result;
  }
  for (TQVOpp *opp : allowed) {
    QString error;
    if (!applyTo(*opp, aStatusNote, error)) {
      // The rollback must come before the reload, so that the stored values are read. The reload
      // replaces fOpps, which frees the records that allowed points to, so the loop cannot go on
      // after it.
      con->RollbackTrans();
      result.Error = error;
      result.Updated = 0;
      // The records hold values that were never stored: read them again.
      Load(fPairs);
      return result;
    }
    ++result.Updated;
  }
  if (!con->CommitTrans()) {
    result.Error = tr("The changes could not be written.");
    result.Updated = 0;
    Load(fPairs);
    return result;
  }
  // Ok does not mean that every chosen opportunity was written; callers also have to look at
  // Refused.
  result.Ok = true;
  return result;
}

QString TOppMassUpdateData::StatusNoteSubject(const QString &aStatus)
{
  return tr("Mass Update. Status Change to ") + aStatus;
}

QString TOppMassUpdateData::RefusedText(const QStringList &aNames)
{
  return tr("The current user has not been given access to modify these contacts; their opportunities were not "
            "updated:") +
         QStringLiteral("\n") + aNames.join(QStringLiteral("\n"));
}
