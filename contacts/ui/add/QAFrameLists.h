#pragma once

#include "FrameList.h"

class TfrmQAAddr;
class TfrmQAPhone;
class TfrmQAProp;
class TQVADOConnection;
class TQVDBDataFiller;
class TQVPropDef;
class TQVRegRdr;

class TQAPhoneFrameList : public TFrameList
{
public:
  explicit TQAPhoneFrameList(QWidget *aParent);
  // The new row's index; -1 without a parent.
  int AddRow(const QString &aDesc, TQVRegRdr *aRegRdr);
  TfrmQAPhone *Row(int aIndex) const;
  void ClearData();
};

class TQAAddrFrameList : public TFrameList
{
public:
  TQAAddrFrameList(QWidget *aParent, TQVDBDataFiller *aDataFiller);
  int AddRow(const QString &aDesc, TQVRegRdr *aRegRdr);
  TfrmQAAddr *Row(int aIndex) const;
  void ClearData();

private:
  TQVDBDataFiller *fDataFiller;
};

class TQAPropFrameList : public TFrameList
{
public:
  explicit TQAPropFrameList(QWidget *aParent);
  int AddRow(TQVADOConnection *aADOCon, TQVPropDef *aPropDef);
  TfrmQAProp *Row(int aIndex) const;
  void ClearData();
  // The widest description of the first half of the rows (the count
  // divided by 2, rounded down) and of the rest.
  void GetMaxDescWidth(int &aFirstHalf, int &aSecondHalf) const;
  // Every row's editor starts 5 pixels right of its column's widest
  // description.
  void AdjustDescSpacing();
};
