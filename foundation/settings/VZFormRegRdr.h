#pragma once

#include "QVSettingsNames.h"
#include "VZRegistry.h"

#include <QByteArray>
#include <QSize>
#include <functional>

// Base of the per-form settings readers: a form's height, width, top and
// left position under its own key below "Options\Forms", with defaults that
// centre the window on the screen, and the window's own geometry state
// beside them. The windows apply them (QVRestoreFormGeometry).
class TVZFormRegRdr : public TVZRegistry
{
public:
  ~TVZFormRegRdr() override;

  int FormHeight();
  void SetFormHeight(int aValue);
  int FormWidth();
  void SetFormWidth(int aValue);
  int FormTopPosition();
  void SetFormTopPosition(int aValue);
  int FormLeftPosition();
  void SetFormLeftPosition(int aValue);
  // The window's own geometry state (placement, size, maximized) as the
  // toolkit saves it; empty when none was stored. The four numbers above
  // are kept beside it for readers of the older format.
  QByteArray FormGeometry();
  void SetFormGeometry(const QByteArray &aValue);
  // Whether a size was ever stored for the form.
  bool HasStoredSize();

  const QString &FormRegPath() const { return fFormRegPath; }
  int DefaultFormHeight() const { return fDefaultFormHeight; }
  int DefaultFormWidth() const { return fDefaultFormWidth; }
  int DefaultFormTopPos() const { return fDefaultFormTopPos; }
  int DefaultFormLeftPos() const { return fDefaultFormLeftPos; }

  // The size of the screen windows are centred on: the source when one is
  // set, else the primary screen of a graphical program, else 1024 by 768.
  static void SetScreenSizeSource(std::function<QSize()> aSource);
  static QSize ScreenSize();

protected:
  // aFormKey: the form's key below "Options\Forms"; a default size of 0 by
  // 0 when the form has none. Reading the size here opens (and so creates)
  // the form's key.
  TVZFormRegRdr(const QString &aFormKey, int aDefaultHeight, int aDefaultWidth);

  bool readBool(const QString &aName, bool aDefault);
  void writeBool(const QString &aName, bool aValue);
  int readInt(const QString &aName, int aDefault);
  void writeInt(const QString &aName, int aValue);
  QString readString(const QString &aName, const QString &aDefault);
  void writeString(const QString &aName, const QString &aValue);
  void openForm();

private:
  QString fFormRegPath;
  int fDefaultFormHeight = 0;
  int fDefaultFormWidth = 0;
  int fDefaultFormTopPos = 0;
  int fDefaultFormLeftPos = 0;
};

// An own value of a reader: a getter with its default and a Set setter.
#define QV_FORM_BOOL(Name, Value, Default)                                                                   \
  bool Name() { return readBool(QVRegValue::Value, Default); }                                               \
  void Set##Name(bool aValue) { writeBool(QVRegValue::Value, aValue); }
#define QV_FORM_INT(Name, Value, Default)                                                                    \
  int Name() { return readInt(QVRegValue::Value, Default); }                                                 \
  void Set##Name(int aValue) { writeInt(QVRegValue::Value, aValue); }
#define QV_FORM_STRING(Name, Value, Default)                                                                 \
  QString Name() { return readString(QVRegValue::Value, Default); }                                          \
  void Set##Name(const QString &aValue) { writeString(QVRegValue::Value, aValue); }

class TCLViewRegRdr : public TVZFormRegRdr
{
public:
  TCLViewRegRdr() : TVZFormRegRdr(QVRegKey::frmCallListView, 580, 735) {}
  QV_FORM_BOOL(AutoPromptBlankPhone, AutoPrompt, true)
  QV_FORM_INT(HistoryHeight, HistoryPanelHeight, 150)
};

class TFormTemplateRegRdr : public TVZFormRegRdr
{
public:
  TFormTemplateRegRdr() : TVZFormRegRdr(QVRegKey::frmFormTemplate, 450, 600) {}
};

class TContactCommentsDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactCommentsDisplayRegRdr() : TVZFormRegRdr(QVRegKey::frmContactCommentsDisplay, 0, 0) {}
};

class TContactEventsDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactEventsDisplayRegRdr() : TVZFormRegRdr(QVRegKey::frmContactEventsDisplay, 0, 0) {}
  // 0 when the value does not exist; a value of another type raises
  // ERegistryException.
  int DisplayedEventType();
  void SetDisplayedEventType(int aValue) { writeInt(QVRegValue::DisplayedEventType, aValue); }
  QV_FORM_INT(RichEditHeight, RichEditHeight, 113)
};

class TSendEmailRegRdr : public TVZFormRegRdr
{
public:
  TSendEmailRegRdr() : TVZFormRegRdr(QVRegKey::frmSendEmail, 421, 658) {}
};

class TQVAddressBookRegRdr : public TVZFormRegRdr
{
public:
  TQVAddressBookRegRdr() : TVZFormRegRdr(QVRegKey::frmQVAddressBook, 430, 705) {}
  QV_FORM_INT(ContactFilter, ContactFilter, 1)
  QV_FORM_INT(SearchOn, SearchOn, 1)
  QV_FORM_INT(SideBarWidth, SideBarWidth, 120)
};

class TGroupViewRegRdr : public TVZFormRegRdr
{
public:
  TGroupViewRegRdr() : TVZFormRegRdr(QVRegKey::frmGroupView, 580, 735) {}
  QV_FORM_INT(EVAddressHeight, EVAddressHeight, 90)
  QV_FORM_INT(EVCompanyPhoneHeight, EVCompanyPhoneHeight, 80)
  QV_FORM_INT(EVContactPhoneHeight, EVContactPhoneHeight, 72)
  QV_FORM_INT(EVPropertyHeight, EVPropertyHeight, 105)
};

class TPlaceReceiveCallRegRdr : public TVZFormRegRdr
{
public:
  TPlaceReceiveCallRegRdr() : TVZFormRegRdr(QVRegKey::frmPlaceReceiveCall, 366, 573) {}
};

class TGroupSingleSelectRegRdr : public TVZFormRegRdr
{
public:
  TGroupSingleSelectRegRdr() : TVZFormRegRdr(QVRegKey::frmGroupSingleSelect, 330, 450) {}
};

class TDMUFieldListRegRdr : public TVZFormRegRdr
{
public:
  TDMUFieldListRegRdr() : TVZFormRegRdr(QVRegKey::frmDMUFieldList, 414, 268) {}
};

class TDMUMainRegRdr : public TVZFormRegRdr
{
public:
  TDMUMainRegRdr() : TVZFormRegRdr(QVRegKey::frmDMUMain, 310, 640) {}
};

class TContactHistoryDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactHistoryDisplayRegRdr() : TVZFormRegRdr(QVRegKey::frmContactHistoryDisplay, 0, 0) {}
  QV_FORM_INT(DisplayedHistoryType, DisplayedHistoryType, 0)
  QV_FORM_INT(RichEditHeight, RichEditHeight, 133)
};

class TContactResultsRegRdr : public TVZFormRegRdr
{
public:
  TContactResultsRegRdr() : TVZFormRegRdr(QVRegKey::frmContactResults, 275, 520) {}
};

class THistoryNoteRegRdr : public TVZFormRegRdr
{
public:
  THistoryNoteRegRdr() : TVZFormRegRdr(QVRegKey::frmHistoryNote, 450, 600) {}
};

class TQVOptionsRegRdr : public TVZFormRegRdr
{
public:
  TQVOptionsRegRdr() : TVZFormRegRdr(QVRegKey::frmQVOptions, 610, 854) {}
  // The page and sub-page the options dialog showed last.
  QV_FORM_STRING(LastTab, LastTab, QString())
  QV_FORM_STRING(LastSubTab, LastSubTab, QString())
};

class TFilterViewRegRdr : public TVZFormRegRdr
{
public:
  TFilterViewRegRdr() : TVZFormRegRdr(QVRegKey::frmFilterView, 580, 735) {}
  QV_FORM_INT(ContactEVAddressHeight, ContactAddressHeight, 90)
  QV_FORM_INT(ContactOrgEVPhoneHeight, ContactOrgEVPhoneHeight, 80)
  QV_FORM_INT(ContactEVPhoneHeight, ContactEVPhoneHeight, 72)
  QV_FORM_INT(ContactEVPropertyHeight, ContactPropertyHeight, 105)
  QV_FORM_INT(OppEVAddressHeight, OppEVAddressHeight, 90)
  QV_FORM_INT(OppEVHistoryHeight, OppEVHistoryHeight, 100)
  QV_FORM_INT(OppEVMetaHeight, OppEVMetaHeight, 110)
  QV_FORM_INT(OppEVPhoneHeight, OppEVPhoneHeight, 72)
  QV_FORM_INT(OppEVPropertyHeight, OppEVPropertyHeight, 105)
};

class TWizardRegRdr : public TVZFormRegRdr
{
public:
  TWizardRegRdr() : TVZFormRegRdr(QVRegKey::frmWizard, 353, 631) {}
};
