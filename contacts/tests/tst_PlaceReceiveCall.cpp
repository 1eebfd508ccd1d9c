// The call recording and dialling rules without windows: dial strings and
// the desktop address, the call timer on a fake clock, and calls stored as
// contact and opportunity history on every engine.

#include "ContactHistoryRules.h"
#include "IQVContactsHost.h"
#include "QVFakeFillerRights.h"
#include "PlaceReceiveCallCore.h"
#include "QVDialler.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVFillerRights.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVPrompts.h"
#include "QVTapiDataMod.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <memory>

namespace
{

// Calls are checked at three levels: the text rules for dial strings and subjects, dialling
// through a recording device with fake windows and prompts, and calls saved through a data filler
// and loaded again on each engine. The fakes are installed globally while their objects live, so a
// test creates them before the step it watches. Stored calls take their time from a clock function
// over a fixture variable, which tests move by hand. Times count in days, so a second is 1/86400
// and a length divided by it is in seconds.
constexpr double kSecond = 1.0 / 86400.0;

// Dialling's windows as the contacts host opens them, installed while it
// lives; a window a test leaves unset chooses nothing and opens no form.
struct TTapiWindows : IQVContactsHost
{
  // The host is one global pointer. The destructor sets it to null and does not bring back an
  // earlier host, so these objects must not be nested.
  TTapiWindows() { QVSetContactsHost(this); }
  ~TTapiWindows() override { QVSetContactsHost(nullptr); }

  std::function<bool(int aNAKey, QString &aCountryCode, QString &aAreaCode, QString &aPhone)>
      OnSelectContactPhoneParts;
  std::function<bool(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aCountryCode, QString &aAreaCode,
                     QString &aPhone)>
      OnSelectMemberPhoneParts;
  std::function<void(int aNAKey, const QString &aPhoneText)> OnShowPlaceCall;
  std::function<void(int aNAKey, int aOOKey, const QString &aOppDesc, const QString &aContactName,
                     const QString &aPhoneText)>
      OnShowPlaceOppCall;

private:
  void OpenContact(int, const QString &, int) override {}
  void ShowOppMassUpdate(const QList<QPair<int, int>> &) override {}
  bool ShowCallFormForHistory(TQVHistory &) override { return false; }
  bool SelectContactPhoneParts(int aNAKey, QString &aCountryCode, QString &aAreaCode, QString &aPhone) override
  {
    // An unset handler counts as a cancelled choice. The test before the call is needed because
    // calling an empty std::function throws.
    return OnSelectContactPhoneParts && OnSelectContactPhoneParts(aNAKey, aCountryCode, aAreaCode, aPhone);
  }
  bool SelectMemberPhoneParts(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aCountryCode,
                              QString &aAreaCode, QString &aPhone) override
  {
    return OnSelectMemberPhoneParts &&
           OnSelectMemberPhoneParts(aNAKey, aMemberName, aMemberKey, aCountryCode, aAreaCode, aPhone);
  }
  void ShowPlaceCall(int aNAKey, const QString &aPhoneText) override
  {
    if (OnShowPlaceCall)
      OnShowPlaceCall(aNAKey, aPhoneText);
  }
  void ShowPlaceOppCall(int aNAKey, int aOOKey, const QString &aOppDesc, const QString &aContactName,
                        const QString &aPhoneText) override
  {
    if (OnShowPlaceOppCall)
      OnShowPlaceOppCall(aNAKey, aOOKey, aOppDesc, aContactName, aPhoneText);
  }
};

// An equal area code gives the local prefix and the number, without country and area: "9" and
// "1234567" make "91234567". A different one gives long prefix, country, area and number: "0",
// "49", "089" and "1234567" make "0490891234567".
TEST(TQVTapi, DialStrings)
{
  struct TCase
  {
    const char *What;
    const char *Area;
    const char *Local;
    const char *Long;
    const char *Country;
    const char *PhoneArea;
    const char *Phone;
    const char *Dial;
  };
  // Area codes are compared as text, so "030" and "30" differ and the long form "0" + "30" + "1"
  // results. Digits, plus, star, hash and a comma in the prefix survive the filter, while letters
  // and other signs drop out: "555-1234;x=y" becomes "5551234" before the prefix is added.
  const TCase cases[] = {
      {"same area: local prefix", "030", "9", "0", "", "030", "1234567", "91234567"},
      {"other area: long prefix, country, area", "030", "9", "0", "49", "089", "1234567", "0490891234567"},
      {"no prefixes, same area", "030", "", "", "49", "030", "1234567", "1234567"},
      {"two empty area codes are equal", "", "9", "0", "1", "", "5551234", "95551234"},
      {"area codes compare exactly", "030", "9", "0", "", "30", "1", "0301"},
      {"only dial characters of stored text", "030", "9", "", "", "030", "555-1234;x=y", "95551234"},
      {"a pause in the prefix stays", "030", "9,", "", "", "030", "+1 (555) *2#", "9,+1555*2#"},
      {"letters in a number are no pauses", "030", "", "", "", "030", "Pw7", "7"},
      {"nothing to dial", "030", "", "", "", "030", "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    TQVTapiSettings s;
    s.Enabled = true;
    s.AreaCode = QString::fromLatin1(c.Area);
    s.LocalPrefix = QString::fromLatin1(c.Local);
    s.LongPrefix = QString::fromLatin1(c.Long);
    // No dialler is passed: building the string needs no device.
    const TQVTapi tapi(s);
    EXPECT_EQ(tapi.GeneratePhoneToDial(QString::fromLatin1(c.Country), QString::fromLatin1(c.PhoneArea),
                                       QString::fromLatin1(c.Phone)),
              QString::fromLatin1(c.Dial));
  }
  EXPECT_EQ(TQVTapi::TelAddress(QStringLiteral("9,5551234")), QStringLiteral("tel:9,5551234"));
  // The filter also runs over text that looks like an address. Of this one only the digit 1 is
  // left, so the result still begins with "tel:".
  EXPECT_EQ(TQVTapi::TelAddress(QStringLiteral("mailto:a@b.c?x=1")), QStringLiteral("tel:1"));
  EXPECT_EQ(TQVTapi::TelAddress(QString()), QString());
  // Pauses alone are nothing to dial, so the address is empty, without even the scheme.
  EXPECT_EQ(TQVTapi::TelAddress(QStringLiteral(",,")), QString());
}

// Only the busy, no answer and left message outcomes put a prefix in front, and a subject that
// already begins with it stays as it is. Saving the shown subject again therefore does not stack
// prefixes. A subject that is not editable is stored unchanged whatever the outcome, as the
// "Success: Calls" row shows.
TEST(TPlaceReceiveCall, SubjectPrefixesAreAddedOnce)
{
  struct TCase
  {
    TPROutcome Outcome;
    const char *Subject;
    bool Editable;
    const char *Stored;
  };
  const TCase cases[] = {
      {proBusySignal, "Offer", true, "Busy Signal: Offer"},
      {proBusySignal, "Busy Signal: Offer", true, "Busy Signal: Offer"},
      {proNoAnswer, "Offer", true, "No Answer: Offer"},
      {proLeftMessage, "Offer", true, "Left Message: Offer"},
      {proLeftMessage, "Success: Calls", false, "Success: Calls"},
      {proSuccess, "Offer", true, "Offer"},
      {proCompletedCall, "Offer", true, "Offer"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Subject);
    EXPECT_EQ(TPlaceReceiveCall::SubjectFor(c.Outcome, QString::fromUtf8(c.Subject), c.Editable),
              QString::fromUtf8(c.Stored));
  }
}

class TScriptedPrompter : public TQVPrompter
{
public:
  // Answers at once with the first button offered, or mrOk if none is given, and keeps the text so
  // that a test can check what the user was told.
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &aButtons, int) override
  {
    Texts << aText;
    return aButtons.value(0, mrOk);
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  QStringList Texts;
};

// The prompter is a member, so it exists before the constructor body hands out its address and is
// destroyed only after the destructor has cleared the global pointer. Scopes must not be nested,
// as the inner one would leave no prompter behind.
class TPrompterScope
{
public:
  TPrompterScope() { QVSetPrompter(&Prompter); }
  ~TPrompterScope() { QVSetPrompter(nullptr); }
  TScriptedPrompter Prompter;
};

// IsTAPIEnabled does not just answer: each refusal also shows its own message, and permission
// shows none. The prompter is made anew in each round, so its list holds the messages of one case
// only.
TEST(TQVTapi, DiallingNeedsTheSwitchAndADevice)
{
  struct TCase
  {
    bool Enabled;
    const char *Device;
    bool Allowed;
    QString Message;
  };
  const TCase cases[] = {
      {false, "Modem 1", false, TQVTapi::NotEnabledText()},
      {true, "", false, TQVTapi::NoDeviceText()},
      {true, "Modem 1", true, QString()},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Device);
    TPrompterScope prompts;
    TQVTapiSettings s;
    s.Enabled = c.Enabled;
    s.Device = QString::fromLatin1(c.Device);
    EXPECT_EQ(TQVTapi(s).IsTAPIEnabled(), c.Allowed);
    EXPECT_EQ(prompts.Prompter.Texts, c.Message.isEmpty() ? QStringList{} : QStringList{c.Message});
  }
}

// Dialling hands the dial string to the device and opens the call form
// with the formatted number; every refusal dials nothing and opens nothing.
TEST(TQVTapi, DiallingHandsTheStringToTheDeviceThenOpensTheForm)
{
  struct TCase
  {
    const char *What;
    bool Enabled;
    const char *Device;
    const char *FailWith;
    const char *Phone;
    const char *Dialled; // empty: nothing dialled and no form
    QString Message;
  };
  // In the last row "ext." has no dial characters. The local prefix "9" is not dialled on its own,
  // and the call ends without a message, unlike the other refusals.
  const TCase cases[] = {
      {"local call", true, "Recording Line", "", "555-1234;x=y", "95551234", QString()},
      {"switched off", false, "Recording Line", "", "5551234", "", TQVTapi::NotEnabledText()},
      {"no device chosen", true, "", "", "5551234", "", TQVTapi::NoDeviceText()},
      {"device gone", true, "Modem 7", "", "5551234", "", TQVTapi::NotConnectedText()},
      {"device error", true, "Recording Line", "Line busy", "5551234", "", QStringLiteral("Line busy")},
      {"only a prefix", true, "Recording Line", "", "ext.", "", QString()},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    TPrompterScope prompts;
    TQVTapiSettings s;
    s.Enabled = c.Enabled;
    s.Device = QString::fromLatin1(c.Device);
    s.AreaCode = QStringLiteral("030");
    s.LocalPrefix = QStringLiteral("9");
    // The recording dialler accepts the device "Recording Line"; the name "Modem 7" leads to the
    // not connected message. A text in FailWith makes dialling fail, is shown to the user as it
    // stands, and leaves Calls empty.
    TQVRecordingDialler dialler;
    dialler.FailWith = QString::fromLatin1(c.FailWith);
    TQVTapi tapi(s, &dialler);
    QStringList forms;
    // Installed before dialling, because the form is opened through the global host during
    // DialContact.
    TTapiWindows windows;
    windows.OnShowPlaceCall = [&forms](int aNAKey, const QString &aPhone) {
      forms << QStringLiteral("%1 %2").arg(aNAKey).arg(aPhone);
    };
    // The area code equals the one in the settings, so the local rule applies: "9" and the
    // filtered "5551234" make "95551234".
    const bool dialled = tapi.DialContact(7, QString(), QStringLiteral("030"), QString::fromLatin1(c.Phone));
    const QString expected = QString::fromLatin1(c.Dialled);
    EXPECT_EQ(dialled, !expected.isEmpty());
    EXPECT_EQ(prompts.Prompter.Texts, c.Message.isEmpty() ? QStringList{} : QStringList{c.Message});
    if (expected.isEmpty()) {
      EXPECT_TRUE(dialler.Calls.isEmpty());
      EXPECT_TRUE(forms.isEmpty());
    } else {
      ASSERT_EQ(dialler.Calls.size(), 1);
      EXPECT_EQ(dialler.Calls[0].DialString, expected);
      // The form gets the number as it is stored, with the area code in front; only the device
      // gets the filtered string.
      EXPECT_EQ(forms, QStringList{QStringLiteral("7 030 555-1234;x=y")});
    }
  }
}

// The dial-by-contact entries choose a phone first; a cancelled choice
// dials nothing, and the opportunity call goes to the chosen member.
TEST(TQVTapi, ThePhoneChoiceComesFirst)
{
  TPrompterScope prompts;
  TQVTapiSettings s;
  s.Enabled = true;
  s.Device = QStringLiteral("Recording Line");
  s.AreaCode = QStringLiteral("030");
  s.LongPrefix = QStringLiteral("00");
  TQVRecordingDialler dialler;
  TQVTapi tapi(s, &dialler);
  // Captured by reference in both choice handlers, so changing it later changes their answer
  // without installing them again.
  bool choose = false;
  QStringList forms;
  TTapiWindows windows;
  // The parts are filled even when the choice is refused, so the first round shows that the return
  // value decides and not the filled fields.
  windows.OnSelectContactPhoneParts = [&choose](int, QString &aCC, QString &aAC, QString &aPhone) {
    aCC = QStringLiteral("49");
    aAC = QStringLiteral("89");
    aPhone = QStringLiteral("123 45");
    return choose;
  };
  windows.OnSelectMemberPhoneParts = [&choose](int, QString &aName, int &aKey, QString &aCC, QString &aAC,
                                             QString &aPhone) {
    aName = QStringLiteral("Lena Voss");
    aKey = 12;
    // With no country and the user's own area code the member's number takes the local rule. No
    // local prefix is set, so the dial string is just "777".
    aCC.clear();
    aAC = QStringLiteral("030");
    aPhone = QStringLiteral("777");
    return choose;
  };
  windows.OnShowPlaceCall = [&forms](int aNAKey, const QString &aPhone) {
    forms << QStringLiteral("contact %1 %2").arg(aNAKey).arg(aPhone);
  };
  windows.OnShowPlaceOppCall = [&forms](int aNAKey, int aOOKey, const QString &aDesc, const QString &aName,
                                      const QString &aPhone) {
    forms << QStringLiteral("opp %1 %2 %3 %4 %5").arg(aNAKey).arg(aOOKey).arg(aDesc, aName, aPhone);
  };

  EXPECT_FALSE(tapi.DialContact(5));
  EXPECT_FALSE(tapi.DialOpp(5, 40, QStringLiteral("Renewal")));
  EXPECT_TRUE(dialler.Calls.isEmpty());
  choose = true;
  EXPECT_TRUE(tapi.DialContact(5));
  EXPECT_TRUE(tapi.DialOpp(5, 40, QStringLiteral("Renewal")));
  ASSERT_EQ(dialler.Calls.size(), 2);
  // Area 89 is not the user's 030, so the long rule applies: "00", "49", "89" and "12345", the
  // space being dropped.
  EXPECT_EQ(dialler.Calls[0].DialString, QStringLiteral("00498912345"));
  EXPECT_EQ(dialler.Calls[1].DialString, QStringLiteral("777"));
  // The opportunity form gets the chosen member's name and number; the key 12 is not part of what
  // the host is told.
  EXPECT_EQ(forms, (QStringList{QStringLiteral("contact 5 49 89 123 45"),
                                QStringLiteral("opp 5 40 Renewal Lena Voss 030 777")}));
  EXPECT_TRUE(prompts.Prompter.Texts.isEmpty());

  // Settings read at each dial: switching off counts at once.
  bool enabled = false;
  // From here the settings come from this function and not from those given at construction. It
  // captures by reference and copies s, whose Enabled is still true, so the refusal below can only
  // come from the local flag.
  tapi.SetSettingsSource([&] {
    TQVTapiSettings now = s;
    now.Enabled = enabled;
    return now;
  });
  EXPECT_FALSE(tapi.DialContact(5));
  EXPECT_EQ(prompts.Prompter.Texts, QStringList{TQVTapi::NotEnabledText()});
  // Still the two calls made before the switch went off.
  EXPECT_EQ(dialler.Calls.size(), 2);
}

// The tables SetUp creates before the filler first writes. A test that reaches a further table
// needs it added here.
const QStringList kTables{QStringLiteral("QV_NAME"),          QStringLiteral("QV_NAME_LINK"),
                          QStringLiteral("QV_PHONE"),         QStringLiteral("QV_ADDRESS"),
                          QStringLiteral("QV_EMAIL"),         QStringLiteral("QV_PRIMARY"),
                          QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_NOTE"),
                          QStringLiteral("QV_HISTORY"),       QStringLiteral("QV_EVENT"),
                          QStringLiteral("QV_NAME_EVENT"),    QStringLiteral("QV_OPPORTUNITIES"),
                          QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
                          QStringLiteral("QV_OPPORTUNITY_TYPE"),    QStringLiteral("QV_SECURITY")};

// Fixture for stored calls: Jörg Berg owns opportunity 40, Lena Voss is the person called about
// it, and the user is anna. Contacts are saved through the filler, so their keys are known only
// after SetUp.
class QVPlaceCallTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so without this
    // test the lines below would go on without a usable engine.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    auto rights = std::make_unique<TFakeFillerRights>();
    // The plain pointer is taken before ownership moves away, so that a test can name read-only
    // rows later. It is valid only as long as fFiller lives.
    fRights = rights.get();
    // The factory moves the rights out of a local variable held by reference. It can therefore
    // deliver them just once, the filler has to be built while it is installed, and it must be
    // removed before SetUp returns.
    QVSetFillerRightsFactory([&rights]() -> std::unique_ptr<IQVFillerRights> { return std::move(rights); });
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("anna"), true);
    QVSetFillerRightsFactory(nullptr);
    fFiller->SetDBConnection(&Con());
    fContactKey = AddPerson(QStringLiteral("Jörg"), QStringLiteral("Berg"));
    fCalleeKey = AddPerson(QStringLiteral("Lena"), QStringLiteral("Voss"));
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS) "
                                      "VALUES (40, %1, 'anna', 'Open')")
                           .arg(fContactKey)});
  }
  void TearDown() override
  {
    // The filler holds the address of the connection, so it goes before the base class takes the
    // engine down.
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  int AddPerson(const QString &aFirst, const QString &aLast)
  {
    TQVPersonData person;
    person.SetFirstName(aFirst);
    person.SetLastName(aLast);
    person.SetDisplayName(aFirst + QLatin1Char(' ') + aLast);
    person.SetActive(true);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The key is read after the save, which assigns it.
    EXPECT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();
    return person.DBKey();
  }
  int Count(const QString &aSQL)
  {
    QSqlQuery q(Con().Database());
    // A failed query gives -1, so a broken statement cannot pass for a count of 0.
    if (!q.exec(aSQL) || !q.next())
      return -1;
    return q.value(0).toInt();
  }
  // Returns the first entry with exactly this subject, or null. The entry belongs to the contact,
  // so the pointer must not be used once that contact is replaced or freed.
  TQVHistory *Call(TQVContactData &aContact, const QString &aSubject)
  {
    for (int i = 0; i < aContact.Histories()->Count(); ++i)
      if (aContact.Histories()->GetHistory(i)->Subject() == aSubject)
        return aContact.Histories()->GetHistory(i);
    return nullptr;
  }
  std::unique_ptr<TQVContactData> Load(int aKey)
  {
    return fFiller->FillContactDataByKey(aKey, foHistory, QVDateTime::Encode(2000, 1, 1), QVDateTime::Now() + 2);
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
  TFakeFillerRights *fRights = nullptr;
  int fContactKey = -1;
  int fCalleeKey = -1;
  TPrompterScope fPrompts;
  TDateTime fNow = QVDateTime::Encode(2026, 12, 18, 10, 0, 0);
  // Reads fNow at each call, so adding to fNow moves the time for every call object made with this
  // clock. It captures the fixture, which outlives the objects local to a test.
  TPlaceReceiveCall::TClock fClock = [this]() { return fNow; };
};

} // namespace

TEST_P(QVPlaceCallTest, APlacedBusyCallIsStoredWithItsPausedLength)
{
  TPlaceReceiveCall call(*fFiller, fClock);
  ASSERT_TRUE(call.SetupContact(prctPlace, fContactKey, QStringLiteral("Anna"), QStringLiteral("Jörg Berg"),
                                QStringLiteral("49 30 1234")));
  EXPECT_EQ(call.Caption(), QStringLiteral("Place a Call"));
  // Placing offers four outcomes, while receiving offers only proCompletedCall; the direction
  // given at setup decides.
  EXPECT_EQ(call.Outcomes(), (QList<TPROutcome>{proSuccess, proLeftMessage, proBusySignal, proNoAnswer}));
  EXPECT_TRUE(call.Note().startsWith(QStringLiteral("Anna called Jörg Berg at 49 30 1234 on ")));
  EXPECT_TRUE(call.Note().endsWith(QStringLiteral("\nNotes:")));

  // 30 seconds run before the pause and the 60 after it do not count, so the timer text stays at
  // 00:00:30 and the stored length is 30 and not 90 seconds.
  fNow += 30 * kSecond;
  call.PauseTimer();
  EXPECT_EQ(call.TimerText(), QStringLiteral("Timer PAUSED: 00:00:30"));
  fNow += 60 * kSecond;
  EXPECT_EQ(call.TimerText(), QStringLiteral("Timer PAUSED: 00:00:30"));

  QString error;
  // Save takes the note twice, formatted and plain. A contact's own call keeps the formatted one,
  // as the reload below shows.
  ASSERT_TRUE(call.Save(proBusySignal, QStringLiteral("Offer"), QStringLiteral("{\\rtf1 Line {\\b busy}}"),
                        QStringLiteral("Line busy"), error))
      << error.toStdString();
  std::unique_ptr<TQVContactData> back = Load(fContactKey);
  ASSERT_TRUE(back);
  TQVHistory *h = Call(*back, QStringLiteral("Busy Signal: Offer"));
  ASSERT_TRUE(h);
  // A placed call is stored as type 16; a received one gets 15.
  EXPECT_EQ(h->StoredHistType(), 16);
  EXPECT_EQ(h->Creator(), QStringLiteral("anna"));
  EXPECT_EQ(h->HistNote()->Note(), QStringLiteral("{\\rtf1 Line {\\b busy}}"));
  // The tolerance of half a second leaves room for rounding when a fraction of a day is stored and
  // read back.
  EXPECT_NEAR(h->HistNote()->PhoneCallLength() / kSecond, 30.0, 0.5);
  EXPECT_EQ(call.HIKey(), h->DBKey());
  // The "Phone Calls" filter of the history tab shows it.
  EXPECT_TRUE(TContactHistoryRules::DisplayHistory(*h, 0, 2, QList<int>{-1, -1, -1}));
}

TEST_P(QVPlaceCallTest, ResumingAndResettingTheTimer)
{
  // The timer runs from construction, without any setup: 10 seconds before the pause and 5 after
  // resuming make 15, and the 100 in between are left out.
  TPlaceReceiveCall call(*fFiller, fClock);
  fNow += 10 * kSecond;
  call.PauseTimer();
  fNow += 100 * kSecond;
  call.ActivateTimer();
  fNow += 5 * kSecond;
  EXPECT_EQ(call.TimerText(), QStringLiteral("Timer Active: 00:00:15"));
  // Drops the 15 seconds but leaves the timer running, so the next 3 seconds are all that is
  // counted.
  call.ResetTimer();
  fNow += 3 * kSecond;
  EXPECT_NEAR(call.Elapsed() / kSecond, 3.0, 0.01);
}

TEST_P(QVPlaceCallTest, ARefusedOrFailedSaveStoresNothingAndKeepsTheText)
{
  // Receiving with an empty subject: the subject error.
  TPlaceReceiveCall received(*fFiller, fClock);
  ASSERT_TRUE(received.SetupContact(prctReceive, fContactKey, QStringLiteral("Anna"), QStringLiteral("Jörg Berg"),
                                    QString()));
  EXPECT_EQ(received.Outcomes(), QList<TPROutcome>{proCompletedCall});
  EXPECT_TRUE(received.Note().startsWith(QStringLiteral("Jörg Berg called Anna on ")));
  QString error;
  // A subject of blanks only counts as empty.
  EXPECT_FALSE(received.Save(proCompletedCall, QStringLiteral("  "), QStringLiteral("{\\rtf1 x}"), QString(), error));
  EXPECT_EQ(error, TPlaceReceiveCall::SubjectRequiredText());

  // A database that refuses the row (the contact is gone): an error,
  // nothing stored; the second press stores once with one prefix.
  const int gone = fContactKey + 1000;
  TPlaceReceiveCall lost(*fFiller, fClock);
  // Setup accepts a key that no contact has; the failure comes only from Save, when the row is
  // written.
  ASSERT_TRUE(lost.SetupContact(prctPlace, gone, QString(), QString(), QString()));
  EXPECT_FALSE(lost.Save(proNoAnswer, QStringLiteral("Lost"), QStringLiteral("{\\rtf1 x}"), QString(), error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("The call could not be saved.")));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_SUBJECT LIKE '%Lost%'")), 0);
  // After the failure the form may show the subject with its prefix. Passing "No Answer: Lost"
  // through the rule again returns it unchanged.
  const QString shown = TPlaceReceiveCall::SubjectFor(proNoAnswer, QStringLiteral("Lost"));
  EXPECT_EQ(TPlaceReceiveCall::SubjectFor(proNoAnswer, shown), QStringLiteral("No Answer: Lost"));

  // Without Modify on the contact nothing opens.
  Con().SetSecurity(true);
  // A row is named by its table followed directly by its key, so contact 7 would be "QV_NAME7".
  fRights->ReadOnlyRows = {QStringLiteral("QV_NAME%1").arg(fContactKey)};
  TPlaceReceiveCall refused(*fFiller, fClock);
  EXPECT_FALSE(refused.SetupContact(prctPlace, fContactKey, QString(), QString(), QString()));
  ASSERT_FALSE(fPrompts.Prompter.Texts.isEmpty());
  // Only the last message is compared, so messages from the earlier steps do not matter.
  EXPECT_EQ(fPrompts.Prompter.Texts.last(), TContactHistoryRules::NoModifyContactText(*fFiller));
}

TEST_P(QVPlaceCallTest, AnOpportunityCallIsStoredThereAndWithTheCallee)
{
  TPlaceReceiveCall call(*fFiller, fClock);
  // The first key is the opportunity's contact and the later one the person called. The note names
  // the latter, so mixing them up would show in the check of its opening words.
  ASSERT_TRUE(call.SetupOpp(prctPlace, fContactKey, 40, fCalleeKey, QStringLiteral("Renewal"),
                            QStringLiteral("Lena Voss"), QStringLiteral("Anna"), QStringLiteral("Jörg Berg"),
                            QString()));
  EXPECT_TRUE(call.Note().startsWith(QStringLiteral("Anna called Lena Voss in regards to Renewal on ")));
  fNow += 45 * kSecond;
  QString error;
  ASSERT_TRUE(call.Save(proSuccess, QStringLiteral("Terms"), QStringLiteral("{\\rtf1 ok}"), QStringLiteral("ok"),
                        error))
      << error.toStdString();
  // One Save writes two entries: this one for the opportunity and a contact history entry for the
  // callee. proSuccess adds no prefix, so both carry the plain subject "Terms".
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 40 AND "
                                 "OH_SUBJECT = 'Terms' AND OH_TYPE = 16")),
            1);
  std::unique_ptr<TQVContactData> callee = Load(fCalleeKey);
  ASSERT_TRUE(callee);
  TQVHistory *copy = Call(*callee, QStringLiteral("Terms"));
  ASSERT_TRUE(copy);
  // After an opportunity call HIKey is the key of the callee's entry.
  EXPECT_EQ(copy->DBKey(), call.HIKey());
  // The callee's copy holds the plain text, unlike a call made for a contact alone, which keeps
  // the formatted one.
  EXPECT_EQ(copy->HistNote()->Note(), QStringLiteral("ok"));
  EXPECT_NEAR(copy->HistNote()->PhoneCallLength() / kSecond, 45.0, 0.5);
  // Two notes: the copy does not share the opportunity entry's note.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE WHERE NO_NOTE = 'ok'")), 2);

  // Modify is needed on the opportunity's contact and on the callee.
  Con().SetSecurity(true);
  // One of the two is read-only in each round, so either refusal alone must stop the setup.
  for (int readOnly : {fContactKey, fCalleeKey}) {
    SCOPED_TRACE(readOnly);
    fRights->ReadOnlyRows = {QStringLiteral("QV_NAME%1").arg(readOnly)};
    TPlaceReceiveCall refused(*fFiller, fClock);
    EXPECT_FALSE(refused.SetupOpp(prctReceive, fContactKey, 40, fCalleeKey, QString(), QString(), QString(),
                                  QString(), QString()));
  }
}

TEST_P(QVPlaceCallTest, AnotherUsersStoredCallIsReadOnly)
{
  TPlaceReceiveCall call(*fFiller, fClock);
  ASSERT_TRUE(call.SetupContact(prctReceive, fContactKey, QStringLiteral("Anna"), QString(), QString()));
  QString error;
  ASSERT_TRUE(call.Save(proCompletedCall, QStringLiteral("Query"), QStringLiteral("{\\rtf1 q}"), QString(), error));
  std::unique_ptr<TQVContactData> back = Load(fContactKey);
  TQVHistory *stored = Call(*back, QStringLiteral("Query"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->StoredHistType(), 15);

  TPlaceReceiveCall mine(*fFiller, fClock);
  // A stored call is edited in the caller's own history object: setup starts no timer and offers
  // proSave as the only outcome.
  mine.SetupStored(*stored, false, fContactKey, false);
  EXPECT_FALSE(mine.ReadOnly());
  EXPECT_FALSE(mine.TimerRunning());
  EXPECT_EQ(mine.Outcomes(), QList<TPROutcome>{proSave});
  // Changes the history object in memory; the caller writes it to the database with the SaveItem
  // below.
  ASSERT_TRUE(mine.Save(proSave, QStringLiteral("Query answered"), QStringLiteral("{\\rtf1 a}"), QString(), error));
  EXPECT_EQ(stored->Subject(), QStringLiteral("Query answered"));
  ASSERT_TRUE(fFiller->SaveItem(stored)) << stored->ExecError().toStdString();
  back = Load(fContactKey);
  // Looked up again because loading into back freed the contact that owned the earlier entry.
  stored = Call(*back, QStringLiteral("Query answered"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->StoredHistType(), 15);
  EXPECT_EQ(stored->Creator(), QStringLiteral("anna"));

  // The filler's user decides whose call it is. The entry still has anna as creator, so for bert
  // it opens read-only.
  fFiller->SetUserName(QStringLiteral("bert"));
  TPlaceReceiveCall theirs(*fFiller, fClock);
  theirs.SetupStored(*stored, false, fContactKey, false);
  EXPECT_TRUE(theirs.ReadOnly());
  // The refusal comes before the object is touched, so the subject in memory is unchanged too.
  EXPECT_FALSE(theirs.Save(proSave, QStringLiteral("Changed"), QString(), QString(), error));
  EXPECT_EQ(stored->Subject(), QStringLiteral("Query answered"));
  TPlaceReceiveCall anyone(*fFiller, fClock);
  // The last argument lifts the limit to the creator: bert may now edit anna's call.
  anyone.SetupStored(*stored, false, fContactKey, true);
  EXPECT_FALSE(anyone.ReadOnly());
}

TEST_P(QVPlaceCallTest, ACallFromACallListKeepsItsSubject)
{
  TPlaceReceiveCall call(*fFiller, fClock);
  // The result text "Left a Message" from the call list becomes the one outcome on offer,
  // proLeftMessage, and the direction is always placing.
  ASSERT_TRUE(call.SetupCallList(fContactKey, QStringLiteral("Spring"), QStringLiteral("Jörg Berg"),
                                 QStringLiteral("Left a Message"), QStringLiteral("030 1234")));
  EXPECT_TRUE(call.SubjectLocked());
  EXPECT_EQ(call.CallType(), prctPlace);
  EXPECT_EQ(call.Outcomes(), QList<TPROutcome>{proLeftMessage});
  EXPECT_TRUE(call.Note().endsWith(QStringLiteral("\nNotes:")));
  EXPECT_TRUE(call.Note().contains(QStringLiteral("Jörg Berg")));
  // Taken before Save, so that the comparison after it shows the typed subject was ignored.
  const QString subject = call.Subject();
  QString error;
  // What the user typed does not count; no "Left Message: " in front.
  ASSERT_TRUE(call.Save(proLeftMessage, QStringLiteral("typed"), QStringLiteral("{\\rtf1 m}"), QString(), error))
      << error.toStdString();
  EXPECT_EQ(call.Subject(), subject);
  EXPECT_FALSE(subject.startsWith(QStringLiteral("Left Message: ")));
  std::unique_ptr<TQVContactData> back = Load(fContactKey);
  // Finding the entry by the locked subject shows that this text, and not "typed", reached the
  // database.
  TQVHistory *h = Call(*back, subject);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->DBKey(), call.HIKey());
  EXPECT_EQ(h->StoredHistType(), 16);
}

// A TEST_P body runs only through an instantiation of its fixture, so a new fixture class needs a
// line like this of its own.
QV_INSTANTIATE_ENGINE_TEST(QVPlaceCallTest);
