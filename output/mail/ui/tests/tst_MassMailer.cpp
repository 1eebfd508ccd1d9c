/*
 * Tests the mass mailer window from the user's side: the fields are filled, Send or Test is
 * clicked, and the checks look at the prompts raised, the progress text and the messages that
 * arrived. Messages go to a local SMTP sink or to a test post office, so a run is followed to its
 * far end. The settings live in a registry hive in memory, and each test writes them before it
 * builds the window. A click on Send has to pass the checks of settings, addresses and recipients
 * before the run starts, and most tests stop it at one of these or let it through.
 */
#include "ExportEngineFixture.h"
#include "../../tests/SmtpSink.h"
#include "../../tests/TestPostOffice.h"
#include "ComposeMail.h"
#include "GW.h"
#include "QVCollaboration.h"
#include "MassMailer.h"
#include "QVMassMailRun.h"
#include "QVPrompts.h"
#include "QVEmailTemplate.h"
#include "QVEmailTemplateManager.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives one fixed answer to each question and one fixed text to each name prompt until the test
// changes them, and keeps the messages in order. It is the global prompter for its lifetime, so it
// is declared before the windows that ask.
class TAnswering : public TQVPrompter
{
public:
  TAnswering() { QVSetPrompter(this); }
  ~TAnswering() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Texts << aText;
    return Answer;
  }
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    aValue = Input;
    return !Input.isNull();
  }
  QStringList Texts;
  int Answer = mrOk;
  // A null text, the initial state, answers Cancel.
  QString Input;
};

class MassMailerWindow : public ExportOnEngine
{
protected:
  // The mailer's settings of this test alone: the engines' runs of these
  // tests go side by side and each writes its own server and mode.
  void SetUp() override
  {
    // The hive is in place before the base set-up, so whatever that reads for the current user
    // comes from it; the tear-down goes in the opposite order.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    ExportOnEngine::SetUp();
  }
  void TearDown() override
  {
    ExportOnEngine::TearDown();
    QVRegistryHives::SetCurrentUser(nullptr);
  }
  // Returns the new contact's key. The display names expected below show that the last name is
  // Lee, so "Bob" appears as "Bob Lee".
  int Person(const QString &aFirst, const QString &aEmail) { return PersonWithEmail(aFirst, aEmail); }
  // Writes to the current user's hive, so it may be called only once SetUp has installed the one
  // in memory. Authentication is switched off because the tests supply no SMTP login.
  static void Settings(bool aGW, const QString &aServer, int aPort)
  {
    TQVRegRdr rdr;
    rdr.SetMMSendThroughGW(aGW);
    rdr.SetMMSMTPServer(aServer);
    rdr.SetMMSMTPPort(aPort);
    rdr.SetMMSMTPReqAuth(false);
  }
  // The window is shown and its events are processed in any case; only the picture depends on the
  // variable.
  static void Shot(QWidget &aWindow, const char *aName)
  {
    aWindow.show();
    QCoreApplication::processEvents();
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR"))
      aWindow.grab().save(qEnvironmentVariable("QV_SHOT_DIR") + QLatin1Char('/') + QLatin1String(aName));
  }
};

// Bob, the middle one of three contacts, has no address. He must be passed over without ending the
// run, so that Ann after him still gets her message.
TEST_P(MassMailerWindow, SendsEachContactsMessageAndShowsEachOutcome)
{
  TAnswering prompter;
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  Settings(false, QStringLiteral("127.0.0.1"), sink.Port());
  const QStringList keys = {QString::number(Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org"))),
                            QString::number(Person(QStringLiteral("Bob"), QString())),
                            QString::number(Person(QStringLiteral("Ann"), QStringLiteral("ann@example.org")))};
  TfrmMMailerMain window(keys, fFiller.get(), false);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Mass Emailer - 3 contacts have been selected"));
  window.findChild<QLineEdit *>(QStringLiteral("edReply"))->setText(QStringLiteral("sales@example.org"));
  auto *compose = window.findChild<TfrmComposeMail *>();
  compose->SetSubject(QStringLiteral("Spring"));
  compose->SetHeaders(QStringLiteral("X-Campaign: {*Contact Key*}"));
  // Loading an empty string clears the body, so the inserted greeting is the whole text and can be
  // compared exactly on arrival.
  compose->LoadFromString(QString());
  compose->Insert(QStringLiteral("Dear {*First Name*},"));
  Shot(window, "massmailer-message.png");

  // A test run first: the first three keys, to one address.
  prompter.Input = QStringLiteral("me@example.org");
  window.findChild<QPushButton *>(QStringLiteral("btnTest"))->click();
  // Three keys give two messages, as Bob is left out of the test run too.
  EXPECT_EQ(sink.Messages().size(), 2);
  EXPECT_EQ(prompter.Texts.last(), QStringLiteral("Test emails have been sent."));

  window.findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
  Shot(window, "massmailer-progress.png");
  const QStringList mails = sink.Messages();
  // Two messages from the test run and two from the real one. The last is Ann's, since the
  // contacts are taken in the order of the keys.
  ASSERT_EQ(mails.size(), 4);
  const QJsonObject last = TSmtpSink::Read(mails.last());
  EXPECT_EQ(last.value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("Dear Ann,"));
  // Fields are filled in the extra headers as well as in the body: the header carries Ann's own
  // key.
  EXPECT_EQ(TSmtpSink::Header(last, QStringLiteral("X-Campaign")), QStringList{keys[2]});
  const QString progress = window.ProgressText();
  EXPECT_TRUE(progress.contains(QStringLiteral("Sending zoe@example.org - Send OK!"))) << progress.toStdString();
  EXPECT_TRUE(progress.contains(QStringLiteral("Bob Lee"))) << progress.toStdString();
  EXPECT_TRUE(progress.endsWith(QStringLiteral("Mass Email Merge completed"))) << progress.toStdString();
  // After a completed run the window can only be closed: Cancel has become Close and Send is
  // disabled, so the list cannot be mailed twice by another click.
  EXPECT_EQ(window.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("btnSend"))->isEnabled());
}

// A wrong reply or copy address is refused on the compose page, before
// anything runs: the window stays on it with everything typed, and Send
// works once the address is mended.
TEST_P(MassMailerWindow, AWrongAddressIsRefusedOnTheComposePageAndKeepsTheMessage)
{
  TAnswering prompter;
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  Settings(false, QStringLiteral("127.0.0.1"), sink.Port());
  const QStringList keys = {QString::number(Person(QStringLiteral("Ann"), QStringLiteral("ann@example.org")))};
  TfrmMMailerMain window(keys, fFiller.get(), false);
  auto *compose = window.findChild<TfrmComposeMail *>();
  compose->SetSubject(QStringLiteral("Spring offer"));
  compose->LoadFromString(QString());
  compose->Insert(QStringLiteral("Dear {*First Name*},"));
  auto *reply = window.findChild<QLineEdit *>(QStringLiteral("edReply"));
  auto *cc = window.findChild<QLineEdit *>(QStringLiteral("edCC"));
  auto *send = window.findChild<QPushButton *>(QStringLiteral("btnSend"));
  window.show();
  QCoreApplication::processEvents();

  // Says is the start of the expected message. The cases are an empty reply address, two addresses
  // in one field, and a good reply address with a wrong copy address, which is reached only
  // because the reply address passes.
  struct Case
  {
    const char *Reply, *CC, *Says;
  };
  const Case cases[] = {
      {"", "", "\"\" is not one e-mail address; the reply address is also the sender's.  Nothing was sent"},
      {"sales@example.org, boss@example.org", "", "\"sales@example.org, boss@example.org\" is not one"},
      {"sales@example.org", "boss at example", "\"boss at example\" is not one e-mail address.  Nothing was sent"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Reply);
    prompter.Texts.clear();
    reply->setText(QLatin1String(c.Reply));
    cc->setText(QLatin1String(c.CC));
    send->click();
    // One message for each click: the refusal comes before the recipient check could ask anything.
    ASSERT_EQ(prompter.Texts.size(), 1);
    EXPECT_TRUE(prompter.Texts.first().startsWith(QLatin1String(c.Says))) << prompter.Texts.first().toStdString();
    EXPECT_TRUE(send->isEnabled());
    // An empty progress text shows that the run was not started, not merely that it sent nothing.
    EXPECT_TRUE(window.ProgressText().isEmpty());
    EXPECT_EQ(compose->Subject(), QStringLiteral("Spring offer"));
    EXPECT_TRUE(compose->Text().contains(QStringLiteral("Dear {*First Name*},")));
    EXPECT_TRUE(sink.Messages().isEmpty());
  }
  Shot(window, "massmailer-refused.png");

  // The reply field still holds the good address of the last case, so clearing the copy address is
  // enough to let the message go.
  cc->clear();
  send->click();
  EXPECT_EQ(sink.Messages().size(), 1);
  EXPECT_TRUE(window.ProgressText().contains(QStringLiteral("Generating list of recipients")));
}

// Every recipient's address is checked before the compose page is left:
// the contacts whose address is no mailbox are named, and No keeps the
// message to mend them first; Yes sends to the others, and the run names
// the skipped ones again. A contact without an address is no mistake here.
TEST_P(MassMailerWindow, WrongRecipientAddressesAreNamedBeforeTheRunAndNoKeepsTheMessage)
{
  TAnswering prompter;
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  Settings(false, QStringLiteral("127.0.0.1"), sink.Port());
  // Bob's key is kept apart because the last part of the test builds a window for him alone.
  const int bob = Person(QStringLiteral("Bob"), QStringLiteral("bob at example"));
  const QStringList keys = {QString::number(Person(QStringLiteral("Ann"), QStringLiteral("ann@example.org"))),
                            QString::number(bob),
                            QString::number(Person(QStringLiteral("Cy"), QStringLiteral("cy@example.org, x@y.org"))),
                            QString::number(Person(QStringLiteral("Dee"), QString()))};
  TfrmMMailerMain window(keys, fFiller.get(), false);
  window.findChild<QLineEdit *>(QStringLiteral("edReply"))->setText(QStringLiteral("sales@example.org"));
  auto *compose = window.findChild<TfrmComposeMail *>();
  compose->SetSubject(QStringLiteral("Spring offer"));
  compose->LoadFromString(QString());
  compose->Insert(QStringLiteral("Dear {*First Name*},"));
  auto *send = window.findChild<QPushButton *>(QStringLiteral("btnSend"));
  window.show();
  QCoreApplication::processEvents();

  // No is the answer to the question whether to send to the others, so nothing may leave and the
  // page must stay as it was.
  prompter.Answer = mrNo;
  send->click();
  ASSERT_EQ(prompter.Texts.size(), 1);
  const QString asked = prompter.Texts.first();
  EXPECT_TRUE(asked.contains(QStringLiteral("Bob Lee: \"bob at example\" is not one e-mail address")))
      << asked.toStdString();
  EXPECT_TRUE(asked.contains(QStringLiteral("Cy Lee: \"cy@example.org, x@y.org\""))) << asked.toStdString();
  // The contacts are named in the order of the key list, where Bob comes before Cy.
  EXPECT_LT(asked.indexOf(QStringLiteral("Bob Lee")), asked.indexOf(QStringLiteral("Cy Lee")));
  EXPECT_FALSE(asked.contains(QStringLiteral("Ann Lee")));
  EXPECT_FALSE(asked.contains(QStringLiteral("Dee Lee")));
  EXPECT_TRUE(sink.Messages().isEmpty());
  EXPECT_TRUE(window.ProgressText().isEmpty());
  EXPECT_TRUE(send->isEnabled());
  EXPECT_EQ(compose->Subject(), QStringLiteral("Spring offer"));
  EXPECT_TRUE(compose->Text().contains(QStringLiteral("Dear {*First Name*},")));
  Shot(window, "massmailer-recipients-refused.png");

  prompter.Answer = mrYes;
  send->click();
  // Of four contacts only Ann is left: Bob and Cy have wrong addresses and Dee has none.
  EXPECT_EQ(sink.Messages().size(), 1);
  const QString progress = window.ProgressText();
  EXPECT_TRUE(progress.contains(QStringLiteral("Not sent to Bob Lee: \"bob at example\" is not one e-mail address")))
      << progress.toStdString();

  // Nobody left to send to: refused outright.
  prompter.Texts.clear();
  // The answer is still Yes here, so a question would let the run start. The empty progress text
  // and the unchanged count of 1 show that the window refused without leaving the choice.
  TfrmMMailerMain onlyBad({QString::number(bob)}, fFiller.get(), false);
  onlyBad.findChild<QLineEdit *>(QStringLiteral("edReply"))->setText(QStringLiteral("sales@example.org"));
  onlyBad.findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
  ASSERT_EQ(prompter.Texts.size(), 1);
  EXPECT_TRUE(prompter.Texts.first().contains(QStringLiteral("Nothing was sent"))) << prompter.Texts.first().toStdString();
  EXPECT_EQ(sink.Messages().size(), 1);
  EXPECT_TRUE(onlyBad.ProgressText().isEmpty());
}

// A long list is read a few hundred keys at a time, with events let through
// between, and the contacts found come in the list's order.
TEST_P(MassMailerWindow, TheRecipientCheckReadsALongListInPartsInTheListsOrder)
{
  const int bob = Person(QStringLiteral("Bob"), QStringLiteral("bob at example"));
  const int cy = Person(QStringLiteral("Cy"), QStringLiteral("cy@"));
  const int ann = Person(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
  // Cy comes first in the list although Bob was created first, so a result in key or creation
  // order would fail. Cy is added again at the end, to show that a repeated key is reported once.
  QStringList keys = {QString::number(cy), QString::number(ann)};
  // The test creates no contacts for these keys. They only make the list long, 1104 entries in
  // all, and must be passed over without an error.
  for (int i = 0; i < 1100; ++i)
    keys << QString::number(500000 + i);
  keys << QString::number(bob) << QString::number(cy);
  std::vector<TQVMailResult> bad;
  QString error;
  int idles = 0;
  ASSERT_TRUE(TQVMassMailRun::FindBadRecipients(fFiller.get(), keys, bad, error, [&] { ++idles; }))
      << error.toStdString();
  // Two results from three wrong entries, as Cy's second one is not reported again; Ann's address
  // is good.
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad.at(0).Key, cy);
  EXPECT_EQ(bad.at(0).DisplayName, QStringLiteral("Cy Lee"));
  EXPECT_EQ(bad.at(0).Outcome, moBadAddress);
  EXPECT_EQ(bad.at(1).Key, bob);
  // The count follows from the list's length and the number of keys read at a time, so a change to
  // either changes the 3.
  EXPECT_EQ(idles, 3);
}

TEST_P(MassMailerWindow, WithoutAnSmtpServerOrSetToGroupWiseNothingIsSent)
{
  TAnswering prompter;
  // No declines the offer to change the settings, so the check ends with its message and its false
  // result.
  prompter.Answer = mrNo;
  const QStringList keys = {QString::number(Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org")))};
  // A server is given, yet the check fails: with sending set to GroupWise the server is not used
  // as a way out.
  Settings(true, QStringLiteral("127.0.0.1"), 25);
  TfrmMMailerMain gw(keys, fFiller.get(), false);
  EXPECT_FALSE(gw.CheckSettings());
  EXPECT_EQ(prompter.Texts, QStringList{QStringLiteral("The Mass Mailer configuration is not valid for the current "
                                                       "collaboration mode.  Do you want to change your Mass Mailer "
                                                       "settings?")});
  Settings(false, QString(), 25);
  // The same window in fax mode has another title and button text and no test run. The missing
  // SMTP server is reported for it just as for mail.
  TfrmMMailerMain none(keys, fFiller.get(), true);
  EXPECT_EQ(none.windowTitle(), QStringLiteral("Mass Fax - 1 contacts have been selected"));
  EXPECT_FALSE(none.findChild<QPushButton *>(QStringLiteral("btnTest"))->isEnabled());
  EXPECT_EQ(none.findChild<QPushButton *>(QStringLiteral("btnSend"))->text(), QStringLiteral("Send Fax"));
  EXPECT_FALSE(none.CheckSettings());
  EXPECT_EQ(prompter.Texts.last(),
            QStringLiteral("Mass Mailer SMTP settings are incomplete.  Please complete the SMTP server information."));
}

TEST_P(MassMailerWindow, WithAGroupWiseLoginTheMessagesGoThroughThePostOffice)
{
  TTestPostOffice post;
  post.Make(GetParam(), fDir.path());
  // A fatal failure inside Make only returns from Make, so it is checked here before the post
  // office is used.
  if (HasFatalFailure())
    return;
  TQVPostOfficeAccess access;
  access.Location = post.Location;
  access.Login = QStringLiteral("alice");
  access.Password = QStringLiteral("pw-alice");
  QVSetPostOfficeAccess(access);
  // The program's login is the user's for the whole session: leave none
  // behind for the other tests.
  struct TLogout
  {
    ~TLogout()
    {
      TGW::Logout();
      QVSetPostOfficeAccess({});
    }
  } logout;
  QString address, name;
  ASSERT_TRUE(TGW::LoginToGWNoPrompt(address, name));

  // The object is not used by name again: it is there to set the mail system for the window's
  // checks, so it has to live until the run is over.
  TQVCollaboration groupWise(cmGW, nullptr, fFiller.get());
  TAnswering prompter;
  // Set to GroupWise, and no SMTP server: neither stands in the way.
  Settings(true, QString(), 25);
  // The addresses belong to the mailboxes bob and carol, while the contacts have other first
  // names. A greeting with "Zoë" in bob's mailbox therefore shows that the name came from the
  // contact.
  const QStringList keys = {QString::number(Person(QStringLiteral("Zoë"), QStringLiteral("bob@example.test"))),
                            QString::number(Person(QStringLiteral("Carl"), QStringLiteral("carol@example.test")))};
  TfrmMMailerMain window(keys, fFiller.get(), false);
  window.findChild<QLineEdit *>(QStringLiteral("edReply"))->setText(QStringLiteral("sales@example.org"));
  auto *compose = window.findChild<TfrmComposeMail *>();
  compose->SetSubject(QStringLiteral("Spring"));
  compose->LoadFromString(QString());
  compose->Insert(QStringLiteral("Dear {*First Name*},"));
  window.findChild<QPushButton *>(QStringLiteral("btnSend"))->click();

  // No prompt at all means that the settings, address and recipient checks passed in silence.
  EXPECT_TRUE(prompter.Texts.isEmpty()) << prompter.Texts.join('\n').toStdString();
  const struct
  {
    const char *Mailbox;
    const char *Plain;
  } boxes[] = {{"bob", "Dear Zoë,"}, {"carol", "Dear Carl,"}};
  for (const auto &b : boxes) {
    SCOPED_TRACE(b.Mailbox);
    const QList<TQVMailItem> got = post.Items(QString::fromLatin1(b.Mailbox), mboxIncoming);
    // Exactly one message in each mailbox, with its own greeting, shows that the contacts did not
    // share one message.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].PlainText.trimmed(), QString::fromUtf8(b.Plain));
    EXPECT_EQ(got[0].Subject, QStringLiteral("Spring"));
  }
  const QString progress = window.ProgressText();
  EXPECT_TRUE(progress.contains(QStringLiteral("Sending carol@example.test - Send OK!"))) << progress.toStdString();
}

TEST_P(MassMailerWindow, TheSettingsCheckFollowsTheDatabasesMailSystem)
{
  TTestPostOffice post;
  post.Make(GetParam(), fDir.path());
  if (HasFatalFailure())
    return;
  struct TLogout
  {
    ~TLogout()
    {
      TGW::Logout();
      QVSetPostOfficeAccess({});
    }
  } logout;
  const QStringList keys = {QString::number(Person(QStringLiteral("Zoë"), QStringLiteral("bob@example.test")))};
  const char *invalid = "not valid for the current collaboration mode";
  const char *noLogin = "you are not logged in to the post office";
  const char *incomplete = "SMTP settings are incomplete";
  // Sending through GroupWise needs both a GroupWise database and a login. Sending by SMTP needs
  // neither, only a server name, so the GroupWise row without a login passes once a server is set.
  // In the last row a login does not make up for the missing server.
  const struct
  {
    TQVCollaborationMode Mode;
    bool LoggedIn;
    bool ThroughGW;
    const char *Server;
    const char *Message; // empty: the run may start
  } cases[] = {
      {cmOL, true, true, "", invalid}, // an open session does not make an Outlook database a GroupWise one
      {cmOL, false, true, "", invalid},
      {cmNone, true, true, "", invalid},
      {cmGW, true, true, "", ""},
      {cmGW, false, true, "", noLogin},
      {cmGW, false, false, "127.0.0.1", ""},
      {cmOL, true, false, "127.0.0.1", ""},
      {cmNone, false, false, "127.0.0.1", ""},
      {cmGW, true, false, "", incomplete},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " login " << c.LoggedIn << " GW " << c.ThroughGW);
    // The login is shared by the whole process, so each round starts logged out; otherwise the row
    // before would decide the result of this one.
    TGW::Logout();
    TQVPostOfficeAccess access;
    access.Location = post.Location;
    access.Login = QStringLiteral("alice");
    access.Password = QStringLiteral("pw-alice");
    QVSetPostOfficeAccess(access);
    if (c.LoggedIn) {
      QString address, name;
      ASSERT_TRUE(TGW::LoginToGWNoPrompt(address, name));
    } else {
      // No password to log in with and nobody to ask.
      QVSetPostOfficeAccess({});
    }
    // Made anew for each row and ahead of the window, because CheckSettings depends on the mode it
    // carries.
    TQVCollaboration collaboration(c.Mode, nullptr, fFiller.get());
    Settings(c.ThroughGW, QLatin1String(c.Server), 25);
    TAnswering prompter;
    prompter.Answer = mrNo;
    TfrmMMailerMain window(keys, fFiller.get(), false);
    // An empty message has a zero as its first character, so the expression is true for the rows
    // that are allowed to run.
    EXPECT_EQ(window.CheckSettings(), !*c.Message);
    if (*c.Message) {
      ASSERT_EQ(prompter.Texts.size(), 1);
      EXPECT_TRUE(prompter.Texts[0].contains(QLatin1String(c.Message))) << prompter.Texts[0].toStdString();
    } else {
      EXPECT_TRUE(prompter.Texts.isEmpty()) << prompter.Texts.join('\n').toStdString();
    }
  }
}

TEST_P(MassMailerWindow, ChangesToATemplateCanBeKeptAsANewPrivateOne)
{
  // The template tables are not among those this fixture's other tests ask for, so this test
  // creates them itself.
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_ETFOLDERS"), QStringLiteral("QV_EMAILTEMPLATE")}));
  TAnswering prompter;
  // Yes answers the question whether to keep the changes, and the text below is then given as the
  // name of the new template.
  prompter.Answer = mrYes;
  prompter.Input = QStringLiteral("Spring, mine");
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  Settings(false, QStringLiteral("127.0.0.1"), sink.Port());
  auto *folder = fFiller->EmailTemplateManager()->ETFolderList()->New();
  folder->SetDescription(QStringLiteral("Offers"));
  ASSERT_TRUE(fFiller->SaveItem(folder)) << folder->ExecError().toStdString();
  auto *shared = fFiller->EmailTemplateManager()->EmailTemplateList()->New();
  shared->SetOwnerDBKey(folder->DBKey());
  shared->SetDescription(QStringLiteral("Spring"));
  // The template belongs to another user and is not private, so the changes have to go to a new
  // row and not back into this one.
  shared->SetCreator(QStringLiteral("someone else"));
  shared->SetSubject(QStringLiteral("Spring offer"));
  ASSERT_TRUE(fFiller->SaveItem(shared)) << shared->ExecError().toStdString();
  const QStringList keys = {QString::number(Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org")))};
  TfrmMMailerMain window(keys, fFiller.get(), false, shared);
  auto *compose = window.findChild<TfrmComposeMail *>();
  EXPECT_EQ(compose->Subject(), QStringLiteral("Spring offer"));
  // The edited subject is the only difference from the template, and it is enough to bring up the
  // question about saving.
  compose->SetSubject(QStringLiteral("Spring offer, last days"));
  window.findChild<QLineEdit *>(QStringLiteral("edReply"))->setText(QStringLiteral("sales@example.org"));
  window.findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
  EXPECT_EQ(sink.Messages().size(), 1);
  // The question is looked for among the texts rather than compared with all of them, so other
  // messages of the run do not matter.
  EXPECT_TRUE(prompter.Texts.contains(QStringLiteral("You have made changes to the current email template.  Would you "
                                                     "like to save those changes to a new private email template?")));
  // Sorting by key puts the shared template first and the one made during the run second. The
  // first must keep its subject; the second must have the new name and subject, be private and lie
  // in the same folder.
  auto action = Con().ExecuteSQL(QStringLiteral("SELECT ET_DESC, ET_SUBJECT, ET_PRIVATE_FLAG, ET_EF_KEY FROM "
                                                "QV_EMAILTEMPLATE ORDER BY ET_KEY"));
  TQVQuery *ds = action->DataSet();
  ASSERT_TRUE(action->ExecSuccess && ds && ds->First());
  EXPECT_EQ(ds->Field(1).AsString(), QStringLiteral("Spring offer"));
  ASSERT_TRUE(ds->Next());
  EXPECT_EQ(ds->Field(0).AsString(), QStringLiteral("Spring, mine"));
  EXPECT_EQ(ds->Field(1).AsString(), QStringLiteral("Spring offer, last days"));
  EXPECT_EQ(ds->Field(2).AsInteger(), 1);
  EXPECT_EQ(ds->Field(3).AsInteger(), folder->DBKey());
}

// Runs the window tests once for each engine; the fixture passes the engine on to the test post
// office through GetParam.
QV_INSTANTIATE_ENGINE_TEST(MassMailerWindow);

} // namespace
