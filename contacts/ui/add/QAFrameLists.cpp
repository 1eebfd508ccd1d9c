/*
 * Keeps the phone, address and property rows of quick add as three lists over a common TFrameList.
 * Each constructor gives the base a factory for its own row type; AddRow appends a frame through
 * it and initialises the frame at once, and Row gives typed access. The property list also lines
 * up the descriptions of its two columns.
 */
#include "QAFrameLists.h"

#include "QAAddrFrame.h"
#include "QAPhoneFrame.h"
#include "QAPropFrame.h"

TQAPhoneFrameList::TQAPhoneFrameList(QWidget *aParent)
    : TFrameList(aParent, [](QWidget *aOwner) { return new TfrmQAPhone(aOwner); })
{
}

int TQAPhoneFrameList::AddRow(const QString &aDesc, TQVRegRdr *aRegRdr)
{
  const int index = AppendFrame();
  if (index >= 0)
    Row(index)->Init(aDesc, aRegRdr);
  return index;
}

TfrmQAPhone *TQAPhoneFrameList::Row(int aIndex) const
{
  // The cast holds because the factory in the constructor creates nothing but TfrmQAPhone frames.
  return static_cast<TfrmQAPhone *>(Frame(aIndex));
}

void TQAPhoneFrameList::ClearData()
{
  for (int i = 0; i < Count(); ++i)
    Row(i)->ClearForm();
}

TQAAddrFrameList::TQAAddrFrameList(QWidget *aParent, TQVDBDataFiller *aDataFiller)
    : TFrameList(aParent, [](QWidget *aOwner) { return new TfrmQAAddr(aOwner); }), fDataFiller(aDataFiller)
{
}

int TQAAddrFrameList::AddRow(const QString &aDesc, TQVRegRdr *aRegRdr)
{
  const int index = AppendFrame();
  // A negative index means no frame was appended, so there is no row to initialise and the caller
  // gets the index unchanged.
  if (index >= 0)
    Row(index)->Init(aDesc, aRegRdr, fDataFiller);
  return index;
}

TfrmQAAddr *TQAAddrFrameList::Row(int aIndex) const
{
  return static_cast<TfrmQAAddr *>(Frame(aIndex));
}

void TQAAddrFrameList::ClearData()
{
  for (int i = 0; i < Count(); ++i)
    Row(i)->ClearForm();
}

TQAPropFrameList::TQAPropFrameList(QWidget *aParent)
    : TFrameList(aParent, [](QWidget *aOwner) { return new TfrmQAProp(aOwner); })
{
}

int TQAPropFrameList::AddRow(TQVADOConnection *aADOCon, TQVPropDef *aPropDef)
{
  const int index = AppendFrame();
  if (index >= 0)
    Row(index)->Init(aADOCon, aPropDef);
  return index;
}

TfrmQAProp *TQAPropFrameList::Row(int aIndex) const
{
  return static_cast<TfrmQAProp *>(Frame(aIndex));
}

void TQAPropFrameList::ClearData()
{
  for (int i = 0; i < Count(); ++i)
    Row(i)->ClearForm();
}

void TQAPropFrameList::GetMaxDescWidth(int &aFirstHalf, int &aSecondHalf) const
{
  aFirstHalf = 0;
  aSecondHalf = 0;
  // With 5 rows half is 2: rows 0 and 1 count for the first width, rows 2 to 4 for the second.
  // TfrmQuickAdd::addPropertyRows splits its columns by the same rule, and the two must stay
  // alike.
  const int half = Count() / 2;
  for (int i = 0; i < Count(); ++i) {
    int &widest = i < half ? aFirstHalf : aSecondHalf;
    widest = qMax(widest, Row(i)->GetPropertyDescWidth());
  }
}

void TQAPropFrameList::AdjustDescSpacing()
{
  int first = 0, second = 0;
  GetMaxDescWidth(first, second);
  const int half = Count() / 2;
  // With widest descriptions of 80 and 120 the rows get 85 and 125, and AdjustComponents takes the
  // 5 off again for the label.
  for (int i = 0; i < Count(); ++i)
    Row(i)->AdjustComponents((i < half ? first : second) + 5);
}
