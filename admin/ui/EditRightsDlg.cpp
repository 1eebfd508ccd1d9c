/*
 * Shows a rights mask as a column of three-state boxes and turns the user's clicks back into a
 * mask. TQVRightsBoxes holds the mask and the boxes, TRightsUtil supplies captions, visibility and
 * bits, and TQVRightBoxRule decides the states. The dialog has one constructor for default rights
 * and one for an assigned right, which differ in the variant they choose and in the defaults they
 * compare with. The two ShowEditRights functions run it and hand the mask back.
 */
#include "EditRightsDlg.h"

#include "QVSecurity.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Qt::CheckState qtState(TQVRightState aState)
{
  switch (aState) {
  case TQVRightState::Ticked:
    return Qt::Checked;
  case TQVRightState::Grayed:
    return Qt::PartiallyChecked;
  case TQVRightState::Unticked:
    break;
  }
  return Qt::Unchecked;
}

} // namespace

TQVRightCheckBox::TQVRightCheckBox(const QString &aText, QWidget *aParent) : QCheckBox(aText, aParent)
{
  // Lets the box hold the grayed state; which clicks can reach it is left to nextCheckState().
  setTristate(true);
}

TQVRightState TQVRightCheckBox::State() const
{
  switch (checkState()) {
  case Qt::Checked:
    return TQVRightState::Ticked;
  case Qt::PartiallyChecked:
    return TQVRightState::Grayed;
  case Qt::Unchecked:
    break;
  }
  return TQVRightState::Unticked;
}

void TQVRightCheckBox::SetState(TQVRightState aState)
{
  setCheckState(qtState(aState));
}

// Qt calls this on a click. The override replaces Qt's own cycle through three states with the
// rule, which needs MayBeGrayed to be set for this right beforehand.
void TQVRightCheckBox::nextCheckState()
{
  SetState(TQVRightBoxRule::Next(State(), MayBeGrayed));
}

void TQVRightsBoxes::Create(QWidget *aParent, QVBoxLayout *aLayout, const std::function<void()> &aChanged)
{
  // Indexed by TQVRightBox, so the order here must follow that enum's values from 0 to rbCount -
  // 1.
  static const char *names[rbCount] = {"cedRead", "cedWrite", "cedDelete", "cedModify",
                                       "cedDMU",  "cedPrinting", "cedRemoteSync"};
  for (int i = 0; i < rbCount; ++i) {
    const auto right = static_cast<TQVRightBox>(i);
    auto *box = new TQVRightCheckBox(TRightsUtil::DefaultCaption(right), aParent);
    box->setObjectName(QLatin1String(names[i]));
    aLayout->addWidget(box);
    // aParent owns the box; the array only points to it.
    fBoxes[i] = box;
    // Only a user's click changes the mask; setting the boxes does not.
    QObject::connect(box, &QCheckBox::clicked, aParent, [this, box, right, aChanged] {
      // Qt emits clicked after the state has changed, so State() is already the new one. The
      // lambda holds this, so the object must stay at its address for as long as the boxes can be
      // clicked.
      Rights = TQVRightBoxRule::Apply(Rights, TRightsUtil::Bit(right), box->State());
      if (aChanged)
        aChanged();
    });
  }
}

// Hiding a box does not touch its bit in Rights.
void TQVRightsBoxes::ApplyView(const TRightsUtil &aUtil)
{
  for (int i = 0; i < rbCount; ++i) {
    const TQVRightBoxView &view = aUtil.Box(static_cast<TQVRightBox>(i));
    fBoxes[i]->setText(view.Caption);
    fBoxes[i]->setVisible(view.Visible);
  }
}

void TQVRightsBoxes::SetFromMask(int aMask, bool aRootMode, int aDefaultRights)
{
  // The mask is taken over whole and not rebuilt from the boxes, so a dialog saved without a click
  // returns the value it was given.
  Rights = aMask;
  for (int i = 0; i < rbCount; ++i) {
    const int bit = TRightsUtil::Bit(static_cast<TQVRightBox>(i));
    fBoxes[i]->MayBeGrayed = TQVRightBoxRule::MayBeGrayed(aRootMode, aDefaultRights, bit);
    fBoxes[i]->SetState(TQVRightBoxRule::StateFor(aMask, bit, aRootMode, aDefaultRights));
  }
}

TfrmEditRights::TfrmEditRights(const QString &aCaption, int aVariant, int aRights, QWidget *aParent)
    : QDialog(aParent), fRootMode(true)
{
  createWidgets();
  lblCategory->setText(aCaption);
  lblItemCaption->hide();
  lblItem->hide();
  fRightsUtil.SetVariantForDefaults(aVariant);
  fBoxes.ApplyView(fRightsUtil);
  fBoxes.SetFromMask(aRights, true, 0);
}

TfrmEditRights::TfrmEditRights(const QString &aCategory, const QString &aItem, int aRights,
                               TQVRootRights *aRootRights, QWidget *aParent)
    : QDialog(aParent)
{
  createWidgets();
  lblCategory->setText(aCategory);
  lblItem->setText(aItem);
  fRightsUtil.SetVariantForCategory(aCategory);
  fBoxes.ApplyView(fRightsUtil);
  // Without root rights the defaults are 0, so no right counts as inherited.
  fBoxes.SetFromMask(aRights, false, aRootRights ? aRootRights->Rights() : 0);
}

void TfrmEditRights::createWidgets()
{
  setObjectName(QStringLiteral("frmEditRights"));
  setWindowTitle(tr("Edit Access Rights"));
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Category:"), this), 0, 0);
  lblCategory = new QLabel(this);
  lblCategory->setObjectName(QStringLiteral("lblCategory"));
  grid->addWidget(lblCategory, 0, 1);
  lblItemCaption = new QLabel(tr("Item:"), this);
  grid->addWidget(lblItemCaption, 1, 0);
  lblItem = new QLabel(this);
  lblItem->setObjectName(QStringLiteral("lblItem"));
  grid->addWidget(lblItem, 1, 1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  // ApplyView() and SetFromMask() dereference the boxes made here, which is why both constructors
  // call createWidgets() first.
  fBoxes.Create(this, layout);
  layout->addStretch(1);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *save = buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("btnSave"));
  save->setDefault(true);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

bool ShowEditRights(const QString &aCaption, int aVariant, int &aRights, QWidget *aParent)
{
  TfrmEditRights dlg(aCaption, aVariant, aRights, aParent);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // Written only after Accepted; on cancel the caller's mask keeps its value.
  aRights = dlg.Rights();
  return true;
}

bool ShowEditRights(const QString &aCategory, const QString &aItem, int &aRights, TQVRootRights *aRootRights,
                    QWidget *aParent)
{
  TfrmEditRights dlg(aCategory, aItem, aRights, aRootRights, aParent);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  aRights = dlg.Rights();
  return true;
}
