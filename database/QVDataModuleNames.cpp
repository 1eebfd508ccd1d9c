/*
 * Data module methods that look up people, their e-mail addresses and group members, delete
 * property tabs, and tidy the names and addresses found in messages. The lookups run a query
 * through QVForEachRow and fill lists owned by the caller. The deletes send their SQL to the
 * connection and pass a failure to TQVSQLLog, not to the caller. For messages, the raw name and
 * address are fetched first, then rewritten in place by a parsing method; senders and recipients
 * have their own rules for the name but share parseEmail for the address.
 */
#include "QVContactManager.h"
#include "QVDataModule.h"
#include "QVGWMessage.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLogs.h"
#include "QVSQL.h"
#include "QVDBDataFiller.h"
#include "internal/QVDatamodRows_p.h"

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// The text after the first double quote up to the next one.
QString betweenQuotes(const QString &aText)
{
  const int first = aText.indexOf(QLatin1Char('"'));
  // Text without a quote comes back whole; with an opening quote and no closing one, the rest
  // after it is returned.
  if (first < 0)
    return aText;
  const int next = aText.indexOf(QLatin1Char('"'), first + 1);
  return next < 0 ? aText.mid(first + 1) : aText.mid(first + 1, next - first - 1);
}

void parseEmail(QString &aEmail)
{
  if (!aEmail.isEmpty() && aEmail.startsWith(QLatin1Char('"')))
    aEmail = betweenQuotes(aEmail);
  if (aEmail.contains(QLatin1Char('"')))
    aEmail = betweenQuotes(aEmail);
}

} // namespace

void TQVDatamod::GetContactEmailsFromKey(int aNAKey, TDblStrList &aEmailList)
{
  aEmailList.Clear();
  // Without a connection the builder still gets a provider value, the unknown one.
  TSubEmailSQL builder(QString(), DBConnection() ? DBConnection()->ProviderType() : ptUnknownProvider, aNAKey);
  QVForEachRow(DBConnection(), builder.GetSQLValue(), [&](TQVQuery *ds) {
    const QString email = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
    if (!email.isEmpty())
      aEmailList.Add(ds->FieldByName(QStringLiteral("AD_DESCRIPTION")).AsString(), email);
  });
}

void TQVDatamod::FindCompanyMembersFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNaKey,
                                                  QStringList &aDisplayNameList, QStringList &aNAKeyList)
{
  aDisplayNameList.clear();
  aNAKeyList.clear();
  // Both lists grow in the same pass, so equal indexes belong to the same person.
  QVForEachRow(aADOCon, TFindCompanyMembersSQL(aCompanyNaKey, ctPerson).GetSQLValue(), [&](TQVQuery *ds) {
    aDisplayNameList << ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
    aNAKeyList << ds->FieldByName(QStringLiteral("NA_KEY")).AsString();
  });
}

void TQVDatamod::GenerateNAKeyControlListFromGRKey(TQVADOConnection *aADOCon, TDblStrList &aList, int aGRKey)
{
  // An unknown group, or a data filler that is not set up, returns before the clear, so the
  // caller's list keeps its contents.
  if (!fDataFiller || !fDataFiller->GroupManager() || !fDataFiller->GroupManager()->GroupList()->GroupByKey(aGRKey))
    return;
  aList.Clear();
  QVForEachRow(aADOCon,
          QStringLiteral("select NA_KEY, NA_CONTROL from QV_NAME where NA_KEY in (select VZ_NA_KEY from "
                         "QV_GROUP_NAME where VZ_GR_KEY = ") +
              QString::number(aGRKey) + QStringLiteral(")"),
          [&](TQVQuery *ds) {
            const TQVField key = ds->FieldByName(QStringLiteral("NA_KEY"));
            if (!key.IsNull())
              aList.Add(key.AsString(), ds->FieldByName(QStringLiteral("NA_CONTROL")).AsString());
          });
}

void TQVDatamod::DeletePropertyTab(int aPropTabID)
{
  if (!DBConnection())
    return;
  const QString k = QString::number(aPropTabID);
  // The links in QV_PTAB_PID go before the tab row they refer to. A failed delete is logged and
  // the loop still goes on to the next statement.
  for (const QString &sql : {QStringLiteral("delete from QV_PTAB_PID") + kCRLF + QStringLiteral(" where PP_PT_KEY = ") + k,
                             QStringLiteral("delete from QV_PTAB") + kCRLF + QStringLiteral(" where PT_KEY = ") + k}) {
    QString err;
    if (!DBConnection()->ExecuteSQL(sql, err))
      TQVSQLLog::Log(sql, err);
  }
}

void TQVDatamod::RemoveTabPIDLink(int aPropTabKey, int aPropDefKey)
{
  if (!DBConnection())
    return;
  const QString sql = QStringLiteral("delete from QV_PTAB_PID") + kCRLF + QStringLiteral("where PP_PT_KEY = ") +
                      QString::number(aPropTabKey) + QStringLiteral(" and PP_PI_KEY = ") + QString::number(aPropDefKey);
  QString err;
  if (!DBConnection()->ExecuteSQL(sql, err))
    TQVSQLLog::Log(sql, err);
}

void TQVDatamod::ParseNameEmail(QString &aName, QString &aEmail)
{
  if (aName.startsWith(QLatin1Char('"'))) {
    aName = aName.mid(1);
    const int q = aName.indexOf(QLatin1Char('"'));
    if (q >= 0)
      aName = aName.left(q);
  } else if (aName.startsWith(QLatin1Char('<'))) {
    const int close = aName.indexOf(QLatin1Char('>'));
    aName = close < 0 ? QString() : aName.mid(1, close - 1);
  }
  aName = aName.trimmed();
  parseEmail(aEmail);
}

void TQVDatamod::ParseRecipNameEmail(QString &aName, QString &aEmail)
{
  const int lt = aName.indexOf(QLatin1Char('<'));
  if (lt >= 0)
    aName = aName.left(lt);
  aName.remove(QLatin1Char('"'));
  parseEmail(aEmail);
}

void TQVDatamod::GetNameEmailFromGWMsg(const TQVGWMessage &aGWMsg, QString &aName, QString &aEmail)
{
  aName = aGWMsg.SenderDisplayName();
  aEmail = aGWMsg.SenderEmailAddress();
  ParseNameEmail(aName, aEmail);
}

void TQVDatamod::GetRecipNamesEmailsFromGWMsg(const TQVGWMessage &aGWMsg, QStringList &aNameList,
                                              QStringList &aEmailList)
{
  aNameList.clear();
  aEmailList.clear();
  // Recipients are numbered from 1, hence the inclusive upper bound.
  for (int i = 1; i <= aGWMsg.RecipientCount(); ++i) {
    QString name = aGWMsg.RecipientDisplayName(i);
    QString email = aGWMsg.RecipientEmailAddress(i);
    ParseRecipNameEmail(name, email);
    if (name.isEmpty())
      name = email;
    // An entry with neither name nor address is skipped. A name without an address is kept with an
    // empty address, so that both lists stay aligned.
    if (!name.isEmpty()) {
      aNameList << name;
      aEmailList << email;
    }
  }
}

void TQVDatamod::AddContactListToLog(const QString &aSubject, const QString &aEmailAddress, QStringList &aErrorLog,
                                     TDblStrList &aContactList)
{
  aErrorLog << tr("Message: \"%1\" could not be added because the following people had the same email address "
                  "\"%2\".")
                   .arg(aSubject, aEmailAddress);
  // The first argument of GetItem selects the part of the pair, counted from 1, while the row
  // counts from 0. The second part is written first.
  for (int i = 0; i < aContactList.Count(); ++i)
    aErrorLog << QStringLiteral("\t") + aContactList.GetItem(2, i) + QStringLiteral("\t") + aContactList.GetItem(1, i);
  // The caller's list is used up here and comes back empty, ready for the next message.
  aContactList.Clear();
}
