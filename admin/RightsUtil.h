#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class TQVADOConnection;
class QStandardItem;

// The seven rights the rights editors show, in their order on screen.
enum TQVRightBox { rbRead, rbWrite, rbDelete, rbModify, rbDMU, rbPrinting, rbRemoteSync, rbCount };

// What one check box of a rights editor shows.
struct TQVRightBoxView
{
  bool Visible = true;
  QString Caption;
};

// Which rights a rights category shows and what each of them controls.
class TRightsUtil
{
  Q_DECLARE_TR_FUNCTIONS(TRightsUtil)

public:
  TRightsUtil();

  static int Bit(TQVRightBox aBox);
  static QString DefaultCaption(TQVRightBox aBox);

  const TQVRightBoxView &Box(TQVRightBox aBox) const { return fBoxes[aBox]; }
  QList<TQVRightBox> VisibleBoxes() const;

  void SetVAR_GF();
  void SetVAR_CV_AllContacts();
  void SetVAR_CV_Individual();
  void SetVAR_CV_Group();
  void SetVAR_GR_AllGroups();
  void SetVAR_GR_Group();
  void SetVAR_PF_AllProperties();
  void SetVAR_PF_Individual();
  void SetVAR_HI_AllHistories();
  void SetVAR_HI_Group();
  void SetVAR_HI_Individual();
  void SetVAR_EV_AllEvents();
  void SetVAR_EV_Group();
  void SetVAR_EV_Individual();

  // The variant of an assigned right's category text (exact); any other
  // text leaves every right shown. False when the text names none.
  bool SetVariantForCategory(const QString &aCategory);
  // The visible rights of a default-rights area: -1 general features; 0, 1
  // and 2 read to modify; 3 and 4 read and write; 5 read and modify.
  // Captions stay as they are.
  void SetVariantForDefaults(int aVariant);

private:
  void show(std::initializer_list<TQVRightBox> aBoxes);
  void caption(TQVRightBox aBox, const QString &aText) { fBoxes[aBox].Caption = aText; }

  std::array<TQVRightBoxView, rbCount> fBoxes;
};

// The three states of a right's box: ticked grants it, unticked refuses
// it, grayed shows that the category's default grants it.
enum class TQVRightState { Unticked, Ticked, Grayed };

class TQVRightBoxRule
{
public:
  TQVRightBoxRule() = delete;

  // Only an assigned right whose default grants the bit may show grayed.
  static bool MayBeGrayed(bool aRootMode, int aDefaultRights, int aBit);
  // The box of a bit for a mask.
  static TQVRightState StateFor(int aMask, int aBit, bool aRootMode, int aDefaultRights);
  // What a click makes of a box: an inherited right moves between grayed
  // and ticked, any other between unticked and ticked.
  static TQVRightState Next(TQVRightState aState, bool aMayBeGrayed);
  // The mask after a box shows a state: only a tick sets the bit.
  static int Apply(int aMask, int aBit, TQVRightState aState);
};

// What the new-rights wizard was asked for.
enum TQVNewRightsCategory { nrcGenFeatures, nrcContact, nrcGroups, nrcProperties, nrcFullAccess };

struct TQVNewRightsChoice
{
  TQVNewRightsCategory Category = nrcGenFeatures;
  // Contact: 0 all, 1 individual, 2 group; groups: 0 all, 1 one group;
  // properties: 0 all, 1 the chosen ones.
  int Option = 0;
  int Key = -1;          // the chosen contact or group
  QString PropKeyList;   // comma list of the chosen property keys
};

// What the wizard hands back when it finishes.
struct TQVNewRightsResult
{
  QString Table;
  bool FullAccess = false;
  QString PropKeys;
  int Rights = 0;
  int Key = -1;
};

class TQVNewRights
{
  Q_DECLARE_TR_FUNCTIONS(TQVNewRights)

public:
  TQVNewRights() = delete;

  static TQVNewRightsResult Result(const TQVNewRightsChoice &aChoice, int aRights);
  // Writes the rows of a finished wizard for a directory entry: four
  // whole-table rows for full access, one per property key, else one.
  static void Save(TQVADOConnection *aCon, const QString &aDN, const TQVNewRightsResult &aResult);
  // The security keys of the selected rows that are rights (category nodes
  // have no parent and are skipped).
  static QList<int> SelectedRightKeys(const QList<QStandardItem *> &aSelected);

  // The name of a directory entry: the text before the first comma,
  // trimmed, without the attribute before its first "=".
  static QString DNDisplayName(const QString &aDN);
  static QString CategoryText(TQVNewRightsCategory aCategory);
  static QString AllContactsTaken(const QString &aName);
  static QString AllGroupsTaken(const QString &aName);
  static QString AllPropertiesTaken(const QString &aName);
  static QString GenFeaturesTaken(const QString &aName);
  static QString MissingInformation();
};
