#pragma once

#include "VZFormRegRdr.h"

// The main window's remembered layout: position and size, the view, the
// contact grid's contact kind and sort field, the extended-view panel
// sizes and, per database, the filter templates chosen last.
class TQVMainRegRdr : public TVZFormRegRdr
{
public:
  TQVMainRegRdr();

  int MainViewIndex();
  void SetMainViewIndex(int aValue);
  int ContactFilterIndex();
  void SetContactFilterIndex(int aValue);
  // 1 display name, 2 first name, 3 last name, 4 company; a stored 0 reads 1.
  int SearchOn();
  void SetSearchOn(int aValue);
  int QVEVWidth();
  void SetQVEVWidth(int aValue);
  int QVEVPhoneHeight();
  void SetQVEVPhoneHeight(int aValue);
  int QVEVAddressHeight();
  void SetQVEVAddressHeight(int aValue);
  int QVEVPropertyHeight();
  void SetQVEVPropertyHeight(int aValue);
  int OPEVWidth();
  void SetOPEVWidth(int aValue);
  int OPEVMetaHeight();
  void SetOPEVMetaHeight(int aValue);
  int OPEVAddressHeight();
  void SetOPEVAddressHeight(int aValue);
  int OPEVPhoneHeight();
  void SetOPEVPhoneHeight(int aValue);
  int OPEVPropertyHeight();
  void SetOPEVPropertyHeight(int aValue);
  int OPEVHistoryHeight();
  void SetOPEVHistoryHeight(int aValue);
  // The contact grid's column layout as its header saved it; empty while
  // the user has not sized the columns.
  QByteArray MainGridLayout();
  void SetMainGridLayout(const QByteArray &aValue);
  int GetQVLastFT(const QString &aDbName);
  void SetQVLastFT(const QString &aDbName, int aValue);
  int GetOPLastFT(const QString &aDbName);
  void SetOPLastFT(const QString &aDbName, int aValue);

private:
  int readDbInt(const QString &aDbName, const QString &aName, int aDefault);
  void writeDbInt(const QString &aDbName, const QString &aName, int aValue);
};

// Splits a filter's statement text into its FROM part and its WHERE part
// (from "WHERE" on) at the first WHERE keyword that stands outside string
// literals, quoted names and parentheses, so that a literal or a subquery
// holding the word does not split the text. Without such a keyword the
// whole text is the FROM part and the WHERE part is empty.
void QVSplitFilterSQL(const QString &aSQL, QString &aFromText, QString &aWhereText);
