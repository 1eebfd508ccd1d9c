/*
 * Works the options dialog by page, property and button names and compares what it shows with what
 * the settings hold before and after. A test host plays the rest of the program: it says which
 * mail system the database uses and answers for the default group. Saving and closing are separate
 * steps, as SaveOptions writes and reports success while accept or reject ends the dialog. The
 * page last shown is remembered even after a cancel, and the default group is stored the moment it
 * is picked.
 */
#include "QVRecordingHelpViewer.h"
#include "QVTestShellHost.h"
#include "QVOptions.h"

#include "../../../foundation/tests/QVSettingsFixture.h"
#include "VZFormRegRdr.h"
#include "HelpRouter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

namespace {

class QVOptionsDialogTest : public QVSettingsFixture
{
protected:
  void SetUp() override
  {
    QVSettingsFixture::SetUp();
    // The name is part of a settings path, as the default group is kept per database.
    // anyOptionStored looks under the same name, so the two must agree.
    QVRecords().CurrentDBName = QStringLiteral("Sales");
    fHost = std::make_unique<QVTestShellHost>();
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp, the host before the settings.
    fHost.reset();
    QVSettingsFixture::TearDown();
  }
  std::unique_ptr<QVTestShellHost> fHost;
  // Tells whether anything at all was written, whatever the value. A key that does not exist
  // counts as not stored. The default group is looked up apart from the rest, since its key ends
  // in the database name.
  bool anyOptionStored()
  {
    for (const TQVOptionControl &c : TQVOptionsSettings::Controls()) {
      const TQVRegOption *o = TQVOptionsSettings::Option(QLatin1String(c.Property));
      if (const TQVRegKey *k = key(o->Key); k && k->Value(o->ValueName))
        return true;
    }
    const TQVRegKey *k = key(QStringLiteral("Options\\General\\Sales"));
    return k && k->Value(QStringLiteral("MSG Default GF Mode"));
  }
};

TEST_F(QVOptionsDialogTest, ReopensOnTheLastPageAndCancelChangesNoOption)
{
  {
    TfrmQVOptions dlg;
    EXPECT_EQ(dlg.CurrentMainTab(), QStringLiteral("General"));
    dlg.OpenAt(QStringLiteral("Contact Add / Edit"), QString());
    EXPECT_EQ(dlg.CurrentSubTab(), QStringLiteral("Display Name Auto Complete"));
    // Changes one option and then cancels. That nothing was written is checked twice, in the
    // stored keys here and through the reader at the end.
    static_cast<QCheckBox *>(dlg.Control(QStringLiteral("ReopenOpenContacts")))->setChecked(false);
    dlg.reject();
  }
  EXPECT_FALSE(anyOptionStored());
  {
    TfrmQVOptions dlg;
    EXPECT_EQ(dlg.CurrentMainTab(), QStringLiteral("Contact Add / Edit"));
    EXPECT_EQ(dlg.CurrentSubTab(), QStringLiteral("Display Name Auto Complete"));
    EXPECT_EQ(dlg.CurrentHelpTopic(), QStringLiteral("Quick_Add_Contact_Display_Auto-Complete_Display_Name_Options.htm"));
    // A page without sub-pages keeps the last sub-page name.
    dlg.OpenAt(QStringLiteral("email"), QString());
    EXPECT_EQ(dlg.CurrentMainTab(), QStringLiteral("Email"));
    EXPECT_EQ(dlg.CurrentHelpTopic(), QStringLiteral("Email_Options.htm"));
    // No option was changed in this dialog, yet saving has to store values, which the check after
    // the block relies on.
    ASSERT_TRUE(dlg.SaveOptions());
    dlg.accept();
  }
  EXPECT_TRUE(anyOptionStored());
  TQVOptionsRegRdr form;
  EXPECT_EQ(form.LastTab(), QStringLiteral("Email"));
  EXPECT_EQ(form.LastSubTab(), QStringLiteral("Display Name Auto Complete"));
  TQVRegRdr rdr;
  EXPECT_TRUE(rdr.ReopenOpenContacts()); // the cancelled change was not kept
}

TEST_F(QVOptionsDialogTest, NavigationByNameAndHelpTopics)
{
  // Set before the dialog is built, so that the sub-page for companies is named with the
  // database's own word. Without such a word it is opened as "Company" elsewhere.
  QVRecords().SetDBWord(2002, QStringLiteral("Organization"));
  TfrmQVOptions dlg;
  EXPECT_EQ(dlg.SubTabList(QStringLiteral("Contact Display")),
            (QStringList{"General", "Person", "Organization"}));
  dlg.OpenAt(QStringLiteral("Contact Display"), QStringLiteral("organization"));
  EXPECT_EQ(dlg.CurrentSubTab(), QStringLiteral("Organization"));
  EXPECT_EQ(dlg.CurrentHelpTopic(), QStringLiteral("Contact_Display_Organization_Options.htm"));
  dlg.OpenAt(QStringLiteral("Security"), QString());
  EXPECT_EQ(dlg.CurrentSubTab(), QStringLiteral("Quick Add / Full Add"));
  EXPECT_EQ(dlg.CurrentHelpTopic(), QStringLiteral("Security_Quick_Add_Options.htm"));
  // An unknown name leads to the General page, while the help topic is expected to stay that of
  // the page shown before.
  dlg.OpenAt(QStringLiteral("No Such Page"), QString());
  EXPECT_EQ(dlg.CurrentMainTab(), QStringLiteral("General"));
  EXPECT_EQ(dlg.CurrentHelpTopic(), QStringLiteral("Security_Quick_Add_Options.htm"));
  dlg.reject();
}


TEST_F(QVOptionsDialogTest, HelpOpensThePageOfThePageOnShow)
{
  QVRecordingHelpViewer viewer;
  THTMLhelpRouter router(&viewer);
  TfrmQVOptions dlg;
  QPushButton *help = nullptr;
  for (QPushButton *b : dlg.findChildren<QPushButton *>())
    if (b->text() == QStringLiteral("&Help"))
      help = b;
  ASSERT_NE(help, nullptr);
  dlg.OpenAt(QStringLiteral("Email"), QString());
  help->click();
  // The TAPI page has no topic of its own: the contents, never nothing.
  dlg.OpenAt(QStringLiteral("TAPI"), QString());
  help->click();
  EXPECT_EQ(viewer.Pages, (QStringList{QStringLiteral("Email_Options.htm"), QStringLiteral("index.htm")}));
  dlg.reject();
}

TEST_F(QVOptionsDialogTest, ControlsShowStoredValuesAndSaveWritesThem)
{
  {
    TQVRegRdr rdr;
    // A stored text is matched to an entry of its list: "Creation Date" is entry 2, whereas "Gone
    // Tab" is no longer offered, shows as no choice (-1) and is saved as an empty text.
    rdr.SetCDEventType(QStringLiteral("Creation Date"));
    rdr.SetCDPersDefaultInfoTab(QStringLiteral("Gone Tab"));
    // The box says the opposite of the option: a stored false shows as ticked, and saving the
    // ticked box must write false again.
    rdr.SetShowOLEmailImportDlgConfirm(false);
    rdr.SetMMSendThroughGW(true);
  }
  fHost->Outlook = true;
  // Knows a name for group 4 alone, so "Customers" in the field proves that both the mode and the
  // key picked were passed on.
  fHost->OnDefaultGFName = [](TDefaultGFMode aMode, int aKey) {
    return aMode == dgfmGroup && aKey == 4 ? QStringLiteral("Customers") : QString();
  };
  fHost->OnPickDefaultGF = [](TDefaultGFMode &aMode, int &aKey) {
    aMode = dgfmGroup;
    aKey = 4;
    return true;
  };
  TfrmQVOptions dlg;
  EXPECT_EQ(static_cast<QComboBox *>(dlg.Control(QStringLiteral("CDEventType")))->currentIndex(), 2);
  EXPECT_EQ(static_cast<QComboBox *>(dlg.Control(QStringLiteral("CDPersDefaultInfoTab")))->currentIndex(), -1);
  EXPECT_TRUE(static_cast<QCheckBox *>(dlg.Control(QStringLiteral("ShowOLEmailImportDlgConfirm")))->isChecked());
  auto *dict = static_cast<QComboBox *>(dlg.Control(QStringLiteral("SpellDictionaryName")));
  EXPECT_TRUE(dict->currentText().startsWith(QStringLiteral("en"), Qt::CaseInsensitive)) << dict->currentText().toStdString();
  auto *months = static_cast<QSpinBox *>(dlg.Control(QStringLiteral("CDOppDateRange")));
  months->clear();
  // Demands only that no negative number results, whichever of the typed characters the box
  // accepts.
  QTest::keyClicks(months, QStringLiteral("-5"));
  EXPECT_GE(months->value(), 0);

  // "Number of histories shown" takes a number only.
  auto *histories = qobject_cast<QSpinBox *>(dlg.Control(QStringLiteral("EVOppNumOfHistories")));
  ASSERT_NE(histories, nullptr);
  histories->clear();
  QTest::keyClicks(histories, QStringLiteral("abc"));
  EXPECT_EQ(histories->text(), QString());

  // The default group is written as soon as it is chosen.
  auto *pick = dlg.findChild<QLineEdit *>(QStringLiteral("edtDefaultGF"));
  ASSERT_NE(pick, nullptr);
  auto *pickButton = dlg.findChild<QPushButton *>(QStringLiteral("btnDefaultGF"));
  ASSERT_TRUE(pickButton && pickButton->isEnabled());
  pickButton->click();
  EXPECT_EQ(pick->text(), QStringLiteral("Customers"));
  EXPECT_EQ(TQVRegRdr().MSGDefaultGFMode(), dgfmGroup);
  EXPECT_EQ(TQVRegRdr().MSGDefaultGF(), 4);

  // The default group is read again after this, because saving the other options must not
  // overwrite what the button has already stored.
  ASSERT_TRUE(dlg.SaveOptions());
  TQVRegRdr rdr;
  EXPECT_EQ(rdr.MSGDefaultGFMode(), dgfmGroup);
  EXPECT_EQ(rdr.MSGDefaultGF(), 4);
  EXPECT_FALSE(rdr.MMSendThroughGW()); // Outlook databases cannot send through GroupWise
  EXPECT_FALSE(rdr.ShowOLEmailImportDlgConfirm());
  const TQVRegKey *cd = key(QStringLiteral("Options\\Contact Display"));
  ASSERT_TRUE(cd && cd->Value(QStringLiteral("CD Person Default Info Tab")));
  EXPECT_EQ(cd->Value(QStringLiteral("CD Person Default Info Tab"))->AsText(), QString());
  EXPECT_EQ(rdr.SpellDictionaryName(), QStringLiteral("en_us.dic"));
  dlg.reject();
}

TEST_F(QVOptionsDialogTest, ADefaultGroupChosenAndThenCancelledIsKept)
{
  // The handler fills in mode and key and returns true for a choice made. The dialog stores them
  // on the click, so the cancel has nothing left to undo.
  fHost->OnPickDefaultGF = [](TDefaultGFMode &aMode, int &aKey) {
    aMode = dgfmFilter;
    aKey = 7;
    return true;
  };
  {
    TfrmQVOptions dlg;
    auto *pickButton = dlg.findChild<QPushButton *>(QStringLiteral("btnDefaultGF"));
    ASSERT_NE(pickButton, nullptr);
    pickButton->click();
    dlg.reject();
  }
  TQVRegRdr rdr;
  EXPECT_EQ(rdr.MSGDefaultGFMode(), dgfmFilter);
  EXPECT_EQ(rdr.MSGDefaultGF(), 7);
}

TEST_F(QVOptionsDialogTest, InvalidPortIsRefused)
{
  TfrmQVOptions dlg;
  auto *port = static_cast<QLineEdit *>(dlg.Control(QStringLiteral("MMSMTPPort")));
  port->setText(QStringLiteral("abc"));
  // The refusal comes in a modal box that keeps SaveOptions from returning, so closing it has to
  // be queued beforehand.
  QTimer::singleShot(0, [] {
    if (QWidget *box = QApplication::activeModalWidget())
      box->close();
  });
  EXPECT_FALSE(dlg.SaveOptions());
  EXPECT_EQ(dlg.CurrentMainTab(), QStringLiteral("Email"));
  // The port is checked before anything is written: one bad field holds back all options, and the
  // dialog turns to the page where it stands.
  EXPECT_FALSE(anyOptionStored());
  // An empty port is accepted and reads back as 25, the standard SMTP port.
  port->setText(QString());
  ASSERT_TRUE(dlg.SaveOptions());
  EXPECT_EQ(TQVRegRdr().MMSMTPPort(), 25);
  dlg.grab().save(QStringLiteral("/tmp/issue27-options.png"));
  dlg.OpenAt(QStringLiteral("Contact Display"), QStringLiteral("Company"));
  dlg.grab().save(QStringLiteral("/tmp/issue27-options-cd.png"));
  dlg.reject();
}

} // namespace

TEST_F(QVOptionsDialogTest, TheSendChannelFollowsTheDatabasesMailSystemAcrossSaves)
{
  // Finds a radio button by its caption, or gives null if there is none.
  const auto radio = [](TfrmQVOptions &aDlg, const QString &aText) -> QRadioButton * {
    for (QRadioButton *r : aDlg.findChildren<QRadioButton *>())
      if (r->text() == aText)
        return r;
    return nullptr;
  };
  struct
  {
    bool GroupWise, Outlook;
    // The first value is both the expected state of the button and what is stored after saving;
    // the second says whether the button can be used.
    bool KeptThroughGW, GWChoice;
  } cases[] = {
      {true, false, true, true},   // the choice survives every Save
      {false, true, false, false}, // an Outlook database has no GroupWise to send through
      {false, false, false, true}, // no mail system: shown as SMTP
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.GroupWise ? "GroupWise" : c.Outlook ? "Outlook" : "none");
    // Each case starts from true, so a false at the end can only come from the dialog.
    TQVRegRdr().SetMMSendThroughGW(true);
    fHost->GroupWise = c.GroupWise;
    fHost->Outlook = c.Outlook;
    // The second round opens on what the first one saved, which uncovers a save that turns the
    // choice round each time.
    for (int save = 0; save < 2; ++save) {
      TfrmQVOptions dlg;
      QRadioButton *gw = radio(dlg, QStringLiteral("GroupWise"));
      ASSERT_NE(gw, nullptr);
      EXPECT_EQ(gw->isChecked(), c.KeptThroughGW);
      EXPECT_EQ(gw->isEnabled(), c.GWChoice);
      ASSERT_TRUE(dlg.SaveOptions());
      dlg.reject();
    }
    EXPECT_EQ(TQVRegRdr().MMSendThroughGW(), c.KeptThroughGW);
  }
}
