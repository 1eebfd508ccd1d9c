#pragma once

#include "RightsUtil.h"

#include <QCheckBox>
#include <QDialog>

#include <array>

class QLabel;
class QVBoxLayout;
class TQVRootRights;

// A right's box: a click moves an inherited right between grayed and
// ticked, any other between unticked and ticked.
class TQVRightCheckBox : public QCheckBox
{
  Q_OBJECT

public:
  TQVRightCheckBox(const QString &aText, QWidget *aParent);
  TQVRightState State() const;
  void SetState(TQVRightState aState);
  bool MayBeGrayed = false;

protected:
  void nextCheckState() override;
};

// The seven boxes of a rights editor and the mask they build.
class TQVRightsBoxes
{
public:
  void Create(QWidget *aParent, QVBoxLayout *aLayout, const std::function<void()> &aChanged = {});
  void ApplyView(const TRightsUtil &aUtil);
  // Sets every box from the mask; grayed where only the default grants.
  void SetFromMask(int aMask, bool aRootMode, int aDefaultRights);
  TQVRightCheckBox *Box(TQVRightBox aBox) const { return fBoxes[aBox]; }
  int Rights = 0;

private:
  std::array<TQVRightCheckBox *, rbCount> fBoxes{};
};

// Edits one rights mask: an area's default rights or one assigned right.
class TfrmEditRights : public QDialog
{
  Q_OBJECT

public:
  // The default form: aVariant picks the visible rights.
  TfrmEditRights(const QString &aCaption, int aVariant, int aRights, QWidget *aParent = nullptr);
  // The assigned form: the category's variant and its default rights.
  TfrmEditRights(const QString &aCategory, const QString &aItem, int aRights, TQVRootRights *aRootRights,
                 QWidget *aParent = nullptr);

  int Rights() const { return fBoxes.Rights; }
  TQVRightCheckBox *Box(TQVRightBox aBox) const { return fBoxes.Box(aBox); }

  QLabel *lblCategory = nullptr;
  QLabel *lblItemCaption = nullptr;
  QLabel *lblItem = nullptr;

private:
  void createWidgets();

  TQVRightsBoxes fBoxes;
  TRightsUtil fRightsUtil;
  bool fRootMode = false;
};

bool ShowEditRights(const QString &aCaption, int aVariant, int &aRights, QWidget *aParent = nullptr);
bool ShowEditRights(const QString &aCategory, const QString &aItem, int &aRights, TQVRootRights *aRootRights,
                    QWidget *aParent = nullptr);
