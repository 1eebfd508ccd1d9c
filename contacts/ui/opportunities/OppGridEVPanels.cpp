// The opportunity grid's extended view: its sections, their order and heights, and what they show of the focused
// opportunity.
#include "OppGridEV.h"

#include "IQVContactsHost.h"

#include "QVDateTime.h"
#include "CustomMsg.h"
#include "ContactHistoryRules.h"
#include "GroupPickers.h"
#include "ProgressBarScreen.h"
#include "QVBusyCursor.h"
#include "QVCollaboration.h"
#include "QVContactManager.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVExecuteEV.h"
#include "QVGridModel.h"
#include "QVIcons.h"
#include "QVLDAPCon.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "IQVOutputHost.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichTextRTF.h"
#include "SelectEmailAddr.h"
#include "VZUtils.h"
#include "internal/OppGridDetails_p.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The sections in the design's order, as the settings name them.
const char *const kSections[] = {"Opportunity Details", "Opportunity Properties", "Opportunity Owner Phone",
                                 "Opportunity Owner Address", "Opportunity History"};
// Indexed like kSections and by the values of TOppEVSection, so the three must keep the same
// order. InitEV uses these as starting heights in pixels.
const int kStartHeights[] = {110, 105, 72, 90, 100};

// A date-time field as the details show it.
QString dateText(const QVariant &aValue)
{
  // A null date shows as blank. A value that can't be read as a date-time is shown as its plain
  // text, so it isn't lost.
  if (aValue.isNull())
    return {};
  const QDateTime at = aValue.toDateTime();
  return at.isValid() ? QVDateTime::ShortDateTimeText(at) : aValue.toString();
}

} // namespace

// The panel has to be made visible first, because ActivateEVComps returns at once while it is
// hidden.
void TfrmOppGridEV::SetExtendedViewVisible(bool aVisible)
{
  pnlEVLeft->setVisible(aVisible);
  if (aVisible)
    ActivateEVComps();
}

// Maps a section to its widget, with null for a value outside the enum.
QWidget *TfrmOppGridEV::section(TOppEVSection aSection) const
{
  switch (aSection) {
  case oesDetails:
    return vgDetails;
  case oesProperties:
    return inspecProp;
  case oesPhone:
    return tlPhone;
  case oesAddress:
    return tlAddr;
  case oesHistory:
    return reHistory;
  }
  return nullptr;
}

bool TfrmOppGridEV::SectionShown(TOppEVSection aSection) const
{
  // aSection must be one of the enum's values, as the result of section() is used without a test.
  // isHidden reflects the section's own setting, so the answer is right even while the window or
  // the panel around it isn't on screen.
  return !section(aSection)->isHidden();
}

// Lays out the sections from the stored list, where column 1 is the name and column 2 is "1" for a
// shown section. The order of the list becomes the order on screen; unknown names are ignored and
// a repeated name counts once.
void TfrmOppGridEV::InitEV()
{
  const TDblStrList &info = fRegRdr->EVOppInfo();
  QList<int> order, heights;
  for (int i = 0; i < info.Count(); ++i) {
    const QString name = info.GetItem(1, i);
    for (int s = 0; s < 5; ++s)
      if (name == QLatin1String(kSections[s]) && !order.contains(s) && info.GetItem(2, i) == QLatin1String("1"))
        order << s;
  }
  // Every section is hidden first, so those missing from the list, or not marked as shown, stay
  // out of sight.
  for (int s = 0; s < 5; ++s)
    section(TOppEVSection(s))->hide();
  for (int i = 0; i < order.size(); ++i) {
    QWidget *w = section(TOppEVSection(order.at(i)));
    // A splitter moves a widget it already holds when it is inserted again, so this reorders the
    // sections without creating any.
    pnlEVLeft->insertWidget(i, w);
    w->show();
    heights << kStartHeights[order.at(i)];
    // The last shown section fills the rest.
    pnlEVLeft->setStretchFactor(i, i == order.size() - 1 ? 1 : 0);
  }
  if (!heights.isEmpty()) {
    // The last section gets at least 400. With history and then details shown, the heights start
    // as 100 and 110 and become 100 and 400.
    heights.last() = qMax(heights.last(), 400);
    pnlEVLeft->setSizes(heights);
  }
}

// Fills the panel for the focused row: first the details from the grid's own model, then the other
// sections through oppEV, which needs a connection. It does nothing while the grid is filling or
// the panel is hidden.
void TfrmOppGridEV::ActivateEVComps()
{
  if (fFilling || pnlEVLeft->isHidden())
    return;
  const int row = currentRow();
  for (int i = 0; i < int(std::size(kDetails)); ++i) {
    QString text;
    // Without a focused row, or for an entry without a field name, the text stays blank and clears
    // what the last row left there.
    if (row >= 0 && *kDetails[i].Field) {
      const QVariant v = fModel->Value(row, QLatin1String(kDetails[i].Field));
      const QString field = QLatin1String(kDetails[i].Field);
      // The field's name decides the format. A name containing DOLLAR is shown as a number in the
      // user's locale, with null as blank and not 0; one ending in _BY is plain text; the rest go
      // through dateText.
      text = field.contains(QLatin1String("DOLLAR")) ? (v.isNull() ? QString() : QLocale().toString(v.toDouble()))
             : field.endsWith(QLatin1String("_BY"))  ? v.toString()
                                                     : dateText(v);
    }
    // The table owns its items and deletes the one this replaces.
    vgDetails->setItem(i, 0, new QTableWidgetItem(text));
  }
  if (!fDatamod.DBConnection())
    return;
  // Created on first use and then kept. It is bound to the models and the history document, so
  // these have to outlive it.
  if (!oppEV)
    oppEV = std::make_unique<TExecuteOppEV>(fPropModel, fPhoneModel, fAddrModel, reHistory->document(),
                                            [](QTextDocument &aDocument, const QString &aRTF) {
                                              TQVRTF::ReadRTF(aDocument, aRTF);
                                            });
  // Mind the order of the callbacks: phone, address, properties, history. It is not the order of
  // TOppEVSection.
  oppEV->SetShown([this] { return SectionShown(oesPhone); }, [this] { return SectionShown(oesAddress); },
                  [this] { return SectionShown(oesProperties); }, [this] { return SectionShown(oesHistory); });
  oppEV->FillEV(fDatamod.DBConnection(), NAKey(), OOKey(), fRegRdr->EVOppProperties(),
                fRegRdr->EVOppNumOfHistories());
}
