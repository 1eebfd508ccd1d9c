/*
 * Turns contacts and mail messages into plain names, addresses and text, and removes property tab
 * rows from the database. The clipboard path builds one text block per checked contact key, joins
 * the blocks, and both copies and returns the result. The mail path reads raw names and addresses
 * from a message, strips quotes and angle brackets, and gives a pair or two parallel lists.
 * Contact and group data come through the module's data filler, so the methods that need it leave
 * early while there is none.
 */
#include "CU.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDataModule.h"
#include "QVExecuteSubSQL.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVPropertyValueText.h"
#include "QVGWMessage.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLogs.h"
#include "QVSQL.h"
#include "QVDBDataFiller.h"
#include "internal/QVDatamodRows_p.h"

using namespace QVDatamodText;

namespace {

// The text after the first double quote up to the next one.
QString betweenQuotes(const QString &aText)
{
  const int first = aText.indexOf(QLatin1Char('"'));
  if (first < 0)
    return aText;
  // In x "ab" y the quotes stand at 2 and 5, so the result is the 2 characters from position 3,
  // ab. Without a closing quote the rest of the text is taken.
  const int next = aText.indexOf(QLatin1Char('"'), first + 1);
  return next < 0 ? aText.mid(first + 1) : aText.mid(first + 1, next - first - 1);
}

// An address without quotes passes unchanged. What betweenQuotes gives never holds a quote, so the
// second test acts only on a text whose first quote is not at its start.
void parseEmail(QString &aEmail)
{
  if (!aEmail.isEmpty() && aEmail.startsWith(QLatin1Char('"')))
    aEmail = betweenQuotes(aEmail);
  if (aEmail.contains(QLatin1Char('"')))
    aEmail = betweenQuotes(aEmail);
}

} // namespace

// ---------------------------------------------------------------------------
// Clipboard

namespace {

const QChar kLF = QLatin1Char('\n');

// A postal address and its e-mail and web address, each followed by a
// line break where there is one.
QString addressBlock(const TQVAddress *aAddress)
{
  if (!aAddress)
    return {};
  QString text;
  const QString formatted = TCU::FormatAddress(aAddress);
  if (!formatted.isEmpty())
    text += formatted + kLF;
  // The part before has ended its own line, so the leading break here leaves a blank line above
  // the address.
  if (!aAddress->Email().isEmpty())
    text += kLF + aAddress->Email() + kLF;
  if (!aAddress->Url().isEmpty())
    text += kLF + aAddress->Url() + kLF;
  return text;
}

} // namespace

// A key that is neither a person nor a company, or that yields no contact with addresses, gives a
// lone line break.
QString TQVDatamod::contactClipboardText(int aNAKey)
{
  const int type = GetConTypeFromKey(aNAKey);
  if (type != ctPerson && type != ctCompany)
    return QString(kLF);
  std::unique_ptr<TQVContactData> contact =
      fDataFiller->FillContactDataByKey(aNAKey, foPhone | foAddress | foCompany | foProperties, 0, 0);
  // c only borrows the object, which contact owns until the method returns. The cast gives null
  // for a missing contact as well as for one of another type.
  auto *c = dynamic_cast<TQVContactWithAddresses *>(contact.get());
  if (!c)
    return QString(kLF);
  QString text = c->DisplayName() + kLF;
  text += c->Company()->DisplayName();
  // A company's own parent company runs on into its address block.
  if (type == ctPerson)
    text += kLF;
  text += addressBlock(c->Addresses()->PrimAddress()) + addressBlock(c->Addresses()->PrimEmail());
  for (int i = 0; i < c->Phones()->Count(); ++i)
    text += TCU::FormatPhoneNumberWithDesc(c->Phones()->GetPhone(i)) + kLF;

  TQVPropertyManager *pm = fDataFiller->PropertyManager();
  TQVTabList *tabs = pm ? pm->Tabs() : nullptr;
  // Only the first tab of the contact's own type is printed, then the loop ends. Each tab visited
  // adds a line break, so a match on the third tab has three breaks before its first property.
  for (int t = 0; tabs && t < tabs->Count(); ++t) {
    text += kLF;
    TQVTab *tab = tabs->GetTab(t);
    if (tab->TabType() != type)
      continue;
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; d < defs->Count(); ++d) {
      TQVPropDef *def = defs->GetPropDef(d);
      TQVProperty *prop = c->Properties()->PropertyByPropDefKey(def->DBKey());
      QString value;
      // A definition the contact has no property for is still listed, with nothing after the
      // equals sign. The same holds for a view that none of the branches below handles.
      if (prop) {
        if (QVPropView::IsLinked(def->View()))
          value = prop->IntegerValue() > 0 ? GetContactDisplayNameFromKey(prop->IntegerValue()) : QString();
        else if (def->View() == QVPropView::DateField)
          value = TQVPropertyValueText::DateText(prop->DateValue());
        else if (def->View() == QVPropView::EditField || def->View() == QVPropView::DropDownEditable ||
                 def->View() == QVPropView::DropDownReadOnly)
          value = TQVPropertyValueText::ValueText(prop, def->PropType());
      }
      text += def->Name() + QStringLiteral(" = ") + value + kLF;
    }
    break;
  }
  return text + kLF;
}

QString TQVDatamod::CopyPartsOfContactToClipBoard(const QStringList &fNaKeyList)
{
  if (!fDataFiller)
    return {};
  // No return may come between the two setBusy calls, or the busy state would stay on.
  setBusy(true);
  QString text;
  for (const QString &key : TQVSQL::CheckedKeys(fNaKeyList))
    text += contactClipboardText(key.toInt());
  setBusy(false);
  // The shared formatting writes CR LF; the clipboard takes the platform's
  // line ends.
  text.replace(QStringLiteral("\r\n"), QString(kLF));
  // Without a user interface nothing is copied, but the caller still gets the text.
  if (fUI)
    fUI->CopyToClipboard(text);
  return text;
}

// An unknown group leaves the list as it was, while a known group without members empties it.
void TQVDatamod::GenerateNAKeyControlListFromGRKey(TQVADOConnection *aADOCon, TDblStrList &aList, int aGRKey)
{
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
  // The links go before the tab they refer to. A failed statement is logged and does not stop the
  // next one.
  const QString k = QString::number(aPropTabID);
  for (const QString &sql : {QStringLiteral("delete from QV_PTAB_PID") + kCRLF + QStringLiteral(" where PP_PT_KEY = ") + k,
                             QStringLiteral("delete from QV_PTAB") + kCRLF + QStringLiteral(" where PT_KEY = ") + k}) {
    QString err;
    if (!DBConnection()->ExecuteSQL(sql, err))
      TQVSQLLog::Log(sql, err);
  }
}

// Removes only the link between the two; the rows of the tab and of the property definition stay.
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
    // In <abc> the closing bracket is at 4, so mid(1, 3) gives abc. Without a closing bracket the
    // name becomes empty.
    aName = close < 0 ? QString() : aName.mid(1, close - 1);
  }
  aName = aName.trimmed();
  parseEmail(aEmail);
}

void TQVDatamod::ParseRecipNameEmail(QString &aName, QString &aEmail)
{
  // A name that starts with the bracket is cut to nothing, and GetRecipNamesEmailsFromGWMsg then
  // uses the e-mail address as the name.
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
  for (int i = 1; i <= aGWMsg.RecipientCount(); ++i) {
    QString name = aGWMsg.RecipientDisplayName(i);
    QString email = aGWMsg.RecipientEmailAddress(i);
    ParseRecipNameEmail(name, email);
    if (name.isEmpty())
      name = email;
    // Both lists grow together, so the same index means the same recipient in each. A recipient
    // with neither name nor address is dropped; one with only a name is kept with an empty
    // address.
    if (!name.isEmpty()) {
      aNameList << name;
      aEmailList << email;
    }
  }
}

void TQVDatamod::AddContactListToLog(const QString &aSubject, const QString &aEmailAddress, QStringList &aErrorLog,
                                     TDblStrList &aContactList)
{
  // Both values go into one arg call, so a %2 inside the subject is not taken for a placeholder.
  aErrorLog << tr("Message: \"%1\" could not be added because the following people had the same email address "
                  "\"%2\".")
                   .arg(aSubject, aEmailAddress);
  for (int i = 0; i < aContactList.Count(); ++i)
    aErrorLog << QStringLiteral("\t") + aContactList.GetItem(2, i) + QStringLiteral("\t") + aContactList.GetItem(1, i);
  // The log is only added to, but the contact list is emptied, ready for the next message.
  aContactList.Clear();
}
