/*
 * Checks a family of window-layout readers against a settings store: a size or position that was
 * stored is returned, otherwise the reader's own default, with the position worked out from the
 * size and the screen. The cases are tables. One row per reader gives its key and default size,
 * and one row per extra value gives a getter and setter pair, so a new reader or value needs a new
 * row rather than a new test. Readers are built and dropped freely within a test, and what passes
 * from one to the next goes through the store. The screen size comes from a source that the
 * fixture replaces, which makes the expected positions fixed numbers.
 */
#include "QVSettingsFixture.h"
#include "VZFormRegRdr.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace {

class VZFormRegRdrTest : public QVSettingsFixture
{
protected:
  // The base fixture is set up first and torn down last, so the screen source is replaced only
  // while the base's settings are in place.
  void SetUp() override
  {
    QVSettingsFixture::SetUp();
    TVZFormRegRdr::SetScreenSizeSource([] { return QSize(1024, 768); });
  }
  void TearDown() override
  {
    // The source is static and would outlive the test, so an empty function takes the lambda out
    // again.
    TVZFormRegRdr::SetScreenSizeSource({});
    QVSettingsFixture::TearDown();
  }
};

struct ReaderCase
{
  const char *Key;
  // A factory rather than a ready reader: the table is built before SetUp runs, while a reader
  // must be made once the test's store and screen source are in place.
  std::function<std::unique_ptr<TVZFormRegRdr>()> Make;
  int Height, Width;
};

// Hides the concrete type, so readers of different classes fit one table. Nothing is constructed
// until the returned function is called.
template <typename T>
std::function<std::unique_ptr<TVZFormRegRdr>()> make()
{
  return [] { return std::make_unique<T>(); };
}

// Two rows have size 0 by 0, so their expected position is the exact middle of the screen, top 384
// and left 512.
const ReaderCase kReaders[] = {
    {"frmCallListView", make<TCLViewRegRdr>(), 580, 735},
    {"frmFormTemplate", make<TFormTemplateRegRdr>(), 450, 600},
    {"frmContactCommentsDisplay", make<TContactCommentsDisplayRegRdr>(), 0, 0},
    {"frmContactEventsDisplay", make<TContactEventsDisplayRegRdr>(), 0, 0},
    {"frmSendEmail", make<TSendEmailRegRdr>(), 421, 658},
    {"frmQVAddressBook", make<TQVAddressBookRegRdr>(), 430, 705},
    {"frmGroupView", make<TGroupViewRegRdr>(), 580, 735},
    {"frmPlaceReceiveCall", make<TPlaceReceiveCallRegRdr>(), 366, 573},
    {"frmGroupSingleSelect", make<TGroupSingleSelectRegRdr>(), 330, 450},
    {"frmDMUFieldList", make<TDMUFieldListRegRdr>(), 414, 268},
    {"frmDMUMain", make<TDMUMainRegRdr>(), 310, 640},
    {"frmContactResults", make<TContactResultsRegRdr>(), 275, 520},
    {"frmHistoryNote", make<THistoryNoteRegRdr>(), 450, 600},
    {"frmQVOptions", make<TQVOptionsRegRdr>(), 610, 854},
    {"frmFilterView", make<TFilterViewRegRdr>(), 580, 735},
    {"frmWizard", make<TWizardRegRdr>(), 353, 631},
};

TEST_F(VZFormRegRdrTest, EachReaderCentresItsDefaultSizeOnTheScreen)
{
  for (const ReaderCase &c : kReaders) {
    SCOPED_TRACE(c.Key);
    auto reader = c.Make();
    EXPECT_EQ(reader->FormHeight(), c.Height);
    EXPECT_EQ(reader->FormWidth(), c.Width);
    // Screen and window are halved separately, in integers. A width of 735 gives 512 - 367 = 145,
    // whereas halving the difference, (1024 - 735) / 2, would give 144.
    EXPECT_EQ(reader->FormTopPosition(), 384 - c.Height / 2);
    EXPECT_EQ(reader->FormLeftPosition(), 512 - c.Width / 2);
    const TQVRegKey *k = key(QStringLiteral("Options\\Forms\\") + c.Key);
    // Must be an ASSERT because the next line dereferences k. A failure leaves the whole test, so
    // later rows are not tried.
    ASSERT_NE(k, nullptr) << "the reader creates its key";
    // The four getters have run by now, so an empty key shows that reading a default does not
    // store it.
    EXPECT_TRUE(k->Values().empty());
  }
  // The worked example: 580 by 735 on 1024 by 768.
  TCLViewRegRdr callList;
  EXPECT_EQ(callList.FormTopPosition(), 94);
  EXPECT_EQ(callList.FormLeftPosition(), 145);
}

TEST_F(VZFormRegRdrTest, AStoredSizeMovesTheDefaultPositionAndStoredValuesWin)
{
  {
    // The inner scope destroys this reader before the next is built, so the sizes can't be taken
    // from a live object.
    TCLViewRegRdr first;
    first.SetFormHeight(600);
    first.SetFormWidth(801);
  }
  TCLViewRegRdr second;
  // The stored size replaces 580 by 735 in the sum: 384 - 600 / 2 = 84, and 512 - 801 / 2 = 512 -
  // 400 = 112.
  EXPECT_EQ(second.DefaultFormTopPos(), 84);
  EXPECT_EQ(second.DefaultFormLeftPos(), 112);
  second.SetFormTopPosition(-20); // a window partly off the screen stays there
  second.SetFormLeftPosition(3000);
  TCLViewRegRdr third;
  // Stored positions come back unclamped, though -20 is above the screen and 3000 is beyond its
  // width of 1024.
  EXPECT_EQ(third.FormTopPosition(), -20);
  EXPECT_EQ(third.FormLeftPosition(), 3000);
  // The names are compared in order, which is the order of the setter calls above: height, width,
  // top, left.
  EXPECT_EQ(key("Options\\Forms\\frmCallListView")->ValueNames(),
            (QStringList{"Form Height", "Form Width", "Form Top Position", "Form Left Position"}));

  // Halves round toward zero, on any screen the program reports.
  TVZFormRegRdr::SetScreenSizeSource([] { return QSize(1023, 767); });
  TWizardRegRdr wizard;
  // 767 / 2 is 383 and 353 / 2 is 176, giving 207; across, 1023 / 2 is 511 and 631 / 2 is 315,
  // giving 196.
  EXPECT_EQ(wizard.FormTopPosition(), 383 - 176);
  EXPECT_EQ(wizard.FormLeftPosition(), 511 - 315);
}

struct OwnValueCase
{
  const char *Name;
  const char *Key;
  const char *ValueName;
  // Its type matters as well as its value, since the test picks the replacement value by it.
  QVariant Default;
  std::function<QVariant()> Read;
  std::function<void(const QVariant &)> Write;
};

// The reader class and value types are deduced from the two member pointers. T and S are separate
// because a setter may take a const reference where the getter returns by value; decay_t strips
// that before the QVariant is converted.
template <typename R, typename T, typename S>
OwnValueCase own(const char *aName, const char *aKey, const char *aValueName, QVariant aDefault, T (R::*aGet)(),
                 void (R::*aSet)(S))
{
  // Both lambdas make their own reader on every call, so a value written by one and read by the
  // other has been through the store.
  return {aName, aKey, aValueName, aDefault, [aGet] { R r; return QVariant((r.*aGet)()); },
          [aSet](const QVariant &v) {
            R r;
            (r.*aSet)(v.value<std::decay_t<S>>());
          }};
}

TEST_F(VZFormRegRdrTest, OwnValuesReadTheirDefaultsAndStoreUnderTheirNames)
{
  const OwnValueCase cases[] = {
      own("AutoPromptBlankPhone", "frmCallListView", "Auto Prompt", true, &TCLViewRegRdr::AutoPromptBlankPhone,
          &TCLViewRegRdr::SetAutoPromptBlankPhone),
      own("HistoryHeight", "frmCallListView", "History Panel Height", 150, &TCLViewRegRdr::HistoryHeight,
          &TCLViewRegRdr::SetHistoryHeight),
      own("RichEditHeight", "frmContactEventsDisplay", "Rich Edit Height", 113,
          &TContactEventsDisplayRegRdr::RichEditHeight, &TContactEventsDisplayRegRdr::SetRichEditHeight),
      own("DisplayedEventType", "frmContactEventsDisplay", "Displayed Event Type", 0,
          &TContactEventsDisplayRegRdr::DisplayedEventType, &TContactEventsDisplayRegRdr::SetDisplayedEventType),
      own("ContactFilter", "frmQVAddressBook", "Contact Filter", 1, &TQVAddressBookRegRdr::ContactFilter,
          &TQVAddressBookRegRdr::SetContactFilter),
      own("SearchOn", "frmQVAddressBook", "Search on", 1, &TQVAddressBookRegRdr::SearchOn,
          &TQVAddressBookRegRdr::SetSearchOn),
      own("SideBarWidth", "frmQVAddressBook", "SideBar Width", 120, &TQVAddressBookRegRdr::SideBarWidth,
          &TQVAddressBookRegRdr::SetSideBarWidth),
      own("EVAddressHeight", "frmGroupView", "EV Address Height", 90, &TGroupViewRegRdr::EVAddressHeight,
          &TGroupViewRegRdr::SetEVAddressHeight),
      own("EVCompanyPhoneHeight", "frmGroupView", "EV Company Phone Height", 80,
          &TGroupViewRegRdr::EVCompanyPhoneHeight, &TGroupViewRegRdr::SetEVCompanyPhoneHeight),
      own("EVContactPhoneHeight", "frmGroupView", "EV Contact Phone Height", 72,
          &TGroupViewRegRdr::EVContactPhoneHeight, &TGroupViewRegRdr::SetEVContactPhoneHeight),
      own("EVPropertyHeight", "frmGroupView", "EV Property Height", 105, &TGroupViewRegRdr::EVPropertyHeight,
          &TGroupViewRegRdr::SetEVPropertyHeight),
      own("LastTab", "frmQVOptions", "Last Tab", QString(), &TQVOptionsRegRdr::LastTab,
          &TQVOptionsRegRdr::SetLastTab),
      own("LastSubTab", "frmQVOptions", "Last Sub Tab", QString(), &TQVOptionsRegRdr::LastSubTab,
          &TQVOptionsRegRdr::SetLastSubTab),
      own("ContactEVAddressHeight", "frmFilterView", "Contact Address Height", 90,
          &TFilterViewRegRdr::ContactEVAddressHeight, &TFilterViewRegRdr::SetContactEVAddressHeight),
      own("ContactOrgEVPhoneHeight", "frmFilterView", "Contact Org EV Phone Height", 80,
          &TFilterViewRegRdr::ContactOrgEVPhoneHeight, &TFilterViewRegRdr::SetContactOrgEVPhoneHeight),
      own("ContactEVPhoneHeight", "frmFilterView", "Contact EV Phone Height", 72,
          &TFilterViewRegRdr::ContactEVPhoneHeight, &TFilterViewRegRdr::SetContactEVPhoneHeight),
      own("ContactEVPropertyHeight", "frmFilterView", "Contact Property Height", 105,
          &TFilterViewRegRdr::ContactEVPropertyHeight, &TFilterViewRegRdr::SetContactEVPropertyHeight),
      own("OppEVAddressHeight", "frmFilterView", "Opp EV Address Height", 90, &TFilterViewRegRdr::OppEVAddressHeight,
          &TFilterViewRegRdr::SetOppEVAddressHeight),
      own("OppEVHistoryHeight", "frmFilterView", "Opp EV History Height", 100, &TFilterViewRegRdr::OppEVHistoryHeight,
          &TFilterViewRegRdr::SetOppEVHistoryHeight),
      own("OppEVMetaHeight", "frmFilterView", "Opp EV Meta Height", 110, &TFilterViewRegRdr::OppEVMetaHeight,
          &TFilterViewRegRdr::SetOppEVMetaHeight),
      own("OppEVPhoneHeight", "frmFilterView", "Opp EV Phone Height", 72, &TFilterViewRegRdr::OppEVPhoneHeight,
          &TFilterViewRegRdr::SetOppEVPhoneHeight),
      own("OppEVPropertyHeight", "frmFilterView", "Opp EV Property Height", 105,
          &TFilterViewRegRdr::OppEVPropertyHeight, &TFilterViewRegRdr::SetOppEVPropertyHeight),
  };
  for (const OwnValueCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Has to come before the write, while the value is still absent. It also builds a reader,
    // which creates the key that the next lookup dereferences unchecked.
    EXPECT_EQ(c.Read(), c.Default);
    const QString path = QStringLiteral("Options\\Forms\\") + c.Key;
    EXPECT_EQ(key(path)->Value(c.ValueName), nullptr);
    // The new value must differ from the default, or a setter that did nothing would pass: true
    // becomes false, 150 becomes 161, and an empty string becomes a word.
    const QVariant other = c.Default.typeId() == QMetaType::Bool  ? QVariant(!c.Default.toBool())
                           : c.Default.typeId() == QMetaType::Int ? QVariant(c.Default.toInt() + 11)
                                                                  : QVariant(QStringLiteral("Opportunities"));
    c.Write(other);
    EXPECT_EQ(c.Read(), other);
    EXPECT_NE(key(path)->Value(c.ValueName), nullptr);
  }
}

TEST_F(VZFormRegRdrTest, TheDisplayedEventTypeRaisesWhenStoredAsAString)
{
  store("Options\\Forms\\frmContactEventsDisplay", TQVRegValue::FromString("Displayed Event Type", "4"));
  TContactEventsDisplayRegRdr events;
  // The reader is built outside the check, so the exception has to come from the getter and not
  // from construction.
  EXPECT_THROW(events.DisplayedEventType(), ERegistryException);
  // Its neighbours with the wrong type give their defaults.
  store("Options\\Forms\\frmContactEventsDisplay", TQVRegValue::FromString("Rich Edit Height", "200"));
  // The string "200" is not converted to a number; the default 113 is returned instead.
  EXPECT_EQ(events.RichEditHeight(), 113);
}

} // namespace
