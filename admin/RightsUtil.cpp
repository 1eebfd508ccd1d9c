/*
 * Decides which right boxes an editor shows and under what captions, how a box's state relates to
 * the bits of a rights mask, and what a finished new-rights wizard stores. A variant setter hides
 * all boxes, then shows and captions its own; fBoxes is the only state kept, and the rest works on
 * its arguments. For a box, StateFor turns mask and default into a state, Next answers a click and
 * Apply puts the new state back into the mask. For the wizard, Result turns the choice into table,
 * key and rights, which Save hands to TQVSecurity.
 */
#include "RightsUtil.h"

#include "QVDataModule.h"
#include "QVSecurity.h"

#include <QStandardItem>

// Visible starts out true, so until a variant is set all seven boxes show, under their default
// captions.
TRightsUtil::TRightsUtil()
{
  for (int i = 0; i < rbCount; ++i)
    fBoxes[i].Caption = DefaultCaption(static_cast<TQVRightBox>(i));
}

int TRightsUtil::Bit(TQVRightBox aBox)
{
  // Indexed by the enum value, so the order must follow TQVRightBox: rbDelete is 2 and takes the
  // third entry. A right added to the enum without an entry here would get 0, a bit that no mask
  // can hold.
  static const int bits[rbCount] = {QVRightRead, QVRightWrite,    QVRightDelete,    QVRightModify,
                                    QVRightDMU,  QVRightPrinting, QVRightRemoteSync};
  return bits[aBox];
}

QString TRightsUtil::DefaultCaption(TQVRightBox aBox)
{
  switch (aBox) {
  case rbRead:
    return tr("&Read");
  case rbWrite:
    return tr("&Write");
  case rbDelete:
    return tr("&Delete");
  case rbModify:
    return tr("&Modify");
  case rbDMU:
    return tr("Document Merge &Utility");
  case rbPrinting:
    return tr("&Printing");
  // Both leave the switch for the return at the end, so rbCount, which names no box, also yields
  // the Remote Sync caption.
  case rbRemoteSync:
  case rbCount:
    break;
  }
  return tr("Remote &Sync");
}

QList<TQVRightBox> TRightsUtil::VisibleBoxes() const
{
  // The enum is walked upwards, so the boxes come out in screen order whatever order show was
  // given them in.
  QList<TQVRightBox> boxes;
  for (int i = 0; i < rbCount; ++i)
    if (fBoxes[i].Visible)
      boxes << static_cast<TQVRightBox>(i);
  return boxes;
}

// Replaces the visible set as a whole. A hidden box keeps its caption, so a SetVAR method has to
// caption each box it shows, or text from an earlier variant would appear.
void TRightsUtil::show(std::initializer_list<TQVRightBox> aBoxes)
{
  for (TQVRightBoxView &box : fBoxes)
    box.Visible = false;
  for (TQVRightBox box : aBoxes)
    fBoxes[box].Visible = true;
}

void TRightsUtil::SetVAR_GF()
{
  show({rbDMU, rbPrinting, rbRemoteSync});
  // These texts carry no "&", so the shortcut letters of the default captions go with them.
  caption(rbDMU, tr("Document Merge Utility"));
  caption(rbPrinting, tr("Printing Reports"));
  caption(rbRemoteSync, tr("Remote Sync"));
}

void TRightsUtil::SetVAR_CV_AllContacts()
{
  show({rbRead, rbWrite, rbDelete, rbModify});
  caption(rbRead, tr("Read (controls visibility of All Contacts)"));
  caption(rbWrite, tr("Write (controls Contact creation rights)"));
  caption(rbDelete, tr("Delete (controls Contact deletion rights)"));
  caption(rbModify, tr("Modify (doesn't apply to Properties)"));
}

// Write, which the All Contacts variant captions as the right to create contacts, is not shown for
// a single contact.
void TRightsUtil::SetVAR_CV_Individual()
{
  show({rbRead, rbDelete, rbModify});
  caption(rbRead, tr("Read (controls visibility of a Contact)"));
  caption(rbDelete, tr("Delete (controls Contact deletion rights)"));
  caption(rbModify, tr("Modify (doesn't apply to Properties)"));
}

void TRightsUtil::SetVAR_CV_Group()
{
  show({rbRead, rbDelete, rbModify});
  caption(rbRead, tr("Read (controls visibility of Contacts)"));
  caption(rbDelete, tr("Delete (controls Contact deletion rights)"));
  caption(rbModify, tr("Modify (doesn't apply to Properties)"));
}

void TRightsUtil::SetVAR_GR_AllGroups()
{
  show({rbRead, rbWrite, rbDelete, rbModify});
  caption(rbRead, tr("Read (controls visibility of Groups)"));
  caption(rbWrite, tr("Write (controls Group creation rights)"));
  caption(rbDelete, tr("Delete (controls Group deletion rights)"));
  caption(rbModify, tr("Modify (controls modification of Group names)"));
}

void TRightsUtil::SetVAR_GR_Group()
{
  show({rbRead, rbDelete, rbModify});
  caption(rbRead, tr("Read (controls visibility of Group)"));
  caption(rbDelete, tr("Delete (controls Group deletion rights)"));
  caption(rbModify, tr("Modify (controls modification of Group name)"));
}

void TRightsUtil::SetVAR_PF_AllProperties()
{
  show({rbRead, rbModify});
  caption(rbRead, tr("Read (controls visibility of All Properties)"));
  caption(rbModify, tr("Modify (controls modification of All Properties data)"));
}

void TRightsUtil::SetVAR_PF_Individual()
{
  show({rbRead, rbModify});
  caption(rbRead, tr("Read (controls visibility of Property)"));
  caption(rbModify, tr("Modify (controls modification of Property data)"));
}

void TRightsUtil::SetVAR_HI_AllHistories()
{
  show({rbRead, rbWrite});
  caption(rbRead, tr("Read (controls visibility of History)"));
  caption(rbWrite, tr("Write (controls History creation rights)"));
}

// The group and individual variants share the boxes and captions of the whole area, so a change to
// SetVAR_HI_AllHistories changes all three.
void TRightsUtil::SetVAR_HI_Group() { SetVAR_HI_AllHistories(); }
void TRightsUtil::SetVAR_HI_Individual() { SetVAR_HI_AllHistories(); }

void TRightsUtil::SetVAR_EV_AllEvents()
{
  show({rbRead, rbWrite});
  caption(rbRead, tr("Read (controls visibility of Events)"));
  caption(rbWrite, tr("Write (controls Event creation rights)"));
}

void TRightsUtil::SetVAR_EV_Group() { SetVAR_EV_AllEvents(); }
void TRightsUtil::SetVAR_EV_Individual() { SetVAR_EV_AllEvents(); }

bool TRightsUtil::SetVariantForCategory(const QString &aCategory)
{
  using Setter = void (TRightsUtil::*)();
  // The texts are compared exactly, case included, and are not translated, unlike those of
  // CategoryText. The two sets also differ: "Contact Visibility/Access" from there finds no entry
  // here, while "Contact Access" does.
  static const QList<QPair<QString, Setter>> variants = {
      {QStringLiteral("General Features"), &TRightsUtil::SetVAR_GF},
      {QStringLiteral("All Contacts"), &TRightsUtil::SetVAR_CV_AllContacts},
      {QStringLiteral("Contact Access"), &TRightsUtil::SetVAR_CV_Individual},
      {QStringLiteral("All Groups"), &TRightsUtil::SetVAR_GR_AllGroups},
      {QStringLiteral("Groups"), &TRightsUtil::SetVAR_GR_Group},
      {QStringLiteral("All Properties"), &TRightsUtil::SetVAR_PF_AllProperties},
      {QStringLiteral("Properties"), &TRightsUtil::SetVAR_PF_Individual},
      {QStringLiteral("All History"), &TRightsUtil::SetVAR_HI_AllHistories},
      {QStringLiteral("History"), &TRightsUtil::SetVAR_HI_Individual},
      {QStringLiteral("All Events"), &TRightsUtil::SetVAR_EV_AllEvents},
      {QStringLiteral("Events"), &TRightsUtil::SetVAR_EV_Individual},
  };
  for (const auto &variant : variants)
    if (variant.first == aCategory) {
      (this->*variant.second)();
      return true;
    }
  // No box has been touched at this point, so an object used before still shows its previous
  // variant.
  return false;
}

// Changes visibility only. After SetVAR_CV_AllContacts, for example, area 3 still shows Read with
// the caption about All Contacts; the default captions need a fresh object.
void TRightsUtil::SetVariantForDefaults(int aVariant)
{
  switch (aVariant) {
  case -1:
    show({rbDMU, rbPrinting, rbRemoteSync});
    break;
  case 0:
  case 1:
  case 2:
    show({rbRead, rbWrite, rbDelete, rbModify});
    break;
  case 3:
  case 4:
    show({rbRead, rbWrite});
    break;
  case 5:
    show({rbRead, rbModify});
    break;
  // An area outside -1 to 5 leaves the boxes as they were.
  default:
    break;
  }
}

// ---------------------------------------------------------------------------

bool TQVRightBoxRule::MayBeGrayed(bool aRootMode, int aDefaultRights, int aBit)
{
  return !aRootMode && (aDefaultRights & aBit) != 0;
}

TQVRightState TQVRightBoxRule::StateFor(int aMask, int aBit, bool aRootMode, int aDefaultRights)
{
  // The mask is asked first, so a bit set there shows ticked even when the default grants it too.
  // Outside root mode a clear bit that the default grants comes out grayed, never unticked.
  if ((aMask & aBit) != 0)
    return TQVRightState::Ticked;
  return MayBeGrayed(aRootMode, aDefaultRights, aBit) ? TQVRightState::Grayed : TQVRightState::Unticked;
}

TQVRightState TQVRightBoxRule::Next(TQVRightState aState, bool aMayBeGrayed)
{
  // Grayed and Unticked alike become Ticked. An unticked box that may be grayed therefore goes to
  // Ticked first and reaches Grayed with the second click.
  if (aState != TQVRightState::Ticked)
    return TQVRightState::Ticked;
  return aMayBeGrayed ? TQVRightState::Grayed : TQVRightState::Unticked;
}

int TQVRightBoxRule::Apply(int aMask, int aBit, TQVRightState aState)
{
  // Grayed clears the bit just as Unticked does; StateFor finds the gray again from the default
  // rights. With mask 5 and bit 4, Ticked keeps 5 and the other two states give 1.
  return aState == TQVRightState::Ticked ? (aMask | aBit) : (aMask & ~aBit);
}

// ---------------------------------------------------------------------------

TQVNewRightsResult TQVNewRights::Result(const TQVNewRightsChoice &aChoice, int aRights)
{
  TQVNewRightsResult r;
  r.Rights = aRights;
  switch (aChoice.Category) {
  case nrcGenFeatures:
    r.Table = QStringLiteral("GENFEATURES");
    break;
  case nrcContact:
    // Option 2 with key 15 gives NAME_MEMBER and 15, option 1 gives QV_NAME and 15. Option 0 puts
    // -1 in place of the key, so one left over from an earlier choice does not get through.
    r.Table = aChoice.Option == 2 ? QStringLiteral("NAME_MEMBER") : QStringLiteral("QV_NAME");
    r.Key = aChoice.Option == 0 ? -1 : aChoice.Key;
    break;
  case nrcGroups:
    r.Table = QStringLiteral("QV_GROUPS");
    r.Key = aChoice.Option == 0 ? -1 : aChoice.Key;
    break;
  case nrcProperties:
    r.Table = QStringLiteral("QV_PID");
    // Properties travel as a text list in PropKeys, and Key stays at its default of -1.
    r.PropKeys = aChoice.Option == 0 ? QStringLiteral("-1") : aChoice.PropKeyList;
    break;
  case nrcFullAccess:
    // Table stays empty and the rights passed in are dropped, because Save goes by this flag and
    // brings its own rights for each table.
    r.FullAccess = true;
    r.Rights = 0;
    break;
  }
  return r;
}

void TQVNewRights::Save(TQVADOConnection *aCon, const QString &aDN, const TQVNewRightsResult &aResult)
{
  // Without a connection or a directory entry to write for, nothing is stored.
  if (!aCon || aDN.isEmpty())
    return;
  if (aResult.FullAccess) {
    // Whatever was chosen before, full access is these four whole-table
    // rights; a second grant updates them.
    TQVSecurity::SaveAssignedRights(aCon, aDN, -1, -1, QStringLiteral("GENFEATURES"),
                                    QVRightDMU | QVRightPrinting | QVRightRemoteSync);
    TQVSecurity::SaveAssignedRights(aCon, aDN, -1, -1, QStringLiteral("QV_NAME"), QVFullItemRights);
    TQVSecurity::SaveAssignedRights(aCon, aDN, -1, -1, QStringLiteral("QV_GROUPS"), QVFullItemRights);
    TQVSecurity::SaveAssignedRights(aCon, aDN, -1, -1, QStringLiteral("QV_PID"), QVRightRead | QVRightModify);
    return;
  }
  // The "all properties" choice arrives as the one-entry list "-1", so it takes the same path as a
  // list of chosen keys such as "3,8".
  if (aResult.Table == QStringLiteral("QV_PID") && !aResult.PropKeys.isEmpty())
    TQVSecurity::SaveAssignedRightsMult(aCon, aDN, -1, aResult.PropKeys, aResult.Table, aResult.Rights);
  else if (!aResult.Table.isEmpty())
    TQVSecurity::SaveAssignedRights(aCon, aDN, -1, aResult.Key, aResult.Table, aResult.Rights);
}

// The selection may hold several cells of one row. Whichever cell was picked, the key is read from
// the arcSEKey column of its row, and each key is kept once, in the order first met.
QList<int> TQVNewRights::SelectedRightKeys(const QList<QStandardItem *> &aSelected)
{
  QList<int> keys;
  for (QStandardItem *item : aSelected) {
    if (!item || !item->parent())
      continue;
    QStandardItem *keyItem = item->parent()->child(item->row(), arcSEKey);
    // Stays false when the row has no key cell or its text is not a number, so such a row is
    // skipped like one with a negative key.
    bool ok = false;
    const int key = keyItem ? keyItem->text().toInt(&ok) : -1;
    if (ok && key >= 0 && !keys.contains(key))
      keys << key;
  }
  return keys;
}

QString TQVNewRights::DNDisplayName(const QString &aDN)
{
  // "CN=Sales,OU=Groups" is cut to "CN=Sales" here and to "Sales" below. A comma in first place
  // does not cut, as nothing would be left of the name.
  const int comma = aDN.indexOf(QLatin1Char(','));
  QString name = (comma > 0 ? aDN.left(comma) : aDN).trimmed();
  const int eq = name.indexOf(QLatin1Char('='));
  if (eq > 0)
    name = name.mid(eq + 1);
  return name;
}

QString TQVNewRights::CategoryText(TQVNewRightsCategory aCategory)
{
  switch (aCategory) {
  case nrcGenFeatures:
    return tr("General Features");
  case nrcContact:
    return tr("Contact Visibility/Access");
  case nrcGroups:
    return tr("Groups");
  case nrcProperties:
    return tr("Properties");
  case nrcFullAccess:
    break;
  }
  return tr("Full Access");
}

QString TQVNewRights::AllContactsTaken(const QString &aName)
{
  // The two sentences are translated separately and joined as they are, so the spaces ending the
  // first one must survive translation.
  return tr("LDAP Entry \"%1\" already has an \"All Contacts\" security right.  ").arg(aName) +
         tr("Only one \"All Contacts\" security right is allowed per LDAP entry.");
}

QString TQVNewRights::AllGroupsTaken(const QString &aName)
{
  return tr("LDAP Entry \"%1\" already has an \"All Groups\" security right.  ").arg(aName) +
         tr("Only one \"All Groups\" security right is allowed per LDAP entry.");
}

QString TQVNewRights::AllPropertiesTaken(const QString &aName)
{
  return tr("LDAP Entry \"%1\" already has an \"All Properties\" security right.  ").arg(aName) +
         tr("Only one \"All Property\" security right is allowed per LDAP entry.");
}

QString TQVNewRights::GenFeaturesTaken(const QString &aName)
{
  return tr("LDAP entry \"%1\" already has a General Features security right.  ").arg(aName) +
         tr("Please chose a different security type.");
}

QString TQVNewRights::MissingInformation()
{
  return tr("You need to enter all the information for the current ") + tr("category option, before continuing.");
}
